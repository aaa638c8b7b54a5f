// The GPU kit on lavapipe: clears, uploads and read-backs of every format, read-back in the
// middle of recorded work, resolves, deferred release and steady memory over many frames.
#include "GpuTestSupport.h"

#include <algorithm>
#include <cstring>
#include <numeric>

using namespace rdkit;

namespace
{
const uint32_t GuardWord = 0xC0FFEE42u;

ITexture* makeTexture(IDevice* device, Format format, uint32_t width, uint32_t height, uint32_t mips = 1,
	uint32_t depthOrArray = 0, bool cube = false, uint32_t samples = 1, bool renderTarget = false)
{
	STextureDesc desc;
	desc.width = width;
	desc.height = height;
	desc.mipLevels = mips;
	desc.depthOrArraySize = depthOrArray;
	desc.isCubeMap = cube;
	desc.sampleCount = samples;
	desc.format = format;
	desc.isRenderTarget = renderTarget;
	desc.debugName = "test";
	return device->createTexture(desc);
}

std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
	std::vector<uint8_t> bytes(size);
	for (size_t i = 0; i < size; ++i)
		bytes[i] = uint8_t(seed + i * 7);
	return bytes;
}

std::vector<uint32_t> readRgba8(IDevice* device, ITexture* texture, uint32_t subresource = 0)
{
	const uint32_t w = texture->getDesc().width, h = texture->getDesc().height;
	std::vector<uint32_t> pixels(size_t(w) * h + 1, 0);
	pixels.back() = GuardWord;
	EXPECT_TRUE(device->readTexture(texture, subresource, pixels.data(), w * 4));
	EXPECT_EQ(pixels.back(), GuardWord);
	pixels.pop_back();
	return pixels;
}

// Little-endian bytes R, G, B, A read as one word.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
	return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

bool allEqual(const std::vector<uint32_t>& pixels, uint32_t value)
{
	for (uint32_t p : pixels)
		if (p != value)
			return false;
	return !pixels.empty();
}
} // namespace

TEST_F(KitTest, ClearedRenderTargetReadsBackTheColour)
{
	ITexture* target = makeTexture(device, Format::R8G8B8A8_UNORM, 64, 64, 1, 0, false, 1, true);
	ASSERT_NE(target, nullptr);
	const float colour[4] = { 51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f };
	device->clearTextureFloat(target, colour);
	device->executeCommandList();
	EXPECT_TRUE(allEqual(readRgba8(device, target), rgba(51, 102, 153, 255)));
	target->drop();
}

// Every format the driver passes: an exact rowPitch x height round trip of a pattern through a
// mip level (and a cube face), with the bytes behind the read region left alone.
TEST_F(KitTest, WriteReadRoundTripPerFormatMipAndFace)
{
	const Format formats[] = { Format::R8_UINT, Format::R8_UNORM, Format::R8G8_UNORM, Format::R16_UINT,
		Format::R16_UNORM, Format::R16_FLOAT, Format::R8G8B8A8_UNORM, Format::B8G8R8A8_UNORM,
		Format::R8G8B8A8_UNORM_SRGB, Format::B8G8R8A8_UNORM_SRGB, Format::R16G16_UINT, Format::R16G16_FLOAT,
		Format::R32_UINT, Format::R32_FLOAT, Format::R16G16B16A16_FLOAT, Format::R32G32_FLOAT,
		Format::R32G32B32A32_FLOAT };
	for (Format format : formats)
	{
		const SFormatInfo* info = getFormatInfo(format);
		ASSERT_NE(info, nullptr);
		SCOPED_TRACE(info->name);
		for (bool cube : { false, true })
		{
			const uint32_t size = 8, mips = 3;
			ITexture* texture = makeTexture(device, format, size, size, mips, cube ? 6 : 0, cube);
			ASSERT_NE(texture, nullptr);
			// Mip 1 of face 3 for the cube, mip 1 for the flat texture.
			const uint32_t subresource = cube ? 1 + 3 * mips : 1;
			const uint32_t levelSize = size >> 1;
			const size_t rowPitch = levelSize * info->bytesPerTexel;
			const std::vector<uint8_t> data = pattern(rowPitch * levelSize, uint8_t(unsigned(format) * 3 + cube));
			device->writeTexture(texture, subresource, data.data(), rowPitch, 0);
			std::vector<uint8_t> back(data.size() + 4, 0);
			std::memcpy(back.data() + data.size(), &GuardWord, 4);
			ASSERT_TRUE(device->readTexture(texture, subresource, back.data(), rowPitch));
			uint32_t guard = 0;
			std::memcpy(&guard, back.data() + data.size(), 4);
			EXPECT_EQ(guard, GuardWord);
			back.resize(data.size());
			// Half floats may hold NaN patterns the GPU canonicalises only on arithmetic, never on copies.
			EXPECT_EQ(back, data) << (cube ? "cube" : "flat");
			texture->drop();
		}
	}
}

TEST_F(KitTest, VolumeTextureKeepsItsSlices)
{
	ITexture* volume = makeTexture(device, Format::R8G8B8A8_UNORM, 4, 4, 1, 4);
	ASSERT_NE(volume, nullptr);
	EXPECT_EQ(volume->getDesc().getDimension(), TextureDimension::Texture3D);
	const size_t rowPitch = 16, depthPitch = 64;
	const std::vector<uint8_t> data = pattern(depthPitch * 4, 9);
	device->writeTexture(volume, 0, data.data(), rowPitch, depthPitch);
	std::vector<uint8_t> back(data.size());
	ASSERT_TRUE(device->readTexture(volume, 0, back.data(), rowPitch));
	EXPECT_EQ(back, data);
	volume->drop();
}

TEST_F(KitTest, WiderRowPitchLeavesThePaddingAlone)
{
	ITexture* texture = makeTexture(device, Format::R8G8B8A8_UNORM, 3, 2);
	ASSERT_NE(texture, nullptr);
	const uint32_t pixels[2][4] = { { 1, 2, 3, 0xAAAAAAAA }, { 4, 5, 6, 0xBBBBBBBB } };
	device->writeTexture(texture, 0, pixels, 16, 0);
	uint32_t back[2][4];
	std::memset(back, 0x5A, sizeof(back));
	ASSERT_TRUE(device->readTexture(texture, back, 16));
	EXPECT_EQ(back[0][0], 1u);
	EXPECT_EQ(back[0][2], 3u);
	EXPECT_EQ(back[1][2], 6u);
	EXPECT_EQ(back[0][3], 0x5A5A5A5Au);
	EXPECT_EQ(back[1][3], 0x5A5A5A5Au);
	texture->drop();
}

// Read-back in the middle of recorded work: what was recorded before is visible, and recording
// goes on afterwards in order.
TEST_F(KitTest, ReadBackInTheMiddleOfAFrame)
{
	ITexture* target = makeTexture(device, Format::R8G8B8A8_UNORM, 64, 64, 1, 0, false, 1, true);
	ASSERT_NE(target, nullptr);
	const float red[4] = { 1, 0, 0, 1 };
	const float blue[4] = { 0, 0, 1, 1 };
	device->clearTextureFloat(target, red);
	EXPECT_TRUE(allEqual(readRgba8(device, target), rgba(255, 0, 0, 255)));
	device->clearTextureFloat(target, blue);
	EXPECT_TRUE(allEqual(readRgba8(device, target), rgba(0, 0, 255, 255)));

	// An upload recorded after a clear wins over it; a clear after the upload wins over that.
	std::vector<uint32_t> ones(64 * 64, rgba(1, 2, 3, 4));
	device->writeTexture(target, 0, ones.data(), 64 * 4, 0);
	EXPECT_TRUE(allEqual(readRgba8(device, target), rgba(1, 2, 3, 4)));
	device->writeTexture(target, 0, ones.data(), 64 * 4, 0);
	device->clearTextureFloat(target, red);
	const uint64_t frame = device->executeCommandList();
	EXPECT_TRUE(device->waitForSubmission(frame, 10ull * 1000 * 1000 * 1000));
	EXPECT_TRUE(allEqual(readRgba8(device, target), rgba(255, 0, 0, 255)));
	target->drop();
}

TEST_F(KitTest, ClearTextureUIntSemantics)
{
	ITexture* colour = makeTexture(device, Format::R8G8B8A8_UNORM, 4, 4, 1, 0, false, 1, true);
	ITexture* integer = makeTexture(device, Format::R32_UINT, 4, 4);
	ASSERT_TRUE(colour && integer);
	device->clearTextureUInt(colour, 0x80FF4000u); // packed colour: alpha 128, red 255, green 64, blue 0
	device->clearTextureUInt(integer, 0xDEADBEEFu);
	EXPECT_TRUE(allEqual(readRgba8(device, colour), rgba(255, 64, 0, 128)));
	uint32_t values[16];
	ASSERT_TRUE(device->readTexture(integer, values, 16));
	for (uint32_t v : values)
		EXPECT_EQ(v, 0xDEADBEEFu);
	colour->drop();
	integer->drop();
}

TEST_F(KitTest, DepthClearsReadBackAsDepth)
{
	ITexture* d24 = makeTexture(device, Format::D24_UNORM_S8_UINT, 8, 8, 1, 0, false, 1, true);
	ITexture* d32 = makeTexture(device, Format::D32_FLOAT, 8, 8, 1, 0, false, 1, true);
	ASSERT_TRUE(d24 && d32);
	device->clearDepthStencil(d24, 0, true, 1.0f, true, 0);
	const float half[4] = { 0.5f, 0, 0, 0 };
	device->clearTextureFloat(d32, half);
	uint32_t depth24[64];
	float depth32[64];
	ASSERT_TRUE(device->readTexture(d24, depth24, 32));
	ASSERT_TRUE(device->readTexture(d32, depth32, 32));
	for (int i = 0; i < 64; ++i)
	{
		EXPECT_EQ(depth24[i] & 0xFFFFFFu, 0xFFFFFFu);
		EXPECT_EQ(depth32[i], 0.5f);
	}
	d24->drop();
	d32->drop();
}

TEST_F(KitTest, MultisampleResolveReadsTheClearColour)
{
	ITexture* msaa = makeTexture(device, Format::R8G8B8A8_UNORM, 16, 16, 1, 0, false, 4, true);
	ITexture* single = makeTexture(device, Format::R8G8B8A8_UNORM, 16, 16, 1, 0, false, 1, true);
	ASSERT_TRUE(msaa && single);
	const float colour[4] = { 0, 1, 0, 1 };
	device->clearTextureFloat(msaa, colour);
	device->resolveTexture(single, 0, msaa, 0);
	EXPECT_TRUE(allEqual(readRgba8(device, single), rgba(0, 255, 0, 255)));
	// A multisampled texture cannot be read directly: an error, not a crash.
	errors.expectErrors = true;
	uint32_t pixels[256];
	EXPECT_FALSE(device->readTexture(msaa, pixels, 64));
	EXPECT_EQ(errors.take().size(), 1u);
	msaa->drop();
	single->drop();
}

TEST_F(KitTest, FailedCreationsReportAndAnswerNull)
{
	errors.expectErrors = true;
	struct SCase
	{
		const char* what;
		STextureDesc desc;
	};
	std::vector<SCase> cases(5);
	cases[0].what = "unknown format";
	cases[0].desc.format = Format(3);
	cases[1].what = "three samples";
	cases[1].desc.format = Format::R8G8B8A8_UNORM;
	cases[1].desc.sampleCount = 3;
	cases[2].what = "more mips than the size has";
	cases[2].desc.format = Format::R8G8B8A8_UNORM;
	cases[2].desc.width = cases[2].desc.height = 4;
	cases[2].desc.mipLevels = 4;
	cases[3].what = "non-square cube";
	cases[3].desc.format = Format::R8G8B8A8_UNORM;
	cases[3].desc.width = 4;
	cases[3].desc.height = 8;
	cases[3].desc.isCubeMap = true;
	cases[4].what = "zero width";
	cases[4].desc.format = Format::R8G8B8A8_UNORM;
	cases[4].desc.width = 0;
	for (const SCase& c : cases)
	{
		EXPECT_EQ(device->createTexture(c.desc), nullptr) << c.what;
		EXPECT_EQ(errors.take().size(), 1u) << c.what;
	}
	SBufferDesc empty;
	EXPECT_EQ(device->createBuffer(empty), nullptr);
	EXPECT_EQ(errors.take().size(), 1u);
}

TEST_F(KitTest, BuffersAndConstantBufferVersions)
{
	SBufferDesc desc;
	desc.byteSize = 256;
	desc.isVertexBuffer = true;
	const std::vector<uint8_t> initial = pattern(256, 1);
	IBuffer* buffer = device->createBuffer(desc, initial.data());
	ASSERT_NE(buffer, nullptr);
	const std::vector<uint8_t> patch = pattern(32, 200);
	device->writeBuffer(buffer, patch.data(), patch.size(), 64);
	std::vector<uint8_t> back(256);
	ASSERT_TRUE(device->readBuffer(buffer, back.data(), back.size()));
	std::vector<uint8_t> expected = initial;
	std::copy(patch.begin(), patch.end(), expected.begin() + 64);
	EXPECT_EQ(back, expected);

	IBuffer* constants = device->createConstantBuffer(16, "constants");
	ASSERT_NE(constants, nullptr);
	const float first[4] = { 1, 2, 3, 4 };
	const float second[4] = { 5, 6, 7, 8 };
	device->writeConstantBuffer(constants, first, sizeof(first));
	device->writeConstantBuffer(constants, second, sizeof(second));
	float newest[4];
	ASSERT_TRUE(device->readBuffer(constants, newest, sizeof(newest)));
	EXPECT_EQ(std::memcmp(newest, second, sizeof(second)), 0);

	errors.expectErrors = true;
	device->writeBuffer(buffer, patch.data(), patch.size(), 240); // runs past the end
	EXPECT_EQ(errors.take().size(), 1u);
	constants->drop();
	buffer->drop();
}

// A texture dropped while recorded work still uses it lives on until that work is done; the
// validation layer would report destroying it earlier.
TEST_F(KitTest, DeferredReleaseWaitsForTheGpu)
{
	ITexture* texture = makeTexture(device, Format::R8G8B8A8_UNORM, 32, 32, 1, 0, false, 1, true);
	ASSERT_NE(texture, nullptr);
	const float colour[4] = { 1, 1, 0, 1 };
	device->clearTextureFloat(texture, colour);
	const SStatistics before = device->getStatistics();
	texture->drop();
	SStatistics after = device->getStatistics();
	EXPECT_EQ(after.liveTextures, before.liveTextures - 1);
	EXPECT_EQ(after.pendingReleases, before.pendingReleases + 1);
	device->runGarbageCollection(); // the work is not even submitted: nothing may go
	EXPECT_EQ(device->getStatistics().pendingReleases, after.pendingReleases);
	device->waitForIdle();
	device->runGarbageCollection();
	EXPECT_EQ(device->getStatistics().pendingReleases, 0u);
}

TEST_F(KitTest, HandlesKeepTheDeviceAlive)
{
	ITexture* texture = makeTexture(device, Format::R8G8B8A8_UNORM, 8, 8);
	ASSERT_NE(texture, nullptr);
	IDevice* kept = device;
	device->drop(); // the caller lets go first
	device = nullptr;
	const float colour[4] = { 0, 0, 0, 1 };
	kept->clearTextureFloat(texture, colour);
	EXPECT_TRUE(allEqual(readRgba8(kept, texture), rgba(0, 0, 0, 255)));
	texture->drop(); // the last reference: the device goes with it, cleanly for the validation layer
}

// Many frames of uploads and short-lived textures: staging memory and pending releases stay
// bounded and no frame fence waits for ever.
TEST_F(KitTest, LongRunKeepsMemoryFlat)
{
	const int slots = 4;
	std::vector<IFence*> fences;
	for (int i = 0; i < slots; ++i)
		fences.push_back(device->createFence(true));
	// 256 KiB per frame: 75 MiB over the run, which staging chunks must absorb by reuse.
	const uint32_t size = 256;
	const std::vector<uint8_t> data = pattern(size * size * 4, 3);
	uint32_t mostChunks = 0;
	for (int frame = 0; frame < 300; ++frame)
	{
		IFence* fence = fences[frame % slots];
		ASSERT_TRUE(fence->wait(10ull * 1000 * 1000 * 1000)) << "frame " << frame;
		fence->reset();
		device->runGarbageCollection();
		ITexture* texture = makeTexture(device, Format::R8G8B8A8_UNORM, size, size);
		device->writeTexture(texture, 0, data.data(), size * 4, 0);
		texture->drop();
		SExecuteDesc execute;
		execute.signalFence = fence;
		device->executeCommandList(&execute);
		mostChunks = std::max(mostChunks, device->getStatistics().uploadChunks);
	}
	const SStatistics end = device->getStatistics();
	EXPECT_EQ(end.liveTextures, 0u);
	// Four frames in flight at 256 KiB fit in a few 4 MiB chunks.
	EXPECT_LE(mostChunks, 3u);
	EXPECT_LE(end.pendingReleases, uint32_t(slots + 1));
	for (IFence* fence : fences)
	{
		EXPECT_TRUE(fence->wait(10ull * 1000 * 1000 * 1000));
		fence->drop();
	}
}

// Frames of small constant versions go round one staging chunk many times while the GPU keeps
// up: no second chunk, whose pages a long run would fault in long after its start.
TEST_F(KitTest, SmallUploadsOfManyFramesKeepToOneChunk)
{
	IBuffer* constants = device->createConstantBuffer(4096, "frame constants");
	ASSERT_NE(constants, nullptr);
	const std::vector<uint8_t> data = pattern(4096, 5);
	// 60 KiB a frame, six chunks' worth over the run: a chunk fills in the middle of a frame.
	for (int frame = 0; frame < 400; ++frame)
	{
		for (int draw = 0; draw < 15; ++draw)
			device->writeConstantBuffer(constants, data.data(), data.size());
		ASSERT_TRUE(device->waitForSubmission(device->executeCommandList(), 10ull * 1000 * 1000 * 1000));
	}
	EXPECT_EQ(device->getStatistics().uploadChunks, 1u);
	constants->drop();
}

// Uploads of one recording that go round the end of the staging chunk land beside each other,
// never over those still waiting for the GPU, before or after the chunk's end.
TEST_F(KitTest, UploadsAroundTheChunksEndKeepTheirOwnBytes)
{
	const uint32_t size = 256; // 256 KiB a texture, sixteen to the 4 MiB chunk
	ITexture* scratch = makeTexture(device, Format::R8G8B8A8_UNORM, size, size);
	ASSERT_NE(scratch, nullptr);
	// A finished frame takes the head to 0.75 MiB.
	const std::vector<uint8_t> filler = pattern(size * size * 4, 1);
	for (int upload = 0; upload < 3; ++upload)
		device->writeTexture(scratch, 0, filler.data(), size * 4, 0);
	ASSERT_TRUE(device->waitForSubmission(device->executeCommandList(), 10ull * 1000 * 1000 * 1000));
	// Then twenty uploads in one recording: thirteen up to the chunk's end, three from its start
	// up to the first of this recording, and four in a second chunk.
	std::vector<ITexture*> textures;
	for (uint8_t seed = 0; seed < 20; ++seed)
	{
		textures.push_back(makeTexture(device, Format::R8G8B8A8_UNORM, size, size));
		ASSERT_NE(textures.back(), nullptr);
		device->writeTexture(textures.back(), 0, pattern(size * size * 4, uint8_t(12 * seed + 2)).data(), size * 4, 0);
	}
	device->executeCommandList();
	EXPECT_EQ(device->getStatistics().uploadChunks, 2u);
	for (uint8_t seed = 0; seed < 20; ++seed)
	{
		const std::vector<uint8_t> expected = pattern(size * size * 4, uint8_t(12 * seed + 2));
		const std::vector<uint32_t> pixels = readRgba8(device, textures[seed]);
		EXPECT_EQ(0, std::memcmp(pixels.data(), expected.data(), expected.size())) << "texture " << int(seed);
		textures[seed]->drop();
	}
	scratch->drop();
}
