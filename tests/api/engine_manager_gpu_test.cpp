// The whole engine layer on the engine's driver (lavapipe): the D3D12 extension is chosen, the
// engine's utility effects compile through it, a cube map converts to a lat-long map with the
// right colour per direction, reflection filters and spherical harmonics give the expected
// values, and effects are cached and their textures found by procedural name and folder.
#include "EngineManagerTestSupport.h"

#include "CRyRdVideoDriverExt.h"
#include "CRyRenderServices.h"
#include "CRyResourceManager.h"
#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyResourceManager.h"
#include "IRyTextureManager.h"
#include "SRdTextureLockInfo.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace irr;
using namespace irr::video;
namespace fs = std::filesystem;

namespace
{
// Each test gets a fresh manager built on the fixture's device in SetUp. TearDown deletes it
// before the fixture's own teardown, so the engine services never outlive the driver they were
// made on.
class EngineManagerGpuTest : public EngineManagerFixture
{
protected:
	void SetUp() override
	{
		EngineManagerFixture::SetUp();
		manager = createRyManager(device);
		ASSERT_NE(nullptr, manager);
		// The render services are kept as the concrete class because the tests call its copy,
		// filter and harmonics routines directly.
		services = static_cast<CRyRenderServices*>(manager->getRenderServices());
	}
	void TearDown() override
	{
		delete manager;
		EngineManagerFixture::TearDown();
	}

	// Builds a 4 by 4 cube texture with each face filled with one flat colour, in the order of the
	// colours array. Mip map creation is switched off first, so the cube holds a single level.
	ITexture* cube(const char* name, const SColor colours[6])
	{
		IImage* faces[6];
		for (u32 f = 0; f < 6; ++f)
		{
			faces[f] = driver->createImage(ECF_A8R8G8B8, core::dimension2du(4, 4));
			faces[f]->fill(colours[f]);
		}
		driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
		ITexture* texture = driver->addTextureCubemap(name, faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
		// The face images are dropped once the cube exists, so this helper leaves none of its own
		// image references behind.
		for (IImage* image : faces)
			image->drop();
		return texture;
	}

	// Locks one level and face of a texture read-only through the video driver extension and
	// copies it out row by row as colours. On a failed lock it records a test failure and returns
	// an empty vector, which callers check before indexing.
	std::vector<SColor> readBack(ITexture* texture, u32 level, u32 face)
	{
		SRdTextureLockInfo info;
		IRyVideoDriverExt* ext = manager->getVideoDriverExt();
		SRdTextureLock* lock = ext->lockTexture(texture, ETLM_READ_ONLY, level, face, &info);
		EXPECT_NE(nullptr, lock);
		if (!lock)
			return {};
		std::vector<SColor> pixels;
		for (u32 y = 0; y < info.height; ++y)
			for (u32 x = 0; x < info.width; ++x)
				pixels.push_back(SColor(static_cast<const u32*>(info.data)[size_t(y) * info.rowPitch / 4 + x]));
		ext->unlockTexture(lock);
		return pixels;
	}

	// Compares only red, green and blue, each within the tolerance, so alpha never fails a check.
	// The location text is attached to every failure.
	static void expectColour(SColor expected, SColor actual, const std::string& where, int tolerance = 2)
	{
		EXPECT_NEAR(int(expected.getRed()), int(actual.getRed()), tolerance) << where;
		EXPECT_NEAR(int(expected.getGreen()), int(actual.getGreen()), tolerance) << where;
		EXPECT_NEAR(int(expected.getBlue()), int(actual.getBlue()), tolerance) << where;
	}

	IRyManager* manager = nullptr;
	CRyRenderServices* services = nullptr;
};
} // namespace

TEST_F(EngineManagerGpuTest, EngineDriverGetsItsExtensionAndTheImageLoaders)
{
	EXPECT_NE(nullptr, dynamic_cast<CRyRdVideoDriverExt*>(manager->getVideoDriverExt()));
	EXPECT_EQ(EDT_NULL, manager->getVideoDriverType());
	// The driver keeps no count of its loaders: a Radiance image loading through it shows them.
	char name[] = "/tmp/ryno-engine-XXXXXX.hdr";
	// mkstemps keeps the last four characters, the .hdr extension, and fills in the X's. The
	// descriptor is closed at once because only the unique name is used.
	const int fd = mkstemps(name, 4);
	ASSERT_GE(fd, 0);
	close(fd);
	std::ofstream(name, std::ios::binary) << std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n") +
			std::string("\x80\x80\x80\x81\x80\x80\x80\x81", 8);
	IImage* image = driver->createImageFromFile(name);
	ASSERT_NE(nullptr, image);
	// The header describes one row of two pixels, so a loader that read it reports 2 by 1.
	EXPECT_EQ(core::dimension2du(2, 1), image->getDimension());
	image->drop();
	fs::remove(name);
}

TEST_F(EngineManagerGpuTest, UtilityEffectsCompileAndCubeMapsConvertToLatLong)
{
	IRyResourceManager* resources = manager->getResourceManager();
	ASSERT_TRUE(resources->initEffectCubeMapToLatLong(asset("cubemaptolatlong.hlsl")));
	// A second init replaces the first effect: one reference is the manager's, one the render services'.
	ASSERT_TRUE(resources->initEffectCubeMapToLatLong(asset("cubemaptolatlong.hlsl")));
	IRyEffect* latLongEffect = static_cast<CRyResourceManager*>(resources)->getEffectCubeMapToLatLong();
	ASSERT_NE(nullptr, latLongEffect);
	EXPECT_EQ(2, latLongEffect->getReferenceCount());
	ASSERT_TRUE(resources->initEffectReflectionMapFilter(asset("ReflectionMapFilter.hlsl")));
	ASSERT_TRUE(resources->initEffectSphericalHarmonicsProbes(asset("Harmonics.hlsl")));
	// The probe effects belong to the probe renderer; here they only have to compile.
	for (const char* name : { "UVWrite.hlsl", "RenderProbesCopy.hlsl" })
	{
		IRyEffect* effect = manager->getEffectManager()->createEffect(asset(name).c_str(), -1, nullptr, nullptr);
		EXPECT_NE(nullptr, effect) << name << ": " << manager->getEffectManager()->getLastError();
		if (effect)
			effect->drop();
	}

	// Faces +X, -X, +Y, -Y, +Z, -Z.
	const SColor colours[6] = { SColor(255, 255, 0, 0), SColor(255, 0, 255, 0), SColor(255, 0, 0, 255),
		SColor(255, 255, 255, 0), SColor(255, 0, 255, 255), SColor(255, 255, 0, 255) };
	ITexture* source = cube("cube", colours);
	// The 16 by 8 target holds 128 texels, read as pixels[row * 16 + column]. Row 4, column 8 is
	// the centre, and columns 0, 4, 8 and 12 of that row are the four directions checked around
	// the middle row.
	ITexture* latLong = driver->addRenderTargetTexture(core::dimension2du(16, 8), "latlong", ECF_A8R8G8B8);
	ASSERT_TRUE(source && latLong);
	ASSERT_TRUE(services->copyCubeMapToLatLong(latLong, source, true));
	const std::vector<SColor> pixels = readBack(latLong, 0, 0);
	ASSERT_EQ(128u, pixels.size());
	expectColour(colours[2], pixels[0 * 16 + 8], "top row looks up");
	expectColour(colours[3], pixels[7 * 16 + 8], "bottom row looks down");
	expectColour(colours[5], pixels[4 * 16 + 0], "left edge looks at -Z");
	expectColour(colours[1], pixels[4 * 16 + 4], "first quarter looks at -X");
	expectColour(colours[4], pixels[4 * 16 + 8], "centre looks at +Z");
	expectColour(colours[0], pixels[4 * 16 + 12], "third quarter looks at +X");

	// A constant cube filters into the same colour on every level and face.
	const SColor grey(255, 90, 140, 200);
	const SColor flat[6] = { grey, grey, grey, grey, grey, grey };
	ITexture* constant = cube("constant", flat);
	ITexture* filtered = manager->getTextureManager()->createTextureCubeManualMipMap(8, ECF_A8R8G8B8, "filtered");
	ASSERT_TRUE(constant && filtered);
	ASSERT_TRUE(services->renderReflectionMapFilteredCube(filtered, constant, true));
	// Levels 0 to 3 are read at their middle texel. The face index steps by 5, so only faces 0 and
	// 5 are checked.
	for (u32 level = 0; level < 4; ++level)
		for (u32 face = 0; face < 6; face += 5)
		{
			const std::vector<SColor> texels = readBack(filtered, level, face);
			ASSERT_FALSE(texels.empty());
			expectColour(grey, texels[texels.size() / 2],
				"level " + std::to_string(level) + " face " + std::to_string(face));
		}

	// A lat-long map file filtered through the texture manager: kept under its "_filtered" name,
	// made once, the same colour on its levels, and the source loaded for it let go again.
	char name[] = "/tmp/ryno-engine-XXXXXX.png";
	const int fd = mkstemps(name, 4);
	ASSERT_GE(fd, 0);
	close(fd);
	IImage* flatImage = driver->createImage(ECF_A8R8G8B8, core::dimension2du(16, 8));
	flatImage->fill(grey);
	ASSERT_TRUE(driver->writeImageToFile(flatImage, name));
	flatImage->drop();
	IRyTextureManager* textures = manager->getTextureManager();
	// Filters the lat-long file, which is removed straight after. The second call below can
	// therefore only return the same texture by handing back what the manager kept under the
	// _filtered name.
	ITexture* filteredMap = textures->getReflectionMapFiltered(name);
	fs::remove(name);
	ASSERT_NE(nullptr, filteredMap);
	EXPECT_EQ(std::string(name) + "_filtered", filteredMap->getName().getPath().c_str());
	EXPECT_EQ(filteredMap, textures->getReflectionMapFiltered(name));
	// The source texture loaded from the file is no longer in the driver's texture cache.
	EXPECT_EQ(nullptr, driver->findTexture(name));
	// Levels 0 to 2 of the filtered map are checked at the middle texel of face 0.
	for (u32 level = 0; level < 3; ++level)
	{
		const std::vector<SColor> texels = readBack(filteredMap, level, 0);
		ASSERT_FALSE(texels.empty());
		expectColour(grey, texels[texels.size() / 2], "lat-long level " + std::to_string(level));
	}

	// The spherical harmonics of a probe atlas of two probes, each constant: only the constant
	// term, 4 pi Y00 times the probe's colour, in the probe's row.
	const SColor dims[2] = { SColor(255, 20, 40, 60), SColor(255, 50, 10, 30) };
	// The atlas is 48 by 16 and y / 8 picks the colour. Rows 0 to 7 are probe 0 and rows 8 to 15
	// are probe 1, each band six 8-wide blocks across.
	IImage* atlasImage = driver->createImage(ECF_A8R8G8B8, core::dimension2du(6 * 8, 2 * 8));
	for (u32 y = 0; y < 16; ++y)
		for (u32 x = 0; x < 48; ++x)
			atlasImage->setPixel(x, y, dims[y / 8]);
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
	ITexture* atlas = driver->addTexture("atlas", atlasImage);
	atlasImage->drop();
	// Nine coefficients across and one probe per row: a 9 by 2 target read back as 18 colours,
	// with probe p's coefficients at p * 9 to p * 9 + 8.
	ITexture* harmonics = driver->addRenderTargetTexture(core::dimension2du(9, 2), "sh", ECF_A8R8G8B8);
	ASSERT_TRUE(atlas && harmonics);
	// The harmonics pass runs between beginScene and endScene, unlike the copy and filter calls
	// above.
	ASSERT_TRUE(driver->beginScene(0, SColor(0)));
	ASSERT_TRUE(services->renderSphericalHarmonicsProbes(harmonics, atlas));
	ASSERT_TRUE(driver->endScene());
	const std::vector<SColor> coefficients = readBack(harmonics, 0, 0);
	ASSERT_EQ(18u, coefficients.size());
	// y00 is about 3.545. Probe 0's (20, 40, 60) therefore expects (71, 142, 213) and probe 1's
	// (50, 10, 30) expects (177, 35, 106); adding 0.5 before the u32 cast rounds to nearest.
	const f32 y00 = 0.282095f * 4.0f * core::PI;
	for (u32 probe = 0; probe < 2; ++probe)
	{
		const SColor& dim = dims[probe];
		const std::string row = "probe " + std::to_string(probe) + " ";
		expectColour(SColor(255, u32(dim.getRed() * y00 + 0.5f), u32(dim.getGreen() * y00 + 0.5f),
						 u32(dim.getBlue() * y00 + 0.5f)),
			coefficients[probe * 9], row + "Y00", 3);
		// The eight higher coefficients must read as black within the looser tolerance of 3.
		for (u32 i = 1; i < 9; ++i)
			expectColour(SColor(255, 0, 0, 0), coefficients[probe * 9 + i], row + "coefficient " + std::to_string(i), 3);
	}
}

TEST_F(EngineManagerGpuTest, EffectsAreCachedAndFindTheirTextures)
{
	// mkdtemp makes a unique folder from the pattern. The effect file sits in it and its file
	// texture in a textures subfolder.
	char pattern[] = "/tmp/ryno-engine-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(pattern));
	const fs::path folder = pattern;
	fs::create_directories(folder / "textures");
	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2du(2, 2));
	image->fill(SColor(255, 10, 20, 30));
	ASSERT_TRUE(driver->writeImageToFile(image, (folder / "textures" / "checker.png").c_str()));
	image->drop();
	// The header between the RYNO markers declares two textures in the order of registers t0 and
	// t1: a procedural one named RandRot and the file checker.png. The body's include is found
	// through the include folder added below.
	std::ofstream(folder / "textured.hlsl") << "//[RYNO_BEGIN]\n"
											   "// texture : RandRot : preset\n"
											   "// texture : checker.png\n"
											   "//[RYNO_END]\n"
											   "#include \"RyUtilityQuad.fxh\"\n"
											   "Texture2D g_a : register(t0);\nTexture2D g_b : register(t1);\n"
											   "SamplerState g_s : register(s0);\n"
											   "float4 ps_main(SRyQuadOut i) : SV_Target\n"
											   "{ return g_a.Sample(g_s, i.TexCoord) + g_b.Sample(g_s, i.TexCoord); }\n";
	IRyEffectManager* effects = manager->getEffectManager();
	// Both folders are registered before the first createEffect, so the include and checker.png
	// resolve while the effect is built.
	effects->addIncludeFolder(RYNO_ASSETS "/shaders");
	effects->addTextureFolder((folder / "textures").c_str());
	const io::path file = (folder / "textured.hlsl").c_str();
	IRyEffect* first = effects->createEffect(file, -1, nullptr, nullptr);
	ASSERT_NE(nullptr, first) << effects->getLastError();
	IRyEffect* second = effects->createEffect(file, -1, nullptr, nullptr);
	ASSERT_NE(nullptr, second);
	// Each createEffect hands back its own effect, even for the same file.
	EXPECT_NE(first, second);
	// One cached definition behind both effects.
	IRyEffectDef* definition = effects->loadEffectDef(file, nullptr);
	EXPECT_EQ(definition, effects->loadEffectDef(file, nullptr));
	EXPECT_EQ(first->getFileName(), second->getFileName());

	SMaterial material;
	// The first pass material carries the declared textures in layer order. Layer 0 holds the
	// procedural texture and layer 1 the file found in the texture folder.
	ASSERT_TRUE(first->getPassMaterial(0, 0, material, false));
	EXPECT_EQ(manager->getTextureManager()->getProceduralTexture("RandRot"), material.TextureLayer[0].Texture);
	ASSERT_NE(nullptr, material.TextureLayer[1].Texture);
	EXPECT_NE(std::string::npos, std::string(material.TextureLayer[1].Texture->getName().getPath().c_str()).find("checker.png"));
	// Both effects are dropped before their folder is deleted.
	first->drop();
	second->drop();
	fs::remove_all(folder);
}
