// The JPEG loader decodes rows of any width the format allows into a buffer that holds them, and
// a decoder error after the pixels were made frees what was made once.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

using namespace irr;

namespace
{
// A JPEG of one colour, baseline or progressive, encoded here.
std::vector<u8> solidJpeg(u32 width, u32 height, u8 r, u8 g, u8 b, bool progressive = false)
{
	jpeg_compress_struct info;
	jpeg_error_mgr errors;
	info.err = jpeg_std_error(&errors);
	jpeg_create_compress(&info);
	unsigned char* encoded = nullptr;
	unsigned long encodedSize = 0;
	jpeg_mem_dest(&info, &encoded, &encodedSize);
	info.image_width = width;
	info.image_height = height;
	info.input_components = 3;
	info.in_color_space = JCS_RGB;
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, 95, TRUE);
	if (progressive)
		jpeg_simple_progression(&info);
	jpeg_start_compress(&info, TRUE);
	std::vector<u8> row(size_t(width) * 3);
	for (u32 x = 0; x < width; ++x)
	{
		row[3 * x] = r;
		row[3 * x + 1] = g;
		row[3 * x + 2] = b;
	}
	for (u32 y = 0; y < height; ++y)
	{
		JSAMPROW line = row.data();
		jpeg_write_scanlines(&info, &line, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	std::vector<u8> bytes(encoded, encoded + encodedSize);
	std::free(encoded);
	return bytes;
}

// The file with a marker no decoder knows (0xFF02) between its scan and its end: the decoder
// fails only when it reads on after the last row.
std::vector<u8> withUnknownMarkerBeforeEnd(std::vector<u8> bytes)
{
	bytes.insert(bytes.end() - 2, { 0xFF, 0x02 });
	return bytes;
}

// The file with the frame's height and width set (start-of-frame marker 0xFFC0, or 0xFFC2 when
// progressive).
std::vector<u8> withFrameSize(std::vector<u8> bytes, u16 width, u16 height)
{
	for (size_t i = 0; i + 8 < bytes.size(); ++i)
		if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2))
		{
			bytes[i + 5] = u8(height >> 8);
			bytes[i + 6] = u8(height);
			bytes[i + 7] = u8(width >> 8);
			bytes[i + 8] = u8(width);
			return bytes;
		}
	ADD_FAILURE() << "no start-of-frame marker";
	return bytes;
}

struct SJpegCase
{
	const char* what;
	std::vector<u8> bytes;
	u32 width; // 0 when the file must be refused
	u32 height;
};

const u8 Red = 200, Green = 40, Blue = 60;
} // namespace

TEST(JpegLoader, RowsOfAnyWidthAndFailuresLateInTheFile)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	const std::vector<u8> small = solidJpeg(16, 8, Red, Green, Blue);
	const SJpegCase cases[] = {
		{ "small image", small, 16, 8 },
		// 22000 x 3 bytes does not fit the 16 bits a row's size was kept in.
		{ "rows of more than 65535 bytes", solidJpeg(22000, 2, Red, Green, Blue), 22000, 2 },
		{ "unknown marker after the scan", withUnknownMarkerBeforeEnd(small), 0, 0 },
		{ "a frame past the largest image", withFrameSize(small, 65500, 65500), 0, 0 },
		// an image without pixels would get a token buffer that its users read past
		{ "a frame of width 0", withFrameSize(small, 0, 8), 0, 0 },
		{ "a frame of height 0", withFrameSize(small, 16, 0), 0, 0 },
		{ "progressive", solidJpeg(16, 8, Red, Green, Blue, true), 16, 8 },
		// 30000 x 30000 RGB pixels fit, but not with the six bytes a pixel its coefficients keep.
		{ "a progressive frame whose coefficients pass the largest image",
			withFrameSize(solidJpeg(16, 8, Red, Green, Blue, true), 30000, 30000), 0, 0 },
	};
	for (const SJpegCase& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::vector<u8> bytes = c.bytes;
		io::IReadFile* file =
			device->getFileSystem()->createMemoryReadFile(bytes.data(), s32(bytes.size()), "case.jpg", false);
		video::IImage* image = device->getVideoDriver()->createImageFromFile(file);
		file->drop();
		if (c.width == 0)
		{
			EXPECT_EQ(nullptr, image);
		}
		else
		{
			ASSERT_NE(nullptr, image);
			EXPECT_EQ(core::dimension2du(c.width, c.height), image->getDimension());
			// One colour comes back within the codec's rounding, at both ends of the rows.
			for (u32 x : { 0u, c.width / 2, c.width - 1 })
				for (u32 y : { 0u, c.height - 1 })
				{
					const video::SColor pixel = image->getPixel(x, y);
					EXPECT_NEAR(Red, int(pixel.getRed()), 3) << x << "," << y;
					EXPECT_NEAR(Green, int(pixel.getGreen()), 3) << x << "," << y;
					EXPECT_NEAR(Blue, int(pixel.getBlue()), 3) << x << "," << y;
				}
		}
		if (image)
			image->drop();
	}
	device->drop();
}
