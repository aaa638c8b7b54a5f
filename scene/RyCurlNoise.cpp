/*
 * Keeps one global, wrapping 3D field of signed-byte vectors and samples it with trilinear
 * blending. The field comes from a raw file of N³ three-byte cells, from a generated 64³ curl of
 * Perlin-noise potentials, or from the curl of an 8-bit volume image. Each of these first reverts
 * to a one-cell zero field, so any failure leaves that field in place and samples then return
 * zero. A float copy of the cells is built on the first vector sample and discarded with the
 * field. The field can be saved back raw, or packed into a 3D ARGB image.
 */
#include "RyCurlNoise.h"

#include "RyLog.h"

#include <IFileSystem.h>
#include <IImage.h>
#include <IVideoDriver.h>
#include <IReadFile.h>
#include <IWriteFile.h>
#include <IrrlichtDevice.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <emmintrin.h>

using namespace irr;

namespace
{

//! Larger fields are refused: 256³ cells are already 48 MiB.
const s32 kMaxCells = 256;
// Side of the generated field; ryCurlNoisePerlin also derives its noise period from it (64 / 16 =
// 4 lattice cells).
const s32 kGeneratedCells = 64;

// The one zero vector the field points at when nothing is loaded; it is static, so installDummy
// never frees it.
s8 gDummyCell[3] = { 0, 0, 0 };

// The current field: Cells holds three signed bytes per cell with x varying fastest, then y, then
// z, so cell (x, y, z) starts at 3 (x + y N + z N2).
struct SField
{
	s32 N = 1;
	// N * N, kept as the z stride.
	s32 N2 = 1;
	s8* Cells = gDummyCell;
	//! The cells as four floats each (x, y, z, 0), made at the first sample of a field: particles
	//! sample once each per step, and blending whole vectors does the three components at once.
	f32* Wide = nullptr;
} gField;

// Resets to the one-cell field; the loaders call it first so that any early return leaves a valid
// field, and it drops the wide copy so that copy is rebuilt from the new cells.
void installDummy()
{
	if (gField.Cells != gDummyCell)
		std::free(gField.Cells);
	std::free(gField.Wide);
	gField.Wide = nullptr;
	gField.N = 1;
	gField.N2 = 1;
	gField.Cells = gDummyCell;
}

//! The wide copy of the current field, or null when there is no memory for it.
const f32* wideCells()
{
	// Built once per field; installDummy frees it, so a new field gets a new copy on its next
	// sample.
	if (!gField.Wide)
	{
		const size_t cells = (size_t)gField.N2 * (size_t)gField.N;
		// The size is cells * 16 bytes, always a multiple of the 16-byte alignment aligned_alloc
		// needs.
		f32* wide = (f32*)std::aligned_alloc(16, cells * 4 * sizeof(f32));
		if (!wide)
			return nullptr;
		for (size_t i = 0; i < cells; ++i)
		{
			wide[4 * i + 0] = (f32)gField.Cells[3 * i + 0];
			wide[4 * i + 1] = (f32)gField.Cells[3 * i + 1];
			wide[4 * i + 2] = (f32)gField.Cells[3 * i + 2];
			wide[4 * i + 3] = 0.0f;
		}
		gField.Wide = wide;
	}
	return gField.Wide;
}

//! a + t (b - a) on each of four lanes: the scalar blend's operations, lane by lane.
inline __m128 lerp4(__m128 t, __m128 a, __m128 b)
{
	return _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(b, a)));
}

//! The reference permutation of improved noise.
const u8 kPermutation[256] = {
	151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142,
	8, 99, 37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117,
	35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71,
	134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41,
	55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89,
	18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226,
	250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182,
	189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43,
	172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97,
	228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239,
	107, 49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254,
	138, 236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180 };

// Masking keeps any index, negative or above 255, inside the table.
inline s32 perm(s32 i)
{
	return kPermutation[i & 255];
}

// Quintic fade 6t^5 - 15t^4 + 10t^3: 0 at t = 0, 0.5 at t = 0.5, 1 at t = 1, with flat first and
// second derivatives at both ends.
inline f32 fade(f32 t)
{
	return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

inline f32 lerp(f32 t, f32 a, f32 b)
{
	return a + t * (b - a);
}

// Dot product of the offset with a gradient picked by the low four bits of the hash; bits 0 and 1
// flip the signs of the two chosen components. Example: hash 5 gives u = x, v = z, so the result
// is -x + z.
inline f32 grad(s32 hash, f32 x, f32 y, f32 z)
{
	const s32 h = hash & 15;
	const f32 u = h < 8 ? x : y;
	const f32 v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
	return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

//! Lattice cell of a coordinate: an integer v <= 0 sits at fraction 1 of the cell below.
inline void latticeCell(f32 v, s32& cell, f32& fraction)
{
	// Example: v = -1.5 truncates to -1, so cell -2 and fraction 0.5; v = 2.25 gives cell 2 and
	// fraction 0.25.
	const s32 t = (s32)v;
	cell = v <= 0.0f ? t - 1 : t;
	fraction = v - (f32)cell;
}

inline s32 wrapIndex(s32 i, s32 period)
{
	// Example: i = 5 with period 4 gives 1; a period of 0 or less wraps only at the 256-entry
	// table.
	return period > 0 ? (i % period) & 255 : i & 255;
}

inline s32 cornerHash(s32 xi, s32 yi, s32 zi)
{
	// z first; the 512-entry table is the 256 entries twice, so every sum stays below 512.
	return perm(perm(perm(zi) + yi) + xi);
}

//! Non-negative remainder.
inline s32 wrapCell(s32 i, s32 n)
{
	// Example: i = -1, n = 64: -1 % 64 is -1 in C++, so the result is 63.
	const s32 r = i % n;
	return r < 0 ? r + n : r;
}

} // namespace

// Gradient noise at a point: each of the eight corners of its lattice cell contributes the dot
// product of its hashed gradient with the point's offset from that corner, and these are blended
// with faded weights along x, then y, then z. Lattice indices wrap with the given periods.
f32 ryPerlinNoise3(f32 x, f32 y, f32 z, s32 px, s32 py, s32 pz)
{
	s32 x0, y0, z0;
	f32 fx, fy, fz;
	latticeCell(x, x0, fx);
	latticeCell(y, y0, fy);
	latticeCell(z, z0, fz);
	const s32 xa = wrapIndex(x0, px), xb = wrapIndex(x0 + 1, px);
	const s32 ya = wrapIndex(y0, py), yb = wrapIndex(y0 + 1, py);
	const s32 za = wrapIndex(z0, pz), zb = wrapIndex(z0 + 1, pz);
	const f32 u = fade(fx), v = fade(fy), w = fade(fz);

	const f32 g000 = grad(cornerHash(xa, ya, za), fx, fy, fz);
	const f32 g100 = grad(cornerHash(xb, ya, za), fx - 1.0f, fy, fz);
	const f32 g010 = grad(cornerHash(xa, yb, za), fx, fy - 1.0f, fz);
	const f32 g110 = grad(cornerHash(xb, yb, za), fx - 1.0f, fy - 1.0f, fz);
	const f32 g001 = grad(cornerHash(xa, ya, zb), fx, fy, fz - 1.0f);
	const f32 g101 = grad(cornerHash(xb, ya, zb), fx - 1.0f, fy, fz - 1.0f);
	const f32 g011 = grad(cornerHash(xa, yb, zb), fx, fy - 1.0f, fz - 1.0f);
	const f32 g111 = grad(cornerHash(xb, yb, zb), fx - 1.0f, fy - 1.0f, fz - 1.0f);

	const f32 r = lerp(w,
		lerp(v, lerp(u, g000, g100), lerp(u, g010, g110)),
		lerp(v, lerp(u, g001, g101), lerp(u, g011, g111)));
	return r * 0.936f;
}

f32 ryCurlNoisePerlin(s32 i, s32 j, s32 k)
{
	// Sampling at 1/16 per integer step with period 4 spans the 64 generated cells. A noise value
	// of 0 maps to 64, +1 to 128 and -1 to 0.
	const s32 p = kGeneratedCells / 16;
	return (ryPerlinNoise3((f32)i * 0.0625f, (f32)j * 0.0625f, (f32)k * 0.0625f, p, p, p) * 128.0f + 128.0f) * 0.5f;
}

void ryCurlNoisePotential(s32 x, s32 y, s32 z, f32 out[3])
{
	// Each component adds a second octave at doubled coordinates with half weight; the three
	// components read the noise at different fixed shifts of the lattice.
	out[0] = ryCurlNoisePerlin(x, y, z) + 0.5f * ryCurlNoisePerlin(2 * x, 2 * y, 2 * z);
	out[1] = ryCurlNoisePerlin(x + 31, y - 48, z + 13) + 0.5f * ryCurlNoisePerlin(2 * x + 31, 2 * y - 48, 2 * z + 13);
	out[2] = ryCurlNoisePerlin(x - 233, y - 113, z - 185) + 0.5f * ryCurlNoisePerlin(2 * x - 233, 2 * y - 113, 2 * z - 185);
}

void ryCurlNoiseFree()
{
	installDummy();
}

// The side length N; 1 while no field is loaded.
s32 ryCurlNoiseGetSize()
{
	return gField.N;
}

// Valid until the next load, generate, image load or free replaces the field.
const s8* ryCurlNoiseGetCells()
{
	return gField.Cells;
}

bool ryCurlNoiseLoad(IrrlichtDevice* device, const char* path)
{
	installDummy();
	// The previous field is already gone, so every failure below ends with the one-cell field.
	io::IReadFile* file = (device && path) ? device->getFileSystem()->createAndOpenFile(path) : 0;
	if (!file)
	{
		ryEngineLog(RY_LOG_ERROR, "failed to open CurlNoise3D file");
		return false;
	}
	const long size = file->getSize();
	bool ok = false;
	if (size < 0 || size % 3 != 0)
		ryEngineLog(RY_LOG_ERROR, "CurlNoise3D file not multiple of 3 bytes");
	else
	{
		// Side from the cell count, rounded: 786432 bytes are 262144 cells, whose cube root is 64.
		// The check below rejects a count that is not an exact cube: 3003 bytes give 1001 cells, s
		// = 10, and 3 × 1000 differs from 3003.
		const s32 s = (s32)std::floor((f32)std::pow((double)(size / 3), 1.0 / 3.0) + 0.5f);
		// An empty file would make a field of no cells; a huge one is refused before allocating.
		if (s <= 0 || s > kMaxCells || (long long)size != 3LL * s * s * s)
			ryEngineLog(RY_LOG_ERROR, "CurlNoise3D file not have W = H = D (sz=%d)", s);
		else
		{
			// Cells are stored as read, in the raw layout ryCurlNoiseSave writes.
			s8* cells = (s8*)std::malloc((size_t)size);
			if (cells)
			{
				if (file->read(cells, (u32)size) != (s32)size)
				{
					ryEngineLog(RY_LOG_ERROR, "failed to read CurlNoise3D file");
					std::free(cells);
				}
				else
				{
					gField.N = s;
					gField.N2 = s * s;
					gField.Cells = cells;
					ok = true;
				}
			}
		}
	}
	file->drop();
	return ok;
}

// Writes 3 N³ raw bytes in cell order; with no field loaded these are the 3 zero bytes of the
// one-cell field, which load back as a one-cell field.
bool ryCurlNoiseSave(IrrlichtDevice* device, const char* path)
{
	io::IWriteFile* file = (device && path) ? device->getFileSystem()->createAndWriteFile(path, false) : 0;
	if (!file)
	{
		ryEngineLog(RY_LOG_ERROR, "failed to create CurlNoise3D file %s", path ? path : "");
		return false;
	}
	const size_t size = 3 * (size_t)gField.N * (size_t)gField.N2;
	const bool ok = file->write(gField.Cells, (u32)size) == (s32)size;
	if (!ok)
		ryEngineLog(RY_LOG_ERROR, "failed to write CurlNoise3D file %s", path);
	file->drop();
	return ok;
}

bool ryCurlNoiseGenerate()
{
	// Replaces the field with a 64³ curl of the noise potential; if the allocation fails, the
	// one-cell field remains.
	installDummy();
	const s32 n = kGeneratedCells;
	s8* cells = (s8*)std::malloc(3 * (size_t)n * n * n);
	if (!cells)
		return false;
	// The potential at every lattice point the central differences touch (-1 .. n on each
	// axis), computed once.
	const s32 m = n + 2;
	// m = 66 points per axis, so 3 × 66³ floats; P shifts each index by one, so P(-1, ..) reads
	// the first entry.
	std::vector<f32> potential((size_t)3 * m * m * m);
	for (s32 z = 0; z < m; ++z)
		for (s32 y = 0; y < m; ++y)
			for (s32 x = 0; x < m; ++x)
				ryCurlNoisePotential(x - 1, y - 1, z - 1, &potential[3 * ((size_t)x + (size_t)y * m + (size_t)z * m * m)]);
	auto P = [&](s32 x, s32 y, s32 z, int c) {
		return potential[3 * ((size_t)(x + 1) + (size_t)(y + 1) * m + (size_t)(z + 1) * m * m) + c];
	};
	for (s32 z = 0; z < n; ++z)
		for (s32 y = 0; y < n; ++y)
			for (s32 x = 0; x < n; ++x)
			{
				// Curl by central differences over two cells, not halved: cx = dPz/dy - dPy/dz, cy
				// = dPx/dz - dPz/dx, cz = dPy/dx - dPx/dy.
				const f32 cx = P(x, y + 1, z, 2) - P(x, y - 1, z, 2) - P(x, y, z + 1, 1) + P(x, y, z - 1, 1);
				const f32 cy = P(x, y, z + 1, 0) - P(x, y, z - 1, 0) - P(x + 1, y, z, 2) + P(x - 1, y, z, 2);
				const f32 cz = P(x + 1, y, z, 1) - P(x - 1, y, z, 1) - P(x, y + 1, z, 0) + P(x, y - 1, z, 0);
				s8* cell = cells + 3 * ((size_t)x + (size_t)y * n + (size_t)z * n * n);
				// Only the low 8 bits are kept, so values wrap into the signed byte range: 130
				// becomes -126, while -3 stays -3.
				cell[0] = (s8)(u8)((s32)cx & 255);
				cell[1] = (s8)(u8)((s32)cy & 255);
				cell[2] = (s8)(u8)((s32)cz & 255);
			}
	gField.N = n;
	gField.N2 = n * n;
	gField.Cells = cells;
	return true;
}

// Builds the same curl as ryCurlNoiseGenerate, using the image's 8-bit texel values as the
// potential and integer arithmetic. It needs a cubic volume: width equal to height and to the
// slice count, at most 256, one byte per texel.
bool ryCurlNoiseFromImage(video::IVideoDriver* driver, const char* path)
{
	installDummy();
	if (!driver || !path)
		return false;
	core::array<video::IImage*> images = driver->createImagesFromFile(path);
	if (images.empty())
		return false;
	// Only the first image is used; the others are released at once.
	for (u32 i = 1; i < images.size(); ++i)
		images[i]->drop();
	video::IImage* image = images[0];
	const core::dimension2du size = image->getDimension();
	const s32 n = (s32)size.Width;
	const bool cubic = n > 0 && n <= kMaxCells && size.Height == size.Width && image->getSliceCount() == (u32)n &&
	                   video::IImage::getBitsPerPixelFromFormat(image->getColorFormat()) == 8;
	s8* cells = cubic ? (s8*)std::malloc(3 * (size_t)n * n * n) : 0;
	if (!cells)
	{
		image->drop();
		return false;
	}
	const u8* volume = (const u8*)image->lock();
	const size_t pitch = image->getPitch();
	// Every coordinate wraps into 0..n-1, so the shifted and doubled lookups stay inside the
	// volume; slices are taken as pitch × n bytes apart.
	auto V = [&](s32 x, s32 y, s32 z) -> s32 {
		return volume[(size_t)wrapCell(x, n) + (size_t)wrapCell(y, n) * pitch + (size_t)wrapCell(z, n) * pitch * n];
	};
	// A, B and C are the three potential components, built as in ryCurlNoisePotential: the value
	// plus half the value at doubled coordinates, with integer halving.
	auto A = [&](s32 x, s32 y, s32 z) { return V(x, y, z) + V(2 * x, 2 * y, 2 * z) / 2; };
	auto B = [&](s32 x, s32 y, s32 z) {
		return V(x + 31, y - 48, z + 13) + V(2 * x + 31, 2 * y - 48, 2 * z + 13) / 2;
	};
	auto C = [&](s32 x, s32 y, s32 z) {
		return V(x - 233, y - 113, z - 185) + V(2 * x - 233, 2 * y - 113, 2 * z - 185) / 2;
	};
	for (s32 z = 0; z < n; ++z)
		for (s32 y = 0; y < n; ++y)
			for (s32 x = 0; x < n; ++x)
			{
				const s32 cx = C(x, y + 1, z) - C(x, y - 1, z) - B(x, y, z + 1) + B(x, y, z - 1);
				const s32 cy = A(x, y, z + 1) - A(x, y, z - 1) - C(x + 1, y, z) + C(x - 1, y, z);
				const s32 cz = B(x + 1, y, z) - B(x - 1, y, z) - A(x, y + 1, z) + A(x, y - 1, z);
				s8* cell = cells + 3 * ((size_t)x + (size_t)y * n + (size_t)z * n * n);
				cell[0] = (s8)(u8)(cx & 255);
				cell[1] = (s8)(u8)(cy & 255);
				cell[2] = (s8)(u8)(cz & 255);
			}
	image->unlock();
	image->drop();
	gField.N = n;
	gField.N2 = n * n;
	gField.Cells = cells;
	return true;
}

// Packs each cell into one ARGB texel with alpha 255 and each component offset by 128 (-128 to 0,
// 0 to 128, 127 to 255), written as a native 32-bit word, 4 bytes per cell; the caller receives
// the image reference.
video::IImage* ryCurlNoiseCreateImage3D(video::IVideoDriver* driver)
{
	const s32 n = gField.N;
	video::IImage* image = driver ? driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(n, n), (u32)n) : 0;
	if (!image)
	{
		ryEngineLog(RY_LOG_ERROR, "Fail to create 3D image for curl noise");
		return 0;
	}
	u8* texels = (u8*)image->lock();
	const size_t cells = (size_t)n * n * n;
	for (size_t i = 0; i < cells; ++i)
	{
		const s8* cell = gField.Cells + 3 * i;
		const u32 texel = 0xFF000000u | (u32)(u8)(cell[0] + 128) << 16 | (u32)(u8)(cell[1] + 128) << 8 |
		                  (u32)(u8)(cell[2] + 128);
		std::memcpy(texels + 4 * i, &texel, 4);
	}
	image->unlock();
	return image;
}

// Takes the SSE path when all three coordinates are below 1e9 in magnitude, inside what the 32-bit
// conversion can hold, and N is a power of two, so that wrapping is a mask. NaN compares false and
// falls back, and the fourth lane is ignored. Otherwise, or without memory for the wide copy, it
// uses ryCurlNoiseSample.
__m128 ryCurlNoiseSampleVector(__m128 position)
{
	const __m128 magnitude = _mm_and_ps(position, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
	const bool inRange = (_mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(1e9f))) & 7) == 7;
	const s32 n = gField.N;
	if (inRange && (n & (n - 1)) == 0)
	{
		if (const f32* wide = wideCells())
		{
			const __m128i truncated = _mm_cvttps_epi32(position);
			// Truncation rounds negative values up: one less where it went above.
			const __m128 above = _mm_cmpgt_ps(_mm_cvtepi32_ps(truncated), position);
			// The all-ones compare mask is -1 as an integer. Example: -0.5 truncates to 0, 0 >
			// -0.5, so floored is -1 and the fraction is 0.5.
			const __m128i floored = _mm_add_epi32(truncated, _mm_castps_si128(above));
			const __m128 fraction = _mm_sub_ps(position, _mm_cvtepi32_ps(floored));
			const __m128i mask = _mm_set1_epi32(n - 1);
			alignas(16) s32 low[4], high[4];
			// Masking with n - 1 also wraps negatives: with n = 64, floored -1 gives low 63 and
			// high 0.
			_mm_store_si128((__m128i*)low, _mm_and_si128(floored, mask));
			_mm_store_si128((__m128i*)high, _mm_and_si128(_mm_add_epi32(floored, _mm_set1_epi32(1)), mask));
			const size_t x0 = (size_t)low[0], x1 = (size_t)high[0];
			const size_t y0 = (size_t)low[1] * (size_t)n, y1 = (size_t)high[1] * (size_t)n;
			const size_t z0 = (size_t)low[2] * (size_t)gField.N2, z1 = (size_t)high[2] * (size_t)gField.N2;
			auto at = [wide](size_t cell) { return _mm_load_ps(wide + 4 * cell); };
			// Each axis fraction is broadcast to all lanes so that one blend handles the x, y and
			// z components together; lane 3 of every cell is 0, so the result's w is 0.
			const __m128 fx = _mm_shuffle_ps(fraction, fraction, _MM_SHUFFLE(0, 0, 0, 0));
			const __m128 fy = _mm_shuffle_ps(fraction, fraction, _MM_SHUFFLE(1, 1, 1, 1));
			const __m128 fz = _mm_shuffle_ps(fraction, fraction, _MM_SHUFFLE(2, 2, 2, 2));
			const __m128 c00 = lerp4(fx, at(x0 + y0 + z0), at(x1 + y0 + z0));
			const __m128 c10 = lerp4(fx, at(x0 + y1 + z0), at(x1 + y1 + z0));
			const __m128 c01 = lerp4(fx, at(x0 + y0 + z1), at(x1 + y0 + z1));
			const __m128 c11 = lerp4(fx, at(x0 + y1 + z1), at(x1 + y1 + z1));
			return lerp4(fz, lerp4(fy, c00, c10), lerp4(fy, c01, c11));
		}
	}
	// Elsewhere (non-finite or huge coordinates, other field sizes): the general sample.
	alignas(16) f32 c[4];
	_mm_store_ps(c, position);
	const SRyCurlNoiseSample sample = ryCurlNoiseSample(core::vector3df(c[0], c[1], c[2]));
	return _mm_setr_ps(sample.X, sample.Y, sample.Z, sample.W);
}

// Returns zero for a non-finite coordinate; otherwise it blends the eight surrounding cells
// trilinearly, wrapping each axis into 0..N-1 for any N.
SRyCurlNoiseSample ryCurlNoiseSample(const core::vector3df& p)
{
	SRyCurlNoiseSample out = { 0.0f, 0.0f, 0.0f, 0.0f };
	if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
		return out;
	const s32 n = gField.N;
	const bool powerOfTwo = (n & (n - 1)) == 0;
	const f32 coords[3] = { p.X, p.Y, p.Z };
	s32 i0[3], i1[3];
	f32 f[3];
	for (int a = 0; a < 3; ++a)
	{
		const f32 fl = std::floor(coords[a]);
		f[a] = coords[a] - fl;
		s32 cell;
		if (fl >= -2147483648.0f && fl < 2147483648.0f)
		{
			const s32 i = (s32)fl;
			// Example: n = 48, x = 100.5 gives cell 100 % 48 = 4, the next cell 5 and fraction
			// 0.5; with n = 64, x = -0.25 gives cell 63 and next cell 0.
			cell = powerOfTwo ? (i & (n - 1)) : wrapCell(i, n);
		}
		else
		{
			// The remainder is taken in double so that coordinates beyond the int range stay defined.
			double r = std::fmod((double)fl, (double)n);
			if (r < 0.0)
				r += n;
			cell = wrapCell((s32)r, n);
		}
		i0[a] = cell;
		// The upper neighbour wraps to 0 past the last cell.
		i1[a] = cell + 1 == n ? 0 : cell + 1;
	}
	const s32 n2 = gField.N2;
	size_t offset[2][2][2];
	for (int z = 0; z < 2; ++z)
		for (int y = 0; y < 2; ++y)
			for (int x = 0; x < 2; ++x)
				offset[z][y][x] = (size_t)(x ? i1[0] : i0[0]) + (size_t)(y ? i1[1] : i0[1]) * (size_t)n +
					(size_t)(z ? i1[2] : i0[2]) * (size_t)n2;
	const s8* c = gField.Cells;
	const s8* corner[2][2][2];
	for (int z = 0; z < 2; ++z)
		for (int y = 0; y < 2; ++y)
			for (int x = 0; x < 2; ++x)
				corner[z][y][x] = c + 3 * offset[z][y][x];
	f32* result[3] = { &out.X, &out.Y, &out.Z };
	// Blends along x, then y, then z, the same order the vector path uses; W stays 0.
	for (int k = 0; k < 3; ++k)
	{
		const f32 c00 = lerp(f[0], (f32)corner[0][0][0][k], (f32)corner[0][0][1][k]);
		const f32 c10 = lerp(f[0], (f32)corner[0][1][0][k], (f32)corner[0][1][1][k]);
		const f32 c01 = lerp(f[0], (f32)corner[1][0][0][k], (f32)corner[1][0][1][k]);
		const f32 c11 = lerp(f[0], (f32)corner[1][1][0][k], (f32)corner[1][1][1][k]);
		*result[k] = lerp(f[2], lerp(f[1], c00, c10), lerp(f[1], c01, c11));
	}
	return out;
}
