// The PNG loader decodes what fits an image of the engine and refuses a size that gets no
// memory, instead of decoding rows into nothing.
#include "ImageFileTests.h"

#include <gtest/gtest.h>
#include <irrlicht.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace irr;

namespace
{
std::vector<u8> pngChunk(const char* type, const std::vector<u8>& data)
{
	std::vector<u8> typeAndData(type, type + 4);
	typeAndData = typeAndData + data;
	const u32 crc = u32(crc32(0, typeAndData.data(), uInt(typeAndData.size())));
	return be32(u32(data.size())) + typeAndData + be32(crc);
}

// A PNG of 8-bit channels (color type 2: RGB, 6: RGBA) whose rows, each given without its filter
// byte, may hold fewer rows than the header's height.
std::vector<u8> png(u32 width, u32 height, u8 colorType, const std::vector<std::vector<u8>>& rows)
{
	std::vector<u8> header = be32(width) + be32(height);
	header = header + std::vector<u8>{ 8, colorType, 0, 0, 0 };
	std::vector<u8> raw;
	for (const std::vector<u8>& row : rows)
		raw = raw + std::vector<u8>{ 0 } + row;
	std::vector<u8> packed(compressBound(uLong(raw.size())));
	uLongf packedSize = uLongf(packed.size());
	compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
	packed.resize(packedSize);
	const std::vector<u8> signature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
	return signature + pngChunk("IHDR", header) + pngChunk("IDAT", packed) + pngChunk("IEND", {});
}
} // namespace

TEST(PngLoader, DecodesWhatFitsAndRefusesSizesWithoutMemory)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	const ImageFileCase cases[] = {
		{ "colour", png(2, 2, 2, { { 255, 0, 0, 0, 255, 0 }, { 0, 0, 255, 255, 255, 255 } }), 2, 2,
			{ Red, Green, Blue, White } },
		{ "colour with alpha", png(2, 1, 6, { { 255, 0, 0, 0x80, 0, 0, 255, 0xFF } }), 2, 1,
			{ 0x80FF0000u, Blue } },
		// 50000 x 50000 four-byte pixels are past the largest image: the image gets no memory, and
		// the second row would be written at the address of the first row's length.
		{ "a size past the largest image",
			png(50000, 50000, 6, { std::vector<u8>(200000, 0x40), std::vector<u8>(200000, 0x40) }), 0, 0, {} },
		// an image without pixels would get a token buffer that its users read past
		{ "width of 0", png(0, 2, 2, { {}, {} }), 0, 0, {} },
		{ "height of 0", png(2, 0, 2, {}), 0, 0, {} },
	};
	for (const ImageFileCase& row : cases)
	{
		SCOPED_TRACE(row.what);
		expectLoadedImage(device, row, "case.png");
	}
	device->drop();
}
