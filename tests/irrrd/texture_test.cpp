// The driver's textures from images on lavapipe: every accepted image format reads back equal
// through a lock, mip chains have the integer level count and box-filtered content, volume
// images keep every slice, the lock rules hold, and render targets switch as clears show.
#include "CRdD3D12Driver.h"
#include "CRdD3D12Texture.h"
#include "CRdRenderTarget.h"
#include "DriverTestSupport.h"
#include "RdMipFilter.h"
#include "RyFloatToHalf.h"

#include <CIrrDeviceStub.h>
#include <IImage.h>

#include <cstring>
#include <string>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
class TextureTest : public DriverFixture
{
protected:
	TextureTest() : DriverFixture(32) {}

	//! An image whose bytes follow a pattern that is a valid number in every format.
	IImage* makeImage(ECOLOR_FORMAT format, u32 width, u32 height, u32 slices = 1, u32 seed = 1)
	{
		IImage* image = slices > 1 ? driver->createImage(format, core::dimension2d<u32>(width, height), slices)
			: driver->createImage(format, core::dimension2d<u32>(width, height));
		EXPECT_NE(image, nullptr);
		if (!image)
			return nullptr;
		u8* data = static_cast<u8*>(image->lock());
		const size_t bytes = size_t(image->getPitch()) * height * slices;
		for (size_t i = 0; i < bytes; ++i)
			data[i] = u8(i * 7 + seed * 31 + (i >> 5));
		if (format == ECF_R16F || format == ECF_A16B16G16R16F)
			for (size_t i = 1; i < bytes; i += 2)
				data[i] &= 0x3B; // finite halves below 1.0
		if (format == ECF_R32F || format == ECF_A32B32G32R32F)
			for (size_t i = 0; i + 4 <= bytes; i += 4)
			{
				const f32 v = f32(i) * 0.25f - 3.f;
				std::memcpy(data + i, &v, 4);
			}
		image->unlock();
		return image;
	}

	//! The rows of a locked level, compared with the expected bytes of the same pitch.
	static std::string diff(const u8* actual, const u8* expected, size_t bytes)
	{
		for (size_t i = 0; i < bytes; ++i)
			if (actual[i] != expected[i])
				return "first difference at byte " + std::to_string(i) + ": " + std::to_string(actual[i]) + " != "
					+ std::to_string(expected[i]);
		return "";
	}
};

u32 pixelOf(ITexture* texture, u32 mip, u32 x, u32 y)
{
	const u8* data = static_cast<const u8*>(texture->lock(ETLM_READ_ONLY, mip));
	u32 value = 0;
	if (data)
	{
		const u32 pitch = std::max(1u, texture->getSize().Width >> mip) * 4;
		std::memcpy(&value, data + y * pitch + x * 4, 4);
		texture->unlock();
	}
	return value;
}
} // namespace

TEST_F(TextureTest, EachImageFormatReadsBackEqualThroughALock)
{
	struct SCase
	{
		ECOLOR_FORMAT image;
		ECOLOR_FORMAT texture;
	};
	const SCase cases[] = {
		{ ECF_A8R8G8B8, ECF_A8R8G8B8 }, { ECF_R8G8B8, ECF_A8R8G8B8 }, { ECF_A1R5G5B5, ECF_A8R8G8B8 },
		{ ECF_R5G6B5, ECF_A8R8G8B8 }, { ECF_R16F, ECF_R16F }, { ECF_A16B16G16R16F, ECF_A16B16G16R16F },
		{ ECF_R32F, ECF_R32F }, { ECF_A32B32G32R32F, ECF_A32B32G32R32F }, { ECF_R8, ECF_R8 }, { ECF_R16, ECF_R16 },
	};
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(ColorFormatNames[c.image]);
		// An odd width, so rows of one- and two-byte formats are not four-byte aligned.
		IImage* image = makeImage(c.image, 5, 3);
		ASSERT_NE(image, nullptr);
		// What the texture must hold: the image itself, or its pixels widened to 32 bits.
		IImage* expected = driver->createImage(c.texture, core::dimension2d<u32>(5, 3));
		if (c.image == c.texture)
			image->copyTo(expected, core::position2d<s32>(0, 0));
		else
			for (u32 y = 0; y < 3; ++y)
				for (u32 x = 0; x < 5; ++x)
				{
					const u8* in = static_cast<const u8*>(image->lock()) + y * image->getPitch();
					u32 argb = 0;
					if (c.image == ECF_R8G8B8)
						argb = 0xFF000000u | (in[x * 3] << 16) | (in[x * 3 + 1] << 8) | in[x * 3 + 2];
					else
					{
						u16 v;
						std::memcpy(&v, in + x * 2, 2);
						argb = c.image == ECF_R5G6B5 ? R5G6B5toA8R8G8B8(v) : A1R5G5B5toA8R8G8B8(v);
					}
					image->unlock();
					std::memcpy(static_cast<u8*>(expected->lock()) + y * expected->getPitch() + x * 4, &argb, 4);
					expected->unlock();
				}

		ITexture* texture = driver->createDeviceDependentTexture("Tex", image);
		ASSERT_NE(texture, nullptr);
		EXPECT_EQ(texture->getColorFormat(), c.texture);
		EXPECT_EQ(texture->getSize(), core::dimension2d<u32>(5, 3));
		EXPECT_EQ(texture->getType(), ETT_2D);
		EXPECT_FALSE(texture->hasMipMaps());
		EXPECT_FALSE(texture->isRenderTarget());
		EXPECT_EQ(driver->getTextureMipLevelCount(texture), 1u);

		SRdTextureLockInfo info;
		SRdTextureLock* lock = driver->lockTexture(texture, ETLM_READ_ONLY, 0, &info);
		ASSERT_NE(lock, nullptr);
		EXPECT_EQ(info.width, 5u);
		EXPECT_EQ(info.height, 3u);
		EXPECT_EQ(info.rowPitch, expected->getPitch());
		EXPECT_EQ(diff(static_cast<u8*>(info.data), static_cast<u8*>(expected->lock()), expected->getPitch() * 3), "");
		expected->unlock();
		driver->unlockTexture(lock);
		if (c.image == ECF_R8G8B8)
		{
			EXPECT_EQ(pixelOf(texture, 0, 0, 0) >> 24, 0xFFu) << "opaque alpha after conversion";
		}

		texture->drop();
		expected->drop();
		image->drop();
	}
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, true);
}

TEST_F(TextureTest, UnacceptedImagesAreRefused)
{
	const ECOLOR_FORMAT refused[] = { ECF_G16R16F, ECF_G32R32F, ECF_R8G8, ECF_R16G16, ECF_D16, ECF_D24S8 };
	for (ECOLOR_FORMAT format : refused)
	{
		IImage* image = driver->createImage(format, core::dimension2d<u32>(4, 4));
		if (!image)
			continue;
		EXPECT_EQ(driver->createDeviceDependentTexture("bad", image), nullptr) << ColorFormatNames[format];
		EXPECT_TRUE(log.saw("createDeviceDependentTexture: image format " + std::to_string(format) + " not supported"));
		image->drop();
	}
	// An empty image has no level count; it is refused instead of made.
	IImage* empty = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(0, 4));
	if (empty)
	{
		EXPECT_EQ(driver->createDeviceDependentTexture("empty", empty), nullptr);
		empty->drop();
	}
	EXPECT_EQ(driver->createDeviceDependentTexture("none", nullptr), nullptr);
}

TEST_F(TextureTest, MipChainsHaveTheIntegerLevelCount)
{
	struct SCase
	{
		u32 width, height, levels;
	};
	// 8192 and 32768 need the integer logarithm: single precision gives one level less.
	const SCase cases[] = { { 1, 1, 1 }, { 256, 64, 9 }, { 100, 30, 7 }, { 8192, 1, 14 }, { 1, 32768, 16 } };
	for (const SCase& c : cases)
	{
		EXPECT_EQ(rdMipLevelCount(c.width, c.height), c.levels);
		if (c.width * c.height > 256 * 64)
			continue; // the big ones only for the count
		IImage* image = makeImage(ECF_A8R8G8B8, c.width, c.height);
		ITexture* texture = driver->createDeviceDependentTexture("mips", image);
		ASSERT_NE(texture, nullptr);
		EXPECT_EQ(driver->getTextureMipLevelCount(texture), c.levels) << c.width << "x" << c.height;
		EXPECT_EQ(texture->hasMipMaps(), c.levels > 1);
		texture->drop();
		image->drop();
	}
	// Without the creation flag there is one level.
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
	IImage* image = makeImage(ECF_A8R8G8B8, 16, 16);
	ITexture* texture = driver->createDeviceDependentTexture("flat", image);
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(driver->getTextureMipLevelCount(texture), 1u);
	texture->drop();
	image->drop();
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, true);
}

TEST_F(TextureTest, MipLevelsAreTruncatingBoxAverages)
{
	// 4 x 4, one channel varying per pixel so every block average is distinct; alpha fixed.
	const u32 fixture[16] = {
		0xFF000000, 0xFF010203, 0xFF101010, 0xFF111111,
		0xFF030303, 0xFF020202, 0xFF202020, 0xFF212121,
		0x80FFFFFF, 0x80FEFEFE, 0x00000000, 0x00000001,
		0x80FFFFFF, 0x80FFFFFF, 0x00000002, 0x00000002,
	};
	IImage* image = driver->createImageFromData(ECF_A8R8G8B8, core::dimension2d<u32>(4, 4), (void*)fixture, false, false);
	ITexture* texture = driver->createDeviceDependentTexture("box", image);
	ASSERT_NE(texture, nullptr);
	ASSERT_EQ(driver->getTextureMipLevelCount(texture), 3u);
	// Blue (0+3+3+2)/4 = 2, green (0+2+3+2)/4 = 1, red (0+1+3+2)/4 = 1.
	EXPECT_EQ(pixelOf(texture, 1, 0, 0), 0xFF010102u);
	EXPECT_EQ(pixelOf(texture, 1, 1, 0), 0xFF181818u);
	// (255*3+254)/4 = 254.75 -> 254; alpha 0x80.
	EXPECT_EQ(pixelOf(texture, 1, 0, 1), 0x80FEFEFEu);
	// (0+1+2+2)/4 = 1.25 -> 1 in blue only.
	EXPECT_EQ(pixelOf(texture, 1, 1, 1), 0x00000001u);
	// Level 2 from level 1: alpha (255+255+128+0)/4 = 159, blue (2+0x18+0xFE+1)/4 = 70,
	// green and red (1+0x18+0xFE+0)/4 = 69.
	EXPECT_EQ(pixelOf(texture, 2, 0, 0), 0x9F454546u);
	texture->drop();
	image->drop();

	// 3 x 1: the single row averages pairs and the odd last column is not sampled.
	const u32 row[3] = { 0xFF000010, 0xFF000021, 0xFFFFFFFF };
	image = driver->createImageFromData(ECF_A8R8G8B8, core::dimension2d<u32>(3, 1), (void*)row, false, false);
	texture = driver->createDeviceDependentTexture("row", image);
	ASSERT_NE(texture, nullptr);
	ASSERT_EQ(driver->getTextureMipLevelCount(texture), 2u);
	EXPECT_EQ(pixelOf(texture, 1, 0, 0), 0xFF000018u);
	texture->drop();
	image->drop();
}

TEST_F(TextureTest, HalfFloatAndShortLevelsAverageAndTruncate)
{
	// Four-channel halves: 1, 1+2^-10 three times averages to 1 + 0.75 ulp, which truncates
	// to 1.0 (rounding would give 0x3C01); the other channels 1,2,3,4 -> 2.5 and 65504 -> 65504.
	const u16 oneUp = 0x3C01;
	const u16 halves[4][4] = {
		{ 0x3C00, 0x3C00, 0x7BFF, 0x0001 },
		{ oneUp, 0x4000, 0x7BFF, 0x0000 },
		{ oneUp, 0x4200, 0x7BFF, 0x0000 },
		{ oneUp, 0x4400, 0x7BFF, 0x0000 },
	};
	IImage* image = driver->createImageFromData(ECF_A16B16G16R16F, core::dimension2d<u32>(2, 2), (void*)halves, false, false);
	ITexture* texture = driver->createDeviceDependentTexture("half", image);
	ASSERT_NE(texture, nullptr);
	ASSERT_EQ(driver->getTextureMipLevelCount(texture), 2u);
	const u16* level = static_cast<const u16*>(texture->lock(ETLM_READ_ONLY, 1));
	ASSERT_NE(level, nullptr);
	EXPECT_EQ(level[0], 0x3C00);
	EXPECT_EQ(level[1], 0x4100); // 2.5
	EXPECT_EQ(level[2], 0x7BFF);
	EXPECT_EQ(level[3], 0x0000); // a quarter of the smallest denormal flushes to zero
	texture->unlock();
	texture->drop();
	image->drop();

	// One-channel unsigned shorts: (1+2+3+5)/4 = 2.75 -> 2.
	const u16 shorts[4] = { 1, 2, 3, 5 };
	image = driver->createImageFromData(ECF_R16, core::dimension2d<u32>(2, 2), (void*)shorts, false, false);
	texture = driver->createDeviceDependentTexture("short", image);
	ASSERT_NE(texture, nullptr);
	level = static_cast<const u16*>(texture->lock(ETLM_READ_ONLY, 1));
	ASSERT_NE(level, nullptr);
	EXPECT_EQ(level[0], 2);
	texture->unlock();
	texture->drop();
	image->drop();

	// The half conversions at their edges.
	EXPECT_EQ(ryFloatToHalf(1e6f), 0x7C00);
	EXPECT_EQ(ryFloatToHalf(-1e6f), 0xFC00);
	EXPECT_EQ(ryFloatToHalf(rdHalfToFloat(0x7C00)), 0x7C00);
	EXPECT_EQ(ryFloatToHalf(rdHalfToFloat(0x0001)), 0x0001);
	EXPECT_EQ(ryFloatToHalf(rdHalfToFloat(0x03FF)), 0x03FF);
	EXPECT_EQ(ryFloatToHalf(1e-9f), 0x0000);
	EXPECT_EQ(rdHalfToFloat(0x3555), 0.333251953125f);
	const u16 nan = ryFloatToHalf(rdHalfToFloat(0x7E00));
	EXPECT_EQ(nan & 0x7C00, 0x7C00);
	EXPECT_NE(nan & 0x03FF, 0);
}

TEST_F(TextureTest, OtherFormatsScaleWithAWarning)
{
	IImage* image = makeImage(ECF_R32F, 4, 2);
	ITexture* texture = driver->createDeviceDependentTexture("Scaled", image);
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(driver->getTextureMipLevelCount(texture), 3u);
	EXPECT_TRUE(log.saw("createDeviceDependentTexture: warning, using inefficient copyToScaling to generate mip for Scaled"));
	texture->drop();
	image->drop();
}

TEST_F(TextureTest, LockRulesAndWritingLocks)
{
	IImage* image = makeImage(ECF_A8R8G8B8, 4, 4);
	ITexture* texture = driver->createDeviceDependentTexture("locks", image);
	ASSERT_NE(texture, nullptr);
	ASSERT_EQ(driver->getTextureMipLevelCount(texture), 3u);

	// A mip beyond the chain locks the last level.
	SRdTextureLockInfo info;
	SRdTextureLock* lock = driver->lockTexture(texture, ETLM_READ_ONLY, 5, &info);
	ASSERT_NE(lock, nullptr);
	EXPECT_TRUE(log.saw("CRdD3D12Driver::lockTexture: requested a mip 5 >= mipLevels(3)"));
	EXPECT_EQ(info.width, 1u);
	EXPECT_EQ(info.height, 1u);
	EXPECT_EQ(info.rowPitch, 4u);
	EXPECT_EQ(lock->mipLevel, 2u);
	EXPECT_EQ(lock->subresource, 2u);
	driver->unlockTexture(lock);
	// A cube face of a flat texture does not exist.
	EXPECT_EQ(driver->lockTexture(texture, ETLM_READ_ONLY, 0, 1, &info), nullptr);

	// One lock at a time through the texture; unlock twice complains.
	ASSERT_NE(texture->lock(ETLM_READ_ONLY), nullptr);
	EXPECT_EQ(texture->lock(ETLM_READ_ONLY), nullptr);
	EXPECT_TRUE(log.saw("CRdD3D12Texture::lock() already locked"));
	texture->unlock();
	texture->unlock();
	EXPECT_TRUE(log.saw("CRdD3D12Texture::unlock() called without lock"));
	EXPECT_EQ(texture->lock(ETLM_READ_ONLY, 0, 1), nullptr);
	EXPECT_TRUE(log.saw("CRdD3D12Texture::lock() layer 1 != 0 not supported"));

	// Write-only: zeros in, the new bytes uploaded on unlock.
	u32* pixels = static_cast<u32*>(texture->lock(ETLM_WRITE_ONLY));
	ASSERT_NE(pixels, nullptr);
	for (u32 i = 0; i < 16; ++i)
		EXPECT_EQ(pixels[i], 0u);
	for (u32 i = 0; i < 16; ++i)
		pixels[i] = 0xFF000000u | i;
	texture->unlock();
	EXPECT_EQ(pixelOf(texture, 0, 3, 3), 0xFF00000Fu);

	// Read-only: changes stay in the buffer.
	pixels = static_cast<u32*>(texture->lock(ETLM_READ_ONLY));
	ASSERT_NE(pixels, nullptr);
	pixels[0] = 0x12345678u;
	texture->unlock();
	EXPECT_EQ(pixelOf(texture, 0, 0, 0), 0xFF000000u);

	// Read-write: what was read plus the change goes back.
	pixels = static_cast<u32*>(texture->lock(ETLM_READ_WRITE));
	ASSERT_NE(pixels, nullptr);
	EXPECT_EQ(pixels[5], 0xFF000005u);
	pixels[1] = 0xAABBCCDDu;
	texture->unlock();
	EXPECT_EQ(pixelOf(texture, 0, 1, 0), 0xAABBCCDDu);
	EXPECT_EQ(pixelOf(texture, 0, 2, 0), 0xFF000002u);

	texture->regenerateMipMapLevels();
	EXPECT_TRUE(log.saw("NOT IMPLEMENTED: CRdD3D12Texture::regenerateMipMapLevels"));
	EXPECT_EQ(driver->lockTexture(nullptr, ETLM_READ_ONLY, 0, &info), nullptr);
	texture->drop();
	image->drop();
}

TEST_F(TextureTest, VolumeImagesKeepEverySlice)
{
	// A converted volume: each of the four slices goes through the conversion on its own.
	IImage* image = makeImage(ECF_R8G8B8, 3, 2, 4);
	ASSERT_NE(image, nullptr);
	ASSERT_EQ(image->getSliceCount(), 4u);
	ITexture* texture = driver->createDeviceDependentTexture("volume", image);
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(texture->getType(), ETT_3D);
	EXPECT_EQ(driver->getTextureMipLevelCount(texture), 1u);

	SRdTextureLockInfo info;
	SRdTextureLock* lock = driver->lockTexture(texture, ETLM_READ_ONLY, 0, &info);
	ASSERT_NE(lock, nullptr);
	EXPECT_EQ(lock->depth, 4u);
	const u8* source = static_cast<const u8*>(image->lock());
	const u8* read = static_cast<const u8*>(info.data);
	for (u32 s = 0; s < 4; ++s)
		for (u32 p = 0; p < 6; ++p)
		{
			const u8* in = source + s * image->getPitch() * 2 + (p / 3) * image->getPitch() + (p % 3) * 3;
			const u8* out = read + s * info.rowPitch * 2 + (p / 3) * info.rowPitch + (p % 3) * 4;
			// R8G8B8 is stored red first; the texture's words are blue first.
			EXPECT_EQ(out[0], in[2]) << "slice " << s << " pixel " << p;
			EXPECT_EQ(out[1], in[1]) << "slice " << s << " pixel " << p;
			EXPECT_EQ(out[2], in[0]) << "slice " << s << " pixel " << p;
			EXPECT_EQ(out[3], 0xFF) << "slice " << s << " pixel " << p;
		}
	image->unlock();
	driver->unlockTexture(lock);
	EXPECT_FALSE(log.saw("CRdD3D12Driver::lockTexture: ERROR! readTexture buffer overflow detected"));
	texture->drop();
	image->drop();
}

TEST_F(TextureTest, ImagesReachTheDriverThroughTheTextureCache)
{
	IImage* image = makeImage(ECF_A8R8G8B8, 8, 8);
	ITexture* texture = driver->addTexture("Some\\Folder\\Cached.PNG", image);
	ASSERT_NE(texture, nullptr);
	EXPECT_NE(dynamic_cast<CRdD3D12Texture*>(texture), nullptr);
	EXPECT_EQ(driver->getTextureCount(), 1u);
	EXPECT_EQ(driver->getTextureMipLevelCount(texture), 4u);
	EXPECT_EQ(driver->findTexture("Some\\Folder\\Cached.PNG"), texture);
	image->drop();
}

TEST_F(TextureTest, CubeFacesReadBackWithTheirMips)
{
	core::array<IImage*> faces;
	for (u32 f = 0; f < 6; ++f)
	{
		IImage* face = driver->createImage(ECF_R8G8B8, core::dimension2d<u32>(4, 4));
		ASSERT_NE(face, nullptr);
		// Face f is one colour, with the top-left pixel brighter so level 1 shows the average.
		face->fill(SColor(255, 10 * (f + 1), 20 * f, 200 - f));
		face->setPixel(0, 0, SColor(255, 10 * (f + 1) + 4, 20 * f + 8, 200 - f));
		faces.push_back(face);
	}
	ITexture* texture = driver->createDeviceDependentTextureCubemap("Sky", faces);
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(texture->getType(), ETT_CUBEMAP);
	EXPECT_EQ(texture->getColorFormat(), ECF_A8R8G8B8);
	ASSERT_EQ(driver->getTextureMipLevelCount(texture), 3u);
	for (u32 f = 0; f < 6; ++f)
	{
		SRdTextureLockInfo info;
		SRdTextureLock* lock = driver->lockTexture(texture, ETLM_READ_ONLY, 0, f, &info);
		ASSERT_NE(lock, nullptr);
		EXPECT_EQ(lock->subresource, 0 + 3 * f);
		const u32* pixels = static_cast<const u32*>(info.data);
		EXPECT_EQ(pixels[0], SColor(255, 10 * (f + 1) + 4, 20 * f + 8, 200 - f).color) << "face " << f;
		EXPECT_EQ(pixels[15], SColor(255, 10 * (f + 1), 20 * f, 200 - f).color) << "face " << f;
		driver->unlockTexture(lock);

		lock = driver->lockTexture(texture, ETLM_READ_ONLY, 1, f, &info);
		ASSERT_NE(lock, nullptr);
		EXPECT_EQ(info.width, 2u);
		pixels = static_cast<const u32*>(info.data);
		// +4 and +8 spread over four pixels: +1 and +2.
		EXPECT_EQ(pixels[0], SColor(255, 10 * (f + 1) + 1, 20 * f + 2, 200 - f).color) << "face " << f;
		EXPECT_EQ(pixels[3], SColor(255, 10 * (f + 1), 20 * f, 200 - f).color) << "face " << f;
		driver->unlockTexture(lock);
	}
	SRdTextureLockInfo beyond;
	EXPECT_EQ(driver->lockTexture(texture, ETLM_READ_ONLY, 0, 6, &beyond), nullptr);
	texture->drop();

	// Five faces, or a face of another size, are refused.
	core::array<IImage*> five;
	for (u32 f = 0; f < 5; ++f)
		five.push_back(faces[f]);
	EXPECT_EQ(driver->createDeviceDependentTextureCubemap("five", five), nullptr);
	EXPECT_TRUE(log.saw("createDeviceDependentTextureCubemap: image array 5 != 6"));
	IImage* other = driver->createImage(ECF_R8G8B8, core::dimension2d<u32>(4, 2));
	IImage* kept = faces[3];
	faces[3] = other;
	EXPECT_EQ(driver->createDeviceDependentTextureCubemap("mixed", faces), nullptr);
	EXPECT_TRUE(log.saw("createDeviceDependentTextureCubemap: images do not have same dim/format"));
	faces[3] = kept;
	other->drop();
	for (u32 f = 0; f < 6; ++f)
		faces[f]->drop();
}

TEST_F(TextureTest, RenderTargetTexturesClearAndLockInColourOrder)
{
	ITexture* target = driver->addRenderTargetTexture(core::dimension2d<u32>(16, 8), "Target", ECF_A8R8G8B8);
	ASSERT_NE(target, nullptr);
	EXPECT_TRUE(target->isRenderTarget());
	EXPECT_EQ(target->getColorFormat(), ECF_A8R8G8B8);
	EXPECT_EQ(target->getSampleCount(), 1u);
	EXPECT_EQ(target->getType(), ETT_2D);
	EXPECT_EQ(driver->getTextureCount(), 1u) << "the cache keeps render targets";
	EXPECT_EQ(driver->findTexture("Target"), target);

	// Stored red first, but locks see blue, green, red, alpha like every A8R8G8B8 texture.
	EXPECT_TRUE(driver->clearTexture(target, SColor(0x80, 0xFF, 0x40, 0x20)));
	const u8* bytes = static_cast<const u8*>(target->lock(ETLM_READ_ONLY));
	ASSERT_NE(bytes, nullptr);
	EXPECT_EQ(bytes[0], 0x20);
	EXPECT_EQ(bytes[1], 0x40);
	EXPECT_EQ(bytes[2], 0xFF);
	EXPECT_EQ(bytes[3], 0x80);
	EXPECT_EQ(bytes[16 * 8 * 4 - 2], 0xFF);
	target->unlock();

	// A read-write lock puts back what it read, swapped back to the stored order.
	u32* pixels = static_cast<u32*>(target->lock(ETLM_READ_WRITE));
	ASSERT_NE(pixels, nullptr);
	pixels[3] = 0xFF112233u;
	target->unlock();
	EXPECT_EQ(pixelOf(target, 0, 3, 0), 0xFF112233u);
	EXPECT_EQ(pixelOf(target, 0, 2, 0), 0x80FF4020u);

	// Half floats take the colour as normalised channels.
	ITexture* half = driver->addRenderTargetTexture(core::dimension2d<u32>(4, 4), "half", ECF_A16B16G16R16F, ETT_2D, 1);
	ASSERT_NE(half, nullptr);
	EXPECT_TRUE(driver->clearTexture(half, SColor(128, 255, 0, 0)));
	const u16* channels = static_cast<const u16*>(half->lock(ETLM_READ_ONLY));
	ASSERT_NE(channels, nullptr);
	EXPECT_EQ(rdHalfToFloat(channels[0]), 1.f);
	EXPECT_EQ(rdHalfToFloat(channels[1]), 0.f);
	EXPECT_EQ(rdHalfToFloat(channels[2]), 0.f);
	EXPECT_NEAR(rdHalfToFloat(channels[3]), 0.502f, 0.001f);
	half->unlock();

	// A cube render target clears every face.
	ITexture* cube = driver->addRenderTargetTextureCubemap(8, "cube", ECF_A8R8G8B8);
	ASSERT_NE(cube, nullptr);
	EXPECT_EQ(cube->getType(), ETT_CUBEMAP);
	driver->clearTexture(cube, SColor(255, 1, 2, 3));
	SRdTextureLockInfo info;
	SRdTextureLock* lock = driver->lockTexture(cube, ETLM_READ_ONLY, 0, 5, &info);
	ASSERT_NE(lock, nullptr);
	EXPECT_EQ(static_cast<const u32*>(info.data)[63], 0xFF010203u);
	driver->unlockTexture(lock);

	// Multisampled targets cannot be copied to memory: the lock is refused.
	ITexture* msaa = driver->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "msaa", ECF_A8R8G8B8, ETT_2D, 4);
	ASSERT_NE(msaa, nullptr);
	EXPECT_EQ(msaa->getSampleCount(), 4u);
	EXPECT_EQ(msaa->lock(ETLM_READ_ONLY), nullptr);

	ITexture* depth = driver->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "depth", ECF_D24S8, ETT_2D, 1);
	ASSERT_NE(depth, nullptr);
	EXPECT_EQ(depth->getColorFormat(), ECF_D24S8);

	// Formats a render target cannot have; nothing joins the cache.
	const u32 count = driver->getTextureCount();
	EXPECT_EQ(driver->addRenderTargetTexture(core::dimension2d<u32>(4, 4), "bad", ECF_R16G16, ETT_2D, 1), nullptr);
	EXPECT_TRUE(log.saw("addRenderTargetTexture: image format 27 not supported"));
	EXPECT_EQ(driver->addRenderTargetTexture(core::dimension2d<u32>(4, 4), "bad", ECF_R5G6B5, ETT_2D, 1), nullptr);
	EXPECT_EQ(driver->getTextureCount(), count);

	// A texture the driver does not own is not cleared, and the answer is still true.
	EXPECT_TRUE(driver->clearTexture(nullptr, SColor(255, 0, 0, 0)));
}

TEST_F(TextureTest, RenderTargetsSwitchAndShareDepthTextures)
{
	ITexture* a = driver->addRenderTargetTexture(core::dimension2d<u32>(16, 8), "a", ECF_A8R8G8B8);
	ITexture* b = driver->addRenderTargetTexture(core::dimension2d<u32>(16, 8), "b", ECF_A8R8G8B8);
	ITexture* c = driver->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "c", ECF_A8R8G8B8);
	ITexture* msaa = driver->addRenderTargetTexture(core::dimension2d<u32>(16, 8), "msaa", ECF_A8R8G8B8, ETT_2D, 4);
	ASSERT_TRUE(a && b && c && msaa);
	EXPECT_TRUE(driver->isDrawingToBackBuffer());
	EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(32, 32));

	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 255)));
	EXPECT_TRUE(driver->setRenderTarget(a, ECBF_COLOR | ECBF_DEPTH, SColor(255, 255, 0, 0)));
	EXPECT_FALSE(driver->isDrawingToBackBuffer());
	EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(16, 8));
	EXPECT_EQ(driver->getDepthTextureCount(), 1u);
	ITexture* depth = driver->findTexture("IRR_DEPTH_STENCIL");
	ASSERT_NE(depth, nullptr);
	EXPECT_EQ(depth->getColorFormat(), ECF_D24S8);

	EXPECT_TRUE(driver->setRenderTarget(b, ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 255, 0)));
	EXPECT_EQ(driver->getDepthTextureCount(), 1u) << "same size, same depth texture";
	EXPECT_TRUE(driver->setRenderTarget(c, ECBF_COLOR | ECBF_DEPTH, SColor(255, 255, 255, 255)));
	EXPECT_EQ(driver->getDepthTextureCount(), 2u);
	EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(8, 8));
	// The same size with four samples needs a depth texture of four samples.
	EXPECT_TRUE(driver->setRenderTarget(msaa, ECBF_COLOR | ECBF_DEPTH, SColor(255, 9, 9, 9)));
	EXPECT_EQ(driver->getDepthTextureCount(), 3u);

	EXPECT_TRUE(driver->setRenderTarget(nullptr, ECBF_COLOR, SColor(255, 255, 255, 0)));
	EXPECT_TRUE(driver->isDrawingToBackBuffer());
	EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(32, 32));
	ASSERT_TRUE(driver->endScene());

	EXPECT_EQ(pixelOf(a, 0, 15, 7), 0xFFFF0000u);
	EXPECT_EQ(pixelOf(b, 0, 0, 0), 0xFF00FF00u);
	EXPECT_EQ(pixelOf(c, 0, 7, 7), 0xFFFFFFFFu);
	IImage* shot = driver->createScreenShot();
	ASSERT_NE(shot, nullptr);
	EXPECT_EQ(shot->getPixel(31, 31).color, 0xFFFFFF00u);
	shot->drop();

	// Emptying the cache does not free the depth textures the driver still uses.
	driver->removeAllTextures();
	ASSERT_TRUE(driver->beginScene(0));
	EXPECT_TRUE(driver->setRenderTarget(nullptr, ECBF_DEPTH));
	ASSERT_TRUE(driver->endScene());
}

TEST_F(TextureTest, RenderTargetObjectsPickCubeFacesAndOwnTheirList)
{
	ITexture* cube = driver->addRenderTargetTextureCubemap(4, "cube", ECF_A8R8G8B8);
	ITexture* flat = driver->addRenderTargetTexture(core::dimension2d<u32>(4, 4), "flat", ECF_A8R8G8B8);
	ITexture* depth = driver->addRenderTargetTexture(core::dimension2d<u32>(4, 4), "depth", ECF_D24S8, ETT_2D, 1);
	ASSERT_TRUE(cube && flat && depth);
	driver->clearTexture(cube, SColor(0, 0, 0, 0));

	IRenderTarget* target = driver->addRenderTarget();
	ASSERT_NE(target, nullptr);
	core::array<ITexture*> textures;
	textures.push_back(flat);
	textures.push_back(cube);
	core::array<E_CUBE_SURFACE> faces;
	faces.push_back(ECS_POSX); // ignored: the flat texture has no faces
	faces.push_back(ECS_NEGY);
	target->setTexture(textures, depth, faces);
	EXPECT_EQ(target->getCubeSurfaces().size(), 2u);
	EXPECT_EQ(target->getCubeSurfaces()[1], ECS_NEGY);

	ASSERT_TRUE(driver->beginScene(0));
	EXPECT_TRUE(driver->setRenderTargetEx(target, ECBF_COLOR | ECBF_DEPTH, SColor(255, 10, 20, 30)));
	EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(4, 4));

	// A depth-only target takes its size from the depth texture.
	IRenderTarget* depthOnly = driver->addRenderTarget();
	depthOnly->setTexture(core::array<ITexture*>(), depth);
	EXPECT_TRUE(driver->setRenderTargetEx(depthOnly, ECBF_DEPTH));
	EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<u32>(4, 4));

	// More than eight colour textures: an error, and the first eight are used.
	IRenderTarget* wide = driver->addRenderTarget();
	core::array<ITexture*> nine;
	for (u32 i = 0; i < 9; ++i)
		nine.push_back(flat);
	wide->setTexture(nine, nullptr);
	EXPECT_TRUE(driver->setRenderTargetEx(wide, 0));
	EXPECT_TRUE(log.saw("CRdD3D12Driver::setRenderTargetEx: 9 colour textures, only 8 are used"));

	// Removing the current target returns drawing to the back buffer.
	driver->removeRenderTarget(wide);
	EXPECT_TRUE(driver->isDrawingToBackBuffer());
	driver->removeRenderTarget(wide); // no longer listed: nothing happens
	driver->removeRenderTarget(nullptr);
	ASSERT_TRUE(driver->endScene());

	for (u32 f = 0; f < 6; ++f)
	{
		SRdTextureLockInfo info;
		SRdTextureLock* lock = driver->lockTexture(cube, ETLM_READ_ONLY, 0, f, &info);
		ASSERT_NE(lock, nullptr);
		EXPECT_EQ(static_cast<const u32*>(info.data)[5], f == ECS_NEGY ? 0xFF0A141Eu : 0u) << "face " << f;
		driver->unlockTexture(lock);
	}
	EXPECT_EQ(pixelOf(flat, 0, 3, 3), 0xFF0A141Eu);

	// After removing every target the texture target is made again on its next use.
	driver->removeAllRenderTargets();
	ASSERT_TRUE(driver->beginScene(0));
	EXPECT_TRUE(driver->setRenderTarget(flat, ECBF_COLOR, SColor(255, 1, 1, 1)));
	EXPECT_TRUE(driver->setRenderTarget(nullptr, 0));
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(pixelOf(flat, 0, 0, 0), 0xFF010101u);
}

TEST_F(TextureTest, CopyTextureResolvesMultisampledTargets)
{
	ITexture* msaa = driver->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "msaa", ECF_A8R8G8B8, ETT_2D, 4);
	ITexture* single = driver->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "single", ECF_A8R8G8B8, ETT_2D, 1);
	ITexture* other = driver->addRenderTargetTexture(core::dimension2d<u32>(4, 4), "other", ECF_A8R8G8B8, ETT_2D, 1);
	ITexture* depth = driver->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "depth", ECF_D24S8, ETT_2D, 4);
	ASSERT_TRUE(msaa && single && other && depth);
	driver->clearTexture(single, SColor(0, 0, 0, 0));

	ASSERT_TRUE(driver->beginScene(0));
	EXPECT_TRUE(driver->setRenderTarget(msaa, ECBF_COLOR, SColor(255, 200, 100, 50)));
	EXPECT_TRUE(driver->copyTexture(msaa, single)) << "a resolve answers true";
	EXPECT_FALSE(driver->isDrawingToBackBuffer()) << "a resolve leaves the target alone";

	// A drawn copy leaves the back buffer current, whatever was current before.
	EXPECT_FALSE(driver->copyTexture(single, other));
	EXPECT_TRUE(driver->isDrawingToBackBuffer());
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(pixelOf(single, 0, 0, 0), 0xFFC86432u);
	EXPECT_EQ(pixelOf(single, 0, 7, 7), 0xFFC86432u);

	EXPECT_FALSE(driver->copyTexture(depth, single));
	EXPECT_TRUE(log.saw("CRdD3D12Driver::copyTexture: depth textures cannot be copied"));

	// The copy target goes with every other target and comes back when needed.
	driver->removeAllRenderTargets();
	ASSERT_TRUE(driver->beginScene(0));
	EXPECT_FALSE(driver->copyTexture(single, other));
	EXPECT_TRUE(driver->isDrawingToBackBuffer());
	ASSERT_TRUE(driver->endScene());
}
