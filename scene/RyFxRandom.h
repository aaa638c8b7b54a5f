// The one random generator of all FX emitters: a linear congruential step on a 32-bit seed that
// starts at 0 and is never reseeded, so a run with the same inputs draws the same numbers.
#ifndef RY_FX_RANDOM_H_INCLUDED
#define RY_FX_RANDOM_H_INCLUDED

#include <irrTypes.h>

extern irr::u32 ryFxRandomSeed;

//! The next draw of the seed given, 0 to 32767.
inline irr::s32 ryFxRandomStep(irr::u32& seed)
{
	seed = seed * 214013u + 2531011u;
	return irr::s32((seed >> 16) & 0x7FFF);
}

//! The next draw of the shared seed, 0 to 32767.
inline irr::s32 ryFxRandom()
{
	return ryFxRandomStep(ryFxRandomSeed);
}

//! A draw in 0..1 and in -0.5..0.5.
inline irr::f32 ryFxUnit(irr::s32 value)
{
	return irr::f32(value) / 32767.0f;
}
inline irr::f32 ryFxSigned(irr::s32 value)
{
	return irr::f32(value) / 32767.0f - 0.5f;
}

#endif
