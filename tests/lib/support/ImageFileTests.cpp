/*
 * Implements the shared image-test helpers: little- and big-endian byte builders, a file whose
 * short reads leave stale bytes in the caller's buffer, and the load-and-check path.
 * loadImageFromBytes wraps bytes in a memory file and hands it to the driver. expectLoadedImage
 * then either expects null or has expectImagePixels compare the result pixel by pixel, and drops
 * whatever image it got.
 */
#include "ImageFileTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace irr;

void appendLe16(std::vector<u8>& out, u32 value)
{
	out.push_back((u8)value);
	out.push_back((u8)(value >> 8));
}

void appendLe32(std::vector<u8>& out, u32 value)
{
	// The low half goes first, so 0x11223344 is appended as 44 33 22 11.
	appendLe16(out, value & 0xFFFF);
	appendLe16(out, value >> 16);
}

void putLe16(std::vector<u8>& bytes, size_t at, u16 value)
{
	bytes.at(at) = (u8)value;
	bytes.at(at + 1) = (u8)(value >> 8);
}

void putLe32(std::vector<u8>& bytes, size_t at, u32 value)
{
	// Like appendLe32 but in place; at() throws std::out_of_range when bytes ends before at + 3.
	putLe16(bytes, at, (u16)value);
	putLe16(bytes, at + 2, (u16)(value >> 16));
}

void putBe16(std::vector<u8>& bytes, size_t at, u16 value)
{
	bytes.at(at) = (u8)(value >> 8);
	bytes.at(at + 1) = (u8)value;
}

std::vector<u8> be16(u16 value)
{
	return { (u8)(value >> 8), (u8)value };
}

std::vector<u8> be32(u32 value)
{
	return { (u8)(value >> 24), (u8)(value >> 16), (u8)(value >> 8), (u8)value };
}

std::vector<u8> be32(std::initializer_list<u32> values)
{
	std::vector<u8> bytes;
	for (u32 value : values)
		bytes = bytes + be32(value);
	return bytes;
}

// Size is clamped to whole's length, so a 10-byte whole with size 20 makes a 10-byte file and
// reads never run past Whole.
StaleShortReadFile::StaleShortReadFile(const std::vector<u8>& whole, u32 size, const io::path& name)
	: Whole(whole), Size(std::min<u32>(size, (u32)whole.size())), Name(name)
{
}

s32 StaleShortReadFile::read(void* buffer, u32 sizeToRead)
{
	// Pos never passes Size, nor Size the whole file's length.
	const u32 stale = std::min<u32>(sizeToRead, (u32)Whole.size() - Pos);
	// The buffer must hold sizeToRead bytes. With Whole of 10 bytes, Size 4, Pos 0 and a read of
	// 8, eight bytes are copied but 4 is returned and Pos becomes 4.
	std::memcpy(buffer, Whole.data() + Pos, stale);
	const u32 given = std::min<u32>(sizeToRead, Size - Pos);
	Pos += given;
	return (s32)given;
}

bool StaleShortReadFile::seek(long finalPos, bool relativeMovement)
{
	// A relative seek counts from Pos. A target before 0 or past Size fails and leaves Pos as it
	// was; seeking to exactly Size succeeds.
	const long target = relativeMovement ? (long)Pos + finalPos : finalPos;
	if (target < 0 || target > (long)Size)
		return false;
	Pos = (u32)target;
	return true;
}

void PrintTo(const ImageFileCase& row, std::ostream* os)
{
	*os << row.what;
}

video::IImage* loadImageFromBytes(IrrlichtDevice* device, std::vector<u8> bytes, const io::path& name)
{
	// false keeps the memory file from freeing bytes, which this function owns and which outlive
	// the load.
	io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(bytes.data(), (s32)bytes.size(), name, false);
	video::IImage* image = device->getVideoDriver()->createImageFromFile(file);
	file->drop();
	return image;
}

void expectFileRefused(IrrlichtDevice* device, io::IReadFile* file)
{
	video::IImage* image = device->getVideoDriver()->createImageFromFile(file);
	EXPECT_EQ(nullptr, image);
	// An image wrongly accepted is still dropped, so the failing expectation does not leak it.
	if (image)
		image->drop();
}

namespace
{
std::string hexColor(u32 color)
{
	char text[16];
	std::snprintf(text, sizeof(text), "0x%08X", color);
	return text;
}
} // namespace

void expectImagePixels(video::IImage* image, u32 width, u32 height, const std::vector<u32>& pixels)
{
	// These asserts return only from this function, and checking the size first keeps every
	// getPixel below inside the image.
	ASSERT_NE(nullptr, image);
	ASSERT_EQ(core::dimension2du(width, height), image->getDimension());
	ASSERT_EQ((size_t)width * height, pixels.size()) << "the expected pixels do not fill the image";
	for (u32 i = 0; i < pixels.size(); ++i)
	{
		// Pixels run row by row from the top: with width 3, i = 4 is x 1, y 1.
		const u32 x = i % width;
		const u32 y = i / width;
		const u32 color = image->getPixel(x, y).color;
		EXPECT_EQ(pixels[i], color)
			<< "pixel (" << x << ", " << y << "): expected " << hexColor(pixels[i]) << ", loaded " << hexColor(color);
	}
}

void expectLoadedImage(IrrlichtDevice* device, const std::vector<u8>& bytes, const io::path& name, u32 width,
	u32 height, const std::vector<u32>& pixels)
{
	video::IImage* image = loadImageFromBytes(device, bytes, name);
	// Empty pixels means the file must be refused; width and height are then not looked at.
	if (pixels.empty())
		EXPECT_EQ(nullptr, image);
	else
		expectImagePixels(image, width, height, pixels);
	if (image)
		image->drop();
}

void expectLoadedImage(IrrlichtDevice* device, const ImageFileCase& row, const io::path& name)
{
	expectLoadedImage(device, row.bytes, name, row.width, row.height, row.pixels);
}
