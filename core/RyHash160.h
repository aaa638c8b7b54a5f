// The 160-bit hash that names compiled-shader cache entries: five 32-bit lanes over
// little-endian words, so the same bytes give the same name on every machine.
#ifndef RY_HASH160_H_INCLUDED
#define RY_HASH160_H_INCLUDED

#include <irrTypes.h>

void ryHash160(const void* bytes, irr::u32 length, irr::u32 seed, irr::u32 out[5]);

#endif
