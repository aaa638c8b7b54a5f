// Base 32 for file names: 5-bit groups of the bytes, most significant first, written with an
// alphabet without the letters easily mistaken for digits.
#ifndef RY_BASE32_H_INCLUDED
#define RY_BASE32_H_INCLUDED

#include <irrTypes.h>

//! "123456789ABCDEFGHJKMNPQRSTUVWXYZ": value 0 is '1', 31 is 'Z'.
extern const char RyBase32Alphabet[33];

//! Characters for n bytes: 8n / 5, rounded up.
irr::u32 ryBase32EncodedLength(irr::u32 n);
//! Eight 5-bit values from five bytes read as a big-endian 40-bit number.
void ryBase32EncodeBlock(const irr::u8 bytes[5], irr::u8 values[8]);
//! ryBase32EncodedLength(length) 5-bit values into `values`; a last short group is padded
//! with zero bytes.
void ryBase32Encode(const irr::u8* bytes, irr::u32 length, irr::u8* values);
//! Replaces each of the count values (0 to 31) by its character, in place.
void ryBase32MapAlphabet(irr::u8* values, irr::u32 count, const char* alphabet);

#endif
