// The TGA loader takes only the bytes a file really gave it, and writes and reads only inside
// the image and color map it made.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "ImageFileTests.h"

#include <string>
#include <vector>

using namespace irr;

TEST(TgaLoader, FileShorterThanItsHeaderIsRefused)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	// The header of a 2x2 grey 8-bit image, uncompressed. The file holds its first four bytes
	// alone, yet its reads leave the whole header in the buffer.
	const std::vector<u8> greyHeader = { 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0 };
	StaleShortReadFile* file = new StaleShortReadFile(greyHeader, 4, "short.tga");
	expectFileRefused(device, file);
	file->drop();
	device->drop();
}

namespace
{
// An 18-byte header; descriptor 0x20 stores rows top first, so pixel (0, 0) is the first one.
std::vector<u8> tgaHeader(u8 imageType, u16 width, u16 height, u8 depth, u16 mapLength = 0,
	u8 mapEntrySize = 0)
{
	const u8 mapType = mapLength ? 1 : 0;
	return { 0, mapType, imageType, 0, 0, (u8)(mapLength & 0xFF), (u8)(mapLength >> 8),
		mapEntrySize, 0, 0, 0, 0, (u8)(width & 0xFF), (u8)(width >> 8), (u8)(height & 0xFF),
		(u8)(height >> 8), depth, 0x20 };
}

// Decoded colors of a 2x2 image, A8R8G8B8, row by row; empty when the file must be refused.
struct STgaCase
{
	const char* what;
	std::vector<u8> bytes;
	std::vector<u32> pixels;
};

const u32 Teal = 0xFF302010u; // stored as B, G, R = 0x10, 0x20, 0x30

std::vector<STgaCase> tgaCases()
{
	const std::vector<u8> tealBgr = { 0x10, 0x20, 0x30 };
	std::vector<u8> longRaw = tgaHeader(10, 2, 2, 24) + std::vector<u8>{ 0x7F };
	for (int i = 0; i < 128; ++i)
		longRaw = longRaw + tealBgr;
	return {
		// Runs and raw chunks that claim more pixels than the image has left.
		{ "run past the end of the image", tgaHeader(10, 2, 2, 24) + std::vector<u8>{ 0xFF } + tealBgr,
			{ Teal, Teal, Teal, Teal } },
		{ "raw chunk past the end of the image", longRaw, { Teal, Teal, Teal, Teal } },
		// Files that end before the image is whole.
		{ "run-length data ends early",
			tgaHeader(10, 2, 2, 24) + std::vector<u8>{ 0x81 } + tealBgr, {} },
		{ "run-length header for an image the file cannot hold",
			tgaHeader(10, 1000, 1000, 24) + std::vector<u8>{ 0xFF } + tealBgr, {} },
		{ "uncompressed body cut short", tgaHeader(2, 2, 2, 24) + tealBgr + tealBgr, {} },
		{ "sizes whose product overflows", tgaHeader(2, 65535, 65535, 32), {} },
		// An image without pixels, which would get a token buffer that its users read past.
		{ "width of 0", tgaHeader(2, 0, 2, 24) + tealBgr + tealBgr, {} },
		{ "height of 0", tgaHeader(3, 2, 0, 8) + std::vector<u8>{ 1, 2 }, {} },
		{ "run-length image of 0 x 0", tgaHeader(10, 0, 0, 24) + std::vector<u8>{ 0x80 } + tealBgr, {} },
		// Color maps.
		{ "color map cut short", tgaHeader(1, 2, 2, 8, 256, 24) + tealBgr + tealBgr, {} },
		{ "index past a short color map",
			tgaHeader(1, 2, 2, 8, 2, 24) + std::vector<u8>{ 0, 0, 0xFF, 0xFF, 0, 0, 0, 1, 200, 255 },
			{ Red, Blue, Black, Black } },
		{ "color-mapped image without a map", tgaHeader(1, 2, 2, 8) + std::vector<u8>{ 0, 1, 2, 3 },
			{} },
	};
}
} // namespace

TEST(TgaLoader, DamagedAndHostileFilesLoadOnlyWhatTheyHold)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	for (const STgaCase& c : tgaCases())
	{
		SCOPED_TRACE(c.what);
		expectLoadedImage(device, c.bytes, "case.tga", 2, 2, c.pixels);
	}
	device->drop();
}
