/*
 * Hashes bytes into five 32-bit words. Each whole 4-byte block, read little-endian, is scrambled
 * and fed into all five lanes. Each lane also takes another lane's value, so the lanes depend on
 * one another. One to three trailing bytes are mixed in once, each lane gets a final avalanche,
 * and four output words pair a lane with lane one.
 */
#include "RyHash160.h"

using irr::u32;
using irr::u8;

namespace
{
const u32 M1 = 0x5bd1e995u;
const u32 M2 = 0x16118b03u;
const u32 M3 = 0x53c93455u;
const u32 M4 = 0x19d699a5u;
const u32 M5 = 0xb11924e1u;

u32 finish(u32 lane, u32 multiplier)
{
	lane ^= lane >> 13;
	lane *= multiplier;
	lane ^= lane >> 15;
	return lane;
}
}

void ryHash160(const void* bytes, u32 length, u32 seed, u32 out[5])
{
	const u8* data = static_cast<const u8*>(bytes);
	// The length enters the state, so the five lanes start from the seed and length together.
	// Example: length 7 gives one block and three trailing bytes.
	u32 h1 = seed ^ length;
	u32 h2 = h1 ^ M2;
	u32 h3 = h1 ^ M3;
	u32 h4 = h1 ^ M4;
	u32 h5 = h1 ^ M5;

	const u32 blocks = length / 4;
	for (u32 i = 0; i < blocks; ++i)
	{
		const u8* b = data + i * 4;
		u32 k = u32(b[0]) | (u32(b[1]) << 8) | (u32(b[2]) << 16) | (u32(b[3]) << 24);
		k *= M1;
		k ^= k >> 24;
		k *= M1;
		// The order matters: h3 takes the h1 already updated in this round.
		h1 = (h1 * M1) ^ k ^ h4;
		h4 = (h4 * M4) ^ k ^ h5;
		h5 = (h5 * M5) ^ k ^ h2;
		h2 = (h2 * M2) ^ k ^ h3;
		h3 = (h3 * M3) ^ k ^ h1;
	}

	const u8* tail = data + blocks * 4;
	const u32 rest = length & 3;
	// The tail is packed little-endian like the blocks: the first byte sits in the lowest bits.
	if (rest)
	{
		u32 mix = 0;
		if (rest == 3)
			mix ^= u32(tail[2]) << 16;
		if (rest >= 2)
			mix ^= u32(tail[1]) << 8;
		mix ^= tail[0];
		h1 = (h1 ^ mix) * M1;
		h2 = (h2 ^ mix) * M2;
		h3 = (h3 ^ mix) * M3;
		h4 = (h4 ^ mix) * M4;
		h5 = (h5 ^ mix) * M5;
	}

	h1 = finish(h1, M1);
	h2 = finish(h2, M2);
	h3 = finish(h3, M3);
	h4 = finish(h4, M4);
	h5 = finish(h5, M5);

	// The first word folds all five lanes together.
	out[0] = h1 ^ h2 ^ h3 ^ h4 ^ h5;
	out[1] = h4 ^ h1;
	out[2] = h5 ^ h1;
	out[3] = h2 ^ h1;
	out[4] = h3 ^ h1;
}
