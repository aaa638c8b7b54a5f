// The texture manager on the engine's own driver (lavapipe, headless): textures by name and
// kind, cube faces, strip volumes, float copies, procedural textures, shared render targets,
// mesh-vertex and instance-data textures, and clearing by locks read back from the GPU.
#include "CRyTextureManager.h"
#include "RyFloatToHalf.h"
#include "RySceneServices.h"

#include "CRdD3D12Device.h"
#include "CRyRdVideoDriverExt.h"
#include "CapturingLogger.h"
#include "RmddEncoder.h"
#include "RyCurlNoise.h"
#include "RySceneServicesInstall.h"
#include "SRdTextureLockInfo.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <irrlicht.h>
#include <lodepng.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
// A PNG written exactly in the given type (no automatic narrowing by the encoder).
void writePng(const std::string& path, unsigned width, unsigned height, LodePNGColorType type,
	const std::vector<unsigned char>& bytes)
{
	lodepng::State state;
	// With automatic conversion off, the encoder cannot choose a smaller colour type, so an RGB
	// file stays RGB and the R8G8B8 checks below hold.
	state.encoder.auto_convert = 0;
	// Both the raw input and the stored PNG use the given type at 8 bits, so the bytes are stored
	// as given: 3 per pixel for RGB, 4 for RGBA.
	state.info_raw.colortype = type;
	state.info_raw.bitdepth = 8;
	state.info_png.color.colortype = type;
	state.info_png.color.bitdepth = 8;
	std::vector<unsigned char> png;
	// A failed ASSERT here returns from this helper only, but the calling test is still marked as
	// failed.
	ASSERT_EQ(lodepng::encode(png, bytes, width, height, state), 0u);
	ASSERT_EQ(lodepng::save_file(png, path), 0u);
}

// Pixel (x, y) gets red x + base, green y * 16 and blue x / 16 + 7, each wrapping modulo 256; for
// example x 9, y 3, base 0 gives (9, 48, 7).
void writeRgb(const std::string& path, unsigned width, unsigned height, unsigned char base = 0)
{
	std::vector<unsigned char> bytes;
	for (unsigned y = 0; y < height; ++y)
		for (unsigned x = 0; x < width; ++x)
		{
			bytes.push_back(static_cast<unsigned char>(x + base));
			bytes.push_back(static_cast<unsigned char>(y * 16));
			bytes.push_back(static_cast<unsigned char>(x / 16 + 7));
		}
	writePng(path, width, height, LCT_RGB, bytes);
}

class TextureManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2d<u32>(64, 64);
		// At warning level, WARN lines such as the mip-map warning are still produced.
		params.LoggingLevel = ELL_WARNING;
		Device = createDeviceD3D12(params);
		ASSERT_NE(Device, nullptr);
		Driver = Device->getVideoDriver();
		Ext = new CRyRdVideoDriverExt(Device);
		// The manager is given the extension used for locks; it is created after the extension and
		// deleted before it.
		Manager = new CRyTextureManager(Device, Ext, nullptr);
		Log = new CapturingLogger();
	}
	void TearDown() override
	{
		// Objects are deleted in reverse order of creation, and the device is dropped only after
		// everything built on it is gone.
		delete Log;
		delete Manager;
		delete Ext;
		if (Device)
			Device->drop();
		// Clears the scene services that ProceduralTextures installs, so later tests start without
		// them.
		rySetSceneServices(nullptr);
	}
	std::string path(const std::string& name) const { return (Dir.path / name).string(); }

	//! Every byte of one level (and face) of a texture, read through the extension's lock.
	std::vector<u8> readLevel(ITexture* texture, u32 mip, u32 face = 0)
	{
		SRdTextureLockInfo info;
		// If the lock fails, an empty vector is returned, so callers that check for emptiness or
		// size fail instead of reading nothing.
		SRdTextureLock* lock = Ext->lockTexture(texture, ETLM_READ_ONLY, mip, face, &info);
		if (!lock)
			return {};
		// rowPitch * height bytes are copied, row padding included; clearing tests therefore also
		// check the padding.
		std::vector<u8> bytes(static_cast<const u8*>(info.data),
			static_cast<const u8*>(info.data) + size_t(info.rowPitch) * info.height);
		Ext->unlockTexture(lock);
		return bytes;
	}
	void fillLevel(ITexture* texture, u32 mip, u32 face, u8 value)
	{
		SRdTextureLockInfo info;
		SRdTextureLock* lock = Ext->lockTexture(texture, ETLM_WRITE_ONLY, mip, face, &info);
		ASSERT_NE(lock, nullptr);
		// The whole level is filled, padding included, so any byte the clear misses shows up when
		// read back.
		std::memset(info.data, value, size_t(info.rowPitch) * info.height);
		Ext->unlockTexture(lock);
	}

	// Dir is declared first, so it is built before the other members and removed after them; every
	// path() lies inside it.
	TempDir Dir;
	IrrlichtDevice* Device = nullptr;
	IVideoDriver* Driver = nullptr;
	CRyRdVideoDriverExt* Ext = nullptr;
	CRyTextureManager* Manager = nullptr;
	CapturingLogger* Log = nullptr;
};

TEST_F(TextureManagerTest, PlainTexturesKeepTheirFirstMipMapMode)
{
	writeRgb(path("plain.png"), 4, 4);
	// The first request fixes the mode at no mip-maps; a later request for mip-maps gets the same
	// texture back plus a warning.
	ITexture* first = Manager->getTexture(path("plain.png").c_str(), false);
	ASSERT_NE(first, nullptr);
	EXPECT_FALSE(first->hasMipMaps());
	EXPECT_TRUE(Log->Lines.empty()) << Log->all();
	EXPECT_EQ(Manager->getTexture(path("plain.png").c_str(), true), first);
	EXPECT_TRUE(Log->contains("WARN: Cannot get MipMap mode ENABLED for texture " + path("plain.png") +
		". Same texture is already created in the other mode")) << Log->all();
	// Type 9 finds the same plain texture under its file name.
	EXPECT_EQ(Manager->getTextureByType(path("plain.png").c_str(), 9), first);
	EXPECT_EQ(Manager->getTexture(path("missing.png").c_str(), true), nullptr);
	// Loading without mip-maps turns the driver's creation flag off only for the load; it must be
	// on again afterwards.
	EXPECT_TRUE(Driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS)) << "the flag is put back";
}

// Six numbered faces make a cube from any face's name (kept under that name); a set missing a
// face is no set.
TEST_F(TextureManagerTest, CubesFromFaceSets)
{
	// Faces sky00 to sky05 use base 40 * i, so face 4's first row has red 160 + x.
	for (int i = 0; i < 6; ++i)
		writeRgb(path("sky0" + std::to_string(i) + ".png"), 4, 4, static_cast<unsigned char>(40 * i));
	// The pan set stops at pan04, so it has only five faces.
	for (int i = 0; i < 5; ++i)
		writeRgb(path("pan0" + std::to_string(i) + ".png"), 4, 4);
	const io::path sky = path("sky03.png").c_str();
	// Any face's name identifies a complete set; "sky13" has no files behind it.
	EXPECT_TRUE(Manager->isFaceSet(sky));
	EXPECT_TRUE(Manager->isFaceSet(path("sky00.png").c_str()));
	EXPECT_FALSE(Manager->isFaceSet(path("pan00.png").c_str()));
	EXPECT_FALSE(Manager->isFaceSet(path("sky13.png").c_str()));

	ITexture* cube = Manager->getTextureAnyType(sky, true);
	ASSERT_NE(cube, nullptr);
	EXPECT_EQ(cube->getType(), ETT_CUBEMAP);
	// The cube is kept under the requested face name plus "_cube".
	EXPECT_EQ(Driver->findTexture(sky + "_cube"), cube);
	const size_t linesBefore = Log->Lines.size();
	// Looking it up again with the other mip-map mode, or by type 12, returns the cube without
	// logging anything.
	EXPECT_EQ(Manager->getTextureCube(sky, false), cube);
	EXPECT_EQ(Manager->getTextureByType(sky, 12), cube);
	EXPECT_EQ(Log->Lines.size(), linesBefore) << "an existing cube comes without the mip-map warning";
	// Face 4 of the set holds its own pixels: red 160 + x in the first row.
	const std::vector<u8> face4 = readLevel(cube, 0, 4);
	ASSERT_FALSE(face4.empty());
	// Bytes 4 to 7 hold texel x 1 of row 0 as one 32-bit colour, so red is 160 + 1 = 161.
	EXPECT_EQ(SColor(*reinterpret_cast<const u32*>(&face4[4])).getRed(), 161u);

	// An incomplete set gives no cube, but getTextureAnyType falls back to a plain 2-D texture.
	EXPECT_EQ(Manager->getTextureCube(path("pan02.png").c_str(), true), nullptr);
	ITexture* plain = Manager->getTextureAnyType(path("pan02.png").c_str(), true);
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->getType(), ETT_2D);
}

TEST_F(TextureManagerTest, VolumesFromStrips)
{
	// A 256 x 16 strip holds sixteen 16 x 16 slices side by side; 255 wide breaks width == height
	// * height.
	writeRgb(path("strip.png"), 256, 16);
	writeRgb(path("narrow.png"), 255, 16);
	// A 4 x 2 RGBA image fails the R8G8B8 format check, not the size check.
	writePng(path("rgba.png"), 4, 2, LCT_RGBA, std::vector<unsigned char>(32, 9));

	IImage* strip = Driver->createImageFromFile(path("strip.png").c_str());
	ASSERT_NE(strip, nullptr);
	ASSERT_EQ(strip->getColorFormat(), ECF_R8G8B8);
	IImage* volume = Manager->createVolumeFromStrip(strip, "strip");
	ASSERT_NE(volume, nullptr);
	EXPECT_EQ(volume->getDimension(), core::dimension2du(16, 16));
	EXPECT_EQ(volume->getSliceCount(), 16u);
	const u8* texels = static_cast<const u8*>(volume->lock());
	for (u32 z : { 0u, 5u, 15u })
		for (u32 y : { 0u, 3u, 15u })
			for (u32 x : { 0u, 9u, 15u })
			{
				u32 colour;
				// Slice z begins at row z * 16 of the volume, and each output texel takes 4 bytes.
				std::memcpy(&colour, texels + (z * 16 + y) * volume->getPitch() + x * 4, 4);
				// Voxel (x, y, z) comes from strip column z * 16 + x and row y; for x 9, y 3, z 5
				// that is column 89, giving red 89, green 48 and blue 89 / 16 + 7 = 12, with alpha
				// 255.
				const SColor expected(255, (z * 16 + x) & 0xFF, y * 16, (z * 16 + x) / 16 + 7);
				EXPECT_EQ(colour, expected.color) << x << "," << y << "," << z;
			}
	volume->drop();
	strip->drop();

	ITexture* texture = Manager->getTexture3DFromStrip(path("strip.png").c_str());
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(texture->getType(), ETT_3D);
	// Type 10 finds the same volume under the strip's file name.
	EXPECT_EQ(Manager->getTextureByType(path("strip.png").c_str(), 10), texture);

	EXPECT_EQ(Manager->getTexture3DFromStrip(path("narrow.png").c_str()), nullptr);
	EXPECT_TRUE(Log->contains("Fail to create 3D tex for '" + path("narrow.png") + "': 2D image Width != Height x Height"))
		<< Log->all();
	EXPECT_EQ(Manager->getTexture3DFromStrip(path("rgba.png").c_str()), nullptr);
	EXPECT_TRUE(Log->contains("Fail to create 3D tex for '" + path("rgba.png") +
		"': convertion 2D->3D requires R8G8B8 format")) << Log->all();

	// A 3-D texture cannot be cleared; nothing happens to it.
	Manager->clearTexture(texture);
	EXPECT_TRUE(Log->contains("CRyTextureManager::clearTexture unsupported type")) << Log->all();
}

TEST_F(TextureManagerTest, OneChannelFloatCopyOfTheRedChannel)
{
	// The red channel is 0 in the first pixel and 255 in the second; the float copy maps these to
	// 0.0 and 1.0.
	writePng(path("grey.png"), 2, 1, LCT_RGB, { 0, 10, 20, 255, 30, 40 });
	ITexture* copy = Manager->getTextureR32F(path("grey.png").c_str());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->getColorFormat(), ECF_R32F);
	EXPECT_FALSE(copy->hasMipMaps());
	// The copy is kept under the file name plus "_r32f", which is how the second request finds it.
	EXPECT_EQ(Driver->findTexture((path("grey.png") + "_r32f").c_str()), copy);
	const std::vector<u8> level = readLevel(copy, 0);
	// Two R32F texels need 8 bytes; the row pitch may add more.
	ASSERT_GE(level.size(), 8u);
	f32 texels[2];
	std::memcpy(texels, level.data(), 8);
	EXPECT_EQ(texels[0], 0.f);
	EXPECT_EQ(texels[1], 1.f);
	EXPECT_EQ(Manager->getTextureR32F(path("grey.png").c_str()), copy);
	EXPECT_EQ(Manager->getTextureR32F(path("none.png").c_str()), nullptr);
}

// The generator's first texels, worked out by hand from the C runtime's sequence.
TEST_F(TextureManagerTest, ProceduralTextures)
{
	IImage* rot = CRyTextureManager::createRandRotImage(Driver);
	ASSERT_NE(rot, nullptr);
	const u32 rotExpected[3][2] = { { 126, 0 }, { 11, 126 }, { 179, 153 } };
	for (u32 y = 0; y < 3; ++y)
	{
		const SColor c = rot->getPixel(0, y);
		EXPECT_EQ(c.getRed(), rotExpected[y][0]) << y;
		EXPECT_EQ(c.getGreen(), rotExpected[y][1]) << y;
		// Only red and green vary; blue stays 0 and alpha 255.
		EXPECT_EQ(c.getBlue(), 0u);
		EXPECT_EQ(c.getAlpha(), 255u);
	}
	rot->drop();
	IImage* vec = CRyTextureManager::createRandVecImage(Driver);
	ASSERT_NE(vec, nullptr);
	EXPECT_EQ(vec->getPixel(0, 0).color, SColor(255, 165, 60, 0).color);
	EXPECT_EQ(vec->getPixel(0, 1).color, SColor(255, 92, 69, 19).color);
	vec->drop();

	ITexture* randRot = Manager->getTextureRandRot();
	ASSERT_NE(randRot, nullptr);
	// RandRot is 64 x 64 without mip-maps and is also reachable by its name, as is the 512 x 512
	// RandVec.
	EXPECT_EQ(randRot->getSize(), core::dimension2du(64, 64));
	EXPECT_FALSE(randRot->hasMipMaps());
	EXPECT_EQ(Manager->getProceduralTexture("RandRot"), randRot);
	ITexture* randVec = Manager->getProceduralTexture("RandVec");
	ASSERT_NE(randVec, nullptr);
	EXPECT_EQ(randVec->getSize(), core::dimension2du(512, 512));
	EXPECT_EQ(Manager->getTextureRandVec(), randVec);

	EXPECT_EQ(Manager->getProceduralTexture("NoSuchTexture"), nullptr);
	ITexture* glow = Driver->addRenderTargetTexture(core::dimension2du(8, 8), "glowRT", ECF_A8R8G8B8);
	ASSERT_NE(glow, nullptr);
	// Names that are not procedural still find an existing driver texture, here a render target.
	EXPECT_EQ(Manager->getProceduralTexture("glowRT"), glow);

	// Without scene services and a generated curl noise image, the texture is null and a failure
	// is logged.
	EXPECT_EQ(Manager->getTextureCurlNoise3D(), nullptr);
	EXPECT_TRUE(Log->contains("Failed to get Curl noise image")) << Log->all();
	ryInstallSceneServices();
	ASSERT_TRUE(ryCurlNoiseGenerate());
	ITexture* curl = Manager->getProceduralTexture("CurlNoise3D");
	ASSERT_NE(curl, nullptr);
	EXPECT_EQ(curl->getType(), ETT_3D);
	EXPECT_EQ(Manager->getTextureCurlNoise3D(), curl);
	// The noise image is freed once the texture holds it.
	ryCurlNoiseFree();
}

TEST_F(TextureManagerTest, RenderTargetsAreSharedBySizeAndFormat)
{
	// Render targets are shared by exact size and format: swapping 32 x 16 to 16 x 32, or changing
	// the format, gives a separate texture.
	ITexture* a = Manager->getRenderTargetTexture(core::dimension2du(32, 16), ECF_A8R8G8B8);
	ASSERT_NE(a, nullptr);
	ITexture* b = Manager->getRenderTargetTexture(core::dimension2du(32, 16), ECF_A16B16G16R16F);
	ASSERT_NE(b, nullptr);
	ITexture* c = Manager->getRenderTargetTexture(core::dimension2du(16, 32), ECF_A8R8G8B8);
	EXPECT_NE(a, b);
	EXPECT_NE(a, c);
	EXPECT_EQ(Manager->getRenderTargetTexture(core::dimension2du(32, 16), ECF_A8R8G8B8), a);
	EXPECT_EQ(Manager->getRenderTargetTexture(core::dimension2du(32, 16), ECF_A16B16G16R16F), b);
	EXPECT_EQ(Manager->getRenderTargetTexture(core::dimension2du(16, 32), ECF_A8R8G8B8), c);
}

// 1,025 vertices with normals at width 1024: 512 per row, 3 rows; positions then normals.
TEST_F(TextureManagerTest, MeshVertexTextures)
{
	scene::SMesh* mesh = new scene::SMesh();
	// Two buffers of 1000 and 25 vertices make 1025 vertices in order, each with normal (0, 1, 0).
	for (u32 b = 0; b < 2; ++b)
	{
		scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
		for (u32 i = 0; i < (b == 0 ? 1000u : 25u); ++i)
			buffer->Vertices.push_back(S3DVertex(f32(i) / 3.f, f32(b), -f32(i), 0.f, 1.f, 0.f, SColor(0), 0.f, 0.f));
		mesh->addMeshBuffer(buffer);
		buffer->drop();
	}
	// Each vertex takes a position texel and a normal texel, so a row of 1024 holds 512 vertices
	// and 1025 need ceil(1025 / 512) = 3 rows.
	IImage* image = Manager->createMeshVertexImage(mesh, "verts", false, 1024, true);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->getDimension(), core::dimension2du(1024, 3));
	EXPECT_EQ(image->getColorFormat(), ECF_A16B16G16R16F);
	auto texel = [&](u32 x, u32 y) {
		// Each texel is four halves (8 bytes): x, y and z at indexes 0 to 2, and w at 3.
		return reinterpret_cast<const u16*>(static_cast<const u8*>(image->lock()) + y * image->getPitch() + x * 8);
	};
	// Vertex 1000 (the first of the second buffer) is vertex 488 of row 1.
	EXPECT_EQ(texel(976, 1)[1], ryFloatToHalf(1.f));
	// The normal texel beside it holds y 1 as well, taken from the normal (0, 1, 0).
	EXPECT_EQ(texel(977, 1)[1], ryFloatToHalf(1.f));
	// Vertex 7: x = 7/3 truncated to a half.
	EXPECT_EQ(texel(14, 0)[0], ryFloatToHalf(7.f / 3.f));
	// z is -7, and w is 0 in the position texel.
	EXPECT_EQ(texel(14, 0)[2], ryFloatToHalf(-7.f));
	EXPECT_EQ(texel(14, 0)[3], 0u);
	// Row 2 holds only vertex 1024 in texels 0 and 1; texel 2 lies past it.
	EXPECT_EQ(texel(2, 2)[0], 0u) << "past the last vertex the texels stay zero";
	image->drop();

	// Float texels without normals: one 16-byte texel per vertex gives 1024 per row, so 2 rows,
	// with vertex 7's x at float 28.
	IImage* wide = Manager->createMeshVertexImage(mesh, "wide", true, 1024, false);
	ASSERT_NE(wide, nullptr);
	EXPECT_EQ(wide->getDimension(), core::dimension2du(1024, 2));
	EXPECT_EQ(reinterpret_cast<const f32*>(wide->lock())[7 * 4], 7.f / 3.f);
	wide->drop();

	ITexture* texture = Manager->createMeshVertexTexture(mesh, "verts", false, 1024, true);
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(texture->getSize(), core::dimension2du(1024, 3));
	// A second texture under the same name gives null and an error; so do width 1 and a null mesh.
	EXPECT_EQ(Manager->createMeshVertexTexture(mesh, "verts", false, 1024, true), nullptr);
	EXPECT_TRUE(Log->contains("ERROR: Mesh vertex texture 'verts' already exist")) << Log->all();
	EXPECT_EQ(Manager->createMeshVertexTexture(mesh, "thin", false, 1, true), nullptr);
	EXPECT_EQ(Manager->createMeshVertexTexture(nullptr, "none", false, 1024, false), nullptr);
	mesh->drop();
}

TEST_F(TextureManagerTest, ClearingEveryLevelAndFace)
{
	// Recorded first so that the test can check clearTexture leaves the feature as it was.
	const bool autoUpdate = Driver->queryFeature(EVDF_MIP_MAP_AUTO_UPDATE);
	ITexture* flat = Manager->createTexture2dManualMipMap(core::dimension2du(8, 8), ECF_A8R8G8B8, "clear2d");
	ASSERT_NE(flat, nullptr);
	EXPECT_TRUE(flat->hasMipMaps());
	ITexture* cube = Manager->createTextureCubeManualMipMap(4, ECF_A8R8G8B8, "clearcube");
	ASSERT_NE(cube, nullptr);
	EXPECT_EQ(cube->getType(), ETT_CUBEMAP);
	const u32 flatLevels = Ext->getTextureMipLevelCount(flat);
	const u32 cubeLevels = Ext->getTextureMipLevelCount(cube);
	// An 8 x 8 texture has levels 8, 4, 2 and 1, which makes 4; a cube of 4 has levels 4, 2 and 1,
	// which makes 3.
	EXPECT_EQ(flatLevels, 4u);
	EXPECT_EQ(cubeLevels, 3u);
	for (u32 mip = 0; mip < flatLevels; ++mip)
		fillLevel(flat, mip, 0, 0xAB);
	for (u32 mip = 0; mip < cubeLevels; ++mip)
		for (u32 face = 0; face < 6; ++face)
			fillLevel(cube, mip, face, 0xCD);
	// Confirms that the fill reached the smallest level before clearing, so the zeros below come
	// from the clear.
	ASSERT_EQ(readLevel(flat, 3)[0], 0xAB);

	Manager->clearTexture(flat);
	Manager->clearTexture(cube);
	for (u32 mip = 0; mip < flatLevels; ++mip)
		for (u8 byte : readLevel(flat, mip))
			ASSERT_EQ(byte, 0) << "level " << mip;
	for (u32 mip = 0; mip < cubeLevels; ++mip)
		for (u32 face = 0; face < 6; ++face)
			for (u8 byte : readLevel(cube, mip, face))
				ASSERT_EQ(byte, 0) << "level " << mip << " face " << face;
	// No log lines: 2-D and cube textures are both supported, unlike the 3-D texture above.
	EXPECT_TRUE(Log->Lines.empty()) << Log->all();
	EXPECT_EQ(Driver->queryFeature(EVDF_MIP_MAP_AUTO_UPDATE), autoUpdate);
	EXPECT_TRUE(Driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));
}
} // namespace
