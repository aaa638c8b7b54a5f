// Writes small DDS files in memory for image-loader tests: a 128-byte header followed by the
// caller's texel or block data.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace ryno_test
{

struct DdsDescription
{
	uint32_t width = 1;
	uint32_t height = 1;
	uint32_t depth = 0;          // > 0 writes a volume (depth flag and volume capability)
	uint32_t pixelFlags = 0;     // 0x4 four-cc, 0x40 rgb, 0x20000 luminance, 0x2 alpha, 0x1 alpha pixels
	uint32_t fourCC = 0;         // e.g. fourCC("DXT1")
	uint32_t bitCount = 0;
	uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
	uint32_t caps2 = 0;          // extra capability bits (0x200 cube map)
};

inline uint32_t fourCC(const char* code)
{
	return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
		uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

inline void putU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		out[at + i] = uint8_t(value >> (8 * i));
}

//! the file: header of the description, then the data as given
inline std::vector<uint8_t> writeDds(const DdsDescription& d, const std::vector<uint8_t>& data)
{
	std::vector<uint8_t> out(128, 0);
	std::memcpy(out.data(), "DDS ", 4);
	putU32(out, 4, 124);
	uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000; // caps, height, width, pixel format
	if (d.depth)
		flags |= 0x800000;
	putU32(out, 8, flags);
	putU32(out, 12, d.height);
	putU32(out, 16, d.width);
	putU32(out, 24, d.depth);
	putU32(out, 76, 32);
	putU32(out, 80, d.pixelFlags);
	putU32(out, 84, d.fourCC);
	putU32(out, 88, d.bitCount);
	for (int i = 0; i < 4; ++i)
		putU32(out, 92 + 4 * i, d.masks[i]);
	putU32(out, 108, 0x1000 | (d.depth ? 0x8 : 0));
	putU32(out, 112, d.caps2 | (d.depth ? 0x200000 : 0));
	out.insert(out.end(), data.begin(), data.end());
	return out;
}

} // namespace ryno_test
