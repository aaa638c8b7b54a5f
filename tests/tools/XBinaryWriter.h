// Writes the token stream of binary X files ("xof 0303bin 0032"), for loader tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rytest
{

class XBinaryWriter
{
public:
	XBinaryWriter() { Data = "xof 0303bin 0032"; }

	// A name token: object keywords and object names.
	XBinaryWriter& name(const std::string& text)
	{
		word(0x01);
		dword((uint32_t)text.size());
		Data += text;
		return *this;
	}
	XBinaryWriter& open() { word(0x0a); return *this; }
	XBinaryWriter& close() { word(0x0b); return *this; }

	XBinaryWriter& ints(const std::vector<uint32_t>& values)
	{
		word(0x06);
		dword((uint32_t)values.size());
		for (uint32_t v : values)
			dword(v);
		return *this;
	}
	XBinaryWriter& floats(const std::vector<float>& values)
	{
		word(0x07);
		dword((uint32_t)values.size());
		for (float f : values)
		{
			uint32_t bits;
			std::memcpy(&bits, &f, 4);
			dword(bits);
		}
		return *this;
	}
	// An integer list whose count claims more values than follow.
	XBinaryWriter& intsClaiming(uint32_t count, const std::vector<uint32_t>& values)
	{
		word(0x06);
		dword(count);
		for (uint32_t v : values)
			dword(v);
		return *this;
	}

	const std::string& bytes() const { return Data; }

private:
	void word(uint16_t v)
	{
		Data += (char)(v & 0xff);
		Data += (char)(v >> 8);
	}
	void dword(uint32_t v)
	{
		for (int i = 0; i < 4; ++i)
			Data += (char)((v >> (8 * i)) & 0xff);
	}

	std::string Data;
};

} // namespace rytest
