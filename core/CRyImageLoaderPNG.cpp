/*
 * Decodes 16-bit greyscale PNG files into one-channel 16-bit images and declines every other PNG.
 * loadImage repeats the format check itself, reads the 29-byte head again to refuse pictures whose
 * declared size passes the pixel limit, then reads the whole file into memory and has lodepng
 * decode it as 16-bit grey. The big-endian samples are copied row by row into the locked image,
 * following its pitch, as native u16 values; the decoder's buffer is freed on every path once it
 * exists.
 */
#include "CRyImageLoaderPNG.h"

#include "RyLog.h"

#include <IReadFile.h>
#include <IVideoDriver.h>
#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
// The 8-byte signature, the first chunk's length and type, then the 13 IHDR data bytes: width at
// offset 16, height at 20, bit depth at 24 and colour type at 25.
const u32 HeaderBytes = 29;
// No texture side goes beyond 16384; the decoder is not asked for more than that many pixels.
const u64 MaxPixels = 16384ull * 16384ull;

bool extensionIs(const io::path& name, const char* ext)
{
	const s32 dot = name.findLast('.');
	return dot >= 0 && strcasecmp(name.c_str() + dot + 1, ext) == 0;
}

u32 bigEndian32(const u8* p)
{
	return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]);
}
} // namespace

CRyImageLoaderPNG::CRyImageLoaderPNG(IVideoDriver* driver) : Driver(driver)
{
}

bool CRyImageLoaderPNG::isALoadableFileExtension(const io::path& filename) const
{
	return extensionIs(filename, "png");
}

bool CRyImageLoaderPNG::isALoadableFileFormat(io::IReadFile* file) const
{
	static const u8 signature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
	u8 head[HeaderBytes];
	if (!file || file->read(head, HeaderBytes) != (s32)HeaderBytes)
		return false;
	return std::memcmp(head, signature, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0 &&
		head[24] == 16 && head[25] == 0;
}

IImage* CRyImageLoaderPNG::loadImage(io::IReadFile* file) const
{
	if (!file)
		return 0;
	file->seek(0);
	if (!isALoadableFileFormat(file))
		return 0;
	const char* name = file->getFileName().c_str();

	// The declared size decides whether decoding is worth trying at all.
	u8 head[HeaderBytes];
	file->seek(0);
	if (file->read(head, HeaderBytes) != (s32)HeaderBytes)
		return 0;
	// The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32; 16384 x 16384
	// passes, 16385 x 16384 is refused.
	if (u64(bigEndian32(head + 16)) * bigEndian32(head + 20) > MaxPixels)
	{
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderPNG %s: picture of %u x %u too large", name,
			bigEndian32(head + 16), bigEndian32(head + 20));
		return 0;
	}

	const long size = file->getSize();
	std::vector<u8> bytes;
	try
	{
		bytes.resize(size_t(size));
	}
	catch (const std::bad_alloc&)
	{
		return 0;
	}
	file->seek(0);
	if (file->read(bytes.data(), (u32)size) != (s32)size)
		return 0;

	unsigned char* decoded = 0;
	unsigned width = 0, height = 0;
	// Asking for LCT_GREY at 16 bits makes lodepng give two bytes per pixel, most significant
	// first, in a buffer it allocates.
	if (lodepng_decode_memory(&decoded, &width, &height, bytes.data(), bytes.size(), LCT_GREY, 16) != 0 ||
		!decoded || width == 0 || height == 0)
	{
		std::free(decoded);
		return 0;
	}

	IImage* image = Driver->createImage(ECF_R16, core::dimension2du(width, height));
	u8* base = image ? static_cast<u8*>(image->lock()) : 0;
	if (!base)
	{
		if (image)
			image->drop();
		std::free(decoded);
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderPNG %s: failed create image", name);
		return 0;
	}
	const u32 pitch = image->getPitch();
	for (u32 y = 0; y < height; ++y)
	{
		const u8* src = decoded + size_t(y) * width * 2;
		u16* dst = reinterpret_cast<u16*>(base + size_t(y) * pitch);
		for (u32 x = 0; x < width; ++x)
			dst[x] = u16((src[2 * x] << 8) | src[2 * x + 1]);
	}
	image->unlock();
	std::free(decoded);
	return image;
}

IImageLoader* createRyImageLoaderPNG(IVideoDriver* driver)
{
	return driver ? new CRyImageLoaderPNG(driver) : 0;
}
