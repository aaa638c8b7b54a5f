// The render services on lavapipe: full-screen quads drawn with an effect technique into a
// texture target, a scene rendered into a cube map face by face, reflection maps filtered level
// by level through CPU copies, and the render-target cache's identity and bounds.
#include "CRyEffect.h"
#include "CRyEffectBind.h"
#include "CRyEffectCallback.h"
#include "CRyEffectDefLoaderCollada.h"
#include "CRyEffectTechLookup.h"
#include "CRyGPUProgrammingServices.h"
#include "CRyRdVideoDriverExt.h"
#include "CRyRenderServices.h"
#include "DriverTestSupport.h"
#include "IRyEffectTextureResolver.h"
#include "IRyRenderer.h"
#include "RyLog.h"
#include "SRdTextureLockInfo.h"

#include <CIrrDeviceNull.h>
#include <IImage.h>
#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace irr;
using namespace irr::video;
namespace fs = std::filesystem;

namespace
{
// Technique 0 fills with a colour parameter; technique 1 shows the texture of layer 0; the
// filter samples the cube on layer 1 and reports the mip level and face it was asked for in
// alpha, so a level drawn with the wrong parameters shows.
const char* const Shaders = R"(
float4 g_colour;
float g_mip;
float g_face;
Texture2D g_texture : register(t0);
SamplerState g_sampler : register(s0);
TextureCube g_source : register(t1);
SamplerState g_sourceSampler : register(s1);

struct VSOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};

VSOut vs_main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	VSOut output;
	output.Position = float4(position, 1.0);
	output.TexCoord = texCoord;
	return output;
}

float4 ps_colour(VSOut input) : SV_Target
{
	return g_colour;
}

float4 ps_texture(VSOut input) : SV_Target
{
	return g_texture.Sample(g_sampler, input.TexCoord);
}

float4 ps_filter(VSOut input) : SV_Target
{
	float3 direction = float3(input.TexCoord * 2.0 - 1.0, 1.0);
	float3 colour = g_source.SampleLevel(g_sourceSampler, direction, 0).rgb;
	return float4(colour, (g_mip * 6.0 + g_face) / 255.0);
}
)";

// Builds one COLLADA pass: vs_main compiled for vs_3_0 and the given pixel entry compiled for
// ps_3_0, both importing the source the profile includes under sid "src"; binds is spliced into
// the fragment shader element after its compiler element.
std::string pass(const char* pixelEntry, const char* binds)
{
	return std::string(R"(<pass><program>
  <shader stage="VERTEX"><sources entry="vs_main"><import ref="src"/></sources><compiler target="vs_3_0"/></shader>
  <shader stage="FRAGMENT"><sources entry=")") + pixelEntry +
		R"("><import ref="src"/></sources><compiler target="ps_3_0"/>)" + binds + R"(</shader>
</program></pass>)";
}

std::string effectFile(const char* id, const std::string& params, const std::string& techniques,
	const char* source = "quad.hlsl")
{
	return std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2008/03/COLLADASchema" version="1.5.0"><library_effects><effect id=")") +
		id + "\">" + params + R"(<profile_CG><include sid="src" url=")" + source + R"("/>)" + techniques +
		"</profile_CG></effect></library_effects></COLLADA>";
}

// The lat-long copy reads the cube on layer 0: straight up for the top row, the horizon below.
const char* const LatLongShaders = R"(
TextureCube g_cube : register(t0);
SamplerState g_cubeSampler : register(s0);

struct VSOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};

VSOut vs_main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	VSOut output;
	output.Position = float4(position, 1.0);
	output.TexCoord = texCoord;
	return output;
}

float4 ps_latlong(VSOut input) : SV_Target
{
	float3 direction = input.TexCoord.y < 0.5 ? float3(0.0, 1.0, 0.0) : float3(1.0, 0.0, 0.0);
	return g_cube.SampleLevel(g_cubeSampler, direction, 0);
}
)";

// Answers each texture lookup with no texture and sets *failed to false, so the effect is told the
// lookup did not fail; the tests hand textures in at draw time instead.
class CNoResolver : public IRyEffectTextureResolver
{
public:
	ITexture* resolveTexture(u32, const c8*, const c8*, const io::path&, const core::array<io::path>&,
		bool* failed) override
	{
		*failed = false;
		return nullptr;
	}
};

//! Draws the scene from the active camera into the target, as a renderer does.
class CSceneRenderer : public IRyRenderer
{
public:
	CSceneRenderer(IVideoDriver* driver, scene::ISceneManager* scene) : Driver(driver), Scene(scene) {}
	bool render(ITexture* target) override
	{
		// With FailAt set to n, call n counted from 0 returns false before drawing; Calls only
		// advances while FailAt is non-negative because && short-circuits. Example: FailAt 2 draws
		// on calls 0 and 1 and fails call 2, and since Calls then passes 2 no later call fails.
		if (FailAt >= 0 && Calls++ == FailAt)
			return false;
		// Colour and depth are cleared to opaque black first, so a cube face the box does not
		// reach reads back black.
		if (!Driver->setRenderTarget(target, ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)))
			return false;
		Scene->drawAll();
		return true;
	}
	IVideoDriver* Driver;
	scene::ISceneManager* Scene;
	int FailAt = -1;
	int Calls = 0;
};

class RenderServicesGpuTest : public DriverFixture
{
protected:
	RenderServicesGpuTest() : DriverFixture(64) {}

	void SetUp() override
	{
		DriverFixture::SetUp();
		// mkdtemp fills in the X characters in place, so pattern names the created folder
		// afterwards; TearDown removes it with everything in it.
		char pattern[] = "/tmp/ryno-render-services-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		folder = pattern;
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2d<u32>(64, 64);
		CIrrDeviceNull* nullDevice = createDeviceNull(params);
		device = nullDevice;
		ASSERT_NE(device, nullptr);
		// The fixture's driver gets one more reference before the null device takes it as its
		// external driver; from here on the device supplies file system, scene and logger.
		driver->grab();
		ASSERT_TRUE(nullDevice->setExternalVideoDriver(driver));
		ryAttachEngineLogger(device);
		std::ofstream(folder / "quad.hlsl", std::ios::binary) << Shaders;
		std::ofstream(folder / "latlong.hlsl", std::ios::binary) << LatLongShaders;
		ext = new CRyRdVideoDriverExt(device);
		programs = new CRyGPUProgrammingServices(device, ext);
		binds.push_back(new CRyEffectBind());
		resolvers.push_back(&resolver);
		// "colour" is registered in the technique lookup before the services are built from that
		// lookup.
		lookup->getOrAddTechniqueId("colour");
		bool made = false;
		// made reports whether construction succeeded; without it the fixture is unusable, so
		// SetUp stops there.
		services = new CRyRenderServices(device, ext, nullptr, lookup, &made);
		ASSERT_TRUE(made);
	}
	// Runs roughly in reverse of creation: services, then the effects and binds built on the
	// programs and lookup, then programs and extension, and last the device, whose logger is
	// detached before its drop.
	void TearDown() override
	{
		delete services;
		for (IRyEffect* effect : effects)
			effect->drop();
		for (u32 i = 0; i < binds.size(); ++i)
			binds[i]->drop();
		lookup->drop();
		callback->drop();
		delete programs;
		delete ext;
		if (device)
		{
			ryClearEngineLogger(device->getLogger());
			device->drop();
		}
		std::error_code ignored;
		// The error_code overload of remove_all does not throw, so a folder that is gone or half
		// removed cannot fail teardown.
		fs::remove_all(folder, ignored);
		DriverFixture::TearDown();
	}

	// Writes text to name.dae in the temporary folder, parses it with the COLLADA loader and
	// builds a CRyEffect from the definition, which is dropped once the effect exists. The effect
	// is kept in effects for TearDown even when its build fails; the caller then gets null.
	IRyEffect* loadEffect(const char* name, const std::string& text)
	{
		const fs::path file = folder / (std::string(name) + ".dae");
		std::ofstream(file, std::ios::binary) << text;
		IRyEffectDefLoader* loader = ryCreateEffectDefLoaderCollada();
		const c8* loadError = nullptr;
		IRyEffectDef* definition =
			loader->loadEffectDef(device->getFileSystem(), file.c_str(), nullptr, false, includeFolders, &loadError);
		loader->drop();
		// EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value;
		// the loader's error text, if any, goes into the message.
		EXPECT_NE(nullptr, definition) << (loadError ? loadError : "");
		if (!definition)
			return nullptr;
		bool built = false;
		core::stringc error;
		CRyEffect* effect = new CRyEffect(programs, device->getFileSystem(), binds, resolvers, includeFolders,
			textureFolders, lookup, definition, -1, nullptr, callback, &built, &error);
		definition->drop();
		EXPECT_TRUE(built) << error.c_str();
		effects.push_back(effect);
		return built ? effect : nullptr;
	}

	// Technique "colour" binds g_colour to a float4 defaulting to opaque black, and technique
	// "texture" binds g_texture to a nearest, clamped sampler; the tests reach them as techniques
	// 0 and 1 in file order.
	IRyEffect* quadEffect()
	{
		const std::string params = R"(<newparam sid="colour"><float4>0 0 0 1</float4></newparam>
<newparam sid="tex"><sampler2D><minfilter>NEAREST</minfilter><magfilter>NEAREST</magfilter><wrap_s>CLAMP</wrap_s><wrap_t>CLAMP</wrap_t></sampler2D></newparam>)";
		const std::string techniques =
			"<technique sid=\"colour\">" + pass("ps_colour", R"(<bind_uniform symbol="g_colour"><param ref="colour"/></bind_uniform>)") +
			"</technique><technique sid=\"texture\">" +
			pass("ps_texture", R"(<bind_uniform symbol="g_texture"><param ref="tex"/></bind_uniform>)") + "</technique>";
		return loadEffect("quad", effectFile("quad", params, techniques));
	}

	// One "filter" technique: MipLevel and Face feed g_mip and g_face, which the services set per
	// level and face, and "source" is the cube sampler. The shader writes (level × 6 + face) / 255
	// into alpha, so level 2 face 3 reads back alpha 15.
	IRyEffect* filterEffect()
	{
		const std::string params = R"(<newparam sid="MipLevel"><float>0</float></newparam>
<newparam sid="Face"><float>0</float></newparam>
<newparam sid="source"><samplerCube><minfilter>NEAREST</minfilter><magfilter>NEAREST</magfilter></samplerCube></newparam>)";
		const std::string techniques = "<technique sid=\"filter\">" +
			pass("ps_filter", R"(<bind_uniform symbol="g_mip"><param ref="MipLevel"/></bind_uniform>
<bind_uniform symbol="g_face"><param ref="Face"/></bind_uniform>
<bind_uniform symbol="g_source"><param ref="source"/></bind_uniform>)") + "</technique>";
		return loadEffect("filter", effectFile("filter", params, techniques));
	}

	// Builds a 2 by 1 texture from the left and right pixels; the image is dropped once the
	// texture has been made from it.
	ITexture* image2x1(const char* name, SColor left, SColor right)
	{
		IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(2, 1));
		image->setPixel(0, 0, left);
		image->setPixel(1, 0, right);
		ITexture* texture = driver->addTexture(name, image);
		image->drop();
		return texture;
	}

	//! The pixels of one level and face, read through the extension's lock, as colours.
	std::vector<SColor> readBack(ITexture* texture, u32 level, u32 face, u32* width = nullptr)
	{
		SRdTextureLockInfo info;
		// The lock reads one level and face through the extension; a failed lock returns an empty
		// vector, which the callers' size checks then report.
		SRdTextureLock* lock = ext->lockTexture(texture, ETLM_READ_ONLY, level, face, &info);
		EXPECT_NE(nullptr, lock);
		if (!lock)
			return {};
		std::vector<SColor> pixels;
		for (u32 y = 0; y < info.height; ++y)
			for (u32 x = 0; x < info.width; ++x)
				pixels.push_back(SColor(static_cast<const u32*>(info.data)[size_t(y) * info.rowPitch / 4 + x]));
		ext->unlockTexture(lock);
		if (width)
			*width = info.width;
		return pixels;
	}

	// Each colour channel may differ by 2 to allow for rounding in rendering and filtering; alpha
	// is left out because the filter shader writes level and face there.
	static void expectColour(SColor expected, SColor actual, const std::string& where)
	{
		EXPECT_NEAR(int(expected.getRed()), int(actual.getRed()), 2) << where;
		EXPECT_NEAR(int(expected.getGreen()), int(actual.getGreen()), 2) << where;
		EXPECT_NEAR(int(expected.getBlue()), int(actual.getBlue()), 2) << where;
	}

	fs::path folder;
	IrrlichtDevice* device = nullptr;
	CRyRdVideoDriverExt* ext = nullptr;
	CRyGPUProgrammingServices* programs = nullptr;
	core::array<IRyEffectBind*> binds;
	CNoResolver resolver;
	core::array<IRyEffectTextureResolver*> resolvers;
	core::array<io::path> includeFolders;
	core::array<io::path> textureFolders;
	// The lookup and callback are created here with new and dropped in TearDown.
	CRyEffectTechLookup* lookup = new CRyEffectTechLookup();
	CRyEffectCallback* callback = new CRyEffectCallback();
	std::vector<IRyEffect*> effects;
	CRyRenderServices* services = nullptr;
};

TEST_F(RenderServicesGpuTest, ScreenQuadDrawsATechniqueIntoANamedTarget)
{
	IRyEffect* effect = quadEffect();
	ASSERT_NE(nullptr, effect);
	ITexture* target = driver->addRenderTargetTexture(core::dimension2du(32, 16), "quadTarget", ECF_A8R8G8B8);
	ASSERT_NE(nullptr, target);
	EXPECT_EQ(target, driver->getTexture("quadTarget"));
	// Green 0.5 becomes 127.5, expected as 128 and within the tolerance whichever way it rounds.
	const f32 orange[4] = { 1.0f, 0.5f, 0.0f, 1.0f };
	ASSERT_TRUE(effect->setParameterFloatArrayByName("colour", orange, 4));

	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	// The target is cleared to blue, but the quad covers all of it, so no blue may remain at the
	// sampled pixels.
	ASSERT_TRUE(services->setRenderTargets(&target, 1, nullptr, true, true, SColor(255, 0, 0, 255)));
	EXPECT_EQ(core::dimension2du(32, 16), driver->getCurrentRenderTargetSize());
	services->renderScreenQuad(effect, 0, 0, nullptr);
	// The target is unbound again before endScene and before it is read back.
	ASSERT_TRUE(services->setRenderTargets(nullptr, 0, nullptr, false, false, SColor(0)));
	ASSERT_TRUE(driver->endScene());
	u32 width = 0;
	std::vector<SColor> pixels = readBack(target, 0, 0, &width);
	ASSERT_EQ(32u * 16u, pixels.size());
	// Samples both ends of the first row, row 8 column 16 (index 8 × 32 + 16) and the last pixel.
	for (size_t i : { size_t(0), size_t(31), size_t(8 * 32 + 16), pixels.size() - 1 })
		expectColour(SColor(255, 255, 128, 0), pixels[i], "colour technique, pixel " + std::to_string(i));

	// The texture technique shows the texture handed in for layer 0 over the whole target.
	ITexture* halves = image2x1("halves", SColor(255, 0, 255, 0), SColor(255, 255, 0, 255));
	ASSERT_TRUE(driver->beginScene(0, SColor(0)));
	ASSERT_TRUE(services->setRenderTargets(&target, 1, nullptr, true, false, SColor(255, 0, 0, 0)));
	// Stretched over the 32-wide target, the left texel covers about columns 0 to 15 and the right
	// one 16 to 31; columns 4 and 28 on row 8 lie well inside each half.
	services->renderScreenQuad(effect, 1, 0, halves);
	services->setRenderTarget(nullptr, false, false, SColor(0));
	ASSERT_TRUE(driver->endScene());
	pixels = readBack(target, 0, 0);
	ASSERT_EQ(32u * 16u, pixels.size());
	expectColour(SColor(255, 0, 255, 0), pixels[8 * 32 + 4], "left half");
	expectColour(SColor(255, 255, 0, 255), pixels[8 * 32 + 28], "right half");

	// A pass the effect does not have draws nothing.
	ASSERT_TRUE(driver->beginScene(0, SColor(0)));
	ASSERT_TRUE(services->setRenderTargets(&target, 1, nullptr, true, false, SColor(255, 0, 0, 0)));
	// Neither pass 5 nor a null effect draws, so the black clear of the target stays at its
	// centre.
	services->renderScreenQuad(effect, 0, 5, nullptr);
	services->renderScreenQuad(nullptr, 0, 0, nullptr);
	services->setRenderTarget(nullptr, false, false, SColor(0));
	ASSERT_TRUE(driver->endScene());
	pixels = readBack(target, 0, 0);
	ASSERT_FALSE(pixels.empty());
	expectColour(SColor(255, 0, 0, 0), pixels[8 * 32 + 16], "unknown pass");
}

TEST_F(RenderServicesGpuTest, ColouredBoxLandsOnThePositiveXFaceOfTheCubeMap)
{
	scene::ISceneManager* scene = device->getSceneManager();
	// The 20-unit box at x = 15 spans x from 5 to 25 and y, z from -10 to 10; seen from the origin
	// along +X it fills the whole 90 degree face, since at x = 5 it already reaches 10 sideways.
	scene::IMeshSceneNode* box = scene->addCubeSceneNode(20.0f, nullptr, -1, core::vector3df(15, 0, 0));
	ASSERT_NE(nullptr, box);
	box->setMaterialFlag(EMF_LIGHTING, false);
	// Culling is off so the box draws whatever winding the face cameras see it with.
	box->getMaterial(0).BackfaceCulling = false;
	// Vertex colours with lighting off give the flat colour 200, 40, 10 on every side of the box.
	scene->getMeshManipulator()->setVertexColors(box->getMesh(), SColor(255, 200, 40, 10));
	// The scene's own camera sits at z = -50; the faces are drawn from the centre passed to the
	// services, and the check after shows this camera active again.
	scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -50));
	scene->setActiveCamera(camera);

	ITexture* cube = driver->addRenderTargetTextureCubemap(16, "cube", ECF_A8R8G8B8);
	ITexture* face = driver->addRenderTargetTexture(core::dimension2du(16, 16), "face", ECF_A8R8G8B8);
	ASSERT_NE(nullptr, cube);
	ASSERT_NE(nullptr, face);
	CSceneRenderer renderer(driver, scene);
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	// The cube map and a separate 16 by 16 flat target are both handed in, along with the renderer
	// that draws each face.
	ASSERT_TRUE(services->renderSceneToCubeMap(cube, face, core::vector3df(0, 0, 0), &renderer));
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(camera, scene->getActiveCamera());

	// Face 0 is +X; the other faces are checked only at their centres, where the box is not, since
	// their edges can catch its corners.
	const std::vector<SColor> positiveX = readBack(cube, 0, 0);
	ASSERT_EQ(256u, positiveX.size());
	for (size_t i : { size_t(0), size_t(15), size_t(8 * 16 + 8), size_t(255) })
		expectColour(SColor(255, 200, 40, 10), positiveX[i], "+X face, pixel " + std::to_string(i));
	for (u32 f = 1; f < 6; ++f)
	{
		const std::vector<SColor> other = readBack(cube, 0, f);
		ASSERT_EQ(256u, other.size());
		expectColour(SColor(255, 0, 0, 0), other[8 * 16 + 8], "centre of face " + std::to_string(f));
	}

	// A renderer failing on a face answers false and leaves the scene's camera active.
	renderer.FailAt = 2;
	ASSERT_TRUE(driver->beginScene(0, SColor(0)));
	EXPECT_FALSE(services->renderSceneToCubeMap(cube, face, core::vector3df(0, 0, 0), &renderer));
	EXPECT_EQ(camera, scene->getActiveCamera());
	// The back buffer is set again before endScene because the call stopped part way through its
	// faces.
	driver->setRenderTarget((ITexture*)nullptr, 0, SColor(0));
	ASSERT_TRUE(driver->endScene());

	// Clearing the scene frees its nodes; the services' camera is held and comes back.
	scene->clear();
	EXPECT_EQ(nullptr, scene->getActiveCamera());
	renderer.FailAt = -1;
	ASSERT_TRUE(driver->beginScene(0, SColor(0)));
	// An empty scene renders black into +X, and the call succeeds with no scene camera at all.
	EXPECT_TRUE(services->renderSceneToCubeMap(cube, face, core::vector3df(0, 0, 0), &renderer));
	ASSERT_TRUE(driver->endScene());
	expectColour(SColor(255, 0, 0, 0), readBack(cube, 0, 0).at(8 * 16 + 8), "+X face of the cleared scene");
}

TEST_F(RenderServicesGpuTest, ConstantCubeFiltersToTheSameColourOnEveryLevel)
{
	IRyEffect* filter = filterEffect();
	ASSERT_NE(nullptr, filter);
	const SColor colour(255, 30, 120, 220);
	IImage* faces[6];
	for (IImage*& image : faces)
	{
		image = driver->createImage(ECF_A8R8G8B8, core::dimension2du(8, 8));
		image->fill(colour);
	}
	// The source is made without mipmaps and the flag is set back before the destination, so a
	// 16-wide cube gets the full chain 16, 8, 4, 2, 1, the five levels asserted below.
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
	ITexture* source = driver->addTextureCubemap("source", faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
	for (IImage* image : faces)
		image->drop();
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, true);
	ITexture* destination = driver->addTextureCubemap(16, "reflection", ECF_A8R8G8B8);
	ASSERT_NE(nullptr, source);
	ASSERT_NE(nullptr, destination);
	const u32 levels = ext->getTextureMipLevelCount(destination);
	ASSERT_EQ(5u, levels);

	// Without the filter effect nothing is drawn and the call fails.
	EXPECT_FALSE(services->renderReflectionMapFiltered(destination, source, true));
	// The filter effect goes in the second of the three slots; the first and third stay empty.
	services->setEffectsReflectionMapFilter(nullptr, filter, nullptr);
	ASSERT_TRUE(services->renderReflectionMapFiltered(destination, source, true));
	for (u32 level = 0; level < levels; ++level)
		for (u32 face = 0; face < 6; ++face)
		{
			u32 width = 0;
			const std::vector<SColor> pixels = readBack(destination, level, face, &width);
			const std::string where = "level " + std::to_string(level) + " face " + std::to_string(face);
			// Level widths halve: 16 >> 4 is 1 at the last level.
			EXPECT_EQ(16u >> level, width) << where;
			ASSERT_EQ(size_t(width) * width, pixels.size()) << where;
			// Samples first, middle and last pixel; at the 1 by 1 level all three are pixel 0.
			for (size_t i : { size_t(0), pixels.size() / 2, pixels.size() - 1 })
			{
				expectColour(colour, pixels[i], where);
				// Alpha holds level × 6 + face from the shader, so level 4 face 5 gives 29; each
				// level and face must have been drawn with its own parameters.
				EXPECT_EQ(level * 6 + face, pixels[i].getAlpha()) << where;
			}
		}
	// Every temporary target was removed from the driver and from the cache.
	EXPECT_EQ(nullptr, driver->findTexture("rt"));
	EXPECT_EQ(0u, services->getRenderTargetCacheSize());

	// A texture that is neither flat nor cube, and a destination without levels, fail.
	ITexture* flat = driver->addRenderTargetTexture(core::dimension2du(8, 8), "flat", ECF_A8R8G8B8);
	EXPECT_FALSE(services->renderReflectionMapFilteredCube(nullptr, source, true));
	EXPECT_FALSE(services->renderReflectionMapFilteredLatLong(flat, source, true));
}

TEST_F(RenderServicesGpuTest, SeamlessFilterRendersEveryLevelFromThePreviousOne)
{
	IRyEffect* filter = filterEffect();
	ASSERT_NE(nullptr, filter);
	const SColor colour(255, 200, 100, 50);
	IImage* faces[6];
	for (IImage*& image : faces)
	{
		image = driver->createImage(ECF_A8R8G8B8, core::dimension2du(4, 4));
		image->fill(colour);
	}
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
	ITexture* source = driver->addTextureCubemap("source", faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
	for (IImage* image : faces)
		image->drop();
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, true);
	// A destination of 8 per side gives 8, 4, 2, 1, four levels; the filter sits in the third slot
	// this time.
	ITexture* destination = driver->addTextureCubemap(8, "seamless", ECF_A8R8G8B8);
	ASSERT_TRUE(source && destination);
	const u32 levels = ext->getTextureMipLevelCount(destination);
	ASSERT_EQ(4u, levels);
	services->setEffectsReflectionMapFilter(nullptr, nullptr, filter);
	ASSERT_TRUE(services->renderReflectionMapSeamlessCube(destination, source, true));
	for (u32 level = 0; level < levels; ++level)
		for (u32 face = 0; face < 6; ++face)
		{
			u32 width = 0;
			const std::vector<SColor> pixels = readBack(destination, level, face, &width);
			const std::string where = "level " + std::to_string(level) + " face " + std::to_string(face);
			ASSERT_EQ(8u >> level, width) << where;
			// Only the middle pixel is checked, with the same alpha rule as the other filter,
			// level × 6 + face.
			expectColour(colour, pixels.at(pixels.size() / 2), where);
			EXPECT_EQ(level * 6 + face, pixels[pixels.size() / 2].getAlpha()) << where;
		}
	// The per-level temporaries are gone from the driver and the cache.
	EXPECT_EQ(nullptr, driver->findTexture("tex"));
	EXPECT_EQ(nullptr, driver->findTexture("rt"));
	EXPECT_EQ(0u, services->getRenderTargetCacheSize());

	// A level of another size cannot be copied into the chain.
	ITexture* other = driver->addTextureCubemap(2, "other", ECF_A8R8G8B8);
	// other is 2 per side: level 0 of the destination is 8 wide and refused, level 2 is 8 >> 2 = 2
	// wide and accepted.
	EXPECT_FALSE(services->copyTextureCubeToMip(destination, other, 0));
	EXPECT_TRUE(services->copyTextureCubeToMip(destination, other, 2));
}

TEST_F(RenderServicesGpuTest, CubeMapCopiesIntoALatLongMapWithItsOwnScene)
{
	// The copy effect samples the cube through layer 0 with nearest filtering, so each face's flat
	// colour comes back whole.
	const std::string params =
		R"(<newparam sid="cube"><samplerCube><minfilter>NEAREST</minfilter><magfilter>NEAREST</magfilter></samplerCube></newparam>)";
	const std::string technique = "<technique sid=\"copy\">" +
		pass("ps_latlong", R"(<bind_uniform symbol="g_cube"><param ref="cube"/></bind_uniform>)") + "</technique>";
	IRyEffect* copy = loadEffect("latlong", effectFile("latlong", params, technique, "latlong.hlsl"));
	ASSERT_NE(nullptr, copy);
	// Each face gets its own colour so the readback tells which face was sampled; index 0 is +X
	// and index 2 is +Y.
	const SColor faceColours[6] = { SColor(255, 255, 0, 0), SColor(255, 0, 255, 0), SColor(255, 0, 0, 255),
		SColor(255, 255, 255, 0), SColor(255, 0, 255, 255), SColor(255, 255, 0, 255) };
	IImage* faces[6];
	for (u32 f = 0; f < 6; ++f)
	{
		faces[f] = driver->createImage(ECF_A8R8G8B8, core::dimension2du(4, 4));
		faces[f]->fill(faceColours[f]);
	}
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
	ITexture* cube = driver->addTextureCubemap("cube", faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
	for (IImage* image : faces)
		image->drop();
	ITexture* latLong = driver->addRenderTargetTexture(core::dimension2du(16, 8), "latlong", ECF_A8R8G8B8);
	ASSERT_TRUE(cube && latLong);
	services->setEffectCubeMapToLatLong(copy);
	// Called with no scene open and true as last argument, while the probes call below is wrapped
	// in beginScene and endScene by the test.
	ASSERT_TRUE(services->copyCubeMapToLatLong(latLong, cube, true));
	const std::vector<SColor> pixels = readBack(latLong, 0, 0);
	ASSERT_EQ(128u, pixels.size());
	// Rows 0 to 3 of the 8-row map are the top half; row 1 samples straight up (+Y) and row 6 in
	// the bottom half samples +X, both at column 8.
	expectColour(faceColours[2], pixels[1 * 16 + 8], "top half: +Y");
	expectColour(faceColours[0], pixels[6 * 16 + 8], "bottom half: +X");
	// The same effect drawn through the spherical-harmonics entry point.
	services->setEffectSphericalHarmonicsProbes(copy);
	ITexture* second = driver->addRenderTargetTexture(core::dimension2du(16, 8), "second", ECF_A8R8G8B8);
	ASSERT_TRUE(driver->beginScene(0, SColor(0)));
	ASSERT_TRUE(services->renderSphericalHarmonicsProbes(second, cube));
	ASSERT_TRUE(driver->endScene());
	expectColour(faceColours[0], readBack(second, 0, 0).at(6 * 16 + 8), "through the probes entry");
}

TEST_F(RenderServicesGpuTest, RenderTargetCacheAnswersByTexturesAndEvictsWhatIsGone)
{
	ITexture* a = driver->addRenderTargetTexture(core::dimension2du(8, 8), "a", ECF_A8R8G8B8);
	ITexture* b = driver->addRenderTargetTexture(core::dimension2du(8, 8), "b", ECF_A8R8G8B8);
	ASSERT_TRUE(a && b);
	core::array<ITexture*> ab, ba;
	ab.push_back(a);
	ab.push_back(b);
	ba.push_back(b);
	ba.push_back(a);
	// The same ordered list gives the same cached target; the reversed order b, a is a different
	// entry.
	IRenderTarget* first = services->getRenderTarget(ab, nullptr);
	ASSERT_NE(nullptr, first);
	EXPECT_EQ(first, services->getRenderTarget(ab, nullptr));
	IRenderTarget* reversed = services->getRenderTarget(ba, nullptr);
	EXPECT_NE(nullptr, reversed);
	EXPECT_NE(first, reversed);
	// Targets of equal size share one depth-stencil named DepthStencilShared; the 16 by 8 texture
	// gets another one of its own size.
	ITexture* depth = services->getSharedDepthStencil(a);
	ASSERT_NE(nullptr, depth);
	EXPECT_STREQ("DepthStencilShared", depth->getName().getPath().c_str());
	EXPECT_EQ(depth, services->getSharedDepthStencil(b));
	ITexture* large = driver->addRenderTargetTexture(core::dimension2du(16, 8), "large", ECF_A8R8G8B8);
	ITexture* otherDepth = services->getSharedDepthStencil(large);
	EXPECT_NE(depth, otherDepth);
	EXPECT_EQ(core::dimension2du(16, 8), otherDepth->getSize());
	IRenderTarget* withDepth = services->getRenderTarget(ab, depth);
	EXPECT_NE(first, withDepth);
	// Three entries: a b, b a, and a b with depth.
	EXPECT_EQ(3u, services->getRenderTargetCacheSize());

	// A removed texture's entries leave the cache before it grows again; a new texture, even one
	// the allocator puts at the same address, gets a target of its own.
	driver->removeTexture(b);
	// All three entries hold b, so after its removal they go and the list with c alone leaves one
	// entry: 3 - 3 + 1.
	ITexture* c = driver->addRenderTargetTexture(core::dimension2du(8, 8), "c", ECF_A8R8G8B8);
	core::array<ITexture*> only;
	only.push_back(c);
	IRenderTarget* forC = services->getRenderTarget(only, nullptr);
	ASSERT_NE(nullptr, forC);
	EXPECT_EQ(1u, services->getRenderTargetCacheSize());
	ASSERT_TRUE(driver->beginScene(0, SColor(0)));
	// The cached target for c is bound and cleared to green, and the readback of c shows it really
	// points at c.
	EXPECT_TRUE(services->setRenderTarget(forC, true, true, SColor(255, 0, 255, 0)));
	services->setRenderTarget(nullptr, false, false, SColor(0));
	ASSERT_TRUE(driver->endScene());
	expectColour(SColor(255, 0, 255, 0), readBack(c, 0, 0).at(0), "cleared through its cached target");

	// Many different lists never grow the cache past its bound.
	std::vector<ITexture*> many;
	// Twelve textures make 12 × 12 = 144 ordered pairs, each x with itself included, all distinct
	// lists.
	for (int i = 0; i < 12; ++i)
		many.push_back(driver->addRenderTargetTexture(core::dimension2du(4, 4), ("m" + std::to_string(i)).c_str(),
			ECF_A8R8G8B8));
	for (ITexture* x : many)
		for (ITexture* y : many)
		{
			core::array<ITexture*> pair;
			pair.push_back(x);
			pair.push_back(y);
			ASSERT_NE(nullptr, services->getRenderTarget(pair, nullptr));
		}
	EXPECT_LE(services->getRenderTargetCacheSize(), RY_RT_CACHE_LIMIT);

	// More colour textures than a target holds are refused.
	core::array<ITexture*> eleven;
	for (int i = 0; i < 11; ++i)
		eleven.push_back(many[size_t(i)]);
	EXPECT_EQ(nullptr, services->getRenderTarget(eleven, nullptr));
	EXPECT_FALSE(services->setRenderTargets(eleven.pointer(), 11, nullptr, false, false, SColor(0)));
}

TEST_F(RenderServicesGpuTest, OperationsWithoutTheirEffectsFail)
{
	ITexture* cube = driver->addRenderTargetTextureCubemap(8, "cube", ECF_A8R8G8B8);
	ITexture* flat = driver->addRenderTargetTexture(core::dimension2du(8, 8), "flat", ECF_A8R8G8B8);
	// Each call needs an effect the services were never given, so each refuses.
	EXPECT_FALSE(services->copyCubeMapToLatLong(flat, cube, true));
	EXPECT_FALSE(services->renderReflectionMapSeamlessCube(cube, cube, true));
	EXPECT_FALSE(services->renderSphericalHarmonicsProbes(flat, cube));
	EXPECT_FALSE(services->renderProbes(flat, nullptr, nullptr, nullptr));
	EXPECT_FALSE(services->initRenderProbes(nullptr, "a.fx", "b.fx"));
	// rendered starts at 7 so its reset to 0 on failure shows.
	u32 rendered = 7;
	core::array<scene::ISceneNode*> nodes;
	nodes.push_back(device->getSceneManager()->addEmptySceneNode());
	// Only "colour" is in the lookup, so "unknown" fails with nothing rendered.
	EXPECT_FALSE(services->renderNodes(nodes, scene::ESNRP_SOLID, "unknown", nullptr, 0, 0, 0, &rendered));
	EXPECT_EQ(0u, rendered);
	SOverrideMaterial overrideMaterial;
	overrideMaterial.EnableFlags = EMF_WIREFRAME;
	overrideMaterial.EnablePasses = scene::ESNRP_SOLID;
	overrideMaterial.Enabled = true;
	// With no technique name and an override record the empty node is drawn and counted once, and
	// the override is off again afterwards.
	EXPECT_TRUE(services->renderNodes(nodes, scene::ESNRP_SOLID, nullptr, &overrideMaterial, 0, 0, 1, &rendered));
	EXPECT_EQ(1u, rendered);
	EXPECT_FALSE(driver->getOverrideMaterial().Enabled);
}
}
