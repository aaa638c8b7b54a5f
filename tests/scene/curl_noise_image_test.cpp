// Curl-noise field from an 8-bit noise volume, and the field as a 3-D image for the texture.
#include "DdsWriter.h"
#include "RyCurlNoise.h"
#include "SceneTestSupport.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace irr;

namespace
{

// Fixture giving each test a null-driver device; TearDown frees the curl-noise field, deletes
// every volume file this test wrote, then drops the device.
class CurlNoiseImageTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Driver = Device->getVideoDriver();
	}
	void TearDown() override
	{
		ryCurlNoiseFree();
		for (const std::string& path : Files)
			std::remove(path.c_str());
		if (Device)
			Device->drop();
	}
	// Wraps the texels in a DDS file and writes it to the test temp folder. The name carries the
	// process id and the count of files written so far, so two volumes in one test get different
	// names. The path is recorded so TearDown can delete it.
	std::string writeVolume(u32 width, u32 height, u32 depth, u32 bits, const std::vector<uint8_t>& texels)
	{
		ryno_test::DdsDescription d;
		d.width = width;
		d.height = height;
		d.depth = depth;
		d.bitCount = bits;
		// 8-bit volumes get a single 0xFF mask. Any other bit count gets the other flag value and
		// a red mask, and the remaining three masks are set only for 32 bits.
		d.pixelFlags = bits == 8 ? 0x20000 : 0x41;
		d.masks[0] = bits == 8 ? 0xFF : 0x00FF0000;
		if (bits == 32)
		{
			d.masks[1] = 0x0000FF00;
			d.masks[2] = 0x000000FF;
			d.masks[3] = 0xFF000000;
		}
		const std::vector<uint8_t> bytes = ryno_test::writeDds(d, texels);
		const std::string path = ::testing::TempDir() + "NoiseVolume_" + std::to_string(getpid()) + "_" +
		                         std::to_string(Files.size()) + ".dds";
		FILE* f = std::fopen(path.c_str(), "wb");
		EXPECT_NE(nullptr, f);
		std::fwrite(bytes.data(), 1, bytes.size(), f);
		std::fclose(f);
		Files.push_back(path);
		return path;
	}
	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	std::vector<std::string> Files;
	CapturingLogger Log;
};

// Reads component k (0 = x, 1 = y, 2 = z) of one cell. Cells are stored as three signed bytes
// each, x fastest, then y, then z. The edge length is read from the current field, so x, y and z
// must lie in 0..n-1.
s8 cell(s32 x, s32 y, s32 z, int k)
{
	const s32 n = ryCurlNoiseGetSize();
	return ryCurlNoiseGetCells()[3 * (x + y * n + z * n * n) + k];
}

} // namespace

TEST_F(CurlNoiseImageTest, VolumeGivesTheCurlOfItsPotential)
{
	const s32 n = 8;
	std::vector<uint8_t> volume(n * n * n);
	// The formula is uneven in every axis (squared z, an x*y term), so the curl is non-zero almost
	// everywhere; at (1,2,0) it gives 37+22+0+2 = 61.
	for (s32 z = 0; z < n; ++z)
		for (s32 y = 0; y < n; ++y)
			for (s32 x = 0; x < n; ++x)
				volume[x + y * n + z * n * n] = uint8_t((x * 37 + y * 11 + z * z * 5 + x * y) & 255);
	ASSERT_TRUE(ryCurlNoiseFromImage(Driver, writeVolume(n, n, n, 8, volume).c_str()));
	ASSERT_EQ(n, ryCurlNoiseGetSize());

	// The three potentials tabulated over one period, then differenced.
	auto V = [&](s32 x, s32 y, s32 z) {
		// Adding n before the second modulo wraps negative coordinates too: x = -233 gives -233 %
		// 8 = -1, then (-1+8) % 8 = 7.
		return s32(volume[((x % n + n) % n) + ((y % n + n) % n) * n + ((z % n + n) % n) * n * n]);
	};
	std::vector<s32> A(n * n * n), B(n * n * n), C(n * n * n);
	for (s32 z = 0; z < n; ++z)
		for (s32 y = 0; y < n; ++y)
			for (s32 x = 0; x < n; ++x)
			{
				const s32 i = x + y * n + z * n * n;
				// Each potential is the volume plus half of itself sampled at doubled coordinates,
				// with integer division. B and C read shifted copies so the three components
				// differ.
				A[i] = V(x, y, z) + V(2 * x, 2 * y, 2 * z) / 2;
				B[i] = V(x + 31, y - 48, z + 13) + V(2 * x + 31, 2 * y - 48, 2 * z + 13) / 2;
				C[i] = V(x - 233, y - 113, z - 185) + V(2 * x - 233, 2 * y - 113, 2 * z - 185) / 2;
			}
	// A single +n is enough here because every call is at most one step outside 0..n-1.
	auto at = [&](const std::vector<s32>& p, s32 x, s32 y, s32 z) {
		return p[((x + n) % n) + ((y + n) % n) * n + ((z + n) % n) * n * n];
	};
	for (s32 z = 0; z < n; ++z)
		for (s32 y = 0; y < n; ++y)
			for (s32 x = 0; x < n; ++x)
			{
				// Central differences without halving: x = dC/dy - dB/dz, y = dA/dz - dC/dx, z =
				// dB/dx - dA/dy. The s8 cast keeps the low byte, so the field must store the
				// wrapped byte, not a clamped value.
				const s32 cx = at(C, x, y + 1, z) - at(C, x, y - 1, z) - at(B, x, y, z + 1) + at(B, x, y, z - 1);
				const s32 cy = at(A, x, y, z + 1) - at(A, x, y, z - 1) - at(C, x + 1, y, z) + at(C, x - 1, y, z);
				const s32 cz = at(B, x + 1, y, z) - at(B, x - 1, y, z) - at(A, x, y + 1, z) + at(A, x, y - 1, z);
				ASSERT_EQ(s8(cx), cell(x, y, z, 0)) << x << "," << y << "," << z;
				ASSERT_EQ(s8(cy), cell(x, y, z, 1)) << x << "," << y << "," << z;
				ASSERT_EQ(s8(cz), cell(x, y, z, 2)) << x << "," << y << "," << z;
			}
}

// Rejects a volume whose depth differs from its width, a 32-bit volume and a missing file.
TEST_F(CurlNoiseImageTest, OnlyCubicEightBitVolumesAreTaken)
{
	const std::vector<uint8_t> flat(8 * 8 * 4, 7);
	const std::vector<uint8_t> wide(4 * 4 * 4 * 4, 7);
	struct
	{
		const char* name;
		std::string path;
	} rows[] = {
		{ "depth differs", writeVolume(8, 8, 4, 8, flat) },
		{ "32 bits per pixel", writeVolume(4, 4, 4, 32, wide) },
		{ "no such file", ::testing::TempDir() + "no-such-volume.dds" },
	};
	for (const auto& row : rows)
	{
		// Regenerating the 64-cell field before each row makes the size check below show that a
		// failed load leaves the one-cell placeholder, not the earlier field.
		ASSERT_TRUE(ryCurlNoiseGenerate());
		EXPECT_FALSE(ryCurlNoiseFromImage(Driver, row.path.c_str())) << row.name;
		EXPECT_EQ(1, ryCurlNoiseGetSize()) << row.name << ": the placeholder is back";
	}
	// With every texel 9, all three potentials are constant, so every difference cancels and all
	// 3*64 bytes of the 4x4x4 field are zero.
	const std::vector<uint8_t> even(4 * 4 * 4, 9);
	ASSERT_TRUE(ryCurlNoiseFromImage(Driver, writeVolume(4, 4, 4, 8, even).c_str()));
	for (s32 i = 0; i < 3 * 64; ++i)
		EXPECT_EQ(0, ryCurlNoiseGetCells()[i]) << "an even volume has no curl";
}

TEST_F(CurlNoiseImageTest, FieldBecomesAVolumeImage)
{
	ASSERT_TRUE(ryCurlNoiseGenerate());
	video::IImage* image = ryCurlNoiseCreateImage3D(Driver);
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(video::ECF_A8R8G8B8, image->getColorFormat());
	EXPECT_EQ(core::dimension2du(64, 64), image->getDimension());
	EXPECT_EQ(64u, image->getSliceCount());
	const u32* texels = static_cast<const u32*>(image->lock());
	for (s32 z : { 0, 17, 63 })
		for (s32 y : { 0, 5, 63 })
			for (s32 x : { 0, 33, 63 })
			{
				// Texels run x fastest, then y, then slice. Each component is shifted by 128 into
				// an unsigned channel, so -3 becomes 125, and alpha is always 255.
				const video::SColor texel(texels[x + y * 64 + z * 64 * 64]);
				EXPECT_EQ(255u, texel.getAlpha());
				EXPECT_EQ(u32(cell(x, y, z, 0) + 128), texel.getRed());
				EXPECT_EQ(u32(cell(x, y, z, 1) + 128), texel.getGreen());
				EXPECT_EQ(u32(cell(x, y, z, 2) + 128), texel.getBlue());
			}
	image->unlock();
	image->drop();

	// A null driver gives no image and logs the failure.
	EXPECT_EQ(nullptr, ryCurlNoiseCreateImage3D(nullptr));
	EXPECT_TRUE(Log.contains("Fail to create 3D image for curl noise")) << Log.all();
}
