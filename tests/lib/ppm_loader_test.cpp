// The PPM loader (bitmaps, grey maps and pixmaps, as text and as binary) decodes what a file holds
// as its samples mean, reads and writes only inside the buffers it made, and refuses a file whose
// sizes it cannot hold or whose data ends early.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "ImageFileTests.h"

#include <string>
#include <vector>

using namespace irr;

namespace
{
u32 grey(u8 level) { return 0xFF000000u | level << 16 | level << 8 | level; }

// Decoded colors, A8R8G8B8, row by row; no pixels when the file must be refused.
struct SPpmCase
{
	const char* what;
	std::string bytes;
	u32 width;
	u32 height;
	std::vector<u32> pixels;
};

std::vector<SPpmCase> validCases()
{
	const u32 B = Black;
	const u32 W = White;
	// One 10x2 bitmap, 1 black: rows of whole bytes, the first pixel in the high bit; the
	// padding bits of the first row's second byte are set and mean nothing.
	const std::vector<u32> bitmap = { B, W, B, W, W, W, W, W, B, B, W, B, W, B, B, B, B, B, W, W };
	return {
		{ "text bitmap", "P1\n10 2\n1 0 1 0 0 0 0 0 1 1\n0 1 0 1 1 1 1 1 0 0\n", 10, 2, bitmap },
		{ "text bitmap with its digits run together", "P1\n# compact\n10 2\n1010000011\n0101111100",
			10, 2, bitmap },
		{ "binary bitmap", std::string("P4\n10 2\n\xA0\xFF\x5F\x00", 12), 10, 2, bitmap },
		{ "binary bitmap of eight bytes", "P4 8 1\n\x81", 8, 1, { B, W, W, W, W, W, W, B } },
		// Samples scale from the file's maximum to 255; one above the maximum is the maximum.
		{ "text grey map", "P2\n2 2\n15\n0 5\n10 15\n", 2, 2, { Black, grey(0x55), grey(0xAA), White } },
		{ "text grey map, sample above the maximum", "P2\n2 2\n15\n0 5\n10 20", 2, 2,
			{ Black, grey(0x55), grey(0xAA), White } },
		{ "text pixmap", "P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  9 9 9\n", 2, 2,
			{ Red, Green, Blue, grey(9) } },
		// Binary data begins right after the one whitespace byte that ends the header: a first
		// byte that looks like a line end or a comment is a pixel.
		{ "binary grey map starting with a line-end byte", std::string("P5 2 2 255\n\x0A\x55\xAA\xFF"),
			2, 2, { grey(0x0A), grey(0x55), grey(0xAA), White } },
		{ "binary pixmap with a comment, starting with a comment byte",
			std::string("P6\n# c\n2 2\n255\n#\0\0\0\xFF\0\0\0\xFF\x09\x09\x09", 27), 2, 2,
			{ 0xFF230000u, Green, Blue, grey(9) } },
		{ "binary pixmap of 7-bit samples", std::string("P6 2 1 127\n\x7F\0\0\0\x40\x7F", 17), 2, 1,
			{ Red, 0xFF0081FFu } },
		// Numbers are their leading digits, however many zeros come first.
		{ "width with leading zeros", "P2\n" + std::string(100000, '0') + "2 1 255 7 8", 2, 1,
			{ grey(7), grey(8) } },
	};
}

std::vector<SPpmCase> hostileCases()
{
	return {
		// Sizes past what the image can hold.
		{ "sizes whose product overflows 32 bits", "P5 1073741825 4 255\nabcd", 0, 0, {} },
		{ "text samples whose byte count overflows 32 bits", "P2 65536 32768 255\n1 2 3 4 5 6", 0, 0, {} },
		{ "no width", "P5 x 4 255\nabcdefgh", 0, 0, {} },
		{ "zero height", "P6 4 0 255\nabcdefgh", 0, 0, {} },
		{ "no maximum sample value", "P2 2 2 0\n0 0 0 0 ", 0, 0, {} },
		// Data that ends before the image is whole.
		{ "binary bitmap cut short", std::string("P4\n16 3\n\xFF\xFF\xFF\xFF\xFF", 13), 0, 0, {} },
		{ "text bitmap cut short", "P1\n4 2\n1 0 1 0\n1 0 1 \n     \n", 0, 0, {} },
		{ "text grey map cut short", "P2\n2 2\n255\n1 2 3           ", 0, 0, {} },
		{ "text pixmap cut short", "P3\n1 2\n255\n1 2 3 4 5  \n      \n", 0, 0, {} },
		{ "text bitmap pixel neither 0 nor 1", "P1\n2 2\n0 1 2 1\n", 0, 0, {} },
	};
}

void checkCases(const std::vector<SPpmCase>& cases)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	for (const SPpmCase& c : cases)
	{
		SCOPED_TRACE(c.what);
		// Named as no image, so only the file's content can pick the loader.
		expectLoadedImage(device, std::vector<u8>(c.bytes.begin(), c.bytes.end()), "case.bin", c.width, c.height,
			c.pixels);
	}
	device->drop();
}
} // namespace

TEST(PpmLoader, ValidFilesDecodeAsTheirSamplesMean)
{
	checkCases(validCases());
}

TEST(PpmLoader, DamagedAndHostileFilesAreRefused)
{
	checkCases(hostileCases());
}
