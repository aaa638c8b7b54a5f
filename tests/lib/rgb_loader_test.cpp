// The SGI image loader takes only the bytes a file really gave it, writes only inside the rows
// and images it made, and still opens every file it opened before.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "ImageFileTests.h"

#include <string>
#include <vector>

using namespace irr;

namespace
{
// The 512-byte header of a one-byte-per-channel image; storage 1 is run-length data.
std::vector<u8> sgiHeader(u8 storage, u16 width, u16 height, u16 channels)
{
	std::vector<u8> bytes(512, 0);
	putBe16(bytes, 0, 0x1DA);
	bytes[2] = storage;
	bytes[3] = 1;
	putBe16(bytes, 4, 3);
	putBe16(bytes, 6, width);
	putBe16(bytes, 8, height);
	putBe16(bytes, 10, channels);
	bytes[19] = 0xFF; // largest pixel value
	return bytes;
}

// A run-length image whose tables give each row (row y of channel z at y + z * height) the next
// of the blocks laid after them, with the block's own length.
std::vector<u8> rleFile(u16 width, u16 height, u16 channels, const std::vector<std::vector<u8>>& rows)
{
	std::vector<u32> starts, lengths;
	u32 at = 512 + 8 * (u32)rows.size();
	std::vector<u8> data;
	for (const std::vector<u8>& row : rows)
	{
		starts.push_back(at);
		lengths.push_back((u32)row.size());
		at += (u32)row.size();
		data = data + row;
	}
	std::vector<u8> bytes = sgiHeader(1, width, height, channels);
	for (u32 s : starts)
		bytes = bytes + be32({ s });
	for (u32 l : lengths)
		bytes = bytes + be32({ l });
	return bytes + data;
}

const u32 Grey9 = 0xFF090909u;
// Grey levels reach a 16-bit image, five bits a channel: 0x50 comes back as 0x52.
const u32 Grey10 = 0xFF101010u;
const u32 Grey50 = 0xFF525252u;
const u32 Grey70 = 0xFF737373u;
const u32 Grey80 = 0xFF848484u;
const u32 GreyFF = 0xFFFFFFFFu;

// The rows' pixels run image row by image row: the first is the file's last row.
std::vector<ImageFileCase> rgbCases()
{
	// One channel after the other, each bottom row first.
	const std::vector<u8> colourPlanes = { 0x00, 0x09, 0xFF, 0x00, 0x00, 0x09, 0x00, 0xFF,
		0xFF, 0x09, 0x00, 0x00 };
	const std::vector<u8> alphaPlane = { 0x80, 0xFF, 0x00, 0x40 };

	// A row whose table claims far more data than any row needs; the file holds all it claims.
	std::vector<u8> longRow = sgiHeader(1, 1, 1, 1) + be32({ 520, 4000 }) + std::vector<u8>{ 0x01, 0x80, 0x00 };
	longRow.resize(520 + 4000, 0x7F);

	return {
		// Valid files.
		{ "uncompressed colour", sgiHeader(0, 2, 2, 3) + colourPlanes, 2, 2, { Red, Green, Blue, Grey9 } },
		// Red, green, blue and grey under alpha 0x00, 0x40, 0x80 and 0xFF.
		{ "uncompressed colour with alpha", sgiHeader(0, 2, 2, 4) + colourPlanes + alphaPlane, 2, 2,
			{ 0x00FF0000u, 0x4000FF00u, 0x800000FFu, 0xFF090909u } },
		{ "run-length grey, copied and repeated runs",
			rleFile(2, 2, 1, { { 0x02, 0xFF, 0x00 }, { 0x82, 0x10, 0x80, 0x00 } }), 2, 2,
			{ Grey10, Grey80, GreyFF, GreyFF } },
		{ "runs past the end of the row are cut there",
			rleFile(2, 2, 1, { { 0x05, 0x50, 0x00 }, { 0x84, 0x10, 0x80, 0x20, 0x30, 0x00 } }), 2, 2,
			{ Grey10, Grey80, Grey50, Grey50 } },
		{ "every row shares one run", [] {
			std::vector<u8> bytes = sgiHeader(1, 2, 2, 3);
			bytes = bytes + be32({ 560, 560, 560, 560, 560, 560 }) + be32({ 3, 3, 3, 3, 3, 3 });
			return bytes + std::vector<u8>{ 0x02, 0x33, 0x00 };
		}(), 2, 2, { 0xFF333333u, 0xFF333333u, 0xFF333333u, 0xFF333333u } },
		{ "row length past what a row needs", longRow, 1, 1, { Grey80 } },

		// Rows whose own data stops short of their width end black, not as the row read before.
		{ "row ends with its end mark", rleFile(2, 2, 1, { { 0x82, 0x50, 0x80, 0x00 }, { 0x81, 0x70, 0x00 } }),
			2, 2, { Grey70, Black, Grey50, Grey80 } },
		{ "row's data ends inside a run",
			rleFile(2, 2, 1, { { 0x01, 0x50, 0x01, 0x80, 0x00 }, { 0x81, 0x70 } }), 2, 2,
			{ Grey70, Black, Grey50, Grey80 } },

		// Files that end before their data, and sizes no file can hold.
		{ "uncompressed data cut short", sgiHeader(0, 2, 2, 3) + std::vector<u8>(6, 0x40), 0, 0, {} },
		{ "run-length tables cut short", sgiHeader(1, 2, 2, 1) + be32({ 528, 528 }), 0, 0, {} },
		{ "row starts past the end of the file",
			sgiHeader(1, 2, 1, 1) + be32({ 0x10000000u, 3 }) + std::vector<u8>{ 0x02, 0x40, 0x00 }, 0, 0, {} },
		{ "file ends inside a row's data",
			sgiHeader(1, 2, 1, 1) + be32({ 520, 4 }) + std::vector<u8>{ 0x82, 0x40 }, 0, 0, {} },
		{ "sizes past the largest image", sgiHeader(0, 65535, 65535, 4), 0, 0, {} },
		{ "width of 0", sgiHeader(0, 0, 2, 3) + std::vector<u8>(6, 0x40), 0, 0, {} },
		{ "run-length height of 0", sgiHeader(1, 2, 0, 1), 0, 0, {} },
		{ "channel count that would size tables of gigabytes", sgiHeader(1, 1, 65535, 65535), 0, 0, {} },
	};
}
} // namespace

TEST(RgbLoader, DamagedAndHostileFilesLoadOnlyWhatTheyHold)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	for (const ImageFileCase& c : rgbCases())
	{
		SCOPED_TRACE(c.what);
		expectLoadedImage(device, c, "case.rgb");
	}
	device->drop();
}
