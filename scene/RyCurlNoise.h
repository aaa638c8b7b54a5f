// The program's one curl-noise field: n × n × n cells of three signed bytes, the curl of a noise
// potential, that pushes particles around and becomes the 3-D texture "CurlNoise3D".
#ifndef RY_CURL_NOISE_H_INCLUDED
#define RY_CURL_NOISE_H_INCLUDED

#include <irrTypes.h>
#include <vector3d.h>
#include <xmmintrin.h>

namespace irr
{
class IrrlichtDevice;
namespace video { class IImage; class IVideoDriver; }
}

//! A field sample: the three components (each in -128..127) and w = 0.
struct SRyCurlNoiseSample
{
	irr::f32 X, Y, Z, W;
};

//! Reads "curlNoise3D.cache" (3 n³ signed bytes, no header) through the device's file system.
bool ryCurlNoiseLoad(irr::IrrlichtDevice* device, const char* path);
//! Writes the cells to a new file through the device's file system; false when it cannot be
//! created or the write is short.
bool ryCurlNoiseSave(irr::IrrlichtDevice* device, const char* path);
//! Builds the field from a cubic 8-bit noise volume image ("NoiseVolume.dds"), loaded through the
//! driver's multi-image loader; false when nothing loads or the image is not an n × n × n volume
//! of 8 bits per pixel.
bool ryCurlNoiseFromImage(irr::video::IVideoDriver* driver, const char* path);
//! Builds the procedural field, n = 64.
bool ryCurlNoiseGenerate();
//! Frees the field and puts back the one-cell, all-zero placeholder.
void ryCurlNoiseFree();

//! An n × n × n A8R8G8B8 image of the field for the 3-D texture: red, green and blue are the x, y and
//! z components moved to 0..255, alpha 255. Null (with a log line) when the driver gives no image.
irr::video::IImage* ryCurlNoiseCreateImage3D(irr::video::IVideoDriver* driver);

//! Trilinear sample with wrapping; non-finite coordinates sample zero.
SRyCurlNoiseSample ryCurlNoiseSample(const irr::core::vector3df& p);
//! The same sample on SSE registers, for particles that sample once each per step: x, y and z of
//! the position in (the fourth lane is ignored), the sample with w = 0 out, equal to the bit. A
//! field of a power-of-two size is searched and blended on whole vectors.
__m128 ryCurlNoiseSampleVector(__m128 position);

//! The current field: cells per axis (1 for the placeholder) and its 3 n³ bytes.
irr::s32 ryCurlNoiseGetSize();
const irr::s8* ryCurlNoiseGetCells();

//! Potential of the procedural field at a lattice point (three components).
void ryCurlNoisePotential(irr::s32 x, irr::s32 y, irr::s32 z, irr::f32 out[3]);
//! Improved gradient noise scaled to 0..128 at lattice point (i, j, k), periodic in n / 16.
irr::f32 ryCurlNoisePerlin(irr::s32 i, irr::s32 j, irr::s32 k);
//! Improved gradient noise (about -1..1) with periods px, py, pz in lattice cells.
irr::f32 ryPerlinNoise3(irr::f32 x, irr::f32 y, irr::f32 z, irr::s32 px, irr::s32 py, irr::s32 pz);

#endif
