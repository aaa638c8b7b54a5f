// Which colour formats the null driver accepts for ordinary textures, from a size, a cube side
// or an image, and the warning a refused format gives.
#include <gtest/gtest.h>

#include "CImage.h"
#include "TestNullDriver.h"

using namespace irr;

namespace
{
// One row per format: its name for the trace, the enum value, the number that value must have, and
// whether the driver makes ordinary textures of it.
struct FormatRow
{
	const char* name;
	video::ECOLOR_FORMAT format;
	int code;
	bool accepted;
};

const FormatRow formatRows[] = {
	{"A1R5G5B5", video::ECF_A1R5G5B5, 0, true},
	{"R5G6B5", video::ECF_R5G6B5, 1, true},
	{"R8G8B8", video::ECF_R8G8B8, 2, true},
	{"A8R8G8B8", video::ECF_A8R8G8B8, 3, true},
	{"DXT1", video::ECF_DXT1, 4, true},
	{"DXT5", video::ECF_DXT5, 8, true},
	{"PVRTC_RGB2", video::ECF_PVRTC_RGB2, 9, true},
	{"PVRTC2_ARGB4", video::ECF_PVRTC2_ARGB4, 14, true},
	{"ETC1", video::ECF_ETC1, 15, true},
	{"ETC2_ARGB", video::ECF_ETC2_ARGB, 17, true},
	{"R16F", video::ECF_R16F, 18, false},
	{"G16R16F", video::ECF_G16R16F, 19, false},
	{"A16B16G16R16F", video::ECF_A16B16G16R16F, 20, true},
	{"R32F", video::ECF_R32F, 21, true},
	{"G32R32F", video::ECF_G32R32F, 22, false},
	{"A32B32G32R32F", video::ECF_A32B32G32R32F, 23, true},
	{"R8", video::ECF_R8, 24, true},
	{"R8G8", video::ECF_R8G8, 25, false},
	{"R16", video::ECF_R16, 26, true},
	{"R16G16", video::ECF_R16G16, 27, false},
	{"D16", video::ECF_D16, 28, false},
	{"D32", video::ECF_D32, 29, false},
	{"D24S8", video::ECF_D24S8, 30, false},
	{"UNKNOWN", video::ECF_UNKNOWN, 31, false},
};

// The exact warning text that each refused call must log; countWarnings matches it whole, not as a
// substring.
const char* const FormatRefused = "Could not create ITexture, format only supported for render target textures.";

// Counts only warning-level lines whose text equals text exactly, so the same message at another
// level is not counted.
int countWarnings(const TestLogCapture& log, const char* text)
{
	int n = 0;
	for (const TestLogCapture::Line& line : log.Lines)
		if (line.Level == ELL_WARNING && line.Text == text)
			++n;
	return n;
}
} // namespace

TEST(TextureFormatAcceptance, SizeCubeAndImageFollowOneTable)
{
	for (const FormatRow& row : formatRows)
	{
		SCOPED_TRACE(row.name);
		EXPECT_EQ(row.code, static_cast<int>(row.format));

		// A fresh log and device for each row, so one row's warnings and textures never count
		// toward the next.
		TestLogCapture log;
		CIrrDeviceNull* device = createTestNullDevice(&log);
		ASSERT_NE(nullptr, device);
		video::IVideoDriver* driver = device->getVideoDriver();

		video::ITexture* flat = driver->addTexture(core::dimension2du(4, 4), "flat", row.format);
		video::ITexture* cube = driver->addTextureCubemap(4, "cube", row.format);
		EXPECT_EQ(row.accepted, flat != nullptr);
		EXPECT_EQ(row.accepted, cube != nullptr);
		if (flat)
		{
			EXPECT_EQ(row.format, flat->getColorFormat());
		}

		// A refused format warns once for the sized texture and once for the cube; the image path
		// adds a third, so R16F expects 2 + 1 = 3.
		int refusals = row.accepted ? 0 : 2;
		// ECF_UNKNOWN gets no image, so its row expects only the two warnings from the size and
		// the cube.
		if (row.format != video::ECF_UNKNOWN)
		{
			video::IImage* image = new video::CImage(row.format, core::dimension2du(4, 4));
			video::ITexture* fromImage = driver->addTexture("image", image);
			EXPECT_EQ(row.accepted, fromImage != nullptr);
			// The test drops its own reference right after the call, whether or not a texture was
			// made.
			image->drop();
			refusals += row.accepted ? 0 : 1;
		}
		EXPECT_EQ(refusals, countWarnings(log, FormatRefused));
		device->drop();
	}
}
