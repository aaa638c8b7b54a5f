/*
 * Encodes bytes as base-32 values, five bytes to eight 5-bit values, most significant bits first.
 * ryBase32Encode fills the values, and ryBase32MapAlphabet then turns them into characters in
 * place.
 */
#include "RyBase32.h"

using irr::u32;
using irr::u8;

const char RyBase32Alphabet[33] = "123456789ABCDEFGHJKMNPQRSTUVWXYZ";

u32 ryBase32EncodedLength(u32 n)
{
	const unsigned long long bits = 8ull * n;
	// Rounds up, so 3 bytes give 24 bits, and 24 / 5 is 4 with remainder 4, which makes 5 values.
	return u32(bits / 5 + (bits % 5 ? 1 : 0));
}

void ryBase32EncodeBlock(const u8 bytes[5], u8 values[8])
{
	unsigned long long group = 0;
	for (int i = 0; i < 5; ++i)
		group = (group << 8) | bytes[i];
	for (int i = 0; i < 8; ++i)
		values[i] = u8((group >> (35 - 5 * i)) & 31);
}

void ryBase32Encode(const u8* bytes, u32 length, u8* values)
{
	const u32 total = ryBase32EncodedLength(length);
	u32 written = 0;
	for (u32 offset = 0; offset < length; offset += 5)
	{
		u8 group[5] = { 0, 0, 0, 0, 0 };
		for (u32 i = 0; i < 5 && offset + i < length; ++i)
			group[i] = bytes[offset + i];
		u8 block[8];
		ryBase32EncodeBlock(group, block);
		// A padded last group gives only the values its bytes reach into.
		for (u32 i = 0; i < 8 && written < total; ++i)
			values[written++] = block[i];
	}
}

void ryBase32MapAlphabet(u8* values, u32 count, const char* alphabet)
{
	// Masking with 31 keeps each index within 0 to 31 even if a value holds higher bits.
	for (u32 i = 0; i < count; ++i)
		values[i] = u8(alphabet[values[i] & 31]);
}
