// The one float-to-half conversion of the engine: every half-float image or texture the engine
// fills itself (HDR pictures, vertex and instance-data textures, mip levels) goes through it,
// so equal floats give equal halves everywhere.
#ifndef RY_FLOAT_TO_HALF_H_INCLUDED
#define RY_FLOAT_TO_HALF_H_INCLUDED

#include <irrTypes.h>

//! Truncates toward zero (the dropped mantissa bits are not rounded); values too large for a
//! half become infinity of their sign, values below 2^-24 a zero of their sign, NaN stays NaN.
irr::u16 ryFloatToHalf(irr::f32 value);

#endif
