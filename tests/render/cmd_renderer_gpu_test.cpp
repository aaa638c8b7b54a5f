// The command-list renderer on lavapipe at 128x96: lists of our own built through the renderer
// manager and drawn into the back buffer, the pixels read back.
#include "CmdTestSupport.h"
#include "EngineRenderSupport.h"
#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyLastFrameInfo.h"
#include "IRyManager.h"
#include "IRyRenderer.h"
#include "IRyRendererCtxAdv.h"
#include "IRyRendererManager.h"
#include "IRySceneManager.h"
#include "SRyRendererShaderFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace irr;
namespace fs = std::filesystem;

namespace
{
const u32 ScreenWidth = 128;
const u32 ScreenHeight = 96;

// A full-screen effect of one pass: the quad's vertex stage and the given pixel body, which
// reads "input.TexCoord" and the texture of layer 0 through "source(uv)".
std::string quadEffect(const char* title, const char* body)
{
	return std::string("//[RYNO_BEGIN]\n// title ") + title + R"(
// texture : : clamp_to_edge linear
//[RYNO_END]
Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);
struct SQuadOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};
SQuadOut vs_main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	SQuadOut output;
	output.Position = float4(position.xy, 0.0, 1.0);
	output.TexCoord = texCoord;
	return output;
}
float4 source(float2 uv) { return g_source.SampleLevel(g_sourceSampler, uv, 0); }
float4 ps_main(SQuadOut input) : SV_Target
{
)" + body + "\n}\n";
}

class CmdRendererGpu : public EngineRenderFixture
{
protected:
	CmdRendererGpu() : EngineRenderFixture(ScreenWidth, ScreenHeight, true) {}

	void SetUp() override
	{
		EngineRenderFixture::SetUp();
		ASSERT_NE(nullptr, Engine);
		renderers = Engine->getRendererManager();
		ASSERT_TRUE(renderers->createRenderTargets(video::ECF_A8R8G8B8, nullptr));
		// The context loads the renderer's own light and post effects, as start-up names them.
		Engine->getEffectManager()->addIncludeFolder(RYNO_ASSETS "/shadersPP");
		SRyRendererShaderFiles files;
		for (u32 i = 0; i < RY_RENDERER_SHADER_FILE_COUNT; ++i)
			*ryRendererShaderFile(files, i) = io::path(RYNO_ASSETS "/shadersPP/") + RyRendererShaderFileNames[i];
		context = renderers->createRendererCtxAdv(files);
		ASSERT_NE(nullptr, context);

		folder = fs::temp_directory_path() / ("ryno-cmds-" + std::to_string(::getpid()));
		fs::create_directories(folder);
		copyEffect = effect("copy.hlsl", quadEffect("Copy", "return source(input.TexCoord);").c_str());
		halfRedEffect = effect("halfred.hlsl",
			quadEffect("Half red, full blue", "float4 c = source(input.TexCoord); return float4(c.r * 0.5, c.g, 1.0, 1.0);")
				.c_str());
		addEffect = effect("add.hlsl",
			quadEffect("Add a quarter", "return saturate(source(input.TexCoord) + float4(0.25, 0.25, 0.25, 0.0));").c_str());
		ASSERT_TRUE(copyEffect && halfRedEffect && addEffect);
	}
	void TearDown() override
	{
		for (IRyEffect* e : { copyEffect, halfRedEffect, addEffect })
			if (e)
				e->drop();
		if (context)
			context->drop();
		fs::remove_all(folder);
		EngineRenderFixture::TearDown();
	}

	IRyEffect* effect(const char* name, const char* text)
	{
		const fs::path path = folder / name;
		std::ofstream(path) << text;
		IRyEffect* made = Engine->getEffectManager()->createEffect(path.string().c_str(), -1, nullptr, nullptr);
		EXPECT_NE(nullptr, made) << name << ": " << Engine->getEffectManager()->getLastError();
		return made;
	}

	// The renderer of the list, its textures made first.
	IRyRenderer* build(const SRyRendererCmdsDesc& desc)
	{
		EXPECT_TRUE(renderers->createRendererTextures(desc));
		IRyRenderer* renderer = renderers->createRendererCmds(context, desc);
		EXPECT_NE(nullptr, renderer);
		return renderer;
	}

	// One frame to the display at the scene time; the back buffer read back.
	std::vector<u32> frame(IRyRenderer* renderer, u32 sceneMs = 0)
	{
		Engine->getSceneManager()->setSceneTime(sceneMs);
		EXPECT_TRUE(Driver->beginScene(video::ECBF_COLOR | video::ECBF_DEPTH, video::SColor(255, 0, 0, 0)));
		EXPECT_TRUE(renderer->render(nullptr));
		EXPECT_TRUE(Driver->endScene());
		renderers->getLastFrameInfo()->update(false);
		return screenshot();
	}

	static void expectColour(u32 expected, u32 actual, const std::string& where, int tolerance = 2)
	{
		const video::SColor e(expected), a(actual);
		EXPECT_NEAR(int(e.getRed()), int(a.getRed()), tolerance) << where;
		EXPECT_NEAR(int(e.getGreen()), int(a.getGreen()), tolerance) << where;
		EXPECT_NEAR(int(e.getBlue()), int(a.getBlue()), tolerance) << where;
	}

	IRyRendererManager* renderers = nullptr;
	IRyRendererCtxAdv* context = nullptr;
	fs::path folder;
	IRyEffect* copyEffect = nullptr;
	IRyEffect* halfRedEffect = nullptr;
	IRyEffect* addEffect = nullptr;
};

TEST_F(CmdRendererGpu, ClearToTheDisplay)
{
	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCmd("Clear", "Clear", {}, { { "Out", "Display" } },
		{ cmdInt("ClearTarget", 1), cmdInt("ClearZBuffer", 1), cmdFloat3("ClearColor", 1.f, 0.5f, 0.f) }));
	IRyRenderer* renderer = build(desc);
	ASSERT_TRUE(renderer);
	const std::vector<u32> pixels = frame(renderer);
	ASSERT_EQ(size_t(Width * Height), pixels.size());
	for (size_t i : { size_t(0), size_t(Width * Height / 2 + 7), size_t(Width * Height - 1) })
		EXPECT_EQ(0xFFFF8000u, pixels[i] | 0xFF000000u) << i;
	renderer->drop();
}

TEST_F(CmdRendererGpu, TexturesFlowThroughAListOfOurOwn)
{
	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCreateTexture("make X0", "X[0]", 4, 1, 0, 0, 0, 1));
	desc.Commands.push_back(makeCreateTexture("make X1", "X[1]", 4, 1, 0, 0, 0, 1));
	desc.Commands.push_back(makeCreateTexture("make Result", "Result", 4, 1, 0, 0, 1, 1));
	desc.Commands.push_back(makeCmd("Clear X", "Clear", {}, { { "Out", "X[]" } },
		{ cmdInt("ClearTarget", 1), cmdFloat3("ClearColor", 1.f, 0.5f, 0.f) }));
	// reads X[0], writes X[1]
	desc.Commands.push_back(makeCmd("Half", "Shader", { { "s0", "X[]" } }, { { "Color0", "X[]" } },
		{ cmdEffect("Shader", halfRedEffect) }));
	desc.Commands.push_back(makeCmd("Keep", "Copy", { { "Source", "X[]" } }, { { "Out", "Result" } }));
	desc.Commands.push_back(makeCmd("Show", "Shader", { { "s0", "Result" } }, { { "Color0", "Display" } },
		{ cmdEffect("Shader", copyEffect) }));
	IRyRenderer* renderer = build(desc);
	ASSERT_TRUE(renderer);
	ASSERT_TRUE(Driver->findTexture("Result_DepthStencil"));
	const std::vector<u32> pixels = frame(renderer);
	ASSERT_EQ(size_t(Width * Height), pixels.size());
	for (size_t i : { size_t(0), size_t(Width * 40 + 64), size_t(Width * Height - 1) })
		expectColour(0xFF8080FFu, pixels[i], "pixel " + std::to_string(i));
	// a second frame starts the set afresh and gives the same picture
	expectColour(0xFF8080FFu, frame(renderer).at(Width * 40 + 64), "second frame");
	renderer->drop();
}

TEST_F(CmdRendererGpu, DoNotResetCarriesTheSetIntoTheNextFrame)
{
	for (bool keep : { false, true })
	{
		SRyRendererCmdsDesc desc;
		const std::string base = keep ? "Acc" : "Fresh";
		const std::string set = base + "[]";
		for (int i = 0; i < 2; ++i)
			desc.Commands.push_back(makeCreateTexture("make", (base + "[" + std::to_string(i) + "]").c_str(), 4, 1, 0, 0,
				0, 1, { cmdInt("DoNotReset", keep ? 1 : 0) }));
		desc.Commands.push_back(makeCmd("Start #IF time < 0.05", "Clear", {}, { { "Out", set.c_str() } },
			{ cmdInt("ClearTarget", 1) }));
		desc.Commands.push_back(makeCmd("Accumulate", "Shader", { { "s0", set.c_str() } }, { { "Color0", set.c_str() } },
			{ cmdEffect("Shader", addEffect) }));
		desc.Commands.push_back(makeCmd("Show", "Shader", { { "s0", set.c_str() } }, { { "Color0", "Display" } },
			{ cmdEffect("Shader", copyEffect) }));
		IRyRenderer* renderer = build(desc);
		ASSERT_TRUE(renderer);
		expectColour(0xFF404040u, frame(renderer, 0).at(Width * 10 + 10), base + " first frame");
		// kept: last frame's quarter and one more; reset: the cleared texture again plus a quarter
		expectColour(keep ? 0xFF808080u : 0xFF404040u, frame(renderer, 100).at(Width * 10 + 10), base + " second frame");
		if (keep)
			expectColour(0xFFC0C0C0u, frame(renderer, 200).at(Width * 10 + 10), base + " third frame");
		renderer->drop();
	}
}

TEST_F(CmdRendererGpu, MirroredViewFlipsThePictureAndRestoresTheMatrices)
{
	scene::ISceneManager* scene = Device->getSceneManager();
	scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -6), core::vector3df(0, 0, 0));
	ASSERT_TRUE(camera);
	camera->setAspectRatio(float(Width) / Height);
	scene::IMeshSceneNode* cube = scene->addCubeSceneNode(1.f, nullptr, -1, core::vector3df(0, 1.5f, 0));
	ASSERT_TRUE(cube);
	cube->setMaterialFlag(video::EMF_LIGHTING, false);
	cube->setMaterialFlag(video::EMF_BACK_FACE_CULLING, false);

	// 0 plain, 1 mirrored then plain, 2 with a depth test that never passes
	for (int variant = 0; variant < 3; ++variant)
	{
		SRyRendererCmdsDesc desc;
		desc.Commands.push_back(makeCmd("Clear", "Clear", {}, { { "Out", "Display" } },
			{ cmdInt("ClearTarget", 1), cmdInt("ClearZBuffer", 1) }));
		if (variant == 1)
			desc.Commands.push_back(makeCmd("Mirror", "Render Objects", {}, { { "Color0", "Display" } },
				{ cmdInt("RenderList", 1), cmdInt("View", 1) }));
		if (variant == 2)
			desc.Commands.push_back(makeCmd("Never", "Render Objects", {}, { { "Color0", "Display" } },
				{ cmdInt("RenderList", 1), cmdInt("ZBuffer", 1), cmdString("Technique", "Default") }));
		else
			desc.Commands.push_back(makeCmd("Plain", "Render Objects", {}, { { "Color0", "Display" } },
				{ cmdInt("RenderList", 1), cmdString("Technique", "default") }));
		IRyRenderer* renderer = build(desc);
		ASSERT_TRUE(renderer);
		const std::vector<u32> pixels = frame(renderer);
		ASSERT_EQ(size_t(Width * Height), pixels.size());
		auto lit = [&](u32 fromRow, u32 toRow) {
			u32 n = 0;
			for (u32 y = fromRow; y < toRow; ++y)
				for (u32 x = 0; x < Width; ++x)
					n += (pixels[y * Width + x] & 0x00FFFFFFu) != 0 ? 1 : 0;
			return n;
		};
		if (variant == 2)
		{
			EXPECT_EQ(0u, lit(0, Height));
			renderer->drop();
			continue;
		}
		EXPECT_GT(lit(0, Height / 2), 0u) << variant;
		// the mirrored draw lands in the lower half; the plain one after it is unmirrored again
		if (variant == 1)
			EXPECT_GT(lit(Height / 2, Height), 0u);
		else
			EXPECT_EQ(0u, lit(Height / 2, Height));
		renderer->drop();
	}
}
} // namespace
