// The HDR and 16-bit PNG loaders on small pictures made here, to exact half and sample values,
// the float-to-half conversion at its edges, and a table of malformed files.
#include "CRyImageLoaderHDR.h"
#include "CRyImageLoaderPNG.h"
#include "RyFloatToHalf.h"

#include "CapturingLogger.h"
#include "ImageFixtureWriter.h"

#include <gtest/gtest.h>
#include <irrlicht.h>
#include <lodepng.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
u32 bitsOf(f32 f)
{
	u32 b;
	std::memcpy(&b, &f, 4);
	return b;
}
f32 floatOf(u32 b)
{
	f32 f;
	std::memcpy(&f, &b, 4);
	return f;
}

TEST(FloatToHalf, EdgesAndTruncation)
{
	struct SCase
	{
		f32 Value;
		u16 Half;
	};
	const SCase cases[] = {
		{ 1.f, 0x3C00 },
		{ -2.f, 0xC000 },
		{ 0.f, 0x0000 },
		{ -0.f, 0x8000 },
		{ 65504.f, 0x7BFF },             // largest half
		{ 65519.f, 0x7BFF },             // truncated, not rounded up to infinity
		{ 65536.f, 0x7C00 },             // exponent past the half's: infinity
		{ -1e6f, 0xFC00 },
		{ 1.f + 1.f / 1024.f + 1.f / 2048.f, 0x3C01 }, // the half-way bit is dropped
		{ 0.333333343f, 0x3555 },
		{ 6.103515625e-05f, 0x0400 },    // smallest normal half, 2^-14
		{ 5.9604644775390625e-08f, 0x0001 }, // 2^-24, smallest subnormal half
		{ 2.9802322387695312e-08f, 0x0000 }, // 2^-25 (exponent 102) truncates to zero
		{ -1e-8f, 0x8000 },              // below 2^-25: zero of the same sign
		{ 1e-30f, 0x0000 },
		{ floatOf(0x00000001u), 0x0000 }, // float subnormal
		{ std::numeric_limits<f32>::infinity(), 0x7C00 },
		{ -std::numeric_limits<f32>::infinity(), 0xFC00 },
		{ floatOf(0x7FC00000u), 0x7E00 },
		{ floatOf(0xFFC02000u), 0xFE01 }, // NaN keeps its top mantissa bits and sign
		{ 6.097555160522461e-05f, 0x03FF }, // largest subnormal half
		{ 1.5e-5f, 0x00FB },             // subnormal, truncated (251.6 units)
	};
	for (const SCase& c : cases)
		EXPECT_EQ(ryFloatToHalf(c.Value), c.Half) << c.Value << " bits " << std::hex << bitsOf(c.Value);
	// A NaN whose payload lies below the kept bits stays a NaN.
	const u16 lowNaN = ryFloatToHalf(floatOf(0x7F800001u));
	EXPECT_EQ(lowNaN & 0x7C00, 0x7C00);
	EXPECT_NE(lowNaN & 0x03FF, 0);
}

class ImageLoaders : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(Device, nullptr);
		Driver = Device->getVideoDriver();
		HDR = createRyImageLoaderHDR(Driver);
		PNG = createRyImageLoaderPNG(Driver);
		ASSERT_NE(HDR, nullptr);
		ASSERT_NE(PNG, nullptr);
	}
	void TearDown() override
	{
		HDR->drop();
		PNG->drop();
		Device->drop();
	}

	io::IReadFile* memoryFile(const std::string& bytes, const char* name)
	{
		Buffers.push_back(bytes);
		return Device->getFileSystem()->createMemoryReadFile(&Buffers.back()[0], s32(bytes.size()), name);
	}
	IImage* load(IImageLoader* loader, const std::string& bytes, const char* name = "picture.hdr")
	{
		io::IReadFile* file = memoryFile(bytes, name);
		IImage* image = loader->loadImage(file);
		file->drop();
		return image;
	}
	static const u16* halfPixel(IImage* image, u32 x, u32 y)
	{
		return reinterpret_cast<const u16*>(static_cast<const u8*>(image->lock()) + y * image->getPitch() + x * 8);
	}

	IrrlichtDevice* Device = nullptr;
	IVideoDriver* Driver = nullptr;
	IImageLoader* HDR = nullptr;
	IImageLoader* PNG = nullptr;
	std::vector<std::string> Buffers;
};

// Flat pixels decode to (v + 0.5) * 2^(e - 136) as halves; alpha is 1.
TEST_F(ImageLoaders, HdrFlatPixelsToExactHalves)
{
	const std::string file = hdrHeader(1, 5) +
		rgbe(255, 255, 255, 128) + rgbe(128, 64, 0, 129) + rgbe(9, 9, 9, 0) + rgbe(255, 1, 0, 112) +
		rgbe(255, 0, 0, 150);
	IImage* image = load(HDR, file);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->getColorFormat(), ECF_A16B16G16R16F);
	EXPECT_EQ(image->getDimension(), core::dimension2du(5, 1));
	const u16 expected[5][4] = {
		{ 0x3BFC, 0x3BFC, 0x3BFC, 0x3C00 }, // 255.5 / 256 = 0.998046875
		{ 0x3C04, 0x3808, 0x1C00, 0x3C00 }, // 1.00390625, 0.50390625, 2^-8
		{ 0x0000, 0x0000, 0x0000, 0x3C00 }, // exponent 0 is black
		{ 0x00FF, 0x0001, 0x0000, 0x3C00 }, // subnormal halves, truncated (255.5 and 1.5 units)
		{ 0x7C00, 0x7000, 0x7000, 0x3C00 }, // 255.5 * 2^14 is beyond the half range; 0.5 * 2^14
	};
	for (u32 x = 0; x < 5; ++x)
		for (u32 c = 0; c < 4; ++c)
			EXPECT_EQ(halfPixel(image, x, 0)[c], expected[x][c]) << "pixel " << x << " channel " << c;
	image->drop();
}

// A new-form scanline (runs and literals per component, the run of code 130 filling two
// pixels) and a flat one with a run marker.
TEST_F(ImageLoaders, HdrRunLengthAndFlatRuns)
{
	std::string line0 = std::string("\x02\x02\x00\x08", 4);
	line0 += std::string("\x82\x0A", 2) + "\x06" + std::string("\x01\x02\x03\x04\x05\x06", 6); // red
	line0 += std::string("\x88\x14", 2);                                                   // green
	line0 += std::string("\x08", 1) + std::string("\x00\x10\x20\x30\x40\x50\x60\x70", 8);  // blue
	line0 += std::string("\x84\x80", 2) + std::string("\x84\x81", 2);                       // exponent
	const std::string line1 = rgbe(7, 8, 9, 130) + rgbe(1, 1, 1, 6) + rgbe(100, 0, 0, 128);
	IImage* image = load(HDR, hdrHeader(2, 8) + line0 + line1);
	ASSERT_NE(image, nullptr);
	const u8 red[8] = { 10, 10, 1, 2, 3, 4, 5, 6 };
	for (u32 x = 0; x < 8; ++x)
	{
		const u32 e = x < 4 ? 128 : 129;
		EXPECT_EQ(halfPixel(image, x, 0)[0], ryFloatToHalf((red[x] + 0.5f) * std::ldexp(1.f, int(e) - 136))) << x;
		EXPECT_EQ(halfPixel(image, x, 0)[1], ryFloatToHalf(20.5f * std::ldexp(1.f, int(e) - 136))) << x;
		EXPECT_EQ(halfPixel(image, x, 0)[2], ryFloatToHalf((16 * x + 0.5f) * std::ldexp(1.f, int(e) - 136))) << x;
	}
	for (u32 x = 0; x < 7; ++x)
	{
		EXPECT_EQ(halfPixel(image, x, 1)[0], ryFloatToHalf(7.5f / 64.f)) << x;
		EXPECT_EQ(halfPixel(image, x, 1)[2], ryFloatToHalf(9.5f / 64.f)) << x;
	}
	EXPECT_EQ(halfPixel(image, 7, 1)[0], ryFloatToHalf(100.5f / 256.f));
	image->drop();
}

// "+Y 4 +X 8": height 4, width 8, stored in file order whatever the axis words say.
TEST_F(ImageLoaders, HdrAxisWordsAreNotInterpreted)
{
	for (const char* axes : { "+Y 4 +X 8", "-Y 4 +X 8", "-Y 4 -X 8" })
	{
		std::string file = std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n") + axes + "\n";
		for (u32 i = 0; i < 32; ++i)
			file += rgbe(u8(i), 0, 0, 136);
		IImage* image = load(HDR, file);
		ASSERT_NE(image, nullptr) << axes;
		EXPECT_EQ(image->getDimension(), core::dimension2du(8, 4)) << axes;
		EXPECT_EQ(halfPixel(image, 1, 0)[0], ryFloatToHalf(1.5f)) << axes;
		EXPECT_EQ(halfPixel(image, 0, 3)[0], ryFloatToHalf(24.5f)) << axes;
		image->drop();
	}
}

// Registered with the driver: by extension without regard to case, and by content for another
// extension.
TEST_F(ImageLoaders, HdrThroughTheDriverByExtensionAndContent)
{
	Driver->addExternalImageLoader(HDR);
	EXPECT_TRUE(HDR->isALoadableFileExtension("sky.HDR"));
	EXPECT_TRUE(HDR->isALoadableFileExtension("probe.rgbe"));
	EXPECT_FALSE(HDR->isALoadableFileExtension("sky.txt"));
	EXPECT_FALSE(HDR->isALoadableFileExtension("sky."));
	EXPECT_FALSE(HDR->isALoadableFileExtension("hdr"));
	for (const char* name : { "sky.HDR", "sky.txt" })
	{
		io::IReadFile* file = memoryFile(hdrHeader(1, 1) + rgbe(255, 255, 255, 128), name);
		IImage* image = Driver->createImageFromFile(file);
		file->drop();
		ASSERT_NE(image, nullptr) << name;
		EXPECT_EQ(image->getColorFormat(), ECF_A16B16G16R16F) << name;
		EXPECT_EQ(halfPixel(image, 0, 0)[0], 0x3BFC) << name;
		image->drop();
	}
}

struct SMalformed
{
	const char* What;
	std::string Bytes;
	const char* Line;
};

// Every hostile or broken file: null, the one expected line, nothing read or written outside.
TEST_F(ImageLoaders, HdrMalformedFilesAreRefused)
{
	const std::string hugeLine(5000, 'x');
	const std::string rle8 = std::string("\x02\x02\x00\x08", 4);
	const SMalformed cases[] = {
		{ "nine bytes", "#?RADIANC", "picture.hdr: wrong size" },
		{ "other signature", "#?RADIANXE\n\n-Y 1 +X 1\n" + rgbe(1, 1, 1, 1), "picture.hdr: wrong signature" },
		{ "signature only", "#?RADIANCE", "picture.hdr: comments issue" },
		{ "no empty header line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n-Y 1 +X 1\n" + rgbe(1, 2, 3, 4),
			"picture.hdr: comments issue" },
		{ "header line without end", "#?RADIANCE\n" + hugeLine + "\n\n-Y 1 +X 1\n" + rgbe(1, 2, 3, 4),
			"picture.hdr: comments issue" },
		{ "no resolution line end", "#?RADIANCE\n\n-Y 1 +X 1", "picture.hdr: fail dimension read" },
		{ "one number", "#?RADIANCE\n\n-Y 1\n" + rgbe(1, 2, 3, 4), "picture.hdr: fail scan dimension" },
		{ "zero width", "#?RADIANCE\n\n-Y 1 +X 0\n" + rgbe(1, 2, 3, 4), "picture.hdr: zero dimension" },
		{ "zero height", "#?RADIANCE\n\n-Y 0 +X 1\n" + rgbe(1, 2, 3, 4), "picture.hdr: zero dimension" },
		{ "too large", "#?RADIANCE\n\n-Y 100000 +X 100000\n" + rgbe(1, 2, 3, 4), "too large" },
		{ "negative wraps to too large", "#?RADIANCE\n\n-Y -1 +X -1\n" + rgbe(1, 2, 3, 4), "too large" },
		{ "flat data cut short", hdrHeader(2, 2) + rgbe(1, 2, 3, 4) + rgbe(1, 2, 3, 4) + "\x01\x02",
			"picture.hdr: failed read data" },
		{ "file far too short for its size", hdrHeader(8000, 8000) + rgbe(1, 2, 3, 4),
			"picture.hdr: failed read data" },
		{ "run past the scanline", hdrHeader(1, 8) + rle8 + std::string("\xC8\x05", 2),
			"picture.hdr: failed read data" },
		{ "literal past the scanline", hdrHeader(1, 8) + rle8 + std::string("\x7F", 1) + std::string(127, 'a'),
			"picture.hdr: failed read data" },
		{ "component cut short", hdrHeader(1, 8) + rle8 + std::string("\x88\x05\x88", 3),
			"picture.hdr: failed read data" },
		{ "flat run past the scanline", hdrHeader(1, 4) + rgbe(5, 5, 5, 5) + rgbe(1, 1, 1, 4),
			"picture.hdr: failed read data" },
		// A one-pixel line takes its first four bytes as the pixel, even (1, 1, 1, n): valid.
		{ "marker as the first pixel", hdrHeader(1, 1) + rgbe(1, 1, 1, 200), nullptr },
	};
	for (const SMalformed& c : cases)
	{
		CapturingLogger log;
		IImage* image = load(HDR, c.Bytes);
		if (!c.Line)
		{
			ASSERT_NE(image, nullptr) << c.What;
			image->drop();
			continue;
		}
		EXPECT_EQ(image, nullptr) << c.What;
		if (image)
			image->drop();
		EXPECT_TRUE(log.contains(c.Line)) << c.What << "\n" << log.all();
	}
	// A failed decode names the read error too.
	CapturingLogger log;
	EXPECT_EQ(load(HDR, hdrHeader(2, 2) + rgbe(1, 2, 3, 4)), nullptr);
	EXPECT_TRUE(log.contains("CRyImageLoaderHDR: readRLE error 'read_hdr(): unexpected EOF reading data")) << log.all();
	EXPECT_EQ(HDR->loadImage(nullptr), nullptr);
	EXPECT_FALSE(HDR->isALoadableFileFormat(nullptr));
}

// 16-bit greyscale: native samples; high byte first in the file.
TEST_F(ImageLoaders, Png16BitGreyToExactSamples)
{
	const std::vector<u16> samples = { 0x0000, 0x0001, 0x1234, 0xFFFF, 0x8000, 0x00FF };
	IImage* image = load(PNG, encodePng16Grey(3, 2, samples), "height.png");
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->getColorFormat(), ECF_R16);
	EXPECT_EQ(image->getDimension(), core::dimension2du(3, 2));
	for (u32 y = 0; y < 2; ++y)
		for (u32 x = 0; x < 3; ++x)
		{
			const u16* row = reinterpret_cast<const u16*>(static_cast<const u8*>(image->lock()) + y * image->getPitch());
			EXPECT_EQ(row[x], samples[y * 3 + x]) << x << "," << y;
		}
	image->drop();
}

// Other PNGs are declined silently and left to the library's own loader, which the driver asks
// next.
TEST_F(ImageLoaders, OtherPngsGoToTheLibraryLoader)
{
	Driver->addExternalImageLoader(PNG);
	std::vector<unsigned char> grey8;
	ASSERT_EQ(lodepng::encode(grey8, std::vector<unsigned char>{ 1, 2, 3, 4 }, 2, 2, LCT_GREY, 8), 0u);
	std::vector<unsigned char> rgb16;
	ASSERT_EQ(lodepng::encode(rgb16, std::vector<unsigned char>(2 * 2 * 6, 0x40), 2, 2, LCT_RGB, 16), 0u);
	for (const auto* bytes : { &grey8, &rgb16 })
	{
		CapturingLogger log;
		const std::string data(bytes->begin(), bytes->end());
		EXPECT_EQ(load(PNG, data, "other.png"), nullptr);
		EXPECT_TRUE(log.Lines.empty()) << log.all();
		io::IReadFile* file = memoryFile(data, "other.png");
		IImage* image = Driver->createImageFromFile(file);
		file->drop();
		ASSERT_NE(image, nullptr);
		EXPECT_NE(image->getColorFormat(), ECF_R16);
		EXPECT_EQ(image->getDimension(), core::dimension2du(2, 2));
		image->drop();
	}
	// And a 16-bit grey one through the driver comes from ours.
	io::IReadFile* file = memoryFile(encodePng16Grey(1, 1, { 0xABCD }), "h.PNG");
	IImage* image = Driver->createImageFromFile(file);
	file->drop();
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->getColorFormat(), ECF_R16);
	EXPECT_EQ(*static_cast<const u16*>(image->lock()), 0xABCD);
	image->drop();
}

TEST_F(ImageLoaders, PngMalformedFilesAreRefused)
{
	const std::string good = encodePng16Grey(4, 4, std::vector<u16>(16, 0x1111));
	std::string badData = good;
	badData[good.size() - 20] ^= 0x5A; // inside the compressed data or its checksum
	std::string huge = good;
	huge[16] = 0x00; huge[17] = 0x01; huge[18] = 0x00; huge[19] = 0x00; // width 65536
	huge[20] = 0x00; huge[21] = 0x01; huge[22] = 0x00; huge[23] = 0x00; // height 65536
	std::string zero = good;
	zero[16] = zero[17] = zero[18] = zero[19] = 0;
	struct SCase
	{
		const char* What;
		std::string Bytes;
		const char* Line;
	};
	const SCase cases[] = {
		{ "empty", "", nullptr },
		{ "header cut at 28 bytes", good.substr(0, 28), nullptr },
		{ "cut after the header", good.substr(0, 40), nullptr },
		{ "cut before the end chunk", good.substr(0, good.size() - 12), nullptr },
		{ "damaged data", badData, nullptr },
		{ "zero width", zero, nullptr },
		{ "65536 x 65536", huge, "too large" },
	};
	for (const SCase& c : cases)
	{
		CapturingLogger log;
		IImage* image = load(PNG, c.Bytes, "bad.png");
		EXPECT_EQ(image, nullptr) << c.What;
		if (image)
			image->drop();
		if (c.Line)
		{
			EXPECT_TRUE(log.contains(c.Line)) << c.What << "\n" << log.all();
		}
	}
	io::IReadFile* file = memoryFile(good.substr(0, 28), "short.png");
	EXPECT_FALSE(PNG->isALoadableFileFormat(file));
	file->drop();
	EXPECT_FALSE(PNG->isALoadableFileFormat(nullptr));
	EXPECT_TRUE(PNG->isALoadableFileExtension("A.PnG"));
	EXPECT_FALSE(PNG->isALoadableFileExtension("a.png.txt"));
}
} // namespace
