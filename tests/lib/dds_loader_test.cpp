// The repaired DDS loader: 8-bit volumes, DXT blocks, masked RGB, and hostile headers.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include "TestNullDriver.h"

#include "../tools/DdsWriter.h"

#include <string>
#include <vector>

using namespace irr;
using namespace irr::video;
using ryno_test::DdsDescription;
using ryno_test::fourCC;
using ryno_test::writeDds;

namespace
{

// Each test gets a fresh null-driver device whose log events go to Log, so a test can check both
// the image a load returns and the messages the loader wrote.
class DdsLoader : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Driver = Device->getVideoDriver();
		Device->setEventReceiver(&Log);
	}
	void TearDown() override
	{
		if (Device)
		{
			// Unhooks Log before the drop, so the device holds no pointer to the fixture's member
			// while it shuts down.
			Device->setEventReceiver(0);
			Device->drop();
		}
	}
	// loads through the driver's multi-image loading, as the engine does
	IImage* load(std::vector<uint8_t> bytes, const char* name = "test.dds")
	{
		// an empty vector has no data pointer; the memory file needs one even for 0 bytes
		static uint8_t none = 0;
		// The memory file borrows the bytes without owning them; this works because the by-value
		// vector outlives the file, which is dropped before load returns.
		io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(
			bytes.empty() ? &none : bytes.data(), static_cast<s32>(bytes.size()), name, false);
		if (!file)
		{
			ADD_FAILURE() << "no memory file";
			return nullptr;
		}
		// Starts from ETT_CUBEMAP so the later ETT_2D check proves the loader set the type rather
		// than leaving it untouched.
		E_TEXTURE_TYPE type = ETT_CUBEMAP;
		core::array<IImage*> images = Driver->createImagesFromFile(file, &type);
		file->drop();
		// An empty array is how a refused file shows up; every refusal test expects nullptr from
		// here.
		if (images.empty())
			return nullptr;
		EXPECT_EQ(1u, images.size());
		EXPECT_EQ(ETT_2D, type);
		// The caller owns the returned image and must drop it.
		return images[0];
	}
	IrrlichtDevice* Device = nullptr;
	IVideoDriver* Driver = nullptr;
	TestLogCapture Log;
};

// Builds an uncompressed 8-bit luminance volume of side x side x depth texels, one byte each.
DdsDescription luminanceVolume(uint32_t side, uint32_t depth)
{
	DdsDescription d;
	d.width = side;
	d.height = side;
	d.depth = depth;
	d.pixelFlags = 0x20000; // luminance
	d.bitCount = 8;
	d.masks[0] = 0xFF;
	return d;
}

// Flag 0x4 marks the format as given by the four-cc code, so the data is compressed blocks rather
// than masked pixels.
DdsDescription dxt(const char* code, uint32_t width, uint32_t height)
{
	DdsDescription d;
	d.width = width;
	d.height = height;
	d.pixelFlags = 0x4;
	d.fourCC = fourCC(code);
	return d;
}

// Reads one pixel as a 32-bit value with rows packed at Width pixels, so it only suits A8R8G8B8
// images; it leaves the image locked.
u32 texel(IImage* image, u32 x, u32 y)
{
	return static_cast<const u32*>(image->lock())[y * image->getDimension().Width + x];
}

} // namespace

TEST_F(DdsLoader, EightBitVolumeBecomesOneSlicedR8Image)
{
	// 4 x 4 x 4 = 64 bytes valued i * 3 + 1 (1 up to 190), all distinct, so a slice or byte out of
	// place shows up.
	std::vector<uint8_t> texels(4 * 4 * 4);
	for (size_t i = 0; i < texels.size(); ++i)
		texels[i] = static_cast<uint8_t>(i * 3 + 1);
	IImage* image = load(writeDds(luminanceVolume(4, 4), texels), "NoiseVolume.dds");
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(ECF_R8, image->getColorFormat());
	EXPECT_EQ(core::dimension2du(4, 4), image->getDimension());
	EXPECT_EQ(4u, image->getSliceCount());
	// The data size is for one slice (4 x 4 = 16 bytes), not the 64-byte volume.
	EXPECT_EQ(16u, image->getImageDataSizeInBytes());
	const u8* data = static_cast<const u8*>(image->lock());
	for (size_t i = 0; i < texels.size(); ++i)
		ASSERT_EQ(texels[i], data[i]) << "byte " << i;
	image->drop();

	// an alpha-only 2-D image is 8-bit too, and mip levels after the top one are ignored
	DdsDescription alpha;
	alpha.width = 3;
	alpha.height = 2;
	alpha.pixelFlags = 0x2;
	alpha.bitCount = 8;
	alpha.masks[3] = 0xFF;
	// A 3 x 2 image takes 6 bytes; the trailing 99s stand where a mip level would start, and byte
	// 5 must be 60, the last byte of the top level.
	image = load(writeDds(alpha, {10, 20, 30, 40, 50, 60, 99, 99}));
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(ECF_R8, image->getColorFormat());
	EXPECT_EQ(1u, image->getSliceCount());
	EXPECT_EQ(60, static_cast<const u8*>(image->lock())[5]);
	image->drop();
}

// Width 6 needs two 4x4 blocks of 8 bytes; columns 6 and 7 of block 1 are decoded but cropped.
// Index byte 0xE4 is 11 10 01 00, giving texels 0 to 3 indices 0, 1, 2, 3.
TEST_F(DdsLoader, Dxt1BlocksDecodeToA8R8G8B8)
{
	// block 0: c0 pure red > c1 pure blue, so four opaque colours; indices per row 0,1,2,3
	// block 1: c0 < c1 selects three colours plus transparent black (index 3)
	std::vector<uint8_t> blocks = {
		0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4,
		0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0xFF, 0x00,
	};
	IImage* image = load(writeDds(dxt("DXT1", 6, 3), blocks));
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(ECF_A8R8G8B8, image->getColorFormat());
	EXPECT_EQ(core::dimension2du(6, 3), image->getDimension());
	EXPECT_EQ(1u, image->getSliceCount());
	EXPECT_EQ(0xFFFF0000u, texel(image, 0, 0));
	EXPECT_EQ(0xFF0000FFu, texel(image, 1, 0));
	EXPECT_EQ(0xFFAA0055u, texel(image, 2, 0)); // (2 red + blue) / 3
	EXPECT_EQ(0xFF5500AAu, texel(image, 3, 0));
	EXPECT_EQ(0xFF0000FFu, texel(image, 4, 0)); // block 1: index 0 = blue
	EXPECT_EQ(0xFFFF0000u, texel(image, 5, 0)); // index 1 = red
	EXPECT_EQ(0x00000000u, texel(image, 4, 2)); // index 3 = transparent black
	image->drop();
}

TEST_F(DdsLoader, Dxt3AndDxt5CarryTheirAlpha)
{
	// DXT3: explicit 4-bit alpha 0..15 along the texels, white colour block
	std::vector<uint8_t> dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
		0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
	// Alpha nibbles come low half first (0x10 gives texel 0 alpha 0, texel 1 alpha 1) and widen by
	// 17: 1 becomes 0x11 and 15 becomes 0xFF.
	IImage* image = load(writeDds(dxt("DXT3", 4, 4), dxt3));
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(0x00FFFFFFu, texel(image, 0, 0));
	EXPECT_EQ(0x11FFFFFFu, texel(image, 1, 0));
	EXPECT_EQ(0xFFFFFFFFu, texel(image, 3, 3));
	image->drop();

	// DXT5: a0 = 255 > a1 = 0, texel 0 takes index 0, texel 1 index 1, texel 2 index 2 (6/7)
	std::vector<uint8_t> dxt5 = {255, 0, 0x88, 0x00, 0, 0, 0, 0,
		0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
	// Alpha indices are 3-bit fields read from the low bit: 0x88 gives 000, 001, and then 010 with
	// the next byte's bit.
	image = load(writeDds(dxt("DXT5", 4, 4), dxt5));
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(0xFFu, texel(image, 0, 0) >> 24);
	EXPECT_EQ(0x00u, texel(image, 1, 0) >> 24);
	EXPECT_EQ(218u, texel(image, 2, 0) >> 24); // (6 * 255 + 0) / 7
	image->drop();
}

TEST_F(DdsLoader, MaskedRgbBecomesA8R8G8B8)
{
	DdsDescription rgb565;
	rgb565.width = 2;
	rgb565.height = 1;
	rgb565.pixelFlags = 0x40;
	rgb565.bitCount = 16;
	rgb565.masks[0] = 0xF800;
	rgb565.masks[1] = 0x07E0;
	rgb565.masks[2] = 0x001F;
	// Little-endian 0xF800 is full red and 0x07E0 full green; full 5- and 6-bit channels widen to
	// 0xFF, and with no alpha mask the pixel is opaque.
	IImage* image = load(writeDds(rgb565, {0x00, 0xF8, 0xE0, 0x07}));
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(0xFFFF0000u, texel(image, 0, 0));
	EXPECT_EQ(0xFF00FF00u, texel(image, 1, 0));
	image->drop();

	DdsDescription bgra;
	bgra.width = 1;
	bgra.height = 1;
	// 0x41 adds the alpha flag to RGB; bytes 33 22 11 80 form 0x80112233 under these masks.
	bgra.pixelFlags = 0x41;
	bgra.bitCount = 32;
	bgra.masks[0] = 0x00FF0000;
	bgra.masks[1] = 0x0000FF00;
	bgra.masks[2] = 0x000000FF;
	bgra.masks[3] = 0xFF000000;
	image = load(writeDds(bgra, {0x33, 0x22, 0x11, 0x80}));
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(0x80112233u, texel(image, 0, 0));
	image->drop();

	DdsDescription rgb24 = bgra;
	rgb24.pixelFlags = 0x40;
	rgb24.bitCount = 24;
	rgb24.masks[3] = 0;
	image = load(writeDds(rgb24, {0x33, 0x22, 0x11}));
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(0xFF112233u, texel(image, 0, 0));
	image->drop();
}

TEST_F(DdsLoader, TruncatedAndHostileFilesAreRefused)
{
	// A valid 64-byte volume that each corrupted case below alters one field of.
	const std::vector<uint8_t> volume = writeDds(luminanceVolume(4, 4), std::vector<uint8_t>(64, 7));
	struct Case
	{
		const char* what;
		std::vector<uint8_t> bytes;
	};
	std::vector<Case> cases;
	cases.push_back({"empty", {}});
	cases.push_back({"magic only", {'D', 'D', 'S', ' '}});
	cases.push_back({"header cut short", std::vector<uint8_t>(volume.begin(), volume.begin() + 100)});
	// One byte short of the final slice.
	cases.push_back({"last slice cut short", std::vector<uint8_t>(volume.begin(), volume.end() - 1)});

	std::vector<uint8_t> bad = volume;
	ryno_test::putU32(bad, 4, 0xFFFFFFFF); // header size
	cases.push_back({"bad header size", bad});
	bad = volume;
	ryno_test::putU32(bad, 76, 0x7FFFFFFF); // pixel format size
	cases.push_back({"bad pixel format size", bad});
	bad = volume;
	ryno_test::putU32(bad, 16, 0xFFFFFFFF); // width
	ryno_test::putU32(bad, 12, 0xFFFFFFFF); // height
	cases.push_back({"huge sides", bad});
	bad = volume;
	ryno_test::putU32(bad, 24, 0x7FFFFFFF); // depth
	cases.push_back({"huge depth", bad});
	bad = volume;
	ryno_test::putU32(bad, 24, 0); // volume without slices
	cases.push_back({"zero depth", bad});
	bad = volume;
	ryno_test::putU32(bad, 16, 0); // width
	cases.push_back({"zero width", bad});
	cases.push_back({"unknown four-cc", writeDds(dxt("ATI2", 4, 4), std::vector<uint8_t>(16, 0))});
	// 64 x 64 DXT1 needs 16 x 16 blocks of 8 bytes (2048 bytes), but only 8 are given.
	cases.push_back({"DXT1 blocks missing", writeDds(dxt("DXT1", 64, 64), std::vector<uint8_t>(8, 0))});
	DdsDescription cube = dxt("DXT1", 4, 4);
	// Cube-map flags with all six faces and one block per face are still refused, since this
	// loading path yields no image for them.
	cube.caps2 = 0x200 | 0xFC00;
	cases.push_back({"cube map", writeDds(cube, std::vector<uint8_t>(6 * 8, 0))});

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Log.Lines.clear();
		EXPECT_EQ(nullptr, load(c.bytes));
	}

	// the loader names its reason
	Log.Lines.clear();
	// Index 3 is "last slice cut short", so reordering the pushes above changes which case this
	// checks.
	EXPECT_EQ(nullptr, load(cases[3].bytes));
	bool named = false;
	for (const TestLogCapture::Line& line : Log.Lines)
		named = named || line.Text.find("CImageLoaderDDS::loadImage: file is truncated") != std::string::npos;
	EXPECT_TRUE(named);
}
