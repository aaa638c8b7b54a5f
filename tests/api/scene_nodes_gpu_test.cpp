// The engine's mesh nodes drawn through the whole engine layer on the engine's driver (lavapipe):
// a 'mesh' node whose LightWave surface gives an effect file of our own its compile macros and
// its texture, blending at half and changing with the technique; two 'morp' nodes on one
// skinned X file and an 'mddm' node, each drawn in its own pose.
#include "EngineManagerTestSupport.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyMDDMeshSceneNode.h"
#include "IRyMorphMeshSceneNode.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRySurfaceLightwave.h"
#include "IRySurfaceManager.h"
#include "MorphTestSupport.h"
#include "RmddEncoder.h"
#include "RyBeWriter.h"
#include "SRyEffectMacro.h"

#include <IImage.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace irr;
using namespace irr::video;
namespace fs = std::filesystem;

namespace
{
const u32 Size = 64;

//! A 2 × 2 quad at the origin facing -Z, texture coordinates over the whole quad.
const char* const PanelX = R"(xof 0303txt 0032
Mesh panel {
 4;
 -1.0;-1.0;0.0;,
 1.0;-1.0;0.0;,
 1.0;1.0;0.0;,
 -1.0;1.0;0.0;;
 2;
 3;0,3,2;,
 3;0,2,1;;
 MeshNormals { 1; 0.0;0.0;-1.0;; 2; 3;0,0,0;, 3;0,0,0;; }
 MeshTextureCoords { 4; 0.0;1.0;, 1.0;1.0;, 1.0;0.0;, 0.0;0.0;; }
 MeshMaterialList { 1; 2; 0, 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
}
)";

//! The surface's base-colour texture when compiled with its macro, its transparency as alpha
//! when compiled transparent; the "flat" technique draws green instead of the texture.
const char* const SurfaceEffect = R"(// A surface-driven test effect.
//[RYNO_BEGIN]
// title Surface macros
// float4x4 wvp : WorldViewProjection : vertex
// float transparency : Surface_Transparency : pixel
// texture : Color : clamp_to_edge linear
// config techniques : flat
//[RYNO_END]

float4x4 wvp;
float transparency;
Texture2D g_base : register(t0);
SamplerState g_baseSampler : register(s0);

struct SOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};

SOut vs_main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	SOut output;
	output.Position = mul(wvp, float4(position, 1.0));
	output.TexCoord = texCoord;
	return output;
}

float4 ps_main(SOut input) : SV_Target
{
#ifdef USE_TEX_COLOR
	float4 colour = g_base.Sample(g_baseSampler, input.TexCoord);
#else
	float4 colour = float4(1.0, 0.0, 1.0, 1.0);
#endif
#ifdef USE_TECH_FLAT
	colour = float4(0.0, 1.0, 0.0, 1.0);
#endif
#ifdef USE_TRANSPARENT
	colour.a = 1.0 - transparency;
#else
	colour.a = 1.0;
#endif
	return colour;
}
)";

//! Plain white wherever the node's mesh is.
const char* const WhiteEffect = R"(// Draws white.
//[RYNO_BEGIN]
// title White
// float4x4 wvp : WorldViewProjection : vertex
//[RYNO_END]

float4x4 wvp;

float4 vs_main(float3 position : POSITION) : SV_Position
{
	return mul(wvp, float4(position, 1.0));
}

float4 ps_main() : SV_Target
{
	return float4(1.0, 1.0, 1.0, 1.0);
}
)";

struct SRgb
{
	int R, G, B;
};

class SceneNodesGpuTest : public EngineManagerFixture
{
protected:
	void SetUp() override
	{
		EngineManagerFixture::SetUp();
		char pattern[] = "/tmp/ryno-scene-nodes-gpu-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		folder = pattern;
		manager = createRyManager(device);
		ASSERT_NE(nullptr, manager);
		engine = manager->getSceneManager();
		scene = device->getSceneManager();
	}
	void TearDown() override
	{
		for (IRyEffect* effect : effects)
			effect->drop();
		delete manager;
		std::error_code ignored;
		fs::remove_all(folder, ignored);
		EngineManagerFixture::TearDown();
	}

	std::string write(const char* name, const std::string& text)
	{
		const fs::path path = folder / name;
		std::ofstream(path, std::ios::binary) << text;
		return path.string();
	}
	std::string write(const char* name, const std::vector<uint8_t>& bytes)
	{
		return write(name, std::string(bytes.begin(), bytes.end()));
	}

	IRyEffect* effect(const std::string& file, s32 baseMaterial, const SRyEffectMacro* macros)
	{
		IRyEffect* made = manager->getEffectManager()->createEffect(file.c_str(), baseMaterial, macros, nullptr);
		EXPECT_NE(nullptr, made) << manager->getEffectManager()->getLastError();
		if (made)
			effects.push_back(made);
		return made;
	}

	//! A camera at (0, 0, -distance) looking at the origin with a 90 degree field of view: at
	//! z = 0 the frame spans distance units either way of the centre.
	void camera(f32 distance)
	{
		scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -distance),
			core::vector3df(0, 0, 0));
		camera->setFOV(core::PI / 2.0f);
		camera->setAspectRatio(1.0f);
	}

	std::vector<u32> frame(SColor clear)
	{
		EXPECT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, clear));
		scene->drawAll();
		EXPECT_TRUE(driver->endScene());
		IImage* image = driver->createScreenShot();
		if (!image)
			return {};
		const u32* data = static_cast<const u32*>(image->lock());
		std::vector<u32> pixels(data, data + Size * Size);
		image->unlock();
		image->drop();
		return pixels;
	}

	static SRgb at(const std::vector<u32>& pixels, int x, int y)
	{
		const SColor colour(pixels.at(size_t(y) * Size + size_t(x)));
		return { int(colour.getRed()), int(colour.getGreen()), int(colour.getBlue()) };
	}
	static void expectNear(SRgb expected, SRgb actual, const std::string& where, int tolerance = 3)
	{
		EXPECT_NEAR(expected.R, actual.R, tolerance) << where;
		EXPECT_NEAR(expected.G, actual.G, tolerance) << where;
		EXPECT_NEAR(expected.B, actual.B, tolerance) << where;
	}

	//! Every material of the node drawn white through its extension.
	void drawWhite(scene::ISceneNode* node, IRyEffect* white)
	{
		IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
		for (u32 i = 0; i < node->getMaterialCount(); ++i)
		{
			ext->setMaterialEffect(i, white, 0, 0);
			node->getMaterial(i).BackfaceCulling = false;
		}
	}

	fs::path folder;
	IRyManager* manager = nullptr;
	IRySceneManager* engine = nullptr;
	scene::ISceneManager* scene = nullptr;
	std::vector<IRyEffect*> effects;
};
} // namespace

TEST_F(SceneNodesGpuTest, SurfaceMacrosTextureAndTechniqueReachTheDrawnPixels)
{
	scene::ISceneNode* node = engine->addMeshSceneNode(write("panel.x", PanelX).c_str());
	ASSERT_NE(nullptr, node);
	ASSERT_EQ(scene::ESNT_MESH, node->getType());
	camera(2.0f);

	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2du(2, 2));
	image->fill(SColor(255, 200, 100, 40));
	ITexture* texture = driver->addTexture("panel_colour", image);
	image->drop();
	ASSERT_NE(nullptr, texture);
	IRySurfaceLightwave* surface =
		static_cast<IRySurfaceLightwave*>(manager->getSurfaceManager()->createSurface(ERYST_LIGHTWAVE));
	ASSERT_NE(nullptr, surface);
	surface->setChannelImage(ERYLW_BASE_COLOR, texture);
	surface->setChannelFloat(ERYLW_TRANSPARENCY, 0.5f);

	SRyEffectMacro macros[8];
	u32 count = 8;
	s32 baseMaterial = -1;
	ASSERT_TRUE(surface->getEffectCompileParameters(baseMaterial, macros, count, node));
	ASSERT_EQ(2u, count);
	EXPECT_STREQ("USE_TEX_COLOR", macros[0].Name);
	EXPECT_STREQ("USE_TRANSPARENT", macros[1].Name);
	EXPECT_EQ(s32(EMT_TRANSPARENT_ALPHA_CHANNEL), baseMaterial);
	IRyEffect* fx = effect(write("surface.hlsl", SurfaceEffect), baseMaterial, macros);
	ASSERT_NE(nullptr, fx);

	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	ext->setMaterialSurface(0, surface);
	surface->drop();
	ext->setMaterialEffect(0, fx, 0, 0);
	node->getMaterial(0).BackfaceCulling = false;

	// The texture at half over the clear colour, only where the quad is (x and y 16 to 48).
	const SColor clear(255, 0, 0, 200);
	std::vector<u32> pixels = frame(clear);
	ASSERT_EQ(Size * Size, pixels.size());
	expectNear({ 100, 50, 120 }, at(pixels, 32, 32), "middle of the quad");
	expectNear({ 100, 50, 120 }, at(pixels, 20, 44), "lower left of the quad");
	expectNear({ 0, 0, 200 }, at(pixels, 8, 32), "left of the quad");
	expectNear({ 0, 0, 200 }, at(pixels, 32, 56), "below the quad");

	// The surface's transparency is read at draw time.
	surface->setChannelFloat(ERYLW_TRANSPARENCY, 0.75f);
	pixels = frame(clear);
	expectNear({ 50, 25, 160 }, at(pixels, 32, 32), "a quarter of the texture");

	// The other technique, compiled with the same macros, draws green at the same transparency.
	ext->setMaterialTechnique(0, 1);
	pixels = frame(clear);
	expectNear({ 0, 64, 150 }, at(pixels, 32, 32), "the flat technique");

	// Without the surface's macros the same file draws opaque magenta.
	IRyEffect* plain = effect(fx->getFileName().c_str(), -1, nullptr);
	ASSERT_NE(nullptr, plain);
	ext->setMaterialEffect(0, plain, 0, 0);
	node->getMaterial(0).BackfaceCulling = false;
	pixels = frame(clear);
	expectNear({ 255, 0, 255 }, at(pixels, 32, 32), "no macros");
}

TEST_F(SceneNodesGpuTest, MorphAndPointCacheNodesDrawTheirOwnPose)
{
	// The fixture's quad spans (0, 0) to (1, 1); its bone has moved up 10 units by frame 10.
	SXFixture skinned;
	skinned.Skinned = true;
	skinned.LastKeyFrame = 10;
	const std::string walk = write("walk.x", ryXFile(skinned));
	IRyEffect* white = effect(write("white.hlsl", WhiteEffect), -1, nullptr);
	ASSERT_NE(nullptr, white);
	// 8 pixels per unit: x = 32 + 8 X, y = 32 - 8 Y.
	camera(4.0f);

	IRyMorphMeshSceneNode* still = static_cast<IRyMorphMeshSceneNode*>(engine->addMeshSceneNode(walk.c_str()));
	IRyMorphMeshSceneNode* raised = static_cast<IRyMorphMeshSceneNode*>(engine->addMeshSceneNode(walk.c_str()));
	ASSERT_NE(nullptr, still);
	ASSERT_NE(nullptr, raised);
	ASSERT_EQ(RY_ESNT_MORPH_MESH, still->getType());
	// Each node is placed so that only its own pose lands in view: a node drawing the other's
	// pose would be 10 units off.
	still->setPosition(core::vector3df(-3, 0, 0));
	raised->setPosition(core::vector3df(1, -10, 0));
	still->setFrame(0.0f);
	raised->setFrame(10.0f);
	drawWhite(still, white);
	drawWhite(raised, white);

	const SColor clear(255, 0, 0, 0);
	std::vector<u32> pixels = frame(clear);
	ASSERT_EQ(Size * Size, pixels.size());
	expectNear({ 255, 255, 255 }, at(pixels, 12, 28), "frame 0 node at (-3, 0)");
	expectNear({ 255, 255, 255 }, at(pixels, 44, 28), "frame 10 node at (1, 0) after its rise");
	expectNear({ 0, 0, 0 }, at(pixels, 28, 28), "nothing between them");

	// Swapped frames move both out of view.
	still->setFrame(10.0f);
	raised->setFrame(0.0f);
	pixels = frame(clear);
	expectNear({ 0, 0, 0 }, at(pixels, 12, 28), "the first node has risen out of view");
	expectNear({ 0, 0, 0 }, at(pixels, 44, 28), "the second node is back down out of view");
	still->remove();
	raised->remove();

	// A point cache over the plain quad: X vertex v follows point v, at frame f shifted 3 f
	// units right.
	const std::string plain = write("slide.x", ryXFile(SXFixture()));
	RyBeWriter pnts;
	pnts.tag("FORM");
	pnts.u32(0);
	pnts.tag("RPNT");
	pnts.u32(5);
	for (uint32_t v = 0; v < 5; ++v)
		pnts.u32(v);
	write("slide.rpnts", pnts.Bytes);
	RmddEncoder cache(5, 0.5f);
	for (int f = 0; f < 2; ++f)
	{
		RmddPositions positions;
		for (int v = 0; v < 5; ++v)
		{
			positions[0].push_back(kMorphPos[v][0] + 3.0f * f32(f));
			positions[1].push_back(kMorphPos[v][1]);
			positions[2].push_back(kMorphPos[v][2]);
		}
		ASSERT_TRUE(cache.addKeyFrame(0.5f * f32(f), positions)) << cache.getError();
	}
	const std::string rmdd = write("slide.rmdd", cache.bytes());
	IRyMDDMeshSceneNode* sliding = static_cast<IRyMDDMeshSceneNode*>(engine->addMDDMeshSceneNode(plain.c_str(), rmdd.c_str()));
	ASSERT_NE(nullptr, sliding);
	ASSERT_EQ(RY_ESNT_MDD_MESH, sliding->getType());
	drawWhite(sliding, white);
	sliding->setFrame(0.0f);
	pixels = frame(clear);
	expectNear({ 255, 255, 255 }, at(pixels, 36, 28), "frame 0 at (0.5, 0.5)");
	expectNear({ 0, 0, 0 }, at(pixels, 60, 28), "not yet at (3.5, 0.5)");
	sliding->setFrame(1.0f);
	pixels = frame(clear);
	expectNear({ 0, 0, 0 }, at(pixels, 36, 28), "gone from (0.5, 0.5)");
	expectNear({ 255, 255, 255 }, at(pixels, 60, 28), "frame 1 at (3.5, 0.5)");
}
