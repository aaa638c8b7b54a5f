// The BMP loader reads only what a file holds and writes only inside the buffers it made: files
// that end before their data are refused, runs past the image are cut, and valid files of every
// depth and compression it reads decode to their exact pixels.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "ImageFileTests.h"

#include <cctype>
#include <string>
#include <vector>

using namespace irr;

namespace
{
const u32 AutoSize = 0xFFFFFFFFu;

// A whole file: the 54-byte header, the palette (0x00RRGGBB entries), then the pixel data.
// dataSize is the header's size field, the data's length unless given.
std::vector<u8> bmp(s32 width, s32 height, u16 bpp, u32 compression, const std::vector<u32>& palette,
	const std::vector<u8>& data, u32 dataSize = AutoSize)
{
	const u32 offset = 54 + 4 * (u32)palette.size();
	std::vector<u8> out;
	appendLe16(out, 0x4D42);
	appendLe32(out, offset + (u32)data.size());
	appendLe32(out, 0);
	appendLe32(out, offset);
	appendLe32(out, 40);
	appendLe32(out, (u32)width);
	appendLe32(out, (u32)height);
	appendLe16(out, 1);
	appendLe16(out, bpp);
	appendLe32(out, compression);
	appendLe32(out, dataSize == AutoSize ? (u32)data.size() : dataSize);
	appendLe32(out, 2835);
	appendLe32(out, 2835);
	appendLe32(out, (u32)palette.size());
	appendLe32(out, 0);
	for (u32 entry : palette)
		appendLe32(out, entry);
	return out + data;
}

std::vector<u8> withOffset(std::vector<u8> file, u32 offset)
{
	putLe32(file, 10, offset);
	return file;
}

// The file with a longer info header, as newer writers make (124 bytes): its fields past the
// first 40 bytes are filled with a value that no palette entry of the tests holds.
std::vector<u8> withLongHeader(std::vector<u8> file, u32 headerSize)
{
	const u32 extra = headerSize - 40;
	file.insert(file.begin() + 54, extra, 0x11);
	auto add = [&file](size_t at, u32 value) {
		u32 field = 0;
		for (int i = 0; i < 4; ++i)
			field |= (u32)file[at + i] << (8 * i);
		field += value;
		for (int i = 0; i < 4; ++i)
			file[at + i] = (u8)(field >> (8 * i));
	};
	add(2, extra);
	add(10, extra);
	add(14, extra);
	return file;
}

std::vector<u8> cut(std::vector<u8> file, size_t size)
{
	file.resize(size);
	return file;
}

// Indexed and 16-bit images decode to A1R5G5B5, whose full channels widen back to 0xFF exactly in
// A8R8G8B8, and whose alpha is the 16-bit pixel's top bit.

// Palette entries for Black, Red, Green, Blue, Yellow at indices 0 to 4.
const std::vector<u32> Palette = { 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00 };

std::vector<ImageFileCase> bmpCases()
{
	using bytes = std::vector<u8>;
	const bytes rle4Body = { 4, 0x12, 0, 0, 4, 0x30, 0, 1 };
	return {
		// Valid files of each depth and compression: rows are stored bottom up, padded to 4 bytes.
		{ "1-bit", bmp(3, 2, 1, 0, {}, { 0xA0, 0, 0, 0, 0x60, 0, 0, 0 }), 3, 2,
			{ Black, White, White, White, Black, White } },
		{ "4-bit", bmp(3, 2, 4, 0, Palette, { 0x12, 0x30, 0, 0, 0x30, 0x10, 0, 0 }), 3, 2,
			{ Blue, Black, Red, Red, Green, Blue } },
		{ "8-bit after a 124-byte header", withLongHeader(bmp(3, 2, 8, 0, Palette, { 1, 2, 3, 0, 3, 3, 0, 0 }), 124),
			3, 2, { Blue, Blue, Black, Red, Green, Blue } },
		{ "8-bit", bmp(3, 2, 8, 0, Palette, { 1, 2, 3, 0, 3, 3, 0, 0 }), 3, 2,
			{ Blue, Blue, Black, Red, Green, Blue } },
		// Rows of an odd width end in two bytes of padding, one pixel of this depth.
		{ "16-bit of odd width",
			bmp(3, 2, 16, 0, {}, { 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x7C, 0, 0 }),
			3, 2, { White, Black, 0x00FF0000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu } },
		{ "24-bit",
			bmp(3, 2, 24, 0, {},
				{ 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0 }),
			3, 2, { White, Black, Yellow, Red, Green, Blue } },
		{ "32-bit", bmp(2, 2, 32, 0, {}, { 0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0x80, 0xFF, 0, 0, 0, 1, 2, 3, 4 }), 2, 2,
			{ 0x000000FFu, 0x04030201u, Red, 0x8000FF00u } },
		{ "top-down rows", bmp(2, -2, 24, 0, {}, { 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0 }),
			2, 2, { Red, Green, Blue, White } },
		{ "8-bit run-length: runs, an absolute group, end marks",
			bmp(4, 2, 8, 1, Palette, { 4, 1, 0, 0, 0, 4, 1, 2, 3, 0, 0, 0, 0, 1 }), 4, 2,
			{ Red, Green, Blue, Black, Red, Red, Red, Red } },
		{ "4-bit run-length: runs and end marks", bmp(4, 2, 4, 2, Palette, rle4Body), 4, 2,
			{ Blue, Black, Blue, Black, Red, Green, Red, Green } },
		// An absolute group's indices come in order, and a run starting on an odd pixel still
		// starts with its high half.
		{ "4-bit run-length: an absolute group, a run from an odd pixel",
			bmp(4, 2, 4, 2, Palette, { 0, 3, 0x12, 0x30, 1, 0x40, 0, 0, 4, 0x21, 0, 1 }), 4, 2,
			{ Green, Red, Green, Red, Red, Green, Blue, Yellow } },
		// Pixels a delta or an early end skips are index 0, not what the heap held, and the end of
		// line after a delta ends the row the delta moved to.
		{ "8-bit run-length: a delta, an end of line and an early end",
			bmp(4, 3, 8, 1, Palette, { 0, 2, 1, 1, 1, 3, 0, 0, 2, 2, 0, 1 }), 4, 3,
			{ Green, Green, Black, Black, Black, Blue, Black, Black, Black, Black, Black, Black } },
		// The file holds all the data its size field says: the rest of the image is index 0.
		{ "run-length data without an end mark", bmp(4, 2, 8, 1, Palette, { 2, 1 }), 4, 2,
			{ Black, Black, Black, Black, Red, Red, Black, Black } },

		// Runs past the end of the image are cut there.
		{ "8-bit run past the end of the image", bmp(4, 2, 8, 1, Palette, { 0xFF, 2, 0, 1 }), 4, 2,
			{ Green, Green, Green, Green, Green, Green, Green, Green } },
		{ "4-bit run past the end of the image", bmp(4, 2, 4, 2, Palette, { 0xFF, 0x34, 0, 1 }), 4, 2,
			{ Blue, Yellow, Blue, Yellow, Blue, Yellow, Blue, Yellow } },
		{ "absolute group past the end of the image",
			bmp(2, 1, 8, 1, Palette, bytes{ 0, 200 } + bytes(200, 4) + bytes{ 0, 1 }), 2, 1, { Yellow, Yellow } },

		// Palettes: indices past the entries the file holds are black, whatever follows them.
		{ "indices past a short palette",
			bmp(2, 2, 8, 0, { 0xFF0000, 0x0000FF }, { 0, 1, 0, 0, 200, 255, 0, 0 }), 2, 2,
			{ Black, Black, Red, Blue } },
		{ "indexed image without a palette", bmp(2, 2, 4, 0, {}, { 0x12, 0, 0, 0, 0x34, 0, 0, 0 }), 2, 2,
			{ Black, Black, Black, Black } },

		// The rows are read from the file, whatever the size field says.
		{ "size field smaller than the rows", bmp(2, 2, 24, 0, {}, bytes(16, 0xFF), 4), 2, 2,
			{ White, White, White, White } },

		// Files that end before their data, or whose data lies outside them.
		{ "pixel data offset past the end of the file",
			withOffset(bmp(4, 2, 4, 2, Palette, rle4Body), 54 + 4 * 5 + 8 + 1), 0, 0, {} },
		// an image without pixels would get a token buffer that its users read past
		{ "width of 0", bmp(0, 2, 24, 0, {}, bytes(8, 0xFF)), 0, 0, {} },
		{ "height of 0", bmp(2, 0, 24, 0, {}, bytes(8, 0xFF)), 0, 0, {} },
		{ "pixel data offset inside the header", withOffset(bmp(2, 2, 24, 0, {}, bytes(16, 0)), 10), 0, 0, {} },
		{ "rows cut short", cut(bmp(2, 2, 24, 0, {}, bytes(16, 0xFF)), 54 + 12), 0, 0, {} },
		{ "run-length data cut short", bmp(4, 2, 8, 1, Palette, { 4, 1, 0, 0 }, 64), 0, 0, {} },
		{ "absolute group cut by the end of the file",
			cut(bmp(4, 2, 8, 1, Palette, { 0, 4, 1, 2, 3, 4, 0, 1 }), 54 + 4 * 5 + 4), 0, 0, {} },

		// Headers no image may have.
		{ "8-bit run-length data on a 24-bit image", bmp(4, 2, 24, 1, {}, { 0xFF, 1, 0xFF, 1, 0, 1 }), 0, 0,
			{} },
		// Two bytes may end any image; past 2^24 pixels the data's runs must be able to write it.
		{ "run-length image far larger than its data", bmp(4096, 4097, 8, 1, Palette, { 0, 1 }), 0, 0, {} },
		{ "a row wider than an s32 counts", bmp(0x2AAAAAAB, 1, 24, 0, {}, bytes(16, 0)), 0, 0, {} },
	};
}

class BmpLoader : public testing::TestWithParam<ImageFileCase>
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
	}
	void TearDown() override
	{
		if (Device)
			Device->drop();
	}
	IrrlichtDevice* Device = nullptr;
};

std::string caseName(const testing::TestParamInfo<ImageFileCase>& info)
{
	std::string name;
	for (const char* c = info.param.what; *c; ++c)
		if (std::isalnum((unsigned char)*c))
			name += *c;
	return name;
}
} // namespace

TEST_P(BmpLoader, LoadsOnlyWhatTheFileHolds)
{
	expectLoadedImage(Device, GetParam(), "case.bmp");
}

INSTANTIATE_TEST_SUITE_P(Files, BmpLoader, testing::ValuesIn(bmpCases()), caseName);

TEST(BmpLoaderShortFile, FileShorterThanItsHeaderIsRefused)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	// A file of its first 30 bytes alone, whose read leaves a whole valid header in the buffer.
	StaleShortReadFile* file = new StaleShortReadFile(bmp(2, 2, 24, 0, {}, std::vector<u8>(16, 0)), 30, "short.bmp");
	expectFileRefused(device, file);
	file->drop();
	device->drop();
}
