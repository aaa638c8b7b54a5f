// Curl-noise field: the procedural field, save and load, and sampling with wrapping.
#include "RyCurlNoise.h"
#include "SceneTestSupport.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unistd.h>

using namespace irr;

namespace
{

// 64-bit FNV-1a over the field, each signed byte taken as unsigned, so two whole fields can be
// compared by one number.
uint64_t fnv1a(const s8* data, size_t size)
{
	uint64_t h = 1469598103934665603ull;
	for (size_t i = 0; i < size; ++i)
	{
		h ^= u8(data[i]);
		h *= 1099511628211ull;
	}
	return h;
}

// Component k of cell (x,y,z) in the current field. Each cell holds three bytes, x fastest;
// coordinates must lie in 0..n-1.
s8 cell(s32 x, s32 y, s32 z, int k)
{
	const s32 n = ryCurlNoiseGetSize();
	return ryCurlNoiseGetCells()[3 * (x + y * n + z * n * n) + k];
}

// Freeing after each test returns the field to the placeholder, so no test sees another's field.
class CurlNoiseTest : public ::testing::Test
{
protected:
	void TearDown() override { ryCurlNoiseFree(); }
	CapturingLogger Log;
};

// After a free the field is one cell, and sampling anywhere, even at 1e6, gives zero in all four
// components.
TEST_F(CurlNoiseTest, PlaceholderSamplesZero)
{
	ryCurlNoiseFree();
	EXPECT_EQ(1, ryCurlNoiseGetSize());
	for (const core::vector3df& p : { core::vector3df(0, 0, 0), core::vector3df(-7.5f, 3.25f, 1e6f), core::vector3df(0.5f, 0.5f, 0.5f) })
	{
		const SRyCurlNoiseSample s = ryCurlNoiseSample(p);
		EXPECT_EQ(0.0f, s.X);
		EXPECT_EQ(0.0f, s.Y);
		EXPECT_EQ(0.0f, s.Z);
		EXPECT_EQ(0.0f, s.W);
	}
	ryCurlNoiseFree(); // twice is safe
}

TEST_F(CurlNoiseTest, GradientNoiseVanishesOnTheLatticeAndStaysInRange)
{
	for (int i = -3; i <= 3; ++i)
		EXPECT_EQ(0.0f, std::fabs(ryPerlinNoise3(float(i), float(2 * i), 1.0f, 4, 4, 4))) << i;
	// lo and hi start past each other so the first value sets both. The checks then require values
	// strictly inside (-1, 1) yet reaching beyond ±0.3 on each side.
	float lo = 1, hi = -1;
	for (int i = 0; i < 2000; ++i)
	{
		const float v = ryPerlinNoise3(i * 0.173f, i * 0.091f - 5, i * 0.057f + 1.5f, 4, 4, 4);
		lo = std::min(lo, v);
		hi = std::max(hi, v);
	}
	EXPECT_GT(lo, -1.0f);
	EXPECT_LT(hi, 1.0f);
	EXPECT_LT(lo, -0.3f);
	EXPECT_GT(hi, 0.3f);
	// Lattice point 16 is noise coordinate 1: the scaled noise sits in the middle of 0..128.
	EXPECT_EQ(64.0f, ryCurlNoisePerlin(16, 32, 48));
	// The expected 96 is written as 64 plus half of 64, matching a potential that adds half a
	// second noise term, which also gives 64 here.
	float pot[3];
	ryCurlNoisePotential(16, 32, 48, pot);
	EXPECT_EQ(64.0f + 0.5f * 64.0f, pot[0]);
}

// The corner cell (0,0,0) and (63,31,62) put neighbours at -1 and 64, so the potential is also
// checked where it is queried just outside one period.
TEST_F(CurlNoiseTest, GeneratedFieldIsTheCurlOfThePotential)
{
	ASSERT_TRUE(ryCurlNoiseGenerate());
	ASSERT_EQ(64, ryCurlNoiseGetSize());
	const s8* cells = ryCurlNoiseGetCells();
	const uint64_t first = fnv1a(cells, 3 * 64 * 64 * 64);
	// The components at a few cells from the potential, by central differences.
	const s32 points[3][3] = { { 5, 9, 20 }, { 0, 0, 0 }, { 63, 31, 62 } };
	for (const auto& c : points)
	{
		const s32 x = c[0], y = c[1], z = c[2];
		float pyp[3], pym[3], pzp[3], pzm[3], pxp[3], pxm[3];
		ryCurlNoisePotential(x, y + 1, z, pyp);
		ryCurlNoisePotential(x, y - 1, z, pym);
		ryCurlNoisePotential(x, y, z + 1, pzp);
		ryCurlNoisePotential(x, y, z - 1, pzm);
		ryCurlNoisePotential(x + 1, y, z, pxp);
		ryCurlNoisePotential(x - 1, y, z, pxm);
		// Float differences without halving, truncated toward zero into s32, then reduced to their
		// low byte as s8.
		EXPECT_EQ(s8(s32(pyp[2] - pym[2] - pzp[1] + pzm[1])), cell(x, y, z, 0));
		EXPECT_EQ(s8(s32(pzp[0] - pzm[0] - pxp[2] + pxm[2])), cell(x, y, z, 1));
		EXPECT_EQ(s8(s32(pxp[1] - pxm[1] - pyp[0] + pym[0])), cell(x, y, z, 2));
	}
	// Deterministic: a second run gives the same bytes, and the field is not flat.
	ASSERT_TRUE(ryCurlNoiseGenerate());
	EXPECT_EQ(first, fnv1a(ryCurlNoiseGetCells(), 3 * 64 * 64 * 64));
	// Marks which of the 256 byte values occur; more than 40 distinct values means the field is
	// not nearly flat.
	int distinct[256] = {};
	for (size_t i = 0; i < 3 * 64 * 64 * 64; ++i)
		distinct[u8(ryCurlNoiseGetCells()[i])] = 1;
	int count = 0;
	for (int d : distinct)
		count += d;
	EXPECT_GT(count, 40);
}

// Generate, save, free and load must give back the same 3*64*64*64 bytes and the size 64.
TEST_F(CurlNoiseTest, SavedFieldLoadsBackByteIdentical)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	const std::string path = ::testing::TempDir() + "curlNoise3D_" + std::to_string(getpid()) + ".cache";
	ASSERT_TRUE(ryCurlNoiseGenerate());
	const std::vector<s8> generated(ryCurlNoiseGetCells(), ryCurlNoiseGetCells() + 3 * 64 * 64 * 64);
	ASSERT_TRUE(ryCurlNoiseSave(device, path.c_str()));
	ryCurlNoiseFree();
	ASSERT_TRUE(ryCurlNoiseLoad(device, path.c_str())) << Log.all();
	ASSERT_EQ(64, ryCurlNoiseGetSize());
	EXPECT_EQ(0, std::memcmp(generated.data(), ryCurlNoiseGetCells(), generated.size()));
	// Saving again writes a new file, not an appended one.
	ASSERT_TRUE(ryCurlNoiseSave(device, path.c_str()));
	FILE* f = std::fopen(path.c_str(), "rb");
	ASSERT_NE(nullptr, f);
	std::fseek(f, 0, SEEK_END);
	// 786432 is 3*64*64*64: the file holds exactly the cells. A second save that appended would be
	// twice that size.
	EXPECT_EQ(786432L, std::ftell(f));
	std::fclose(f);
	std::remove(path.c_str());

	Log.Lines.clear();
	// A path in a missing folder makes the save fail and log its message.
	EXPECT_FALSE(ryCurlNoiseSave(device, "/nonexistent-folder/curlNoise3D.cache"));
	EXPECT_TRUE(Log.contains("failed to create CurlNoise3D file")) << Log.all();
	device->drop();
}

TEST_F(CurlNoiseTest, SamplingWrapsAndBlends)
{
	ASSERT_TRUE(ryCurlNoiseGenerate());
	const s32 n = 64;
	auto same = [](const SRyCurlNoiseSample& a, const SRyCurlNoiseSample& b) {
		return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.W == b.W;
	};
	// Shifting by whole multiples of 64 (x+n, y-n, z+2n) lands on the same cells, so the samples
	// match exactly.
	EXPECT_TRUE(same(ryCurlNoiseSample(core::vector3df(n + 0.5f, 0, 0)), ryCurlNoiseSample(core::vector3df(0.5f, 0, 0))));
	EXPECT_TRUE(same(ryCurlNoiseSample(core::vector3df(2.25f, -n + 3.5f, 2 * n + 1)), ryCurlNoiseSample(core::vector3df(2.25f, 3.5f, 1))));
	// x = -0.5 lies halfway between cell -1, which wraps to 63, and cell 0, so each gets weight
	// 0.5. W is zero in every sample.
	const SRyCurlNoiseSample half = ryCurlNoiseSample(core::vector3df(-0.5f, 0, 0));
	EXPECT_EQ(0.5f * cell(n - 1, 0, 0, 0) + 0.5f * cell(0, 0, 0, 0), half.X);
	EXPECT_EQ(0.5f * cell(n - 1, 0, 0, 1) + 0.5f * cell(0, 0, 0, 1), half.Y);
	EXPECT_EQ(0.5f * cell(n - 1, 0, 0, 2) + 0.5f * cell(0, 0, 0, 2), half.Z);
	EXPECT_EQ(0.0f, half.W);
	// At integer positions every blend weight is 0 or 1, so the sample is the cell value itself.
	const SRyCurlNoiseSample exact = ryCurlNoiseSample(core::vector3df(7, 12, 40));
	EXPECT_EQ(float(cell(7, 12, 40, 0)), exact.X);
	EXPECT_EQ(float(cell(7, 12, 40, 2)), exact.Z);
	// Particles gone to infinity or NaN sample zero; huge finite positions stay defined.
	const float inf = std::numeric_limits<float>::infinity();
	const SRyCurlNoiseSample bad = ryCurlNoiseSample(core::vector3df(std::nanf(""), 1, inf));
	EXPECT_EQ(0.0f, bad.X);
	EXPECT_EQ(0.0f, bad.Y);
	// A finite but huge position still blends s8 values, so each component stays within ±128.
	const SRyCurlNoiseSample far = ryCurlNoiseSample(core::vector3df(3e30f, -3e30f, 0.5f));
	EXPECT_TRUE(std::isfinite(far.X) && std::fabs(far.X) <= 128.0f);
}

TEST_F(CurlNoiseTest, SamplesAreTheTrilinearBlendToTheBit)
{
	ASSERT_TRUE(ryCurlNoiseGenerate());
	const s32 n = 64;
	const s8* cells = ryCurlNoiseGetCells();
	auto value = [&](s32 x, s32 y, s32 z, int k) {
		auto wrap = [n](s32 i) { return ((i % n) + n) % n; };
		return (f32)cells[3 * (wrap(x) + wrap(y) * n + wrap(z) * n * n) + k];
	};
	auto lerp = [](f32 t, f32 a, f32 b) { return a + t * (b - a); };
	u32 seed = 7;
	for (int i = 0; i < 2000; ++i)
	{
		f32 c[3];
		for (f32& v : c)
		{
			// Linear congruential step. seed>>8 gives 0..2^24-1; subtracting 2^23 and dividing by
			// 4096 gives steps of 1/4096. For example, (2^23+4096) maps to 1.0.
			seed = seed * 1664525u + 1013904223u;
			v = (f32)((s32)(seed >> 8) - (1 << 23)) / 4096.0f; // -2048 .. 2048, fractions included
		}
		const SRyCurlNoiseSample sample = ryCurlNoiseSample(core::vector3df(c[0], c[1], c[2]));
		// floor, not truncation, so -0.5 gives cell -1 (wrapped to 63) with fraction 0.5.
		const s32 x = (s32)std::floor(c[0]), y = (s32)std::floor(c[1]), z = (s32)std::floor(c[2]);
		const f32 fx = c[0] - std::floor(c[0]), fy = c[1] - std::floor(c[1]), fz = c[2] - std::floor(c[2]);
		const f32 got[3] = { sample.X, sample.Y, sample.Z };
		for (int k = 0; k < 3; ++k)
		{
			// Lerps run along x first, then y, then z. The comparison is exact, so a different
			// order of float operations could break it.
			const f32 c00 = lerp(fx, value(x, y, z, k), value(x + 1, y, z, k));
			const f32 c10 = lerp(fx, value(x, y + 1, z, k), value(x + 1, y + 1, z, k));
			const f32 c01 = lerp(fx, value(x, y, z + 1, k), value(x + 1, y, z + 1, k));
			const f32 c11 = lerp(fx, value(x, y + 1, z + 1, k), value(x + 1, y + 1, z + 1, k));
			ASSERT_EQ(lerp(fz, lerp(fy, c00, c10), lerp(fy, c01, c11)), got[k]) << c[0] << " " << c[1] << " " << c[2];
		}
		ASSERT_EQ(0.0f, sample.W);
		// The vector form particles use gives the same bits.
		alignas(16) f32 wide[4];
		// The fourth lane (99) is ignored, and the result's fourth lane must be zero.
		_mm_store_ps(wide, ryCurlNoiseSampleVector(_mm_setr_ps(c[0], c[1], c[2], 99.0f)));
		ASSERT_EQ(sample.X, wide[0]);
		ASSERT_EQ(sample.Y, wide[1]);
		ASSERT_EQ(sample.Z, wide[2]);
		ASSERT_EQ(0.0f, wide[3]);
	}
	// Outside its fast range the vector form answers as the general sample does.
	alignas(16) f32 bad[4];
	// A NaN lane gives zero like the general sample. A huge position must give exactly the general
	// sample's result.
	_mm_store_ps(bad, ryCurlNoiseSampleVector(_mm_setr_ps(std::nanf(""), 1.0f, 2.0f, 0.0f)));
	EXPECT_EQ(0.0f, bad[0]);
	_mm_store_ps(bad, ryCurlNoiseSampleVector(_mm_setr_ps(3e30f, -3e30f, 0.5f, 0.0f)));
	const SRyCurlNoiseSample far = ryCurlNoiseSample(core::vector3df(3e30f, -3e30f, 0.5f));
	EXPECT_EQ(far.X, bad[0]);
	EXPECT_EQ(far.Z, bad[2]);
}

} // namespace
