// Images of several slices, float images, the copy into R32F and loading every image of a file.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include "TestNullDriver.h"

#include <cstring>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{

// Each test makes its own null device of 64 x 64; no log is captured here.
class ImageSlices : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Driver = Device->getVideoDriver();
	}
	void TearDown() override
	{
		if (Device)
			Device->drop();
	}
	IrrlichtDevice* Device = nullptr;
	IVideoDriver* Driver = nullptr;
};

// Reads the float at index, counted in 4-byte steps from the start of the locked data. memcpy
// avoids reading a float through a byte pointer of unknown alignment.
f32 floatAt(IImage* image, u32 index)
{
	f32 value;
	std::memcpy(&value, static_cast<u8*>(image->lock()) + index * 4, 4);
	return value;
}

} // namespace

TEST_F(ImageSlices, FourSlicesOfFourByFourHold256BytesAndFillSetsThemAll)
{
	// The third argument is the slice count: four 4 x 4 slices of 4-byte texels.
	IImage* image = Driver->createImage(ECF_A8R8G8B8, core::dimension2du(4, 4), 4);
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(4u, image->getSliceCount());
	// one slice is 64 bytes; the image holds four of them, one after another
	EXPECT_EQ(64u, image->getImageDataSizeInBytes());
	EXPECT_EQ(256u, image->getImageDataSizeInBytes() * image->getSliceCount());

	image->fill(SColor(0x80402010));
	const u32* texels = static_cast<const u32*>(image->lock());
	// 64 texels is 16 per slice times 4 slices, so reading them all shows that fill reaches past
	// the first slice.
	for (u32 i = 0; i < 64; ++i)
		ASSERT_EQ(0x80402010u, texels[i]) << "texel " << i;
	image->drop();

	// a 24-bit image is filled in every slice too
	IImage* rgb = Driver->createImage(ECF_R8G8B8, core::dimension2du(3, 2), 3);
	ASSERT_NE(nullptr, rgb);
	rgb->fill(SColor(255, 10, 20, 30));
	const u8* bytes = static_cast<const u8*>(rgb->lock());
	// 3 x 2 texels in each of 3 slices gives 18 texels of 3 bytes, stored red, green, blue in that
	// byte order.
	for (u32 i = 0; i < 3 * 2 * 3; ++i)
	{
		ASSERT_EQ(10, bytes[i * 3 + 0]) << "texel " << i;
		ASSERT_EQ(20, bytes[i * 3 + 1]);
		ASSERT_EQ(30, bytes[i * 3 + 2]);
	}
	rgb->drop();
}

TEST_F(ImageSlices, OrdinaryImagesHaveOneSliceAndBadCountsAreRefused)
{
	IImage* image = Driver->createImage(ECF_R8, core::dimension2du(8, 8));
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(1u, image->getSliceCount());
	image->drop();

	// A slice count of 0 and one of 0x80000000 are both refused with null, as is an unknown format
	// even with a valid count.
	EXPECT_EQ(nullptr, Driver->createImage(ECF_A8R8G8B8, core::dimension2du(4, 4), 0));
	EXPECT_EQ(nullptr, Driver->createImage(ECF_A8R8G8B8, core::dimension2du(4, 4), 0x80000000u));
	EXPECT_EQ(nullptr, Driver->createImage(ECF_UNKNOWN, core::dimension2du(4, 4), 2));
	// 256 MiB per slice times 2^31 - 1 slices cannot be had: null, not a crash
	EXPECT_EQ(nullptr, Driver->createImage(ECF_A32B32G32R32F, core::dimension2du(4096, 4096), 0x7FFFFFFFu));
}

TEST_F(ImageSlices, FloatImagesKeepTheirValues)
{
	// The values span tiny, negative, the largest half-float and huge magnitudes. R32F must hold
	// each one exactly, since EXPECT_EQ compares exactly.
	const f32 red[6] = {0.f, -1.5f, 3.25f, 1e-30f, 65504.f, 1e30f};
	IImage* r32 = Driver->createImage(ECF_R32F, core::dimension2du(3, 2));
	ASSERT_NE(nullptr, r32);
	// Pitch is the row width in bytes: 3 texels of 4 bytes gives 12.
	EXPECT_EQ(12u, r32->getPitch());
	std::memcpy(r32->lock(), red, sizeof(red));
	for (u32 i = 0; i < 6; ++i)
		EXPECT_EQ(red[i], floatAt(r32, i));
	r32->drop();

	std::vector<f32> rgba(2 * 2 * 4);
	// Sixteen floats from -1 to 0.875 in steps of 0.125, four per texel.
	for (size_t i = 0; i < rgba.size(); ++i)
		rgba[i] = 0.125f * static_cast<f32>(i) - 1.f;
	IImage* wide = Driver->createImageFromData(ECF_A32B32G32R32F, core::dimension2du(2, 2), rgba.data(), false);
	ASSERT_NE(nullptr, wide);
	// A texel of four floats is 16 bytes, so a row of 2 texels is 32 bytes and the 2 x 2 image is
	// 64.
	EXPECT_EQ(32u, wide->getPitch());
	EXPECT_EQ(64u, wide->getImageDataSizeInBytes());
	for (u32 i = 0; i < rgba.size(); ++i)
		EXPECT_EQ(rgba[i], floatAt(wide, i));
	wide->drop();
}

TEST_F(ImageSlices, CopyIntoR32FTakesTheRedChannel)
{
	IImage* target = Driver->createImage(ECF_R32F, core::dimension2du(2, 2));
	ASSERT_NE(nullptr, target);

	// colour formats give the red channel normalised to 0..1
	IImage* argb = Driver->createImage(ECF_A8R8G8B8, core::dimension2du(2, 2));
	ASSERT_NE(nullptr, argb);
	// The pixel at (0,0) has alpha 0 and the one at (1,1) alpha 17, yet their red values 255 and
	// 102 arrive as 1 and 102/255, so alpha plays no part.
	argb->setPixel(0, 0, SColor(0, 255, 1, 2));
	argb->setPixel(1, 0, SColor(255, 0, 255, 255));
	argb->setPixel(0, 1, SColor(255, 51, 0, 0));
	argb->setPixel(1, 1, SColor(17, 102, 7, 7));
	// All-ones bytes form a NaN, which equals nothing, so any texel the copy missed fails the
	// checks below.
	std::memset(target->lock(), 0xFF, target->getImageDataSizeInBytes());
	argb->copyTo(target);
	EXPECT_EQ(1.f, floatAt(target, 0));
	EXPECT_EQ(0.f, floatAt(target, 1));
	EXPECT_EQ(51.f / 255.f, floatAt(target, 2));
	EXPECT_EQ(102.f / 255.f, floatAt(target, 3));
	argb->drop();

	IImage* rgb = Driver->createImage(ECF_R8G8B8, core::dimension2du(2, 2));
	ASSERT_NE(nullptr, rgb);
	rgb->fill(SColor(255, 204, 3, 4));
	rgb->copyTo(target);
	EXPECT_EQ(204.f / 255.f, floatAt(target, 3));
	rgb->drop();

	// 16-bit grey maps 0..65535 onto 0..1: 65535 gives 1 and 32768 gives 32768/65535.
	const u16 r16[4] = {0, 65535, 32768, 1};
	IImage* grey = Driver->createImageFromData(ECF_R16, core::dimension2du(2, 2), const_cast<u16*>(r16), false);
	ASSERT_NE(nullptr, grey);
	grey->copyTo(target);
	EXPECT_EQ(0.f, floatAt(target, 0));
	EXPECT_EQ(1.f, floatAt(target, 1));
	EXPECT_EQ(32768.f / 65535.f, floatAt(target, 2));
	grey->drop();

	// float formats copy their red value as it is, half floats widened
	const u16 half[16] = {0x3C00, 1, 2, 3, 0xC000, 1, 2, 3, 0x7BFF, 0, 0, 0, 0x0001, 0, 0, 0};
	// Each texel is four halves, and the first half of each lands in the target widened to f32.
	// The test expects 1, -2, 65504 and the last texel's tiny value, and the other three halves of
	// each texel are ignored.
	IImage* h = Driver->createImageFromData(ECF_A16B16G16R16F, core::dimension2du(2, 2), const_cast<u16*>(half), false);
	ASSERT_NE(nullptr, h);
	h->copyTo(target);
	EXPECT_EQ(1.f, floatAt(target, 0));
	EXPECT_EQ(-2.f, floatAt(target, 1));
	EXPECT_EQ(65504.f, floatAt(target, 2));
	EXPECT_EQ(5.9604644775390625e-8f, floatAt(target, 3)); // smallest subnormal half
	h->drop();

	const f32 wide[8] = {7.5f, 1.f, -300.25f, 2.f, 1e-20f, 3.f, -0.f, 4.f};
	// Two floats per texel, and the first is copied unchanged: 7.5, -300.25, 1e-20 and -0. The
	// second float of each texel never shows up.
	IImage* g32 = Driver->createImageFromData(ECF_G32R32F, core::dimension2du(2, 2), const_cast<f32*>(wide), false);
	ASSERT_NE(nullptr, g32);
	g32->copyTo(target);
	EXPECT_EQ(7.5f, floatAt(target, 0));
	EXPECT_EQ(-300.25f, floatAt(target, 1));
	EXPECT_EQ(1e-20f, floatAt(target, 2));
	g32->drop();

	// copying at an offset only touches the covered texels
	IImage* one = Driver->createImage(ECF_A8R8G8B8, core::dimension2du(1, 1));
	ASSERT_NE(nullptr, one);
	one->fill(SColor(255, 255, 0, 0));
	// Copied at (1, 1) into an image 2 texels wide, the single texel lands at index 1 * 2 + 1 = 3.
	// Texel 0 keeps the 7.5 from the G32R32F copy.
	one->copyTo(target, core::position2di(1, 1));
	EXPECT_EQ(7.5f, floatAt(target, 0));
	EXPECT_EQ(1.f, floatAt(target, 3));
	one->drop();

	target->drop();
}

namespace
{

// A loader for ".six" files that answers six images as a cube, and for ".one" files
// that only knows single images.
class SixFaceLoader : public IImageLoader
{
public:
	explicit SixFaceLoader(IVideoDriver* driver) : Driver(driver) {}
	bool isALoadableFileExtension(const io::path& name) const override
	{
		return core::hasFileExtension(name, "six", "one");
	}
	// Never claims a file by its content, so it is chosen only through the extensions above.
	bool isALoadableFileFormat(io::IReadFile*) const override { return false; }
	// Ignores the file and always answers a 1 x 1 image of red 99, which tells this path apart
	// from loadImages.
	IImage* loadImage(io::IReadFile* file) const override
	{
		IImage* image = Driver->createImage(ECF_A8R8G8B8, core::dimension2du(1, 1));
		image->fill(SColor(255, 99, 0, 0));
		return image;
	}
	core::array<IImage*> loadImages(io::IReadFile* file, E_TEXTURE_TYPE* type) const override
	{
		core::array<IImage*> images;
		// An empty array for .one files is how this loader says it has no multi-image answer. The
		// test below expects the driver to call loadImage instead.
		if (!core::hasFileExtension(file->getFileName(), "six"))
			return images;
		for (u32 i = 0; i < 6; ++i)
		{
			IImage* image = Driver->createImage(ECF_A8R8G8B8, core::dimension2du(1, 1));
			// Face i gets red value i, so the order of the faces can be checked.
			image->fill(SColor(255, i, 0, 0));
			images.push_back(image);
		}
		if (type)
			*type = ETT_CUBEMAP;
		return images;
	}
	IVideoDriver* Driver;
};

// Every file shares one static byte as content, which the loader ignores. With the last argument
// false, the file leaves that memory alone when dropped, so the byte must outlive the call.
io::IReadFile* memoryFile(IrrlichtDevice* device, const char* name)
{
	static char byte = 0;
	return device->getFileSystem()->createMemoryReadFile(&byte, 1, name, false);
}

} // namespace

TEST_F(ImageSlices, MultiImageLoadingAsksLoadImagesFirst)
{
	SixFaceLoader* loader = new SixFaceLoader(Driver);
	Driver->addExternalImageLoader(loader);
	loader->drop();

	io::IReadFile* file = memoryFile(Device, "faces.six");
	E_TEXTURE_TYPE type = ETT_2D;
	// type starts at ETT_2D so that the cube answer is seen being written back.
	core::array<IImage*> images = Driver->createImagesFromFile(file, &type);
	ASSERT_EQ(6u, images.size());
	EXPECT_EQ(ETT_CUBEMAP, type);
	for (u32 i = 0; i < 6; ++i)
	{
		EXPECT_EQ(i, images[i]->getPixel(0, 0).getRed());
		images[i]->drop();
	}

	// the single-image wrapper keeps the first image and releases the rest
	IImage* first = Driver->createImageFromFile(file);
	ASSERT_NE(nullptr, first);
	EXPECT_EQ(0u, first->getPixel(0, 0).getRed());
	// A count of 1 shows that the wrapper kept no extra reference to the image it returns.
	EXPECT_EQ(1, first->getReferenceCount());
	first->drop();
	file->drop();

	// a loader without multi-image support is asked for its single image
	file = memoryFile(Device, "plain.one");
	// Preset to cube so that the reset to ETT_2D on the single-image path is visible.
	type = ETT_CUBEMAP;
	images = Driver->createImagesFromFile(file, &type);
	ASSERT_EQ(1u, images.size());
	EXPECT_EQ(ETT_2D, type);
	EXPECT_EQ(99u, images[0]->getPixel(0, 0).getRed());
	images[0]->drop();
	file->drop();

	// nothing loads a file nobody knows
	file = memoryFile(Device, "nothing.xyz");
	EXPECT_EQ(0u, Driver->createImagesFromFile(file).size());
	EXPECT_EQ(nullptr, Driver->createImageFromFile(file));
	file->drop();
}

TEST(MultiImageTextures, SixFaceFileBecomesCubeTexture)
{
	// The test null device counts the driver's texture creations through getTextureMaker.
	CIrrDeviceNull* device = createTestNullDevice();
	ASSERT_NE(nullptr, device);
	TestNullDriver* driver = getTestNullDriver(device);
	SixFaceLoader* loader = new SixFaceLoader(driver);
	driver->addExternalImageLoader(loader);
	loader->drop();

	io::IReadFile* faces = memoryFile(device, "sky.six");
	ITexture* cube = driver->getTexture(faces);
	faces->drop();
	ASSERT_NE(nullptr, cube);
	EXPECT_EQ(ETT_CUBEMAP, cube->getType());
	EXPECT_EQ(1u, driver->getTextureMaker().CubemapCalls);
	TestTexture* test = static_cast<TestTexture*>(cube);
	ASSERT_EQ(6u, test->getLayerCount());
	for (u32 face = 0; face < 6; ++face)
		EXPECT_EQ(face, test->getLayerImage(face)->getPixel(0, 0).getRed()) << face;

	// Counts are taken before the flat file is loaded, so only the calls it causes are compared.
	const u32 textureCalls = driver->getTextureMaker().TextureCalls;
	io::IReadFile* plain = memoryFile(device, "flat.one");
	ITexture* flat = driver->getTexture(plain);
	plain->drop();
	ASSERT_NE(nullptr, flat);
	EXPECT_EQ(ETT_2D, flat->getType());
	EXPECT_EQ(textureCalls + 1, driver->getTextureMaker().TextureCalls);
	EXPECT_EQ(1u, driver->getTextureMaker().CubemapCalls);
	device->drop();
}
