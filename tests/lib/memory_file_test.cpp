// Files read from memory stay inside their buffer, whatever a loader asks of them.
#include <gtest/gtest.h>
#include <irrlicht.h>

using namespace irr;

TEST(MemoryFile, SeeksBeforeTheStartAreRefused)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	char bytes[4] = { 1, 2, 3, 4 };
	io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(bytes, 4, "tiny.tga", false);
	ASSERT_NE(nullptr, file);

	// What a loader probing for a footer does on a file shorter than the footer.
	EXPECT_FALSE(file->seek(file->getSize() - 26));
	EXPECT_EQ(0, file->getPos());
	ASSERT_TRUE(file->seek(2));
	EXPECT_FALSE(file->seek(-3, true));
	EXPECT_EQ(2, file->getPos());
	char read[4] = {};
	EXPECT_EQ(2, file->read(read, 4));
	EXPECT_EQ(3, read[0]);

	// Every loader is asked about the tiny file; none may read outside it.
	EXPECT_EQ(0u, device->getVideoDriver()->createImagesFromFile(file).size());
	file->drop();
	device->drop();
}
