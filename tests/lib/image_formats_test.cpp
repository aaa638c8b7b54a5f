// Colour-format numbering, the image size helpers and which formats the null driver
// accepts for images.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include "TestNullDriver.h"

#include <cstring>
#include <string>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{

// Each test gets a fresh null device of 64 x 64 whose log messages go to Log, which is emptied in
// SetUp so that a test sees only its own lines.
class ImageFormats : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Driver = Device->getVideoDriver();
		Device->setEventReceiver(&Log);
		Log.Lines.clear();
	}
	void TearDown() override
	{
		if (Device)
		{
			// The receiver is detached before the drop, so nothing the device logs while shutting
			// down is delivered to Log.
			Device->setEventReceiver(0);
			Device->drop();
		}
	}
	IrrlichtDevice* Device = nullptr;
	IVideoDriver* Driver = nullptr;
	TestLogCapture Log;
};

// One expected row per colour format: its enum value, its entry in ColorFormatNames, and what the
// image size helpers and kind predicates must answer for it.
struct FormatRow
{
	ECOLOR_FORMAT format;
	int number;
	const char* name;
	u32 bitsPerPixel;
	size_t bytes4x4;
	// 5 x 3 is not a multiple of a 4 x 4 block, so this column checks rounding. DXT1 takes 8 bytes
	// for a 4 x 4 block, and 5 x 3 needs 2 x 1 blocks, which makes 16 bytes. A8R8G8B8 simply takes
	// 15 texels of 4 bytes each, which makes 60.
	size_t bytes5x3;
	// The refused list of the deprecated copy test below is drawn from the rows with
	// renderTargetOnly set.
	bool compressed, depth, floating, renderTargetOnly;
};

// number, name, bits per pixel, data size of a 4x4 and a 5x3 image, kind flags
const FormatRow kFormats[] = {
	{ECF_A1R5G5B5, 0, "A1R5G5B5", 16, 32, 30, false, false, false, false},
	{ECF_R5G6B5, 1, "R5G6B5", 16, 32, 30, false, false, false, false},
	{ECF_R8G8B8, 2, "R8G8B8", 24, 48, 45, false, false, false, false},
	{ECF_A8R8G8B8, 3, "A8R8G8B8", 32, 64, 60, false, false, false, false},
	{ECF_DXT1, 4, "DXT1", 4, 8, 16, true, false, false, false},
	{ECF_DXT2, 5, "DXT2", 8, 16, 32, true, false, false, false},
	{ECF_DXT3, 6, "DXT3", 8, 16, 32, true, false, false, false},
	{ECF_DXT4, 7, "DXT4", 8, 16, 32, true, false, false, false},
	{ECF_DXT5, 8, "DXT5", 8, 16, 32, true, false, false, false},
	{ECF_PVRTC_RGB2, 9, "PVRTC_RGB2", 2, 32, 32, true, false, false, false},
	{ECF_PVRTC_ARGB2, 10, "PVRTC_ARGB2", 2, 32, 32, true, false, false, false},
	{ECF_PVRTC_RGB4, 11, "PVRTC_RGB4", 4, 32, 32, true, false, false, false},
	{ECF_PVRTC_ARGB4, 12, "PVRTC_ARGB4", 4, 32, 32, true, false, false, false},
	{ECF_PVRTC2_ARGB2, 13, "PVRTC2_ARGB2", 2, 8, 8, true, false, false, false},
	{ECF_PVRTC2_ARGB4, 14, "PVRTC2_ARGB4", 4, 8, 16, true, false, false, false},
	{ECF_ETC1, 15, "ETC1", 4, 8, 16, true, false, false, false},
	{ECF_ETC2_RGB, 16, "ETC2_RGB", 4, 8, 16, true, false, false, false},
	{ECF_ETC2_ARGB, 17, "ETC2_ARGB", 8, 16, 32, true, false, false, false},
	{ECF_R16F, 18, "R16F", 16, 32, 30, false, false, true, true},
	{ECF_G16R16F, 19, "G16R16F", 32, 64, 60, false, false, true, true},
	{ECF_A16B16G16R16F, 20, "A16B16G16R16F", 64, 128, 120, false, false, true, false},
	{ECF_R32F, 21, "R32F", 32, 64, 60, false, false, true, false},
	{ECF_G32R32F, 22, "G32R32F", 64, 128, 120, false, false, true, true},
	{ECF_A32B32G32R32F, 23, "A32B32G32R32F", 128, 256, 240, false, false, true, false},
	{ECF_R8, 24, "R8", 8, 16, 15, false, false, false, false},
	{ECF_R8G8, 25, "R8G8", 16, 32, 30, false, false, false, true},
	{ECF_R16, 26, "R16", 16, 32, 30, false, false, false, false},
	{ECF_R16G16, 27, "R16G16", 32, 64, 60, false, false, false, true},
	{ECF_D16, 28, "D16", 16, 32, 30, false, true, false, true},
	{ECF_D32, 29, "D32", 32, 64, 60, false, true, false, true},
	{ECF_D24S8, 30, "D24S8", 32, 64, 60, false, true, false, true},
	{ECF_UNKNOWN, 31, "UNKNOWN", 0, 0, 0, false, false, false, true},
};

} // namespace

TEST(ColourFormats, NumbersAndNamesFollowTheEngineOrder)
{
	// 32 rows, one for each value from 0 to 31, so the loop covers the whole enum up to
	// ECF_UNKNOWN.
	ASSERT_EQ(32u, sizeof(kFormats) / sizeof(kFormats[0]));
	for (const FormatRow& row : kFormats)
	{
		SCOPED_TRACE(row.name);
		EXPECT_EQ(row.number, static_cast<int>(row.format));
		// Asserted rather than expected, because the string comparison would otherwise read
		// through a null pointer.
		ASSERT_NE(nullptr, ColorFormatNames[row.number]);
		EXPECT_STREQ(row.name, ColorFormatNames[row.number]);
	}
	// The name table ends with a null entry right after UNKNOWN.
	EXPECT_EQ(nullptr, ColorFormatNames[ECF_UNKNOWN + 1]);
}

TEST(ColourFormats, SizesAndKindsPerFormat)
{
	for (const FormatRow& row : kFormats)
	{
		SCOPED_TRACE(row.name);
		EXPECT_EQ(row.bitsPerPixel, IImage::getBitsPerPixelFromFormat(row.format));
		EXPECT_EQ(row.bytes4x4, IImage::getDataSizeFromFormat(row.format, 4, 4));
		EXPECT_EQ(row.bytes5x3, IImage::getDataSizeFromFormat(row.format, 5, 3));
		EXPECT_EQ(row.compressed, IImage::isCompressedFormat(row.format));
		EXPECT_EQ(row.depth, IImage::isDepthFormat(row.format));
		EXPECT_EQ(row.floating, IImage::isFloatingPointFormat(row.format));
		EXPECT_EQ(row.renderTargetOnly, IImage::isRenderTargetOnlyFormat(row.format));
	}
	// a size whose byte count cannot be represented answers 0 instead of wrapping
	EXPECT_EQ(0u, IImage::getPitchFromFormat(ECF_A32B32G32R32F, 0xFFFFFFFFu));
}

TEST(ColourFormats, DriverFeatureValuesKeepTheLibraryOnesAndAddTheNewOnes)
{
	// The values are pinned so that the library's own features keep their numbers. The engine's
	// features follow EVDF_CG in order, three values sit between the DXT and ETC2 entries, and
	// EVDF_COUNT comes last.
	EXPECT_EQ(0, EVDF_RENDER_TO_TARGET);
	EXPECT_EQ(5, EVDF_MIP_MAP_AUTO_UPDATE);
	EXPECT_EQ(EVDF_CG + 1, EVDF_BLEND_SEPARATE);
	EXPECT_EQ(EVDF_BLEND_SEPARATE + 1, EVDF_TEXTURE_COMPRESSED_DXT);
	EXPECT_EQ(EVDF_TEXTURE_COMPRESSED_DXT + 4, EVDF_TEXTURE_COMPRESSED_ETC2);
	EXPECT_EQ(EVDF_TEXTURE_COMPRESSED_ETC2 + 1, EVDF_TEXTURE_CUBEMAP);
	EXPECT_EQ(EVDF_TEXTURE_CUBEMAP + 1, EVDF_TEXTURE_CUBEMAP_SEAMLESS);
	EXPECT_EQ(EVDF_TEXTURE_CUBEMAP_SEAMLESS + 1, EVDF_COUNT);
}

TEST_F(ImageFormats, CreateImageAcceptsEveryKnownFormat)
{
	for (const FormatRow& row : kFormats)
	{
		SCOPED_TRACE(row.name);
		IImage* image = Driver->createImage(row.format, core::dimension2du(5, 3));
		// ECF_UNKNOWN has no size, so creation gives null and the loop moves on.
		if (row.format == ECF_UNKNOWN)
		{
			EXPECT_EQ(nullptr, image);
			continue;
		}
		ASSERT_NE(nullptr, image);
		EXPECT_EQ(row.format, image->getColorFormat());
		EXPECT_EQ(row.bytes5x3, image->getImageDataSizeInBytes());
		EXPECT_NE(nullptr, image->lock());
		image->drop();

		// 256 bytes cover the largest 5 x 3 image in the table, the 240 bytes of A32B32G32R32F, so
		// createImageFromData never reads past the buffer. The marked first byte shows that the
		// new image takes its contents from data.
		u8 data[256] = {};
		data[0] = 0x5A;
		IImage* copy = Driver->createImageFromData(row.format, core::dimension2du(5, 3), data, false);
		ASSERT_NE(nullptr, copy);
		EXPECT_EQ(0x5A, static_cast<u8*>(copy->lock())[0]);
		copy->drop();
	}
	// The stream message is only built when the expectation fails, so front() is read only when
	// Lines holds a line. An empty log shows that no format drew a warning, the render-target-only
	// ones included.
	EXPECT_TRUE(Log.Lines.empty()) << Log.Lines.front().Text;
}

TEST_F(ImageFormats, ImagesTooLargeToAddressAreRefused)
{
	// 65536 x 65536 texels of 16 bytes: more than a 32-bit size can report
	EXPECT_EQ(nullptr, Driver->createImage(ECF_A32B32G32R32F, core::dimension2du(65536, 65536)));
	// A row of 0xFFFFFFFF texels of 4 bytes each already overflows 32 bits before the height is
	// counted.
	EXPECT_EQ(nullptr, Driver->createImage(ECF_A8R8G8B8, core::dimension2du(0xFFFFFFFFu, 2)));
}

// The deprecated copy is what the test is about.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

TEST_F(ImageFormats, DeprecatedCopyWarnsThenRefusesRenderTargetOnlyFormats)
{
	IImage* source = Driver->createImage(ECF_A8R8G8B8, core::dimension2du(2, 2));
	ASSERT_NE(nullptr, source);

	// These rows have renderTargetOnly set in kFormats. Each call must give null after two
	// warnings, with the deprecation notice first.
	const ECOLOR_FORMAT refused[] = {ECF_R16F, ECF_G16R16F, ECF_G32R32F, ECF_R8G8, ECF_R16G16, ECF_D24S8};
	for (ECOLOR_FORMAT format : refused)
	{
		SCOPED_TRACE(ColorFormatNames[format]);
		// Cleared for each format so that every assertion counts the lines of one call only.
		Log.Lines.clear();
		EXPECT_EQ(nullptr, Driver->createImage(format, source));
		ASSERT_EQ(2u, Log.Lines.size());
		EXPECT_EQ("Deprecated method, please create an empty image instead and use copyTo().", Log.Lines[0].Text);
		EXPECT_EQ("Could not create IImage, format only supported for render target textures.", Log.Lines[1].Text);
		EXPECT_EQ(ELL_WARNING, Log.Lines[0].Level);
		EXPECT_EQ(ELL_WARNING, Log.Lines[1].Level);
	}

	// Formats outside the render-target-only set convert, logging the deprecation notice alone.
	const ECOLOR_FORMAT accepted[] = {ECF_R5G6B5, ECF_A16B16G16R16F, ECF_R32F, ECF_A32B32G32R32F, ECF_R8, ECF_R16};
	for (ECOLOR_FORMAT format : accepted)
	{
		SCOPED_TRACE(ColorFormatNames[format]);
		Log.Lines.clear();
		IImage* copy = Driver->createImage(format, source);
		ASSERT_NE(nullptr, copy);
		EXPECT_EQ(format, copy->getColorFormat());
		copy->drop();
		ASSERT_EQ(1u, Log.Lines.size());
		EXPECT_EQ("Deprecated method, please create an empty image instead and use copyTo().", Log.Lines[0].Text);
	}
	source->drop();
}

TEST_F(ImageFormats, CompressedImagesAreNeverBlitted)
{
	// The blitters walk texel rows; on block-compressed data they would run past the end.
	IImage* a = Driver->createImage(ECF_DXT5, core::dimension2du(8, 8));
	IImage* b = Driver->createImage(ECF_DXT5, core::dimension2du(8, 8));
	ASSERT_NE(nullptr, a);
	ASSERT_NE(nullptr, b);
	// Different fill bytes, so any write from a into b would change b's first byte from 0x22.
	std::memset(a->lock(), 0x11, a->getImageDataSizeInBytes());
	std::memset(b->lock(), 0x22, b->getImageDataSizeInBytes());
	a->copyTo(b);
	a->copyToScaling(b);
	EXPECT_EQ(0x22, static_cast<u8*>(b->lock())[0]);
	a->drop();
	b->drop();
}

TEST_F(ImageFormats, ScalingAnEmptyImageLeavesTheTargetAlone)
{
	// An image with a side of 0 holds a token byte of data; scaling must not read a pixel from it.
	for (const core::dimension2du size : { core::dimension2du(0, 3), core::dimension2du(3, 0), core::dimension2du(0, 0) })
	{
		SCOPED_TRACE(std::to_string(size.Width) + " x " + std::to_string(size.Height));
		// Creation still succeeds with a side of 0. lock may give null, hence the guarded write of
		// 0x5A, which a scaling read would carry into the target.
		IImage* empty = Driver->createImage(ECF_A8R8G8B8, size);
		ASSERT_NE(nullptr, empty);
		if (u8* token = static_cast<u8*>(empty->lock()))
			token[0] = 0x5A;
		IImage* target = Driver->createImage(ECF_A8R8G8B8, core::dimension2du(4, 4));
		ASSERT_NE(nullptr, target);
		// Both targets are preset, the image to 0x11223344 and the raw buffer to 0x77 bytes, so
		// any pixel the scaling copy writes breaks an expectation.
		target->fill(SColor(0x11223344u));
		empty->copyToScaling(target);
		u32 pixels[16];
		std::memset(pixels, 0x77, sizeof(pixels));
		empty->copyToScaling(pixels, 4, 4, ECF_A8R8G8B8);
		for (u32 i = 0; i < 16; ++i)
		{
			// i walks the 16 texels row by row: x is i % 4 and y is i / 4.
			EXPECT_EQ(0x11223344u, target->getPixel(i % 4, i / 4).color) << i;
			EXPECT_EQ(0x77777777u, pixels[i]) << i;
		}
		target->drop();
		empty->drop();
	}
}
