// The PCX loader takes only the bytes a file really gave it, writes and reads only inside the
// buffers it made, and decodes each layout it knows with the right line lengths.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "ImageFileTests.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace irr;

namespace
{
// A 128-byte header, run-length encoded, the image from (0, 0) to (width - 1, height - 1).
std::vector<u8> pcxHeader(u8 bits, u8 planes, u16 width, u16 height, u16 bytesPerLine,
	const std::vector<u8>& colors16 = {})
{
	std::vector<u8> header(128, 0);
	header[0] = 0x0A;
	header[1] = 5;
	header[2] = 1;
	header[3] = bits;
	putLe16(header, 8, (u16)(width - 1));
	putLe16(header, 10, (u16)(height - 1));
	std::copy(colors16.begin(), colors16.end(), header.begin() + 16);
	header[65] = planes;
	putLe16(header, 66, bytesPerLine);
	putLe16(header, 68, 1);
	return header;
}

// The 256 colors that follow an 8-bit image: 1 red, 2 green, 3 blue, 7 white, the rest black.
std::vector<u8> palette256()
{
	std::vector<u8> palette(1 + 768, 0);
	palette[0] = 0x0C;
	const u8 colors[][4] = { { 1, 0xFF, 0, 0 }, { 2, 0, 0xFF, 0 }, { 3, 0, 0, 0xFF }, { 7, 0xFF, 0xFF, 0xFF } };
	for (const auto& c : colors)
		std::memcpy(&palette[1 + c[0] * 3], &c[1], 3);
	return palette;
}

// The 16 colors of the header: 0 black, 1 red, 2 green, 3 blue, 5 yellow, 10 cyan, 15 white.
std::vector<u8> palette16()
{
	std::vector<u8> palette(48, 0);
	const u8 colors[][4] = { { 1, 0xFF, 0, 0 }, { 2, 0, 0xFF, 0 }, { 3, 0, 0, 0xFF },
		{ 5, 0xFF, 0xFF, 0 }, { 10, 0, 0xFF, 0xFF }, { 15, 0xFF, 0xFF, 0xFF } };
	for (const auto& c : colors)
		std::memcpy(&palette[c[0] * 3], &c[1], 3);
	return palette;
}

// The rows' descriptions are test names.
std::vector<ImageFileCase> pcxCases()
{
	const std::vector<u8> rgbRedOverGreen = { 0xC2, 0xFF, 0xC2, 0x00, 0xC2, 0x00,
		0xC2, 0x00, 0xC2, 0xFF, 0xC2, 0x00 };
	std::vector<u8> zeroWidth = pcxHeader(8, 3, 2, 2, 2) + rgbRedOverGreen;
	putLe16(zeroWidth, 4, 2); // from x 2 to x 1
	// Each line has four planes of two bytes; plane p holds bit p of a pixel's color index,
	// here 1, 2, 3 over 5, 10, 15. The bits past the third pixel are set: padding, not pixels.
	const std::vector<u8> planarBody = {
		0xBF, 0x55, 0x7F, 0x55, 0x1F, 0x55, 0x1F, 0x55,
		0xBF, 0x55, 0x7F, 0x55, 0xBF, 0x55, 0x7F, 0x55 };

	return {
		// Valid files of every layout the loader reads, with widths that leave part of the last
		// byte of a line and padding after it.
		{ "Palette8", pcxHeader(8, 1, 2, 2, 2) + std::vector<u8>{ 0xC2, 0x01, 0x02, 0x03 } + palette256(),
			2, 2, { Red, Red, Green, Blue } },
		{ "Rgb24", pcxHeader(8, 3, 2, 2, 2) + rgbRedOverGreen, 2, 2, { Red, Red, Green, Green } },
		{ "Packed16OddWidth", pcxHeader(4, 1, 3, 2, 2, palette16()) + std::vector<u8>{ 0x12, 0x3F, 0xA5, 0x0F },
			3, 2, { Red, Green, Blue, Cyan, Yellow, Black } },
		{ "MonochromeOddWidth", pcxHeader(1, 1, 3, 2, 2) + std::vector<u8>{ 0xBF, 0x55, 0x5F, 0x55 },
			3, 2, { White, Black, White, Black, White, Black } },
		{ "Planar16", pcxHeader(1, 4, 3, 2, 2, palette16()) + planarBody, 3, 2,
			{ Red, Green, Blue, Yellow, Cyan, White } },
		// Runs that go past the end of the image: cut there, as other readers cut them.
		{ "RunPastEndOfPalette8", pcxHeader(8, 1, 2, 2, 2) + std::vector<u8>{ 0xC5, 0x07 } + palette256(),
			2, 2, { White, White, White, White } },
		{ "RunPastEndOfRgb24",
			pcxHeader(8, 3, 2, 2, 2) + std::vector<u8>{ 0xC2, 0xFF, 0xC2, 0x00, 0xC2, 0x00, 0xC2, 0x00,
				0xC2, 0xFF, 0xFF, 0x00 },
			2, 2, { Red, Red, Green, Green } },
		// Damaged and hostile files.
		{ "ImageDataCutShort", pcxHeader(8, 3, 2, 2, 2) + std::vector<u8>{ 0xC2, 0xFF, 0xC2, 0x00 }, 0, 0, {} },
		{ "RunWithoutItsValue", pcxHeader(8, 3, 2, 2, 2) + std::vector<u8>{ 0xC2, 0xFF, 0xC2, 0x00, 0xCA },
			0, 0, {} },
		{ "PaletteCutShort", pcxHeader(8, 1, 2, 2, 2) + std::vector<u8>{ 0x01, 0x02, 0x03, 0x07 }, 0, 0, {} },
		{ "ImageTheFileCannotHold", pcxHeader(8, 3, 1000, 1000, 1000) + std::vector<u8>{ 0xFF, 0xFF }, 0, 0,
			{} },
		{ "SizesWhoseProductOverflows", pcxHeader(8, 3, 65535, 65535, 65535) + rgbRedOverGreen, 0, 0, {} },
		{ "LinesShorterThanTheWidth", pcxHeader(8, 1, 4, 2, 2) + std::vector<u8>{ 1, 2, 3, 7 } + palette256(),
			0, 0, {} },
		{ "ZeroWidth", zeroWidth, 0, 0, {} },
		{ "TwoPlanes", pcxHeader(8, 2, 2, 2, 2) + std::vector<u8>{ 0xC8, 0x01 }, 0, 0, {} },
	};
}

class PcxLoader : public ::testing::TestWithParam<ImageFileCase>
{
};
} // namespace

TEST_P(PcxLoader, LoadsOnlyWhatTheFileHolds)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	expectLoadedImage(device, GetParam(), "case.pcx");
	device->drop();
}

INSTANTIATE_TEST_SUITE_P(Files, PcxLoader, ::testing::ValuesIn(pcxCases()),
	[](const ::testing::TestParamInfo<ImageFileCase>& info) { return std::string(info.param.what); });

TEST(PcxLoaderShortFile, FileShorterThanItsHeaderIsRefused)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	// A file of the first four header bytes alone, whose reads leave a whole header in the buffer.
	StaleShortReadFile* file = new StaleShortReadFile(pcxHeader(1, 1, 2, 2, 2), 4, "short.pcx");
	expectFileRefused(device, file);
	file->drop();
	device->drop();
}
