// Four-float vector helpers of the particle simulation on SSE registers. Every operation is one
// single-precision operation per component, so results equal the scalar ones bit for bit;
// only the normalisation is approximate.
#ifndef RY_FX_VECTOR_H_INCLUDED
#define RY_FX_VECTOR_H_INCLUDED

#include "SRyParticlePool.h"

#include <matrix4.h>
#include <xmmintrin.h>

#include <cmath>

inline __m128 ryFxLoad(const SRyFxVector4& v)
{
	return _mm_load_ps(&v.X);
}
inline void ryFxStore(SRyFxVector4& v, __m128 value)
{
	_mm_store_ps(&v.X, value);
}
inline __m128 ryFxSet(irr::f32 x, irr::f32 y, irr::f32 z, irr::f32 w)
{
	return _mm_setr_ps(x, y, z, w);
}
inline __m128 ryFxScale(__m128 v, irr::f32 s)
{
	return _mm_mul_ps(v, _mm_set1_ps(s));
}

//! x² + y² + z² + w², summed in that order.
inline irr::f32 ryFxLengthSq(__m128 v)
{
	alignas(16) irr::f32 c[4];
	_mm_store_ps(c, _mm_mul_ps(v, v));
	return ((c[0] + c[1]) + c[2]) + c[3];
}

//! v scaled by the processor's approximate reciprocal square root of its squared length (about
//! 12 bits). A zero or non-finite length has no direction: the answer is the zero vector.
inline __m128 ryFxNormalize(__m128 v)
{
	const irr::f32 lengthSq = ryFxLengthSq(v);
	if (!(lengthSq > 0.0f) || !std::isfinite(lengthSq))
		return _mm_setzero_ps();
	const __m128 r = _mm_rsqrt_ss(_mm_set_ss(lengthSq));
	return _mm_mul_ps(v, _mm_shuffle_ps(r, r, 0));
}

//! The matrix applied to a point (x, y, z, 1): the library's transformVect order, w = 1.
inline __m128 ryFxTransformPoint(const irr::core::matrix4& m, __m128 p)
{
	alignas(16) irr::f32 c[4];
	_mm_store_ps(c, p);
	return ryFxSet(c[0] * m[0] + c[1] * m[4] + c[2] * m[8] + m[12], c[0] * m[1] + c[1] * m[5] + c[2] * m[9] + m[13],
		c[0] * m[2] + c[1] * m[6] + c[2] * m[10] + m[14], 1.0f);
}

//! The matrix applied to a direction (rotation and scale only), w = 0.
inline __m128 ryFxTransformDirection(const irr::core::matrix4& m, __m128 v)
{
	alignas(16) irr::f32 c[4];
	_mm_store_ps(c, v);
	return ryFxSet(c[0] * m[0] + c[1] * m[4] + c[2] * m[8], c[0] * m[1] + c[1] * m[5] + c[2] * m[9],
		c[0] * m[2] + c[1] * m[6] + c[2] * m[10], 0.0f);
}

#endif
