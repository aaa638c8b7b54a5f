// The texture record and the enum numbers that textures, render targets and devices share.
#include <gtest/gtest.h>

#include "TestNullDriver.h"

using namespace irr;

// Pins the numbers of enum members shared by textures, render targets and devices. Each value is
// stored as int, so members of several enum types fit in one table.
TEST(TextureShape, NumbersByName)
{
	struct Row
	{
		const char* name;
		int value;
		int expected;
	};
	// ECBF_ALL is 7, the OR of colour 1, depth 2 and stencil 4; the device type and
	// EIDT_FRAMEBUFFER must both be 5.
	const Row rows[] = {
		{"ETT_2D", video::ETT_2D, 0},
		{"ETT_CUBEMAP", video::ETT_CUBEMAP, 1},
		{"ETT_3D", video::ETT_3D, 2},
		{"ETT_INDIRECT", video::ETT_INDIRECT, 3},
		{"ECBF_NONE", video::ECBF_NONE, 0},
		{"ECBF_COLOR", video::ECBF_COLOR, 1},
		{"ECBF_DEPTH", video::ECBF_DEPTH, 2},
		{"ECBF_STENCIL", video::ECBF_STENCIL, 4},
		{"ECBF_ALL", video::ECBF_ALL, 7},
		{"ECS_POSX", video::ECS_POSX, 0},
		{"ECS_NEGX", video::ECS_NEGX, 1},
		{"ECS_POSY", video::ECS_POSY, 2},
		{"ECS_NEGY", video::ECS_NEGY, 3},
		{"ECS_POSZ", video::ECS_POSZ, 4},
		{"ECS_NEGZ", video::ECS_NEGZ, 5},
		{"EIDT_FRAMEBUFFER", EIDT_FRAMEBUFFER, 5},
		{"CIrrDeviceNull::DeviceType", CIrrDeviceNull::DeviceType, 5},
		{"ETLM_READ_WRITE", video::ETLM_READ_WRITE, 0},
		{"ETLM_READ_ONLY", video::ETLM_READ_ONLY, 1},
		{"ETLM_WRITE_ONLY", video::ETLM_WRITE_ONLY, 2},
		{"ETLF_NONE", video::ETLF_NONE, 0},
		{"ETLF_FLIP_Y_UP_RTT", video::ETLF_FLIP_Y_UP_RTT, 1},
		{"ETS_UNKNOWN", video::ETS_UNKNOWN, 0},
		{"ETS_FROM_CACHE", video::ETS_FROM_CACHE, 1},
		{"ETS_FROM_FILE", video::ETS_FROM_FILE, 2},
		{"ETCF_CREATE_MIP_MAPS", video::ETCF_CREATE_MIP_MAPS, 0x10},
		{"EDT_NULL", video::EDT_NULL, 0},
	};
	// EXPECT rather than ASSERT, so every wrong number is reported in one run, each tagged with
	// its name.
	for (const Row& row : rows)
		EXPECT_EQ(row.expected, row.value) << row.name;
}

TEST(TextureShape, StockNullDriverFillsTheTextureRecord)
{
	// The library's own null driver, not TestNullDriver, so these are the stock texture's values.
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(16, 16));
	ASSERT_NE(nullptr, device);
	video::IVideoDriver* driver = device->getVideoDriver();

	video::IImage* image = driver->createImage(video::ECF_R8G8B8, core::dimension2du(8, 4));
	video::ITexture* flat = driver->addTexture("flat", image);
	ASSERT_NE(nullptr, flat);
	EXPECT_EQ(video::ETT_2D, flat->getType());
	EXPECT_EQ(core::dimension2du(8, 4), flat->getSize());
	EXPECT_EQ(core::dimension2du(8, 4), flat->getOriginalSize());
	EXPECT_EQ(video::ECF_R8G8B8, flat->getColorFormat());
	EXPECT_EQ(video::ECF_R8G8B8, flat->getOriginalColorFormat());
	// The pitch is width times bytes per pixel: 8 × 3 for R8G8B8 gives 24.
	EXPECT_EQ(24u, flat->getPitch());
	EXPECT_EQ(video::EDT_NULL, flat->getDriverType());
	EXPECT_FALSE(flat->hasMipMaps());
	EXPECT_FALSE(flat->isRenderTarget());
	EXPECT_FALSE(flat->hasAlpha());
	EXPECT_EQ(video::ETS_UNKNOWN, flat->getSource());
	EXPECT_EQ(1u, flat->getSampleCount());
	// The stock null texture keeps no pixels, so lock gives null.
	EXPECT_EQ(nullptr, flat->lock());

	// The same 8x4 image serves as all six faces, and the cube's size is that of one face.
	video::ITexture* cube = driver->addTextureCubemap("cube", image, image, image, image, image, image);
	ASSERT_NE(nullptr, cube);
	EXPECT_EQ(video::ETT_CUBEMAP, cube->getType());
	EXPECT_EQ(core::dimension2du(8, 4), cube->getSize());

	// Faces of different sizes make no cube texture.
	video::IImage* other = driver->createImage(video::ECF_R8G8B8, core::dimension2du(4, 4));
	// A single 4x4 face among 8x4 faces refuses the cube, as does a null face on the next line.
	EXPECT_EQ(nullptr, driver->addTextureCubemap("mixed", image, image, image, other, image, image));
	EXPECT_EQ(nullptr, driver->addTextureCubemap("missing", image, image, nullptr, image, image, image));
	other->drop();
	image->drop();
	device->drop();
}

namespace
{
// Records the arguments that reach the texture's own operations.
class RecordingTexture : public video::ITexture
{
public:
	RecordingTexture() : ITexture("recording", video::ETT_2D) {}
	void* lock(video::E_TEXTURE_LOCK_MODE mode = video::ETLM_READ_WRITE, u32 mipmapLevel = 0, u32 layer = 0,
		video::E_TEXTURE_LOCK_FLAGS lockFlags = video::ETLF_FLIP_Y_UP_RTT) override
	{
		Mode = mode;
		Mip = mipmapLevel;
		Layer = layer;
		Flags = lockFlags;
		return nullptr;
	}
	void unlock() override {}
	void regenerateMipMapLevels(void* data = 0, u32 layer = 0) override
	{
		Data = data;
		Layer = layer;
	}
	// Each field starts with a value other than the one the call under test should write
	// (WRITE_ONLY, 99, NONE, this), so a passing check proves that the call set it.
	video::E_TEXTURE_LOCK_MODE Mode = video::ETLM_WRITE_ONLY;
	u32 Mip = 99, Layer = 99;
	video::E_TEXTURE_LOCK_FLAGS Flags = video::ETLF_NONE;
	void* Data = this;
};
} // namespace

TEST(TextureShape, LockAndMipRegenerationTakeLayers)
{
	RecordingTexture texture;
	// Default arguments come from the static type of the call, so calling through ITexture& checks
	// the base declaration's defaults, not the override's.
	video::ITexture& base = texture;

	base.lock();
	EXPECT_EQ(video::ETLM_READ_WRITE, texture.Mode);
	EXPECT_EQ(0u, texture.Mip);
	EXPECT_EQ(0u, texture.Layer);
	EXPECT_EQ(video::ETLF_FLIP_Y_UP_RTT, texture.Flags);

	base.lock(video::ETLM_READ_ONLY, 2, 5, video::ETLF_NONE);
	EXPECT_EQ(video::ETLM_READ_ONLY, texture.Mode);
	EXPECT_EQ(2u, texture.Mip);
	EXPECT_EQ(5u, texture.Layer);
	EXPECT_EQ(video::ETLF_NONE, texture.Flags);

	// With no arguments the data pointer arrives as null and the layer as 0; Data began as this,
	// so the null is new.
	base.regenerateMipMapLevels();
	EXPECT_EQ(nullptr, texture.Data);
	EXPECT_EQ(0u, texture.Layer);
	base.regenerateMipMapLevels(&texture, 3);
	EXPECT_EQ(&texture, texture.Data);
	EXPECT_EQ(3u, texture.Layer);

	// A texture made outside any driver starts with the neutral record.
	EXPECT_EQ(core::dimension2du(0, 0), base.getSize());
	EXPECT_EQ(video::ECF_UNKNOWN, base.getColorFormat());
	EXPECT_EQ(video::EDT_NULL, base.getDriverType());
	EXPECT_EQ(video::ETS_UNKNOWN, base.getSource());
	EXPECT_EQ(1u, base.getSampleCount());
	// The source is the one field of the record a caller can change afterwards.
	base.updateSource(video::ETS_FROM_FILE);
	EXPECT_EQ(video::ETS_FROM_FILE, base.getSource());
}
