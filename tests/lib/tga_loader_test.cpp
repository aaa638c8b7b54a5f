// The TGA loader takes only the header bytes a file really gave it.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstring>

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
