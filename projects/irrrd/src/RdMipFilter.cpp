/*
 * Builds mip chains on the CPU. rdMipLevelCount counts the levels, and rdDownsampleBox makes each
 * level from the one above it. rdDownsampleBox maps a format to a channel count, a pixel size and
 * a channel policy (bytes, halves or shorts). The downsample template then sums up to four source
 * samples per channel with the policy's load, and divides with its store. The half policy widens
 * through rdHalfToFloat and narrows through ryFloatToHalf.
 */
#include "RdMipFilter.h"

#include "RyFloatToHalf.h"

#include <cstring>

namespace irr
{
namespace video
{

u32 rdMipLevelCount(u32 width, u32 height)
{
	u32 largest = width > height ? width : height;
	u32 levels = 0;
	// The loop counts the bits up to the highest set bit. For example, 640 x 480 halves from 640
	// down to 1 in 10 steps, giving 10 levels.
	while (largest)
	{
		++levels;
		largest >>= 1;
	}
	return levels;
}

f32 rdHalfToFloat(u16 half)
{
	const u32 sign = u32(half & 0x8000) << 16;
	const u32 exponent = (half >> 10) & 0x1f;
	u32 mantissa = half & 0x3ff;
	u32 bits;
	// An exponent of 31 is infinity or NaN, and the mantissa is kept. The 112 in the next branch
	// is the float bias 127 minus the half bias 15.
	if (exponent == 0x1f)
		bits = sign | 0x7f800000 | (mantissa << 13);
	else if (exponent != 0)
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	else if (mantissa == 0)
		bits = sign;
	else
	{
		// A denormal: shift the leading one into the implicit bit.
		s32 e = 113;
		// For example, half 0x0001 shifts ten times and leaves e at 103, so the float exponent is
		// 103 - 127 = -24, which is exactly 2^-24.
		while (!(mantissa & 0x400))
		{
			mantissa <<= 1;
			--e;
		}
		bits = sign | (u32(e) << 23) | ((mantissa & 0x3ff) << 13);
	}
	f32 value;
	// memcpy reinterprets the bits without breaking aliasing rules.
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}

bool rdHasBoxFilter(ECOLOR_FORMAT format)
{
	return format == ECF_A8R8G8B8 || format == ECF_A16B16G16R16F || format == ECF_R16F || format == ECF_R16;
}

namespace
{
//! Per channel: a loader to a sum type, and a writer of the average.
struct SByteChannels
{
	typedef u32 Sum;
	static Sum load(const u8* p, u32 c) { return p[c]; }
	// Integer division truncates, so for example 1 + 2 over 2 stores 1.
	static void store(u8* p, u32 c, Sum sum, u32 count) { p[c] = u8(sum / count); }
};

struct SHalfChannels
{
	typedef f32 Sum;
	static Sum load(const u8* p, u32 c)
	{
		u16 h;
		std::memcpy(&h, p + c * 2, 2);
		return rdHalfToFloat(h);
	}
	static void store(u8* p, u32 c, Sum sum, u32 count)
	{
		const u16 h = ryFloatToHalf(sum / f32(count));
		std::memcpy(p + c * 2, &h, 2);
	}
};

struct SShortChannels
{
	// Four samples of 65535 sum to 262140, which fits in a u32.
	typedef u32 Sum;
	static Sum load(const u8* p, u32 c)
	{
		u16 v;
		std::memcpy(&v, p + c * 2, 2);
		return v;
	}
	static void store(u8* p, u32 c, Sum sum, u32 count)
	{
		const u16 v = u16(sum / count);
		std::memcpy(p + c * 2, &v, 2);
	}
};

template <class Channels>
void downsample(u32 channels, u32 pixelBytes, const u8* source, u32 width, u32 height, u32 sourcePitch,
	u8* destination, u32 destinationPitch)
{
	const u32 outWidth = width > 1 ? width / 2 : 1;
	const u32 outHeight = height > 1 ? height / 2 : 1;
	// A step of 0 along a dimension of 1 reuses the same pixel, and that pixel is not added twice.
	// The count is therefore 1, 2 or 4. For example, a 1 x 4 source gives stepX 0, stepY 1 and
	// count 2.
	const u32 stepX = width > 1 ? 1 : 0;
	const u32 stepY = height > 1 ? 1 : 0;
	const u32 count = (stepX + 1) * (stepY + 1);
	for (u32 y = 0; y < outHeight; ++y)
	{
		// For an odd width such as 5, outWidth is 2, so the samples reach columns 0 to 3 and
		// column 4 is not read.
		const u8* row0 = source + size_t(y * 2) * sourcePitch;
		const u8* row1 = row0 + size_t(stepY) * sourcePitch;
		u8* out = destination + size_t(y) * destinationPitch;
		for (u32 x = 0; x < outWidth; ++x)
		{
			const u8* p00 = row0 + size_t(x * 2) * pixelBytes;
			const u8* p01 = p00 + stepX * pixelBytes;
			const u8* p10 = row1 + size_t(x * 2) * pixelBytes;
			const u8* p11 = p10 + stepX * pixelBytes;
			for (u32 c = 0; c < channels; ++c)
			{
				typename Channels::Sum sum = Channels::load(p00, c);
				if (stepX)
					sum += Channels::load(p01, c);
				if (stepY)
					sum += Channels::load(p10, c);
				if (stepX && stepY)
					sum += Channels::load(p11, c);
				Channels::store(out + size_t(x) * pixelBytes, c, sum, count);
			}
		}
	}
}
} // namespace

bool rdDownsampleBox(ECOLOR_FORMAT format, const void* source, u32 width, u32 height, u32 sourcePitch,
	void* destination, u32 destinationPitch)
{
	const u8* s = static_cast<const u8*>(source);
	u8* d = static_cast<u8*>(destination);
	switch (format)
	{
	case ECF_A8R8G8B8:
		// Alpha is averaged in the same way as the colour channels.
		downsample<SByteChannels>(4, 4, s, width, height, sourcePitch, d, destinationPitch);
		return true;
	case ECF_A16B16G16R16F:
		downsample<SHalfChannels>(4, 8, s, width, height, sourcePitch, d, destinationPitch);
		return true;
	case ECF_R16F:
		downsample<SHalfChannels>(1, 2, s, width, height, sourcePitch, d, destinationPitch);
		return true;
	case ECF_R16:
		downsample<SShortChannels>(1, 2, s, width, height, sourcePitch, d, destinationPitch);
		return true;
	default:
		// For any other format, destination is left unwritten.
		return false;
	}
}

} // namespace video
} // namespace irr
