// The PCX loader takes only the bytes a file really gave it, writes and reads only inside the
// buffers it made, and decodes each layout it knows with the right line lengths.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace irr;

namespace
{
std::vector<u8> operator+(std::vector<u8> a, const std::vector<u8>& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

void put16(std::vector<u8>& bytes, size_t at, u16 value)
{
	bytes[at] = (u8)(value & 0xFF);
	bytes[at + 1] = (u8)(value >> 8);
}

// A 128-byte header, run-length encoded, the image from (0, 0) to (width - 1, height - 1).
std::vector<u8> pcxHeader(u8 bits, u8 planes, u16 width, u16 height, u16 bytesPerLine,
	const std::vector<u8>& colors16 = {})
{
	std::vector<u8> header(128, 0);
	header[0] = 0x0A;
	header[1] = 5;
	header[2] = 1;
	header[3] = bits;
	put16(header, 8, (u16)(width - 1));
	put16(header, 10, (u16)(height - 1));
	std::copy(colors16.begin(), colors16.end(), header.begin() + 16);
	header[65] = planes;
	put16(header, 66, bytesPerLine);
	put16(header, 68, 1);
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

const u32 Black = 0xFF000000u;
const u32 Red = 0xFFFF0000u;
const u32 Green = 0xFF00FF00u;
const u32 Blue = 0xFF0000FFu;
const u32 Yellow = 0xFFFFFF00u;
const u32 Cyan = 0xFF00FFFFu;
const u32 White = 0xFFFFFFFFu;

// Decoded colors, A8R8G8B8, row by row; none when the file must be refused.
struct SPcxCase
{
	const char* name;
	std::vector<u8> bytes;
	u32 width;
	u32 height;
	std::vector<u32> pixels;
};

void PrintTo(const SPcxCase& c, std::ostream* os) { *os << c.name; }

std::vector<SPcxCase> pcxCases()
{
	const std::vector<u8> rgbRedOverGreen = { 0xC2, 0xFF, 0xC2, 0x00, 0xC2, 0x00,
		0xC2, 0x00, 0xC2, 0xFF, 0xC2, 0x00 };
	std::vector<u8> zeroWidth = pcxHeader(8, 3, 2, 2, 2) + rgbRedOverGreen;
	put16(zeroWidth, 4, 2); // from x 2 to x 1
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

class PcxLoader : public ::testing::TestWithParam<SPcxCase>
{
};

video::IImage* loadPcx(IrrlichtDevice* device, io::IReadFile* file)
{
	video::IImage* image = device->getVideoDriver()->createImageFromFile(file);
	file->drop();
	return image;
}
} // namespace

TEST_P(PcxLoader, LoadsOnlyWhatTheFileHolds)
{
	const SPcxCase& c = GetParam();
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	std::vector<u8> bytes = c.bytes;
	video::IImage* image = loadPcx(device,
		device->getFileSystem()->createMemoryReadFile(bytes.data(), (s32)bytes.size(), "case.pcx", false));
	if (c.pixels.empty())
	{
		EXPECT_EQ(nullptr, image);
	}
	else
	{
		ASSERT_NE(nullptr, image);
		EXPECT_EQ(core::dimension2du(c.width, c.height), image->getDimension());
		for (u32 i = 0; i < c.pixels.size() && image->getDimension().Width == c.width; ++i)
			EXPECT_EQ(c.pixels[i], image->getPixel(i % c.width, i / c.width).color)
				<< "pixel " << i % c.width << ", " << i / c.width;
	}
	if (image)
		image->drop();
	device->drop();
}

INSTANTIATE_TEST_SUITE_P(Files, PcxLoader, ::testing::ValuesIn(pcxCases()),
	[](const ::testing::TestParamInfo<SPcxCase>& info) { return std::string(info.param.name); });

namespace
{
// A file of the first four header bytes alone. Its reads leave a whole header in the buffer, as
// stale memory past a short read may: only the count returned says what is the file's.
class CShortPcxFile : public io::IReadFile
{
public:
	s32 read(void* buffer, u32 sizeToRead) override
	{
		const u32 left = Pos < Size ? Size - Pos : 0;
		const u32 given = sizeToRead < left ? sizeToRead : left;
		if (Pos == 0 && sizeToRead >= Stale.size())
			std::memcpy(buffer, Stale.data(), Stale.size());
		else if (given)
			std::memcpy(buffer, Stale.data() + Pos, given);
		Pos += given;
		return (s32)given;
	}
	bool seek(long finalPos, bool relativeMovement) override
	{
		const long target = relativeMovement ? (long)Pos + finalPos : finalPos;
		if (target < 0 || target > (long)Size)
			return false;
		Pos = (u32)target;
		return true;
	}
	long getSize() const override { return Size; }
	long getPos() const override { return Pos; }
	const io::path& getFileName() const override { return Name; }

private:
	const std::vector<u8> Stale = pcxHeader(1, 1, 2, 2, 2);
	const u32 Size = 4;
	u32 Pos = 0;
	io::path Name = "short.pcx";
};
} // namespace

TEST(PcxLoaderShortFile, FileShorterThanItsHeaderIsRefused)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	video::IImage* image = loadPcx(device, new CShortPcxFile());
	EXPECT_EQ(nullptr, image);
	if (image)
		image->drop();
	device->drop();
}
