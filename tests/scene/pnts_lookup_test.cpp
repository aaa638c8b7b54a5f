// Point lookup per mesh buffer: each buffer vertex reaches its cache point through the X-file
// vertex it was made from.
#include "SRyPntsLookup.h"
#include "SceneTestSupport.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{

//! A skinned buffer (the kind the X loader makes) whose vertices came from the given X vertices.
scene::SSkinMeshBuffer* skinBuffer(const std::vector<u32>& sourceIndices)
{
	scene::SSkinMeshBuffer* mb = new scene::SSkinMeshBuffer();
	for (u32 s : sourceIndices)
	{
		mb->Vertices_Standard.push_back(video::S3DVertex(float(s), 0, 0, 0, 1, 0, video::SColor(255, 255, 255, 255), 0, 0));
		mb->OriginalVerticesIndices.push_back(s);
	}
	return mb;
}

TEST(PntsLookup, BufferVerticesReachTheirCachePoints)
{
	CapturingLogger log;
	scene::SMesh* mesh = new scene::SMesh();
	scene::SSkinMeshBuffer* a = skinBuffer({ 0, 2, 2, 3 });
	scene::SSkinMeshBuffer* b = skinBuffer({ 1, 3 });
	mesh->addMeshBuffer(a);
	mesh->addMeshBuffer(b);
	a->drop();
	b->drop();
	const u32 pnts[] = { 40, 41, 42, 43 };
	SRyPntsLookup* lookup = new SRyPntsLookup();
	ASSERT_TRUE(lookup->setup(mesh, 4, pnts)) << log.all();
	ASSERT_EQ(2u, lookup->MeshBuffers.size());
	EXPECT_EQ(4u, lookup->MeshBuffers[0].VertexCount);
	EXPECT_EQ((std::vector<u32>{ 40, 42, 42, 43 }), std::vector<u32>(lookup->MeshBuffers[0].Indices.const_pointer(), lookup->MeshBuffers[0].Indices.const_pointer() + 4));
	EXPECT_EQ(41u, lookup->MeshBuffers[1].Indices[0]);
	EXPECT_EQ(43u, lookup->MeshBuffers[1].Indices[1]);

	// An X vertex index not below the lookup's count.
	EXPECT_FALSE(lookup->setup(mesh, 3, pnts));
	EXPECT_TRUE(log.contains("SRyPntsLookup:setup: MB 0, vertex 3: iI(3) >= numPnts(3) )")) << log.all();
	EXPECT_EQ(0u, lookup->MeshBuffers.size());
	lookup->drop();
	mesh->drop();
}

TEST(PntsLookup, MeshWithoutSourceIndicesIsRefused)
{
	CapturingLogger log;
	scene::SMesh* mesh = new scene::SMesh();
	scene::SMeshBuffer* plain = new scene::SMeshBuffer();
	plain->Vertices.push_back(video::S3DVertex());
	mesh->addMeshBuffer(plain);
	plain->drop();
	const u32 pnts[] = { 0 };
	SRyPntsLookup lookup;
	EXPECT_FALSE(lookup.setup(mesh, 1, pnts));
	EXPECT_TRUE(log.contains("SRyPntsLookup:setup: OriginalVerticesIndices not found in mesh")) << log.all();
	mesh->drop();
}

} // namespace
