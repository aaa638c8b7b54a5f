// Deformation speed beside memcpy of the same vertex bytes in the same run: morph weights on a
// skinned mesh of 100,000 vertices (two buffers, four joint weights per vertex, two morphs over
// every vertex), animated or posed on one frame, against a copy of its deformable vertices; and point-cache frames on a mesh of
// 60,000 vertices, normals included, against a copy of its vertices.
#include "CRyMDDMesh.h"
#include "CRyMeshMorphMapRY.h"
#include "CRyMeshRY.h"
#include "CRyMorphMeshMorphMapRY.h"
#include "RmddEncoder.h"
#include "RyBeWriter.h"
#include "SceneTestSupport.h"

#include <ISkinnedMesh.h>
#include <SMesh.h>
#include <irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

using namespace irr;

namespace
{

//! This thread's processor time: the machine may be shared, and both sides are measured alike.
double cpuSeconds()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

//! Best of five runs of rounds calls of each, the two taking turns so that both meet the same
//! load on a shared machine.
template <class F, class G> void bestOfBoth(int rounds, F work, G copy, double& workSeconds, double& copySeconds)
{
	workSeconds = copySeconds = 1e9;
	for (int run = 0; run < 5; ++run)
	{
		double t0 = cpuSeconds();
		for (int r = 0; r < rounds; ++r)
			work(r);
		workSeconds = std::min(workSeconds, cpuSeconds() - t0);
		t0 = cpuSeconds();
		for (int r = 0; r < rounds; ++r)
			copy(r);
		copySeconds = std::min(copySeconds, cpuSeconds() - t0);
	}
}

void report(const char* what, u32 vertices, int rounds, double seconds, double copySeconds, double bar)
{
	const double ratio = seconds / copySeconds;
	std::printf("%s: %.1f M vertices/s, memcpy of the same vertex bytes %.1f M vertices/s, ratio %.2f (bar %.0f)\n", what,
		double(vertices) * rounds / seconds * 1e-6, double(vertices) * rounds / copySeconds * 1e-6, ratio, bar);
	EXPECT_LT(ratio, bar);
}

//! Morph weights on a skinned mesh whose joints move by position keys: over frames 0 to 10, or
//! (still) on frame 0 alone, where the mesh is posed at load and its morphs placed by that pose.
void benchMorphWeights(bool still, const char* what, double bar)
{
	const u32 kVertices = 100000;
	const u32 kPerBuffer = kVertices / 2;
	const u32 kJoints = 8;
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	scene::ISkinnedMesh* skin = device->getSceneManager()->createSkinnedMesh();
	for (u32 b = 0; b < 2; ++b)
	{
		scene::SSkinMeshBuffer* mb = skin->addMeshBuffer();
		for (u32 i = 0; i < kPerBuffer; ++i)
		{
			mb->Vertices_Standard.push_back(video::S3DVertex(f32(i % 300), f32(i / 300), f32(b), 0, 0, 1, 0xFFFFFFFF, 0, 0));
			mb->OriginalVerticesIndices.push_back(b * kPerBuffer + i);
		}
	}
	std::vector<scene::ISkinnedMesh::SJoint*> joints;
	for (u32 j = 0; j < kJoints; ++j)
	{
		joints.push_back(skin->addJoint());
		for (u32 k = 0; k < (still ? 1u : 2u); ++k)
		{
			scene::ISkinnedMesh::SPositionKey* key = skin->addPositionKey(joints[j]);
			key->frame = f32(k * 10);
			key->position.set(f32(k), f32(j), 0);
		}
	}
	for (u32 b = 0; b < 2; ++b)
		for (u32 i = 0; i < kPerBuffer; ++i)
			for (u32 w = 0; w < 4; ++w)
			{
				scene::ISkinnedMesh::SWeight* weight = skin->addWeight(joints[(i + w * 3) % kJoints]);
				weight->buffer_id = u16(b);
				weight->vertex_id = i;
				weight->strength = 0.25f;
			}
	skin->finalize();

	// Two morphs over every X-file vertex.
	std::vector<u32> indices(kVertices);
	std::vector<f32> offsets(3 * size_t(kVertices));
	for (u32 i = 0; i < kVertices; ++i)
	{
		indices[i] = i;
		offsets[3 * i] = 0.01f * f32(i % 7);
	}
	TRyMorphMapData* data = new TRyMorphMapData();
	const bool ordered[2] = { true, true };
	for (int m = 0; m < 2; ++m)
		ASSERT_TRUE(CRyMeshMorphMapRY::create(*data, skin, 2, ordered, kVertices, indices.data(), offsets.data(), offsets.data()));
	CRyMorphMeshMorphMapRY* morph = new CRyMorphMeshMorphMapRY(device->getSceneManager()->getMeshManipulator());
	ASSERT_TRUE(morph->setupSkinned(skin, data));
	const u32 numbers[2] = { 1, 2 };
	const int kRounds = 50;
	f32 checksum = 0;
	// memcpy of the same vertex bytes: the deformable copy's vertices (position, normal and
	// weights), which every call walks, copied from one block to another.
	const size_t bytes = size_t(kVertices) * sizeof(SRyVertexRY);
	std::vector<u8> source(bytes, 1), target(bytes);
	double seconds, copySeconds;
	bestOfBoth(kRounds, [&](int r) {
		const f32 weights[2] = { 0.5f + 0.01f * f32(r), 0.25f };
		morph->setMorphWeights(2, numbers, weights, f32(r % 10));
		checksum += morph->getMeshBuffer(r & 1)->getPosition(u32(r) * 997 % kPerBuffer).X;
	}, [&](int r) {
		source[size_t(r)] = u8(r);
		std::memcpy(target.data(), source.data(), bytes);
		checksum += target[size_t(r) * 13];
	}, seconds, copySeconds);
	report(what, kVertices, kRounds, seconds, copySeconds, bar);
	EXPECT_NE(0.0f, checksum);
	morph->drop();
	skin->drop();
	device->drop();
}

TEST(DeformBench, MorphWeightsOnASkinnedMesh)
{
	benchMorphWeights(false, "setMorphWeights, skinned", 8.0);
}

TEST(DeformBench, MorphWeightsOnASkinnedMeshPosedOnOneFrame)
{
	// Placed as the library placed the mesh at load, in its own scalar arithmetic, so that the
	// morphed vertices land exactly where a plain node draws the file's: a pass more than skinning.
	benchMorphWeights(true, "setMorphWeights, skinned and posed on one frame", 12.0);
}

TEST(DeformBench, PointCacheFramesWithNormals)
{
	const u32 kWidth = 240, kHeight = 250, kVertices = kWidth * kHeight;
	const int kCacheFrames = 4;
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	// A grid as the X loader gives it: one buffer, source indices, 16-bit triangles.
	scene::SMesh* grid = new scene::SMesh();
	scene::SSkinMeshBuffer* mb = new scene::SSkinMeshBuffer();
	for (u32 i = 0; i < kVertices; ++i)
	{
		mb->Vertices_Standard.push_back(video::S3DVertex(f32(i % kWidth), f32(i / kWidth), 0, 0, 0, 1, 0xFFFFFFFF, 0, 0));
		mb->OriginalVerticesIndices.push_back(i);
	}
	for (u32 y = 0; y + 1 < kHeight; ++y)
		for (u32 x = 0; x + 1 < kWidth; ++x)
		{
			const u16 a = u16(y * kWidth + x), b = u16(a + 1), c = u16(a + kWidth), d = u16(c + 1);
			for (u16 i : { a, b, c, b, d, c })
				mb->Indices.push_back(i);
		}
	grid->addMeshBuffer(mb);
	mb->drop();

	RmddEncoder enc(s32(kVertices), 0.001f);
	for (int f = 0; f < kCacheFrames; ++f)
	{
		RmddPositions pos;
		for (u32 i = 0; i < kVertices; ++i)
		{
			pos[0].push_back(f32(i % kWidth));
			pos[1].push_back(f32(i / kWidth));
			pos[2].push_back(0.1f * f32(f) * f32((i * 7) % 13));
		}
		ASSERT_TRUE(enc.addKeyFrame(f32(f), pos));
	}
	RyBeWriter pnts;
	pnts.tag("FORM");
	pnts.u32(0);
	pnts.tag("RPNT");
	pnts.u32(kVertices);
	for (u32 i = 0; i < kVertices; ++i)
		pnts.u32(i);
	const std::string dir = ::testing::TempDir() + "ryno_deform_bench_" + std::to_string(getpid());
	const std::string cacheName = dir + ".rmdd", pntsName = dir + ".rpnts";
	ASSERT_TRUE(enc.writeFile(cacheName));
	ASSERT_TRUE(ryWriteFileBytes(pntsName, pnts.Bytes));
	CRyMDDMesh* mesh = new CRyMDDMesh(device->getSceneManager()->getMeshManipulator());
	ASSERT_TRUE(mesh->setup(grid, device->getFileSystem(), pntsName.c_str(), cacheName.c_str()));
	std::remove(cacheName.c_str());
	std::remove(pntsName.c_str());

	const int kRounds = 100;
	f32 checksum = 0;
	// memcpy of the same vertex bytes: the mesh's vertices, which every call writes.
	const size_t bytes = size_t(kVertices) * sizeof(video::S3DVertex);
	std::vector<u8> source(bytes, 1), target(bytes);
	double seconds, copySeconds;
	bestOfBoth(kRounds, [&](int r) {
		mesh->setFrame(0.03f * f32(r));
		checksum += mesh->getMeshBuffer(0)->getNormal(u32(r) * 991 % kVertices).Z;
	}, [&](int r) {
		source[size_t(r)] = u8(r);
		std::memcpy(target.data(), source.data(), bytes);
		checksum += target[size_t(r) * 13];
	}, seconds, copySeconds);
	report("CRyMDDMesh::setFrame, normals included", kVertices, kRounds, seconds, copySeconds, 20.0);
	EXPECT_NE(0.0f, checksum);
	mesh->drop();
	grid->drop();
	device->drop();
}

} // namespace
