// The command-list renderer on lavapipe at 128x96: lists of our own built through the renderer
// manager and drawn into the back buffer, the pixels read back.
#include "CmdTestSupport.h"
#include "EngineRenderSupport.h"
#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyLastFrameInfo.h"
#include "IRyManager.h"
#include "IRyRenderer.h"
#include "CRyRendererCtxAdv.h"
#include "IRySceneNodeExt.h"
#include "IRyLightSceneNodeExt.h"
#include "IRyVideoDriverExt.h"
#include "SRdTextureLockInfo.h"
#include "SRyAntialiasSettings.h"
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
// The back buffer size; frame() and readTexture return this many pixels.
const u32 ScreenWidth = 128;
const u32 ScreenHeight = 96;

// A full-screen effect of one pass: the quad's vertex stage and the given pixel body, which
// reads "input.TexCoord" and the texture of layer 0 through "source(uv)".
std::string quadEffectWithConfig(const char* title, const char* config, const char* body)
{
	// The header between the RYNO markers names the effect and declares its one texture, layer 0;
	// the config line is added only when config is not empty, for example "render : tint" gives
	// "// config render : tint". The body is placed inside ps_main and the closing brace appended.
	return std::string("//[RYNO_BEGIN]\n// title ") + title + (config[0] ? std::string("\n// config ") + config : "") + R"(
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

// An effect with no config line.
std::string quadEffect(const char* title, const char* body)
{
	return quadEffectWithConfig(title, "", body);
}

class CmdRendererGpu : public EngineRenderFixture
{
protected:
	CmdRendererGpu() : EngineRenderFixture(ScreenWidth, ScreenHeight, true) {}

	// Besides the engine from the base fixture, makes the renderer targets, a context with every
	// renderer shader file, and three quad effects written to a folder of their own.
	void SetUp() override
	{
		EngineRenderFixture::SetUp();
		ASSERT_NE(nullptr, Engine);
		renderers = Engine->getRendererManager();
		// The renderer's own targets, such as NormalRTT, DepthRTT and LightRTT, exist before any
		// list names them.
		ASSERT_TRUE(renderers->createRenderTargets(video::ECF_A8R8G8B8, nullptr));
		// The context loads the renderer's own light and post effects, as start-up names them.
		Engine->getEffectManager()->addIncludeFolder(RYNO_ASSETS "/shadersPP");
		SRyRendererShaderFiles files;
		for (u32 i = 0; i < RY_RENDERER_SHADER_FILE_COUNT; ++i)
			*ryRendererShaderFile(files, i) = io::path(RYNO_ASSETS "/shadersPP/") + RyRendererShaderFileNames[i];
		context = renderers->createRendererCtxAdv(files);
		ASSERT_NE(nullptr, context);

		// The process id in the folder name keeps test processes running at once from sharing
		// effect files.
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
		// Any effect that failed to load is null and skipped.
		for (IRyEffect* e : { copyEffect, halfRedEffect, addEffect })
			if (e)
				e->drop();
		if (context)
			context->drop();
		// The effect files are removed only after the effects made from them are dropped.
		fs::remove_all(folder);
		EngineRenderFixture::TearDown();
	}

	// Writes text to a file in the test folder and compiles it from there; on failure the
	// manager's last error is reported and null returned for the caller's ASSERT.
	IRyEffect* effect(const char* name, const char* text)
	{
		const fs::path path = folder / name;
		// The temporary stream is flushed and closed at the end of this statement, before
		// createEffect reads the file.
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
		// The scene time drives the lists' "#IF time ..." conditions, in seconds: 100 ms is time
		// 0.1.
		Engine->getSceneManager()->setSceneTime(sceneMs);
		// The back buffer starts black each frame, so what shows comes from the list.
		EXPECT_TRUE(Driver->beginScene(video::ECBF_COLOR | video::ECBF_DEPTH, video::SColor(255, 0, 0, 0)));
		EXPECT_TRUE(renderer->render(nullptr));
		EXPECT_TRUE(Driver->endScene());
		renderers->getLastFrameInfo()->update(false);
		return screenshot();
	}

	//! A 10 x 10 plane drawn with the renderer's contract surface under a camera looking down
	//! from 10 units; the surface is dropped by the caller.
	IRyEffect* contractScene()
	{
		scene::ISceneManager* scene = Device->getSceneManager();
		// the contract surface includes the renderer's own shader headers
		Engine->getEffectManager()->addIncludeFolder(RYNO_ASSETS "/shadersPP");
		IRyEffect* surface = Engine->getEffectManager()->createEffect(
			io::path(RYNO_RENDER_FIXTURES "/ContractSurface.hlsl"), -1, nullptr, nullptr);
		EXPECT_TRUE(surface) << Engine->getEffectManager()->getLastError();
		if (!surface)
			return nullptr;
		scene::ICameraSceneNode* camera =
			scene->addCameraSceneNode(nullptr, core::vector3df(0, 10, 0), core::vector3df(0, 0, 0));
		camera->setUpVector(core::vector3df(0, 0, 1));
		camera->setAspectRatio(float(ScreenWidth) / ScreenHeight);
		camera->setNearValue(0.5f);
		camera->setFarValue(1000.f);
		scene::IMesh* mesh = scene->getGeometryCreator()->createPlaneMesh(core::dimension2df(10.f, 10.f));
		scene::IMeshSceneNode* plane = scene->addMeshSceneNode(mesh);
		mesh->drop();
		// Material 0 of the plane is given the contract surface.
		Engine->getSceneManager()->getSceneNodeExt(plane)->setMaterialEffect(0, surface, 0, 0);
		return surface;
	}

	// Compares red, green and blue within the tolerance and ignores alpha.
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
	// ClearColor (1, 0.5, 0) comes out as 0xFF8000, since 0.5 of 255 lands on 0x80.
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
	// Clears the set "X[]" to (1, 0.5, 0).
	desc.Commands.push_back(makeCmd("Clear X", "Clear", {}, { { "Out", "X[]" } },
		{ cmdInt("ClearTarget", 1), cmdFloat3("ClearColor", 1.f, 0.5f, 0.f) }));
	// reads X[0], writes X[1]
	desc.Commands.push_back(makeCmd("Half", "Shader", { { "s0", "X[]" } }, { { "Color0", "X[]" } },
		{ cmdEffect("Shader", halfRedEffect) }));
	// Copies the set's texture that Half wrote into Result, which Show then puts on the display.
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
		// The two lists get different texture names, "Fresh[n]" and "Acc[n]", so the second list
		// does not reuse the first one's textures.
		const std::string base = keep ? "Acc" : "Fresh";
		const std::string set = base + "[]";
		for (int i = 0; i < 2; ++i)
			desc.Commands.push_back(makeCreateTexture("make", (base + "[" + std::to_string(i) + "]").c_str(), 4, 1, 0, 0,
				0, 1, { cmdInt("DoNotReset", keep ? 1 : 0) }));
		// Only the 0 ms frame clears the set; "time < 0.05" fails at 100 and 200 ms.
		desc.Commands.push_back(makeCmd("Start #IF time < 0.05", "Clear", {}, { { "Out", set.c_str() } },
			{ cmdInt("ClearTarget", 1) }));
		desc.Commands.push_back(makeCmd("Accumulate", "Shader", { { "s0", set.c_str() } }, { { "Color0", set.c_str() } },
			{ cmdEffect("Shader", addEffect) }));
		desc.Commands.push_back(makeCmd("Show", "Shader", { { "s0", set.c_str() } }, { { "Color0", "Display" } },
			{ cmdEffect("Shader", copyEffect) }));
		IRyRenderer* renderer = build(desc);
		ASSERT_TRUE(renderer);
		// The first frame adds a quarter to the cleared texture: 0x40 in each channel.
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
	// The cube sits 1.5 units above the camera's target, so a plain view shows it only in the
	// upper half of the picture.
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
		// Counts pixels with any colour, ignoring alpha, in rows fromRow up to toRow.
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
TEST_F(CmdRendererGpu, LightViewDrawsFromTheLightUntilTheLightIsRemoved)
{
	scene::ISceneManager* scene = Device->getSceneManager();
	scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -6), core::vector3df(0, 0, 0));
	ASSERT_TRUE(camera);
	camera->setAspectRatio(float(Width) / Height);
	scene::IMeshSceneNode* cube = scene->addCubeSceneNode(2.f);
	ASSERT_TRUE(cube);
	cube->setMaterialFlag(video::EMF_LIGHTING, false);
	cube->setMaterialFlag(video::EMF_BACK_FACE_CULLING, false);
	// Behind the cube and facing away from it: its view shows nothing.
	scene::ILightSceneNode* light = scene->addLightSceneNode(nullptr, core::vector3df(0, 0, 10));
	ASSERT_TRUE(light);
	light->updateAbsolutePosition();

	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCmd("Clear", "Clear", {}, { { "Out", "Display" } },
		{ cmdInt("ClearTarget", 1), cmdInt("ClearZBuffer", 1) }));
	desc.Commands.push_back(makeCmd("From the light", "Render Objects", {}, { { "Color0", "Display" } },
		{ cmdInt("RenderList", 1), cmdInt("View", 2), cmdLight("ViewNode", light) }));
	IRyRenderer* renderer = build(desc);
	ASSERT_TRUE(renderer);
	// Counts pixels with any colour in the whole picture.
	auto litPixels = [](const std::vector<u32>& pixels) {
		u32 n = 0;
		for (u32 p : pixels)
			n += (p & 0x00FFFFFFu) != 0 ? 1 : 0;
		return n;
	};
	EXPECT_EQ(0u, litPixels(frame(renderer))) << "drawn from the light, which looks away";

	// The scene lets go of the light (as deleting it does) while the renderer lives: the command
	// must not use the freed node but draw as with no light, from the camera.
	light->remove();
	EXPECT_GT(litPixels(frame(renderer)), 0u) << "drawn from the camera once the light is gone";
	EXPECT_GT(litPixels(frame(renderer)), 0u) << "and on the frames after";
	renderer->drop();
}

TEST_F(CmdRendererGpu, GammaAndAPostHookInAList)
{
	// runs at the hook "tint": full blue; the chain's final effect must not run there
	IRyEffect* tint = effect("tint.hlsl", quadEffectWithConfig("Tint", "render : tint",
		"float4 c = source(input.TexCoord); return float4(c.r, c.g, 1.0, 1.0);").c_str());
	// The chain's last effect would zero the green channel; green surviving in the result shows it
	// did not run at the hook.
	IRyEffect* final = effect("final.hlsl",
		quadEffect("Final", "float4 c = source(input.TexCoord); return float4(c.r, 0.0, c.b, 1.0);").c_str());
	ASSERT_TRUE(tint && final);
	core::array<IRyEffect*> chain;
	chain.push_back(tint);
	chain.push_back(final);
	// The chain is set on the context, so renderers built from it afterwards see it.
	context->setPostEffects(chain);

	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCreateTexture("make X0", "X[0]", 4, 1, 0, 0, 0, 1));
	desc.Commands.push_back(makeCreateTexture("make X1", "X[1]", 4, 1, 0, 0, 0, 1));
	desc.Commands.push_back(makeCmd("Linear", "Clear", {}, { { "Out", "X[]" } },
		{ cmdInt("ClearTarget", 1), cmdFloat3("ClearColor", 0.5f, 0.25f, 0.f) }));
	desc.Commands.push_back(makeCmd("Gamma", "Gamma", { { "Source", "X[]" } }, { { "Out", "X[]" } }));
	desc.Commands.push_back(makeCmd("Hook", "Post Processing", { { "Source", "X[]" } }, { { "Out", "X[]" } },
		{ cmdString("Render", "TINT") }));
	desc.Commands.push_back(makeCmd("Show", "Shader", { { "s0", "X[]" } }, { { "Color0", "Display" } },
		{ cmdEffect("Shader", copyEffect) }));
	IRyRenderer* renderer = build(desc);
	ASSERT_TRUE(renderer);
	const std::vector<u32> pixels = frame(renderer);
	ASSERT_EQ(size_t(ScreenWidth * ScreenHeight), pixels.size());
	// 0.5 and 0.25 (as stored, 128 and 64) through the display curve, then blue from the hook
	expectColour(0xFFBC89FFu, pixels[ScreenWidth * 50 + 70], "gamma then hook", 3);
	renderer->drop();
	tint->drop();
	final->drop();
}

TEST_F(CmdRendererGpu, LightPassIntoATargetLightsIt)
{
	scene::ISceneManager* scene = Device->getSceneManager();
	IRyEffect* surface = contractScene();
	ASSERT_TRUE(surface);
	scene::ILightSceneNode* light =
		scene->addLightSceneNode(nullptr, core::vector3df(0, 2, 0), video::SColorf(1.f, 1.f, 1.f), 5.f);
	light->getLightData().Radius = 5.f;
	Engine->getSceneManager()->getLightSceneNodeExt(light)->getSettings().FalloffType = 1;

	SRyRendererCmdsDesc desc;
	// Clears only the depth of NormalRTT, before the geometry is drawn.
	desc.Commands.push_back(makeCmd("Depth", "Clear", {}, { { "Out", "NormalRTT" } }, { cmdInt("ClearZBuffer", 1) }));
	// A quad with the context's depth-clear effect writes both targets where no geometry will
	// land.
	desc.Commands.push_back(makeCmd("No geometry", "Shader", {}, { { "Color0", "NormalRTT" }, { "Color1", "DepthRTT" } },
		{ cmdEffect("Shader", static_cast<CRyRendererCtxAdv*>(context)->getDepthClear().getEffect()) }));
	desc.Commands.push_back(makeCmd("Surfaces", "Render Objects", {}, { { "Color0", "NormalRTT" }, { "Color1", "DepthRTT" } },
		{ cmdInt("RenderList", 1) }));
	// Lights the scene from the normal and depth targets into LightRTT, which is read back below
	// instead of the display.
	desc.Commands.push_back(makeCmd("Lights", "Light Pass", {}, { { "Out", "LightRTT" } }));
	IRyRenderer* renderer = build(desc);
	ASSERT_TRUE(renderer);
	frame(renderer);
	const std::vector<u32> lit = readTexture(Driver->findTexture("LightRTT"));
	ASSERT_EQ(size_t(ScreenWidth * ScreenHeight), lit.size());
	// The centre of the picture is the plane straight under the light, 2 units above it with
	// radius 5.
	const u32 below = video::SColor(lit[ScreenWidth * (ScreenHeight / 2) + ScreenWidth / 2]).getRed();
	EXPECT_GT(below, 80u) << "the plane under the light is lit";
	EXPECT_EQ(0u, video::SColor(lit[0]).getRed()) << "outside the plane nothing is lit";
	renderer->drop();
	surface->drop();
}
TEST_F(CmdRendererGpu, ObjectPassWithATechniqueAndDepthOverrides)
{
	IRyEffect* surface = contractScene();
	ASSERT_TRUE(surface);
	// a jittered frame: the projection is shifted while the frame draws and put back after it
	context->getAntialiasSettings()->Jitter = 2;
	for (const char* technique : { "colour", "DEFAULT" })
	{
		SRyRendererCmdsDesc desc;
		desc.Commands.push_back(makeCmd("Clear", "Clear", {}, { { "Out", "Display" } },
			{ cmdInt("ClearTarget", 1), cmdInt("ClearZBuffer", 1), cmdFloat3("ClearColor", 0.f, 0.f, 1.f) }));
		// a depth test that always passes and no depth writes still draw the plane
		desc.Commands.push_back(makeCmd("Plane", "Render Objects", {}, { { "Color0", "Display" } },
			{ cmdInt("RenderList", 1), cmdString("Technique", technique), cmdInt("ZBuffer", 8), cmdInt("ZWrite", 2) }));
		IRyRenderer* renderer = build(desc);
		ASSERT_TRUE(renderer);
		const std::vector<u32> pixels = frame(renderer);
		ASSERT_EQ(size_t(ScreenWidth * ScreenHeight), pixels.size());
		const u32 centre = pixels[ScreenWidth * (ScreenHeight / 2) + ScreenWidth / 2];
		// "colour" fills the surface colour (white); the default technique writes the view normal,
		// facing the camera: (0.5, 0.5, 0)
		expectColour(std::string(technique) == "colour" ? 0xFFFFFFFFu : 0xFF808000u, centre, technique, 3);
		expectColour(0xFF0000FFu, pixels[0], std::string(technique) + " corner");
		// The driver's projection after the frame must equal the camera's, so the jitter has been
		// undone.
		EXPECT_EQ(Device->getSceneManager()->getActiveCamera()->getProjectionMatrix(),
			Driver->getTransform(video::ETS_PROJECTION));
		renderer->drop();
	}
	surface->drop();
}
TEST_F(CmdRendererGpu, ShaderInputsLandOnTheirOwnSlots)
{
	// layer 0 gives red, layer 3 green; layers 1 and 2 are left empty
	IRyEffect* twoLayers = effect("slots.hlsl", R"(//[RYNO_BEGIN]
// title Layers 0 and 3
// texture 0 : : clamp_to_edge linear
// texture 3 : : clamp_to_edge linear
//[RYNO_END]
Texture2D g_first : register(t0);
SamplerState g_firstSampler : register(s0);
Texture2D g_fourth : register(t3);
SamplerState g_fourthSampler : register(s3);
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
float4 ps_main(SQuadOut input) : SV_Target
{
	float4 a = g_first.SampleLevel(g_firstSampler, input.TexCoord, 0);
	float4 b = g_fourth.SampleLevel(g_fourthSampler, input.TexCoord, 0);
	return float4(a.r, b.g, 0.0, 1.0);
}
)");
	ASSERT_TRUE(twoLayers);
	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCreateTexture("make A", "A", 4, 1, 0, 0, 0, 1));
	desc.Commands.push_back(makeCreateTexture("make B", "B", 4, 1, 0, 0, 0, 1));
	desc.Commands.push_back(makeCmd("Red", "Clear", {}, { { "Out", "A" } },
		{ cmdInt("ClearTarget", 1), cmdFloat3("ClearColor", 1.f, 0.f, 0.f) }));
	desc.Commands.push_back(makeCmd("Green", "Clear", {}, { { "Out", "B" } },
		{ cmdInt("ClearTarget", 1), cmdFloat3("ClearColor", 0.f, 1.f, 0.f) }));
	// Inputs are listed with s3 first; each must still land on the slot its name gives, whatever
	// the order.
	desc.Commands.push_back(makeCmd("Both", "Shader", { { "s3", "B" }, { "s0", "A" } }, { { "Color0", "Display" } },
		{ cmdEffect("Shader", twoLayers) }));
	IRyRenderer* renderer = build(desc);
	ASSERT_TRUE(renderer);
	const std::vector<u32> pixels = frame(renderer);
	ASSERT_EQ(size_t(ScreenWidth * ScreenHeight), pixels.size());
	// Red from A on layer 0 plus green from B on layer 3 gives yellow.
	expectColour(0xFFFFFF00u, pixels[ScreenWidth * 30 + 30], "red from layer 0, green from layer 3");
	renderer->drop();
	twoLayers->drop();
}
} // namespace

TEST_F(CmdRendererGpu, FirstBlendedFrameOfAnAntialiasCommandTakesNothingOfAStaleHistory)
{
	// A context with the antialias loaded; the temporal blend alone, half of each frame.
	context->drop();
	SRyRendererShaderFiles files;
	for (u32 i = 0; i < RY_RENDERER_SHADER_FILE_COUNT; ++i)
		*ryRendererShaderFile(files, i) = io::path(RYNO_ASSETS "/shadersPP/") + RyRendererShaderFileNames[i];
	files.AntialiasOption = 1;
	context = renderers->createRendererCtxAdv(files);
	ASSERT_NE(nullptr, context);
	SRyAntialiasSettings& settings = *context->getAntialiasSettings();
	settings.Smaa = 0;
	settings.BlendWeight = 2;

	SRyRendererCmdsDesc desc;
	for (const char* name : { "Picture", "Work", "History", "Result" })
		desc.Commands.push_back(makeCreateTexture("make", name, 4, 1, 0, 0, 0, 1));
	// White at 0 and 100 ms and again at 400 ms; the Black command takes the 200 and 300 ms
	// frames.
	desc.Commands.push_back(makeCmd("White #IF time < 0.15 || time > 0.35", "Clear", {}, { { "Out", "Picture" } },
		{ cmdInt("ClearTarget", 1), cmdFloat3("ClearColor", 1.f, 1.f, 1.f) }));
	desc.Commands.push_back(makeCmd("Black #IF time > 0.15 && time < 0.35", "Clear", {}, { { "Out", "Picture" } },
		{ cmdInt("ClearTarget", 1), cmdFloat3("ClearColor", 0.f, 0.f, 0.f) }));
	desc.Commands.push_back(makeCmd("AA", "Antialias",
		{ { "Source", "Picture" }, { "Work", "Work" }, { "History", "History" } }, { { "Out", "Result" } }));
	desc.Commands.push_back(makeCmd("Show", "Shader", { { "s0", "Result" } }, { { "Color0", "Display" } },
		{ cmdEffect("Shader", copyEffect) }));
	IRyRenderer* renderer = build(desc);
	ASSERT_TRUE(renderer);
	// Index of the centre pixel of the back buffer.
	const size_t centre = Width * (Height / 2) + Width / 2;

	// White blended into the history, then a black frame without blending.
	settings.Blending = 1;
	// With nothing blended before it, the first frame shows the picture as it is.
	expectColour(0xFFFFFFFFu, frame(renderer, 0).at(centre), "first frame");
	expectColour(0xFFFFFFFFu, frame(renderer, 100).at(centre), "white over white");
	settings.Blending = 0;
	expectColour(0xFF000000u, frame(renderer, 200).at(centre), "black, not blended");
	// The history still shows white, two frames old: the first blended frame must not read it.
	settings.Blending = 1;
	expectColour(0xFF000000u, frame(renderer, 300).at(centre), "first blended frame after a pause");
	// Half white over the previous black frame gives 0x80 grey.
	expectColour(0xFF808080u, frame(renderer, 400).at(centre), "white over the black frame before", 3);
	// The context's settings go back to their defaults before the renderer is released.
	settings = SRyAntialiasSettings();
	renderer->drop();
}
