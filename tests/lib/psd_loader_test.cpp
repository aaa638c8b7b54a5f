// The PSD loader takes only the bytes a file really gave it, writes and reads only inside the
// buffers it made, and still decodes valid RGB files raw and packed.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "ImageFileTests.h"

#include <string>
#include <vector>

using namespace irr;

namespace
{
const std::vector<u8> NoSections(12, 0);

// Header of an 8-bit RGB file, its three sections (color mode data, resources, layers) and the
// compression word: 0 raw, 1 packed.
std::vector<u8> psd(u16 channels, u32 width, u32 height, u16 compression,
	const std::vector<u8>& sections = NoSections)
{
	return std::vector<u8>{ '8', 'B', 'P', 'S' } + be16(1) + std::vector<u8>(6, 0) + be16(channels) +
		be32(height) + be32(width) + be16(8) + be16(3) + sections + be16(compression);
}

// Packed data: the count table, a count per row of each channel, then the rows.
std::vector<u8> packed(const std::vector<std::vector<u8>>& rows)
{
	std::vector<u8> counts;
	std::vector<u8> data;
	for (const std::vector<u8>& row : rows)
	{
		counts = counts + be16((u16)row.size());
		data = data + row;
	}
	return counts + data;
}

// Planes of a 2x2 image; pixel i of a plane is the byte at i, rows top first.
const std::vector<u8> R = { 0x10, 0x11, 0x12, 0x13 };
const std::vector<u8> G = { 0x20, 0x20, 0x21, 0x21 };
const std::vector<u8> B = { 0x30, 0x31, 0x32, 0x33 };
const std::vector<u8> A = { 0x40, 0x41, 0x42, 0x42 };
const std::vector<u8> Extra = { 0xE0, 0xE1, 0xE2, 0xE3 };

// Those planes packed a row at a time: literal runs, replicate runs and a no-op byte.
const std::vector<std::vector<u8>> PackedR = { { 0x01, 0x10, 0x11 }, { 0x01, 0x12, 0x13 } };
const std::vector<std::vector<u8>> PackedG = { { 0xFF, 0x20 }, { 0xFF, 0x21 } };
const std::vector<std::vector<u8>> PackedB = { { 0x80, 0x01, 0x30, 0x31 }, { 0x01, 0x32, 0x33 } };
const std::vector<std::vector<u8>> PackedA = { { 0x01, 0x40, 0x41 }, { 0xFF, 0x42 } };
const std::vector<std::vector<u8>> PackedExtra = { { 0xFF, 0xE0 }, { 0xFF, 0xE0 } };

const std::vector<u32> Opaque = { 0xFF102030u, 0xFF112031u, 0xFF122132u, 0xFF132133u };
const std::vector<u32> WithAlpha = { 0x40102030u, 0x41112031u, 0x42122132u, 0x42132133u };

// Decoded colors of a 2x2 image, A8R8G8B8, row by row; empty when the file must be refused.
struct SPsdCase
{
	const char* what;
	std::vector<u8> bytes;
	std::vector<u32> pixels;
	const char* name = "case.psd";
};

std::vector<SPsdCase> psdCases()
{
	return {
		// Valid files, raw and packed, with and without alpha.
		{ "raw RGB", psd(3, 2, 2, 0) + R + G + B, Opaque },
		{ "raw RGBA", psd(4, 2, 2, 0) + R + G + B + A, WithAlpha },
		{ "packed RGB", psd(3, 2, 2, 1) + packed(PackedR + PackedG + PackedB), Opaque },
		{ "packed RGBA", psd(4, 2, 2, 1) + packed(PackedR + PackedG + PackedB + PackedA), WithAlpha },
		// With five or more channels the fifth is alpha; the fourth and those after the fifth are
		// not the image's, though their rows and counts lie between and around those read.
		{ "raw, six channels", psd(6, 2, 2, 0) + R + G + B + Extra + A + Extra, WithAlpha },
		{ "packed, six channels",
			psd(6, 2, 2, 1) + packed(PackedR + PackedG + PackedB + PackedExtra + PackedA + PackedExtra),
			WithAlpha },
		{ "sections skipped",
			psd(3, 2, 2, 0, be32(3) + std::vector<u8>{ 1, 2, 3 } + be32(1) + std::vector<u8>{ 9 } +
				be32(2) + std::vector<u8>{ 7, 7 }) + R + G + B,
			Opaque },
		// A file is a PSD file by its content, whatever its name.
		{ "named otherwise", psd(3, 2, 2, 0) + R + G + B, Opaque, "case.img" },

		// Rows that run past their width or their data are cut there.
		{ "replicate run past the row's width",
			psd(3, 2, 2, 1) + packed(PackedR + PackedG + std::vector<std::vector<u8>>{
				{ 0x01, 0x30, 0x31 }, { 0x81, 0x33 } }),
			{ 0xFF102030u, 0xFF112031u, 0xFF122133u, 0xFF132133u } },
		{ "literal run past the row's width",
			psd(3, 2, 2, 1) + packed(PackedR + PackedG + std::vector<std::vector<u8>>{
				{ 0x01, 0x30, 0x31 }, { 0x7F, 0x32, 0x33, 0x34 } }),
			Opaque },
		{ "literal run past the row's data",
			psd(3, 2, 2, 1) + packed(std::vector<std::vector<u8>>{ { 0x00, 0x10, 0x01, 0x11 },
				{ 0x00, 0x12, 0x01, 0x13 } } + PackedG + PackedB),
			Opaque },

		// Files that must be refused.
		{ "fewer than three color channels", psd(1, 2, 2, 0) + R, {} },
		{ "no pixels", psd(3, 0, 2, 0), {} },
		{ "sizes whose product overflows", psd(3, 0x10000, 0x10000, 0) + R + G + B, {} },
		// Refused before the image's 3.6 GB are asked for and made opaque.
		{ "image larger than the file", psd(3, 30000, 30000, 0) + R + G + B, {} },
		{ "packed row short of its width",
			psd(3, 2, 2, 1) + packed(PackedR + std::vector<std::vector<u8>>{ { 0x00, 0x20 }, { 0xFF, 0x21 } } +
				PackedB),
			{} },
		{ "packed row empty",
			psd(3, 2, 2, 1) + packed(PackedR + PackedG + std::vector<std::vector<u8>>{ { 0x01, 0x30, 0x31 }, {} }),
			{} },
		{ "replicate run without its byte",
			psd(3, 2, 2, 1) + packed(PackedR + PackedG + std::vector<std::vector<u8>>{ { 0x01, 0x30, 0x31 }, { 0xFF } }),
			{} },
	};
}

} // namespace

TEST(PsdLoader, DamagedAndHostileFilesLoadOnlyWhatTheyHold)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	for (const SPsdCase& c : psdCases())
	{
		SCOPED_TRACE(c.what);
		expectLoadedImage(device, c.bytes, c.name, 2, 2, c.pixels);
	}
	device->drop();
}

// Every read is one the file may end inside: header, section lengths, compression, raw planes,
// row counts and packed rows. No prefix of a valid file is an image, and the content probe
// claims only those that gave it the whole signature.
TEST(PsdLoader, FilesCutShortAreRefused)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	video::IVideoDriver* driver = device->getVideoDriver();
	video::IImageLoader* psdLoader = nullptr;
	for (u32 i = 0; i < driver->getImageLoaderCount(); ++i)
		if (driver->getImageLoader(i)->isALoadableFileExtension("any.psd"))
			psdLoader = driver->getImageLoader(i);
	ASSERT_NE(nullptr, psdLoader);
	const std::vector<std::vector<u8>> wholeFiles = {
		psd(4, 2, 2, 0, be32(1) + std::vector<u8>{ 5 } + be32(0) + be32(0)) + R + G + B + A,
		psd(4, 2, 2, 1) + packed(PackedR + PackedG + PackedB + PackedA),
	};
	for (const std::vector<u8>& whole : wholeFiles)
	{
		StaleShortReadFile* full = new StaleShortReadFile(whole, (u32)whole.size(), "stale.psd");
		video::IImage* image = driver->createImageFromFile(full);
		full->drop();
		expectImagePixels(image, 2, 2, WithAlpha);
		if (image)
			image->drop();

		for (u32 size = 0; size < whole.size(); ++size)
		{
			SCOPED_TRACE("cut at " + std::to_string(size) + " of " + std::to_string(whole.size()));
			// Every read leaves in the buffer what the whole file would have put there.
			StaleShortReadFile* file = new StaleShortReadFile(whole, size, "stale.psd");
			EXPECT_EQ(size >= 4, psdLoader->isALoadableFileFormat(file));
			file->seek(0, false);
			expectFileRefused(device, file);
			file->drop();
		}
	}
	device->drop();
}

// Runs of 128 bytes, the longest one op gives, in rows wider than one run.
TEST(PsdLoader, LongestRunsFillWideRows)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	const u32 width = 130;
	std::vector<std::vector<u8>> rows;
	std::vector<std::vector<u8>> planes(3);
	for (u8 c = 0; c < 3; ++c)
	{
		// row 0: the next byte 128 times, then two bytes as they are
		rows.push_back({ 0x81, (u8)(0x50 + c), 0x01, (u8)(0x60 + c), (u8)(0x61 + c) });
		planes[c].insert(planes[c].end(), 128, (u8)(0x50 + c));
		planes[c].push_back((u8)(0x60 + c));
		planes[c].push_back((u8)(0x61 + c));
		// row 1: 128 bytes as they are, then the next byte twice
		std::vector<u8> row = { 0x7F };
		for (u32 i = 0; i < 128; ++i)
			row.push_back((u8)(i * 7 + c));
		row.push_back(0xFF);
		row.push_back((u8)(0x70 + c));
		planes[c].insert(planes[c].end(), row.begin() + 1, row.begin() + 129);
		planes[c].push_back((u8)(0x70 + c));
		planes[c].push_back((u8)(0x70 + c));
		rows.push_back(row);
	}
	std::vector<u32> expected;
	for (u32 i = 0; i < width * 2; ++i)
		expected.push_back(0xFF000000u | (u32)planes[0][i] << 16 | (u32)planes[1][i] << 8 | planes[2][i]);
	expectLoadedImage(device, psd(3, width, 2, 1) + packed(rows), "wide.psd", width, 2, expected);
	device->drop();
}
