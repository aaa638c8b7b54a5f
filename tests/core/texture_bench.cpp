// Decoding a large run-length HDR picture, and baking a 100,000-vertex mesh into a half-float
// texture image, each against a plain copy of the same bytes in the same run.
#include "CRyImageLoaderHDR.h"
#include "CRyTextureManager.h"

#include "ImageFixtureWriter.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
// Best of several runs, in seconds: the least disturbed by the other work on the machine.
double bestOf(int runs, const std::function<void()>& work)
{
	double best = 1e30;
	for (int i = 0; i < runs; ++i)
	{
		const auto start = std::chrono::steady_clock::now();
		work();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	return best;
}

// The copy makes its destination each time, as the work measured against it must.
double copySeconds(size_t bytes, int runs)
{
	std::vector<u8> source(bytes, 0x5A);
	for (size_t i = 0; i < bytes; i += 4096)
		source[i] = u8(i >> 12);
	return bestOf(runs, [&] {
		u8* target = new u8[bytes];
		std::memcpy(target, source.data(), bytes);
		asm volatile("" : : "r"(target) : "memory");
		delete[] target;
	});
}

class TextureBench : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(Device, nullptr);
		Device->getLogger()->setLogLevel(ELL_NONE);
	}
	void TearDown() override { Device->drop(); }
	IrrlichtDevice* Device = nullptr;
};

TEST_F(TextureBench, HdrDecodeAgainstCopy)
{
	// 2048 x 2048: smooth gradients (long runs) beside noisy channels (literals), as in sky maps.
	const u32 size = 2048;
	std::string file = hdrHeader(size, size);
	std::vector<u8> line(size * 4);
	u32 noise = 1;
	for (u32 y = 0; y < size; ++y)
	{
		for (u32 x = 0; x < size; ++x)
		{
			noise = noise * 1103515245u + 12345u;
			line[x * 4 + 0] = u8(x / 16);
			line[x * 4 + 1] = u8(noise >> 24);
			line[x * 4 + 2] = u8((x + y) / 64);
			line[x * 4 + 3] = u8(128 + (y / 512));
		}
		file += rgbeRleScanline(line);
	}
	IImageLoader* loader = createRyImageLoaderHDR(Device->getVideoDriver());
	const double decode = bestOf(5, [&] {
		io::IReadFile* f = Device->getFileSystem()->createMemoryReadFile(&file[0], s32(file.size()), "bench.hdr");
		IImage* image = loader->loadImage(f);
		f->drop();
		ASSERT_NE(image, nullptr);
		image->drop();
	});
	loader->drop();
	const size_t imageBytes = size_t(size) * size * 8;
	const double copy = copySeconds(imageBytes, 5);
	const double ratio = decode / copy;
	std::printf("HDR decode %ux%u (%zu file bytes): %.2f ms; copy of the %zu image bytes: %.2f ms; ratio %.2f (bar 10)\n",
		size, size, file.size(), decode * 1e3, imageBytes, copy * 1e3, ratio);
	EXPECT_LT(ratio, 10.0);
}

TEST_F(TextureBench, MeshVertexBakeAgainstCopy)
{
	scene::SMesh* mesh = new scene::SMesh();
	u32 total = 0;
	for (u32 b = 0; b < 2; ++b)
	{
		scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
		for (u32 i = 0; i < 50000; ++i, ++total)
			buffer->Vertices.push_back(S3DVertex(f32(i) * 0.01f, f32(b), f32(i % 97), 0.f, 0.f, 1.f, SColor(0), 0.f, 0.f));
		mesh->addMeshBuffer(buffer);
		buffer->drop();
	}
	CRyTextureManager manager(Device, nullptr, nullptr);
	const double bake = bestOf(5, [&] {
		IImage* image = manager.createMeshVertexImage(mesh, "bench", false, 1024, true);
		ASSERT_NE(image, nullptr);
		image->drop();
	});
	const size_t vertexBytes = size_t(total) * sizeof(S3DVertex);
	const double copy = copySeconds(vertexBytes, 5);
	const double ratio = bake / copy;
	std::printf("Mesh vertex bake of %u vertices with normals (halves): %.2f ms; copy of the %zu vertex bytes: %.3f ms; "
		"ratio %.2f (bar 40)\n", total, bake * 1e3, vertexBytes, copy * 1e3, ratio);
	EXPECT_LT(ratio, 40.0);
	mesh->drop();
}
} // namespace
