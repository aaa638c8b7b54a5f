// The null-driver extension: textures are made only through the outside driver's hook,
// outside textures join the sorted cache, no placeholder material renderers, and the
// texture-creation refusals with their messages in their order.
#include <gtest/gtest.h>

#include "CImage.h"
#include "TestNullDriver.h"

#include <vector>

using namespace irr;

namespace
{
// A 2 x 2 uncompressed 24-bit TGA file.
std::vector<u8> makeTga()
{
	// Four pixel entries follow the 18-byte header, one for each pixel of the 2 x 2 image, all of
	// the same colour.
	std::vector<u8> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
	for (int i = 0; i < 4; ++i)
	{
		bytes.push_back(10); // blue
		bytes.push_back(20); // green
		bytes.push_back(30); // red
	}
	return bytes;
}

// The caller owns the returned image and must drop it; the size defaults to 4 x 4.
video::IImage* makeImage(video::ECOLOR_FORMAT format, u32 w = 4, u32 h = 4)
{
	return new video::CImage(format, core::dimension2du(w, h));
}

// A device whose driver is the null-driver extension without any outside hook.
struct BareExtension
{
	// The device starts with no driver, so this attaches the extension with a null hook and the
	// device then builds its scene manager and GUI on it.
	BareExtension()
	{
		device = createDeviceNull(SIrrlichtCreationParameters());
		driver = video::createNullDriverExt(device->getFileSystem(), core::dimension2du(64, 64), nullptr);
		// The return value is not checked; the driver's creation reference passes to the device
		// here.
		device->setExternalVideoDriver(driver);
	}
	// Only the device is dropped: it gives back the driver reference it was handed, as the null
	// device test shows when a driver's count falls back to 1.
	~BareExtension() { device->drop(); }
	CIrrDeviceNull* device;
	video::CNullDriverExt* driver;
};
} // namespace

TEST(NullDriverExt, HasNoMaterialRenderersOfItsOwn)
{
	BareExtension ext;
	// Zero here means no placeholder renderers were registered at construction.
	EXPECT_EQ(0u, ext.driver->getMaterialRendererCount());

	// The library's own null driver, by contrast, fills the 24 built-in types with placeholders;
	// the outside driver's renderers must start at type 0 instead.
	IrrlichtDevice* stock = createDevice(video::EDT_NULL, core::dimension2du(16, 16));
	ASSERT_NE(nullptr, stock);
	EXPECT_EQ(24u, stock->getVideoDriver()->getMaterialRendererCount());
	stock->drop();

	video::IMaterialRenderer* renderer = new video::IMaterialRenderer();
	// With no placeholders before it, the first added renderer lands at index 0.
	EXPECT_EQ(0, ext.driver->addMaterialRenderer(renderer));
	// The name comes from the built-in type at that index, not from the added renderer.
	EXPECT_STREQ("solid", ext.driver->getMaterialRendererName(0));
	renderer->drop();
}

// Each creation path (by size, by image, cubemap by images or by side, by file) must return null
// when there is no hook.
TEST(NullDriverExt, WithoutOutsideHookEveryTextureCreationIsNull)
{
	BareExtension ext;
	video::IVideoDriver* driver = ext.driver;

	EXPECT_EQ(nullptr, driver->addTexture(core::dimension2du(4, 4), "size", video::ECF_A8R8G8B8));

	video::IImage* image = makeImage(video::ECF_A8R8G8B8);
	EXPECT_EQ(nullptr, driver->addTexture("image", image));
	EXPECT_EQ(nullptr, driver->addTextureCubemap("cube", image, image, image, image, image, image));
	image->drop();
	EXPECT_EQ(nullptr, driver->addTextureCubemap(4, "cubeSide", video::ECF_A8R8G8B8));

	std::vector<u8> tga = makeTga();
	// The memory file reads straight from the vector, which stays alive until the file is dropped
	// below.
	io::IReadFile* file = ext.device->getFileSystem()->createMemoryReadFile(tga.data(), (s32)tga.size(), "tiny.tga");
	EXPECT_EQ(nullptr, driver->getTexture(file));
	file->drop();

	// No failed attempt may leave an entry in the cache.
	EXPECT_EQ(0u, driver->getTextureCount());
}

TEST(NullDriverExt, TexturesComeFromTheOutsideHookAndAreCached)
{
	CIrrDeviceNull* device = createTestNullDevice();
	ASSERT_NE(nullptr, device);
	TestNullDriver* driver = getTestNullDriver(device);
	ASSERT_NE(nullptr, driver);
	TestTextureMaker& maker = driver->getTextureMaker();
	const u32 madeBefore = maker.TextureCalls; // the GUI's built-in font is one of them

	std::vector<u8> tga = makeTga();
	io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(tga.data(), (s32)tga.size(), "tiny.tga");
	video::ITexture* loaded = driver->getTexture(file);
	ASSERT_NE(nullptr, loaded);
	EXPECT_EQ(madeBefore + 1, maker.TextureCalls);
	EXPECT_EQ(video::ETS_FROM_FILE, loaded->getSource());
	EXPECT_EQ(core::dimension2du(2, 2), loaded->getSize());
	// Rewinding means a second load would read the whole file, so the unchanged call count below
	// proves a cache hit rather than a failed read.
	file->seek(0);
	EXPECT_EQ(loaded, driver->getTexture(file));
	EXPECT_EQ(video::ETS_FROM_CACHE, loaded->getSource());
	EXPECT_EQ(madeBefore + 1, maker.TextureCalls);
	file->drop();

	// Cubemaps go through the maker's own hook: CubemapCalls rises while TextureCalls stays put.
	video::ITexture* cube = driver->addTextureCubemap(8, "cube", video::ECF_A8R8G8B8);
	ASSERT_NE(nullptr, cube);
	EXPECT_EQ(1u, maker.CubemapCalls);
	EXPECT_EQ(madeBefore + 1, maker.TextureCalls);
	EXPECT_EQ(video::ETT_CUBEMAP, cube->getType());
	// The cast holds only because the test maker builds TestTexture objects.
	TestTexture* faces = static_cast<TestTexture*>(cube);
	ASSERT_EQ(6u, faces->getLayerCount());
	for (u32 i = 0; i < 6; ++i)
	{
		EXPECT_EQ(core::dimension2du(8, 8), faces->getLayerImage(i)->getDimension());
		EXPECT_EQ(video::ECF_A8R8G8B8, faces->getLayerImage(i)->getColorFormat());
	}
	EXPECT_EQ(cube, driver->findTexture("cube"));
	device->drop();
}

// Textures are added as c, a, b; the cache must hold them as a, b, c.
TEST(NullDriverExt, AddExternalTextureRegistersAndKeepsTheCacheSorted)
{
	BareExtension ext;
	video::IImage* image = makeImage(video::ECF_A8R8G8B8);
	core::array<video::IImage*> images;
	images.push_back(image);

	const char* names[] = {"c.png", "a.png", "b.png"};
	video::ITexture* made[3];
	for (int i = 0; i < 3; ++i)
	{
		made[i] = new TestTexture(names[i], video::ETT_2D, images, false);
		ext.driver->addExternalTexture(made[i]);
		EXPECT_EQ(2, made[i]->getReferenceCount()); // the cache grabbed it
		// After this drop the cache holds the only reference.
		made[i]->drop();
	}
	image->drop();

	ASSERT_EQ(3u, ext.driver->getTextureCount());
	EXPECT_STREQ("a.png", ext.driver->getTextureByIndex(0)->getName().getPath().c_str());
	EXPECT_STREQ("b.png", ext.driver->getTextureByIndex(1)->getName().getPath().c_str());
	EXPECT_STREQ("c.png", ext.driver->getTextureByIndex(2)->getName().getPath().c_str());
	// made[2] was created as names[2], which is "b.png".
	EXPECT_EQ(made[2], ext.driver->findTexture("b.png"));
	// A name already in the cache is returned without going through any loader.
	EXPECT_EQ(made[0], ext.driver->getTexture("c.png")); // found in the cache, not loaded

	// A null texture is ignored and leaves the count at 3.
	ext.driver->addExternalTexture(nullptr);
	EXPECT_EQ(3u, ext.driver->getTextureCount());
}

namespace
{
// Warnings are compared against these texts exactly.
const char* const FormatRefused = "Could not create ITexture, format only supported for render target textures.";
const char* const NameMissing = "Could not create ITexture, texture needs to have a non-empty name.";

struct RefusalCase
{
	const char* what;
	video::ECOLOR_FORMAT format;
	const char* name;
	bool cube; // a cube texture of the given side, else a flat texture of 4 x 4
	u32 side;
	const char* message; // the one warning expected, or null for none
	// Whether the call is expected to return a texture.
	bool created;
};

// The rows pin the check order: a cube side of 0 gives up silently before any check, and the
// format check runs before the name check.
const RefusalCase refusalCases[] = {
	{"flat, refused format wins over the missing name", video::ECF_R16F, "", false, 4, FormatRefused, false},
	{"flat, refused format", video::ECF_G16R16F, "x", false, 4, FormatRefused, false},
	{"flat, missing name", video::ECF_A8R8G8B8, "", false, 4, NameMissing, false},
	{"flat, accepted", video::ECF_A8R8G8B8, "x", false, 4, nullptr, true},
	{"cube, side 0 is silent", video::ECF_R16F, "", true, 0, nullptr, false},
	{"cube, refused format wins over the missing name", video::ECF_R16F, "", true, 4, FormatRefused, false},
	{"cube, missing name", video::ECF_R8G8B8, "", true, 4, NameMissing, false},
	{"cube, accepted", video::ECF_R8G8B8, "c", true, 4, nullptr, true},
};
} // namespace

TEST(NullDriverExt, TextureRefusalsWarnInTheirOrder)
{
	for (const RefusalCase& c : refusalCases)
	{
		SCOPED_TRACE(c.what);
		TestLogCapture log;
		// Each case gets its own device, so neither log lines nor cached textures carry over.
		CIrrDeviceNull* device = createTestNullDevice(&log);
		ASSERT_NE(nullptr, device);
		video::IVideoDriver* driver = device->getVideoDriver();
		// Lines logged while building the device are cleared so only the creation call's lines are
		// counted.
		log.Lines.clear();

		video::ITexture* texture = nullptr;
		if (c.cube)
			texture = driver->addTextureCubemap(c.side, c.name, c.format);
		else
			texture = driver->addTexture(core::dimension2du(c.side, c.side), c.name, c.format);

		EXPECT_EQ(c.created, texture != nullptr);
		std::vector<TestLogCapture::Line> warnings;
		// Lines below warning level are ignored so informational messages cannot fail a case.
		for (const TestLogCapture::Line& line : log.Lines)
			if (line.Level >= ELL_WARNING)
				warnings.push_back(line);
		if (c.message)
		{
			ASSERT_EQ(1u, warnings.size());
			EXPECT_EQ(c.message, warnings[0].Text);
			EXPECT_EQ(ELL_WARNING, warnings[0].Level);
		}
		else
			EXPECT_TRUE(warnings.empty());
		device->drop();
	}
}
