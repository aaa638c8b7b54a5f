// The TGA loader takes only the bytes a file really gave it, and writes and reads only inside
// the image and color map it made.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstring>
#include <string>
#include <vector>

using namespace irr;

namespace
{
// The header of a 2x2 grey 8-bit image, uncompressed.
const u8 GreyHeader[18] = { 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0 };

// A file of the first four header bytes alone. Its reads leave a whole header in the buffer, as
// stale memory past a short read may: only the count returned says what is the file's.
class CShortTgaFile : public io::IReadFile
{
public:
	s32 read(void* buffer, u32 sizeToRead) override
	{
		const u32 left = Pos < Size ? Size - Pos : 0;
		const u32 given = sizeToRead < left ? sizeToRead : left;
		if (Pos == 0 && sizeToRead >= sizeof(GreyHeader))
			std::memcpy(buffer, GreyHeader, sizeof(GreyHeader));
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
	const u32 Size = 4;
	u32 Pos = 0;
	io::path Name = "short.tga";
};
} // namespace

TEST(TgaLoader, FileShorterThanItsHeaderIsRefused)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	CShortTgaFile* file = new CShortTgaFile();
	video::IImage* image = device->getVideoDriver()->createImageFromFile(file);
	EXPECT_EQ(nullptr, image);
	if (image)
		image->drop();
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

std::vector<u8> operator+(std::vector<u8> a, const std::vector<u8>& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// Decoded colors, A8R8G8B8, row by row; empty when the file must be refused.
struct STgaCase
{
	const char* what;
	std::vector<u8> bytes;
	std::vector<u32> pixels;
};

const u32 Teal = 0xFF302010u; // stored as B, G, R = 0x10, 0x20, 0x30
const u32 Red = 0xFFFF0000u;
const u32 Blue = 0xFF0000FFu;
const u32 Black = 0xFF000000u;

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
	for (STgaCase c : tgaCases())
	{
		SCOPED_TRACE(c.what);
		io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
			c.bytes.data(), (s32)c.bytes.size(), "case.tga", false);
		video::IImage* image = device->getVideoDriver()->createImageFromFile(file);
		file->drop();
		if (c.pixels.empty())
		{
			EXPECT_EQ(nullptr, image);
		}
		else
		{
			ASSERT_NE(nullptr, image);
			ASSERT_EQ(core::dimension2du(2, 2), image->getDimension());
			for (u32 i = 0; i < 4; ++i)
				EXPECT_EQ(c.pixels[i], image->getPixel(i % 2, i / 2).color) << "pixel " << i;
		}
		if (image)
			image->drop();
	}
	device->drop();
}
