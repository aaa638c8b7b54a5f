// Test-only: appends big-endian values to a byte vector (the writing side of RyByteReader).
#ifndef RY_BE_WRITER_H_INCLUDED
#define RY_BE_WRITER_H_INCLUDED

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class RyBeWriter
{
public:
	std::vector<uint8_t> Bytes;

	size_t size() const { return Bytes.size(); }
	void u8(uint8_t v) { Bytes.push_back(v); }
	void u16(uint16_t v) { u8(uint8_t(v >> 8)); u8(uint8_t(v)); }
	void u32(uint32_t v) { u16(uint16_t(v >> 16)); u16(uint16_t(v)); }
	void s32(int32_t v) { u32(uint32_t(v)); }
	void f32(float v) { uint32_t u; std::memcpy(&u, &v, 4); u32(u); }
	void tag(const char* fourChars) { Bytes.insert(Bytes.end(), fourChars, fourChars + 4); }
	void bytes(const std::vector<uint8_t>& b) { Bytes.insert(Bytes.end(), b.begin(), b.end()); }
	//! Overwrites a big-endian u32 already written.
	void patchU32(size_t at, uint32_t v)
	{
		for (int i = 0; i < 4; ++i)
			Bytes[at + i] = uint8_t(v >> (24 - 8 * i));
	}
};

//! Most-significant-bit-first bit packer; the last byte is padded with zero bits.
class RyBitWriter
{
public:
	std::vector<uint8_t> Bytes;

	void bit(unsigned b)
	{
		if (Count % 8 == 0)
			Bytes.push_back(0);
		if (b)
			Bytes.back() |= uint8_t(0x80u >> (Count % 8));
		++Count;
	}
	//! The low `count` bits of value, highest first.
	void bits(uint64_t value, unsigned count)
	{
		for (unsigned i = count; i-- > 0;)
			bit(unsigned(value >> i) & 1u);
	}
	//! Bits written as a string of '0' and '1' (other characters are skipped).
	void pattern(const std::string& s)
	{
		for (char c : s)
			if (c == '0' || c == '1')
				bit(c == '1');
	}

private:
	uint64_t Count = 0;
};

bool ryWriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ryReadFileBytes(const std::string& path);

#endif
