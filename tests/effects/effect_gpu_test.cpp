// An effect of our own drawn end to end on lavapipe: a COLLADA FX file whose technique has two
// passes, compiled through the GPU programming services, drawn through a mesh node whose
// material's MaterialExt names the effect. The shaders read the world-view-projection and the
// time by semantic and a texture the resolver finds by its semantic; the pixels follow the
// node's position, the time and the parameters set by name and by index.
#include "CRyEffect.h"
#include "CRyEffectBind.h"
#include "CRyEffectBindTime.h"
#include "CRyEffectBindTransform.h"
#include "CRyEffectCallback.h"
#include "CRyEffectDefLoaderCollada.h"
#include "CRyEffectTechLookup.h"
#include "CRyGPUProgrammingServices.h"
#include "CRyRdVideoDriverExt.h"
#include "DriverTestSupport.h"
#include "IRyEffectTextureResolver.h"
#include "RyLog.h"
#include "SRyNodeExtMaterial.h"

#include <CIrrDeviceNull.h>
#include <IImage.h>
#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

using namespace irr;
using namespace irr::video;
namespace fs = std::filesystem;

namespace
{
// Pass 0 draws the texture times the tint; pass 1 adds the fraction of the time as red.
const char* const Shaders = R"(
float4x4 g_wvp;
float g_time;
float4 g_tint;
Texture2D g_texture : register(t0);
SamplerState g_sampler : register(s0);

struct VSOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};

VSOut vs_main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	VSOut output;
	output.Position = mul(float4(position, 1.0), g_wvp);
	output.TexCoord = texCoord;
	return output;
}

float4 ps_texture(VSOut input) : SV_Target
{
	return g_texture.Sample(g_sampler, input.TexCoord) * g_tint;
}

float4 ps_time(VSOut input) : SV_Target
{
	return float4(frac(g_time), 0.0, 0.0, 0.0);
}
)";

// Two passes over one quad: the first draws the sampled texture times the tint, and the second
// adds frac(time) as red with ONE/ONE blending and depth writes off, so its colour sums onto the
// first pass's pixels. The wvp and time parameters carry semantics and tint carries none, so tint
// keeps its declared value until the test sets it. The tex sampler uses NEAREST filtering, which
// gives each half of the quad exactly one texel. SetUp writes twopass.hlsl into the same folder as
// this file, and includeFolders stays empty.
const char* const Effect = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2008/03/COLLADASchema" version="1.5.0">
  <library_effects>
    <effect id="twopass">
      <newparam sid="wvp"><semantic>WorldViewProjection</semantic><float4x4>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</float4x4></newparam>
      <newparam sid="time"><semantic>Time</semantic><float>0</float></newparam>
      <newparam sid="tint"><float4>1 1 1 1</float4></newparam>
      <newparam sid="tex">
        <semantic>TestTexture</semantic>
        <sampler2D><minfilter>NEAREST</minfilter><magfilter>NEAREST</magfilter><wrap_s>CLAMP</wrap_s><wrap_t>CLAMP</wrap_t></sampler2D>
      </newparam>
      <profile_CG>
        <include sid="src" url="twopass.hlsl"/>
        <technique sid="main">
          <pass sid="texture">
            <program>
              <shader stage="VERTEX">
                <sources entry="vs_main"><import ref="src"/></sources>
                <compiler target="vs_3_0"/>
                <bind_uniform symbol="g_wvp"><param ref="wvp"/></bind_uniform>
              </shader>
              <shader stage="FRAGMENT">
                <sources entry="ps_texture"><import ref="src"/></sources>
                <compiler target="ps_3_0"/>
                <bind_uniform symbol="g_tint"><param ref="tint"/></bind_uniform>
                <bind_uniform symbol="g_texture"><param ref="tex"/></bind_uniform>
              </shader>
            </program>
          </pass>
          <pass sid="time">
            <states>
              <blend_enable value="true"/>
              <blend_func><src value="ONE"/><dest value="ONE"/></blend_func>
              <depth_mask value="false"/>
            </states>
            <program>
              <shader stage="VERTEX">
                <sources entry="vs_main"><import ref="src"/></sources>
                <compiler target="vs_3_0"/>
                <bind_uniform symbol="g_wvp"><param ref="wvp"/></bind_uniform>
              </shader>
              <shader stage="FRAGMENT">
                <sources entry="ps_time"><import ref="src"/></sources>
                <compiler target="ps_3_0"/>
                <bind_uniform symbol="g_time"><param ref="time"/></bind_uniform>
              </shader>
            </program>
          </pass>
        </technique>
      </profile_CG>
    </effect>
  </library_effects>
</COLLADA>
)";

//! Finds textures by semantic, as the engine's resolver finds procedural textures.
class CSemanticResolver : public IRyEffectTextureResolver
{
public:
	// Ignores the type, url and folders and looks up only the semantic. It always clears *failed,
	// so an unknown semantic yields nullptr without counting as a failure.
	ITexture* resolveTexture(u32, const c8* semantic, const c8*, const io::path&, const core::array<io::path>&,
		bool* failed) override
	{
		*failed = false;
		const auto found = Textures.find(semantic);
		return found == Textures.end() ? nullptr : found->second;
	}
	// Maps a semantic to a texture made by makeTexture; the driver's texture cache holds those
	// textures, and this map takes no reference.
	std::map<std::string, ITexture*> Textures;
};

// Colour channels in 0..255, stored as int so that EXPECT_NEAR can take differences that go below
// zero.
struct SRgb
{
	int R, G, B;
};

class EffectGpuTest : public DriverFixture
{
protected:
	EffectGpuTest() : DriverFixture(64) {}

	// The order of these steps matters: the base fixture makes the driver, and the null device
	// then adopts that driver as its external video driver. Only after that does the fixture build
	// the services and binds on that device. The driver gets one extra reference before the device
	// takes it.
	void SetUp() override
	{
		DriverFixture::SetUp();
		// mkdtemp replaces the six X's in place, so pattern then holds the name of the folder it
		// created; on failure it returns null and the ASSERT ends SetUp.
		char pattern[] = "/tmp/ryno-effect-gpu-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		folder = pattern;
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2d<u32>(64, 64);
		CIrrDeviceNull* nullDevice = createDeviceNull(params);
		device = nullDevice;
		ASSERT_NE(device, nullptr);
		driver->grab();
		ASSERT_TRUE(nullDevice->setExternalVideoDriver(driver));
		ryAttachEngineLogger(device);
		// Both files go in the temporary folder so that the effect's include url, twopass.hlsl,
		// lies beside twopass.dae.
		std::ofstream(folder / "twopass.hlsl", std::ios::binary) << Shaders;
		std::ofstream(folder / "twopass.dae", std::ios::binary) << Effect;
		ext = new CRyRdVideoDriverExt(device);
		services = new CRyGPUProgrammingServices(device, ext);
		// The generic CRyEffectBind is pushed after the transform and time binds, which serve the
		// semantic parameters.
		binds.push_back(new CRyEffectBindTransform(device));
		binds.push_back(new CRyEffectBindTime(device, nullptr));
		binds.push_back(new CRyEffectBind());
		// The resolver is a member, so the pointer kept in resolvers stays valid for the fixture's
		// whole lifetime.
		resolvers.push_back(&resolver);
	}
	// Releases in roughly the reverse order of creation: the effect first, then its binds, then
	// the objects built on the device, and the device last. lookup and callback are dropped
	// without a check because their member initialisers always create them.
	void TearDown() override
	{
		if (effect)
			effect->drop();
		for (u32 i = 0; i < binds.size(); ++i)
			binds[i]->drop();
		lookup->drop();
		callback->drop();
		delete services;
		delete ext;
		if (device)
		{
			ryClearEngineLogger(device->getLogger());
			device->drop();
		}
		std::error_code ignored;
		// Passing an error_code makes remove_all report failure through ignored rather than throw
		// during teardown.
		fs::remove_all(folder, ignored);
		DriverFixture::TearDown();
	}

	// Makes a 2 × 1 texture; with NEAREST sampling, u below 0.5 reads left and u above it reads
	// right. The image can be dropped once the driver has made the texture from it.
	ITexture* makeTexture(const char* name, SColor left, SColor right)
	{
		IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(2, 1));
		image->setPixel(0, 0, left);
		image->setPixel(1, 0, right);
		ITexture* texture = driver->addTexture(name, image);
		image->drop();
		return texture;
	}

	// Loads the definition, then builds the effect from it. The effect pointer is stored even when
	// the build fails, so TearDown still drops it. The definition's own reference is released once
	// the effect has been constructed.
	bool createEffect()
	{
		IRyEffectDefLoader* loader = ryCreateEffectDefLoaderCollada();
		const c8* loadError = nullptr;
		IRyEffectDef* definition = loader->loadEffectDef(device->getFileSystem(), (folder / "twopass.dae").c_str(),
			nullptr, false, includeFolders, &loadError);
		loader->drop();
		EXPECT_NE(nullptr, definition);
		if (!definition)
			return false;
		EXPECT_EQ(nullptr, loadError) << loadError;
		bool built = false;
		core::stringc error;
		effect = new CRyEffect(services, device->getFileSystem(), binds, resolvers, includeFolders, textureFolders,
			lookup, definition, -1, nullptr, callback, &built, &error);
		definition->drop();
		EXPECT_TRUE(built) << error.c_str();
		return built;
	}

	//! Draws both passes of the effect through the node, the way a renderer draws a technique.
	std::vector<u32> frame()
	{
		// Clears to opaque black, then draws the whole scene once per pass, so the second pass's
		// additive output lands on the first pass's result.
		EXPECT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
		for (u32 pass = 0; pass < 2; ++pass)
		{
			SMaterial& material = node->getMaterial(0);
			// getPassMaterial fills the node's material for technique 0 and this pass. MaterialExt
			// is set after that call, so it points at nodeExt when drawAll runs.
			EXPECT_TRUE(effect->getPassMaterial(0, pass, material, false));
			nodeExt.Pass = pass;
			material.MaterialExt = &nodeExt;
			device->getSceneManager()->drawAll();
		}
		EXPECT_TRUE(driver->endScene());
		IImage* image = driver->createScreenShot();
		if (!image)
			return {};
		// Reads 64 × 64 words of 32 bits each, so the screenshot must be at least that large; at()
		// then decodes each word as an SColor.
		const u32* data = static_cast<const u32*>(image->lock());
		std::vector<u32> pixels(data, data + 64 * 64);
		image->unlock();
		image->drop();
		return pixels;
	}

	static SRgb at(const std::vector<u32>& pixels, int x, int y)
	{
		// Pixels are stored row-major, so the index is y × 64 + x. pixels.at throws if the frame
		// came back empty.
		const SColor colour(pixels.at(size_t(y) * 64 + size_t(x)));
		return { int(colour.getRed()), int(colour.getGreen()), int(colour.getBlue()) };
	}
	static void expectNear(SRgb expected, SRgb actual, const char* where)
	{
		// A tolerance of 2 absorbs rounding, as in 0.25 × 255 = 63.75, which is expected as 64.
		EXPECT_NEAR(expected.R, actual.R, 2) << where;
		EXPECT_NEAR(expected.G, actual.G, 2) << where;
		EXPECT_NEAR(expected.B, actual.B, 2) << where;
	}

	fs::path folder;
	IrrlichtDevice* device = nullptr;
	CRyRdVideoDriverExt* ext = nullptr;
	CRyGPUProgrammingServices* services = nullptr;
	core::array<IRyEffectBind*> binds;
	CSemanticResolver resolver;
	core::array<IRyEffectTextureResolver*> resolvers;
	core::array<io::path> includeFolders;
	core::array<io::path> textureFolders;
	CRyEffectTechLookup* lookup = new CRyEffectTechLookup();
	CRyEffectCallback* callback = new CRyEffectCallback();
	CRyEffect* effect = nullptr;
	scene::IMeshSceneNode* node = nullptr;
	SRyNodeExtMaterial nodeExt = { RY_NODE_EXT_MATERIAL_MAGIC, nullptr, 0, 0, nullptr, 0, nullptr, nullptr, {} };
};

TEST_F(EffectGpuTest, TwoPassEffectDrawsThroughANodeMaterial)
{
	// The texture is green on the left and blue on the right; the effect's sampler finds it
	// through the TestTexture semantic.
	resolver.Textures["TestTexture"] = makeTexture("test", SColor(255, 0, 255, 0), SColor(255, 0, 0, 255));
	ASSERT_TRUE(createEffect());
	nodeExt.Effect = effect;

	// A 2 × 2 quad at the origin, seen from 2 units away with a 90 degree field of view: it
	// covers the middle half of the frame, x and y from 16 to 48.
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	const SColor white(255, 255, 255, 255);
	// The vertex at x = −1 gets u = 0, so the left side of the screen samples the left texel. v
	// runs from 1 at the bottom to 0 at the top.
	buffer->Vertices.push_back(S3DVertex(-1, -1, 0, 0, 0, -1, white, 0, 1));
	buffer->Vertices.push_back(S3DVertex(1, -1, 0, 0, 0, -1, white, 1, 1));
	buffer->Vertices.push_back(S3DVertex(1, 1, 0, 0, 0, -1, white, 1, 0));
	buffer->Vertices.push_back(S3DVertex(-1, 1, 0, 0, 0, -1, white, 0, 0));
	// Two triangles share the 0–2 diagonal. Culling is turned off further down, so their winding
	// does not matter.
	for (u16 index : { 0, 3, 2, 0, 2, 1 })
		buffer->Indices.push_back(index);
	buffer->recalculateBoundingBox();
	scene::SMesh* mesh = new scene::SMesh();
	mesh->addMeshBuffer(buffer);
	mesh->recalculateBoundingBox();
	buffer->drop();
	scene::ISceneManager* scene = device->getSceneManager();
	node = scene->addMeshSceneNode(mesh);
	mesh->drop();
	ASSERT_NE(nullptr, node);
	node->getMaterial(0).BackfaceCulling = false;
	// At 2 units with a 90 degree field of view the half-width of the view is 2 × tan 45° = 2
	// units across 32 pixels, or 16 pixels per unit. The quad from −1 to 1 therefore spans pixels
	// 16 to 48.
	scene::ICameraSceneNode* camera = scene->addCameraSceneNode(0, core::vector3df(0, 0, -2), core::vector3df(0, 0, 0));
	camera->setFOV(core::PI / 2.0f);
	camera->setAspectRatio(1.0f);

	ITimer* timer = device->getTimer();
	// The timer is stopped so each setTime holds for the whole frame. The expected reds treat 250
	// as time 0.25, i.e. milliseconds over 1000.
	timer->stop();
	timer->setTime(250);
	std::vector<u32> pixels = frame();
	ASSERT_EQ(64u * 64u, pixels.size());
	expectNear({ 0, 0, 0 }, at(pixels, 8, 32), "left of the quad");
	expectNear({ 0, 0, 0 }, at(pixels, 32, 8), "above the quad");
	expectNear({ 0, 0, 0 }, at(pixels, 56, 32), "right of the quad");
	// Pixel x = 20 gives u = (20 − 16) / 32 = 0.125, the left texel, so green 255 × tint 1 plus
	// red 0.25 × 255 ≈ 64.
	expectNear({ 64, 255, 0 }, at(pixels, 20, 32), "left texel, time 0.25");
	// Pixel x = 44 gives u = 28 / 32 = 0.875, the right texel, so blue 255 with the same red.
	expectNear({ 64, 0, 255 }, at(pixels, 44, 32), "right texel, time 0.25");

	// A later time changes the second pass's red; the tint set by name scales the first pass.
	timer->setTime(1750);
	const f32 tint[4] = { 1.0f, 0.5f, 0.25f, 1.0f };
	ASSERT_TRUE(effect->setParameterFloatArrayByName("tint", tint, 4));
	// An unknown name is refused rather than added.
	EXPECT_FALSE(effect->setParameterFloatArrayByName("tints", tint, 4));
	pixels = frame();
	// Time 1.75 gives frac 0.75, and 0.75 × 255 ≈ 191 red. Green 255 × 0.5 ≈ 128 on the left, blue
	// 255 × 0.25 ≈ 64 on the right.
	expectNear({ 191, 128, 0 }, at(pixels, 20, 32), "left texel, time 1.75");
	expectNear({ 191, 0, 64 }, at(pixels, 44, 32), "right texel, time 1.75");

	// The tint by its parameter record, the texture by its parameter index, and the node moved
	// one unit right: the world matrix moves the quad 16 pixels.
	const s32 tintIndex = effect->getParameterIndex(effect->getParameterByName(nullptr, "tint"));
	const s32 textureIndex = effect->getParameterIndex(effect->getParameterByName(nullptr, "tex"));
	ASSERT_GE(tintIndex, 0);
	ASSERT_GE(textureIndex, 0);
	const f32 half[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
	// The record returned by getParameter for the index is the same parameter that the name lookup
	// found.
	ASSERT_TRUE(effect->setParameterFloatArray(effect->getParameter(nullptr, u32(tintIndex)), half, 4));
	ASSERT_TRUE(effect->setParameterTextureByIndex(u32(textureIndex),
		makeTexture("second", SColor(255, 255, 255, 255), SColor(255, 0, 128, 0)), false));
	node->setPosition(core::vector3df(1, 0, 0));
	// Time 3.0 has frac 0, so the second pass adds no red anywhere. The moved quad spans x 32 to
	// 64, which leaves x = 24 black.
	timer->setTime(3000);
	pixels = frame();
	expectNear({ 0, 0, 0 }, at(pixels, 24, 32), "left of the moved quad");
	// At x = 36, u = 4 / 32 selects the white texel, and white × 0.5 gives 128 in each channel. At
	// x = 60 the right texel (0, 128, 0) × 0.5 gives a green of 64.
	expectNear({ 128, 128, 128 }, at(pixels, 36, 32), "left texel of the moved quad, time 3");
	expectNear({ 0, 64, 0 }, at(pixels, 60, 32), "right texel of the moved quad, time 3");
}
}
