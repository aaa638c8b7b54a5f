// Loads PSK skeletons of 2,000 and 20,000 bones, as chains 200 bones deep and as one root with
// every other bone its child, and compares the time per bone: a loader whose work grows with the
// bone count keeps the ratio near 1; one that grows with its square makes it near 10. The bar
// is 3.
#include "CPSKMeshFileLoader.h"
#include "PskWriter.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace irr;

namespace
{
PskWriter skeleton(size_t bones, size_t chainLength)
{
	PskWriter w;
	w.Points = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 } };
	w.Wedges = { { 0, 0, 0, 0 }, { 1, 1, 0, 0 }, { 2, 1, 1, 0 } };
	w.Faces = { { { 0, 1, 2 }, 0 } };
	for (size_t i = 0; i < bones; ++i)
	{
		// bone i hangs below the one before it, except at the start of each chain, which hangs
		// below bone 0
		const int32_t parent = i == 0 ? 0 : (i % chainLength == 0 ? 0 : int32_t(i - 1));
		w.Bones.push_back({ "b" + std::to_string(i), parent, { 0, 0, 0, 1 }, { 0, 1, 0 } });
	}
	w.Weights = { { 1.0f, 2, int32_t(bones - 1) } };
	return w;
}

//! The best of three loads, in seconds per bone.
double secondsPerBone(IrrlichtDevice* device, scene::IMeshLoader* loader, size_t bones, size_t chainLength)
{
	const std::vector<uint8_t> bytes = skeleton(bones, chainLength).bytes();
	double best = 1e9;
	for (int run = 0; run < 3; ++run)
	{
		io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(const_cast<uint8_t*>(bytes.data()),
			s32(bytes.size()), "bench.psk", false);
		const auto start = std::chrono::steady_clock::now();
		scene::IAnimatedMesh* mesh = loader->createMesh(file);
		if (mesh)
			mesh->getMesh(0);
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		file->drop();
		EXPECT_NE(nullptr, mesh);
		if (mesh)
			mesh->drop();
	}
	return best / double(bones);
}
} // namespace

TEST(PskLoadBench, WorkGrowsWithTheBoneCount)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	device->getLogger()->setLogLevel(ELL_NONE);
	scene::IMeshLoader* loader = new scene::CPSKMeshFileLoader(device->getSceneManager(), device->getFileSystem());
	for (size_t chainLength : { size_t(200), size_t(1) })
	{
		const double small = secondsPerBone(device, loader, 2000, chainLength);
		const double large = secondsPerBone(device, loader, 20000, chainLength);
		const double ratio = large / small;
		std::printf("PSK load, chains of %zu: %.3g us per bone at 2000 bones, %.3g at 20000, ratio %.2f (bar 3)\n",
			chainLength, small * 1e6, large * 1e6, ratio);
		EXPECT_LT(ratio, 3.0) << "chains of " << chainLength;
	}
	loader->drop();
	device->drop();
}
