#include "CRyImageLoaderHDR.h"

#include "RyFloatToHalf.h"
#include "RyLog.h"

#include <IReadFile.h>
#include <IVideoDriver.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
const char Signature[] = "#?RADIANCE";
const u32 SignatureSize = 10;
// No texture side goes beyond 16384: larger pictures could not be used and their buffers would
// be out of proportion to any file.
const u64 MaxPixels = 16384ull * 16384ull;
// Header lines are words like "FORMAT=32-bit_rle_rgbe"; anything longer is not a header.
const u32 MaxLineLength = 4096;

bool extensionIs(const io::path& name, const char* ext)
{
	const s32 dot = name.findLast('.');
	return dot >= 0 && strcasecmp(name.c_str() + dot + 1, ext) == 0;
}

// Reads one line up to '\n' (not kept). A line that meets the end of the file, or that runs
// past the length limit, counts as not read.
bool readLine(io::IReadFile* file, std::vector<char>& line)
{
	line.clear();
	char c;
	while (file->read(&c, 1) == 1)
	{
		if (c == '\n')
		{
			line.push_back(0);
			return true;
		}
		if (line.size() >= MaxLineLength)
			return false;
		line.push_back(c);
	}
	return false;
}

// The half of (v + 0.5) * 2^(e - 136) for every byte pair, made once with ryFloatToHalf: the
// conversion per channel becomes a look-up and the results are the same bits.
const u16* rgbeHalfTable()
{
	static const std::vector<u16> table = [] {
		std::vector<u16> t(256 * 256);
		for (u32 e = 1; e < 256; ++e)
			for (u32 v = 0; v < 256; ++v)
				t[e * 256 + v] = ryFloatToHalf((f32(v) + 0.5f) * std::ldexp(1.f, s32(e) - 136));
		return t;
	}();
	return table.data();
}

void logUnexpectedEnd()
{
	ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR: readRLE error '%s' ", "read_hdr(): unexpected EOF reading data\n");
}

struct SByteSource
{
	const u8* Data;
	u32 Size;
	u32 Pos;

	bool take(u8* out, u32 n)
	{
		if (Size - Pos < n)
			return false;
		std::memcpy(out, Data + Pos, n);
		Pos += n;
		return true;
	}
};
} // namespace

bool ryDecodeRgbeScanlines(const u8* data, u32 size, u32 width, u32 height, u8* pixels)
{
	SByteSource in = { data, size, 0 };
	for (u32 y = 0; y < height; ++y)
	{
		u8* row = pixels + u64(y) * width * 4;
		u8 head[4];
		if (!in.take(head, 4))
			return false;
		if (head[0] == 2 && head[1] == 2 && head[2] < 128)
		{
			// New form: each component runs over the whole scanline in packets.
			for (u32 c = 0; c < 4; ++c)
			{
				u32 x = 0;
				while (x < width)
				{
					u8 code;
					if (!in.take(&code, 1))
						return false;
					if (code > 128)
					{
						const u32 count = code - 128u;
						u8 value;
						if (count > width - x || !in.take(&value, 1))
							return false;
						for (u32 k = 0; k < count; ++k)
							row[(x + k) * 4 + c] = value;
						x += count;
					}
					else
					{
						const u32 count = code;
						if (count > width - x || in.Size - in.Pos < count)
							return false;
						const u8* src = in.Data + in.Pos;
						for (u32 k = 0; k < count; ++k)
							row[(x + k) * 4 + c] = src[k];
						in.Pos += count;
						x += count;
					}
				}
			}
		}
		else
		{
			// Flat form: the four bytes read are the first pixel; (1, 1, 1, n) repeats the
			// previous pixel n times.
			std::memcpy(row, head, 4);
			u32 x = 1;
			while (x < width)
			{
				u8 p[4];
				if (!in.take(p, 4))
					return false;
				if (p[0] == 1 && p[1] == 1 && p[2] == 1)
				{
					const u32 count = p[3];
					if (count > width - x)
						return false;
					const u8* previous = row + (x - 1) * 4;
					for (u32 k = 0; k < count; ++k)
						std::memcpy(row + (x + k) * 4, previous, 4);
					x += count;
				}
				else
				{
					std::memcpy(row + x * 4, p, 4);
					++x;
				}
			}
		}
	}
	return true;
}

CRyImageLoaderHDR::CRyImageLoaderHDR(IVideoDriver* driver) : Driver(driver)
{
}

bool CRyImageLoaderHDR::isALoadableFileExtension(const io::path& filename) const
{
	return extensionIs(filename, "hdr") || extensionIs(filename, "rgbe");
}

bool CRyImageLoaderHDR::isALoadableFileFormat(io::IReadFile* file) const
{
	char head[SignatureSize];
	return file && file->read(head, SignatureSize) == (s32)SignatureSize &&
		std::memcmp(head, Signature, SignatureSize) == 0;
}

IImage* CRyImageLoaderHDR::loadImage(io::IReadFile* file) const
{
	if (!file)
		return 0;
	const char* name = file->getFileName().c_str();
	if (file->getSize() <= 9)
	{
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: wrong size", name);
		return 0;
	}
	file->seek(0);
	char head[SignatureSize];
	if (file->read(head, SignatureSize) != (s32)SignatureSize || std::memcmp(head, Signature, SignatureSize) != 0)
	{
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: wrong signature", name);
		return 0;
	}
	std::vector<char> line;
	line.reserve(256);
	if (!readLine(file, line))
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: wrong signature end", name);
	for (;;)
	{
		if (!readLine(file, line))
		{
			ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: comments issue", name);
			return 0;
		}
		if (line[0] == 0)
			break;
	}
	if (!readLine(file, line))
	{
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: fail dimension read", name);
		return 0;
	}
	// The axis words are not interpreted: every picture is stored top row first.
	unsigned height = 0, width = 0;
	if (std::sscanf(line.data(), "%*s %u %*s %u", &height, &width) < 2)
	{
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: fail scan dimension", name);
		return 0;
	}
	if (height == 0 || width == 0)
	{
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: zero dimension", name);
		return 0;
	}
	if (u64(width) * height > MaxPixels)
	{
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: picture of %u x %u too large", name, width, height);
		return 0;
	}

	// The scanlines are decoded from memory; a file too short to hold even the tightest
	// coding of the picture (4 bytes cover at most 256 pixels) fails before the buffer is made.
	const long start = file->getPos();
	const long rest = file->getSize() - start;
	const u64 leastBytes = u64(height) * 4 * ((u64(width) + 255) / 256);
	std::vector<u8> data;
	// Every pixel of a decoded picture is written, so the buffer needs no zeroing.
	std::unique_ptr<u8[]> pixels;
	bool decoded = rest >= 0 && u64(rest) >= leastBytes;
	if (decoded)
	{
		try
		{
			data.resize(size_t(rest));
			pixels.reset(new u8[size_t(width) * height * 4]);
		}
		catch (const std::bad_alloc&)
		{
			decoded = false;
		}
	}
	if (decoded)
		decoded = file->read(data.data(), (u32)rest) == (s32)rest &&
			ryDecodeRgbeScanlines(data.data(), (u32)rest, width, height, pixels.get());
	if (!decoded)
	{
		logUnexpectedEnd();
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: failed read data", name);
		return 0;
	}

	IImage* image = Driver->createImage(ECF_A16B16G16R16F, core::dimension2du(width, height));
	u8* base = image ? static_cast<u8*>(image->lock()) : 0;
	if (!base)
	{
		if (image)
			image->drop();
		ryEngineLog(RY_LOG_WARN, "CRyImageLoaderHDR %s: failed create image", name);
		return 0;
	}
	const u16* table = rgbeHalfTable();
	const u16 one = ryFloatToHalf(1.f);
	const u32 pitch = image->getPitch();
	for (u32 y = 0; y < height; ++y)
	{
		const u8* src = pixels.get() + size_t(y) * width * 4;
		u16* dst = reinterpret_cast<u16*>(base + size_t(y) * pitch);
		for (u32 x = 0; x < width; ++x, src += 4, dst += 4)
		{
			const u16* halves = table + src[3] * 256;
			dst[0] = halves[src[0]];
			dst[1] = halves[src[1]];
			dst[2] = halves[src[2]];
			dst[3] = one;
		}
	}
	image->unlock();
	return image;
}

IImageLoader* createRyImageLoaderHDR(IVideoDriver* driver)
{
	return driver ? new CRyImageLoaderHDR(driver) : 0;
}
