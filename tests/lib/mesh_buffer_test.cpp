// Mesh buffers: primitive type, mesh type, the material words and source indices,
// 32-bit indices in the standard buffer, and what the mesh manipulator keeps of them.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <CDynamicMeshBuffer.h>
#include <SSharedMeshBuffer.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace irr;

namespace
{

// A standard buffer of a quad (two triangles) at the given offset, with the two words.
scene::SMeshBuffer* makeQuad(f32 offset, u32 uvs, u32 channels)
{
	// Each helper that builds a buffer returns it holding one reference, which makeMeshOf later
	// passes on to the mesh.
	scene::SMeshBuffer* mb = new scene::SMeshBuffer();
	// Corner x is shifted by offset but the texture coordinates take the unshifted corner, so
	// offset 5 gives a quad spanning x 5..6 and y 0..1 with UVs still 0..1.
	const f32 pos[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	for (const auto& p : pos)
		mb->Vertices.push_back(video::S3DVertex(p[0] + offset, p[1], 0, 0, 0, 1,
			video::SColor(255, 255, 255, 255), p[0], p[1]));
	// Two triangles share corners 0 and 2, so six indices name four vertices.
	const u16 idx[6] = {0, 1, 2, 0, 2, 3};
	for (u16 i : idx)
		mb->Indices.push_back(i);
	// These are the two words the manipulator tests look for in copies; makeQuad(0, 1, 4) gives 1
	// and 4.
	mb->MaterialUVs = uvs;
	mb->MaterialUVChannels = channels;
	// The buffer's box must be current before makeMeshOf merges boxes into the mesh box.
	mb->recalculateBoundingBox();
	return mb;
}

// Adds the buffers in order, so buffer i of the list is mesh buffer i.
scene::SMesh* makeMeshOf(std::initializer_list<scene::IMeshBuffer*> buffers)
{
	scene::SMesh* mesh = new scene::SMesh();
	for (scene::IMeshBuffer* mb : buffers)
	{
		mesh->addMeshBuffer(mb);
		// The mesh holds its own reference from addMeshBuffer; dropping the creator's leaves the
		// mesh as sole owner, freed by mesh->drop().
		mb->drop();
	}
	// The mesh box is built only after all buffers are in, from their already recalculated boxes.
	mesh->recalculateBoundingBox();
	return mesh;
}

// A 32-bit standard buffer with `count` vertices along x and the given triangle list.
scene::SMeshBuffer* makeWide(u32 count, const std::vector<u32>& triangles)
{
	scene::SMeshBuffer* mb = new scene::SMeshBuffer();
	// The index type is set before filling Indices32, since getIndexCount and getIndices read
	// whichever list IndexType selects.
	mb->IndexType = video::EIT_32BIT;
	mb->Vertices.reallocate(count);
	for (u32 i = 0; i < count; ++i)
		mb->Vertices.push_back(video::S3DVertex((f32)i, (f32)(i % 7), 0, 0, 0, 1,
			video::SColor(255, 255, 255, 255), 0, 0));
	for (u32 i : triangles)
		mb->Indices32.push_back(i);
	mb->recalculateBoundingBox();
	return mb;
}

// getIndices is typed as u16, so for a 32-bit buffer the same memory is reread as u32 before
// indexing; otherwise slot i would read half of a wide index.
u32 indexAt(const scene::IMeshBuffer* mb, u32 i)
{
	if (mb->getIndexType() == video::EIT_32BIT)
		return reinterpret_cast<const u32*>(mb->getIndices())[i];
	return mb->getIndices()[i];
}

} // namespace

TEST(MeshBufferPrimitiveType, EveryBufferClassStartsWithTrianglesAndKeepsTheSetType)
{
	scene::SMeshBuffer standard;
	scene::SSkinMeshBuffer skin;
	scene::CDynamicMeshBuffer dynamic(video::EVT_STANDARD, video::EIT_16BIT);
	scene::SSharedMeshBuffer shared;
	core::array<video::S3DVertex> sharedVertices;
	scene::SSharedMeshBuffer sharedOver(&sharedVertices);
	// Covers every buffer class, including a shared buffer over an outside vertex array.
	scene::IMeshBuffer* buffers[] = {&standard, &skin, &dynamic, &shared, &sharedOver};
	for (scene::IMeshBuffer* mb : buffers)
	{
		EXPECT_EQ(scene::EPT_TRIANGLES, mb->getPrimitiveType());
		mb->setPrimitiveType(scene::EPT_LINE_STRIP);
		EXPECT_EQ(scene::EPT_LINE_STRIP, mb->getPrimitiveType());
	}
}

TEST(MeshBufferPrimitiveType, PrimitiveCountFollowsTheType)
{
	struct Case { scene::E_PRIMITIVE_TYPE type; u32 indices; u32 primitives; };
	// Expected counts per type: line strip n-1 (5 gives 4, 0 gives 0 without wrapping), lines n/2
	// (5 gives 2), triangle strip and fan n-2 (5 gives 3, 1 gives 0), triangles n/3 (7 gives 2),
	// quad strip (n-2)/2 (6 gives 2), quads n/4 (9 gives 2), points, sprites, loop and polygon n.
	const Case cases[] = {
		{scene::EPT_POINTS, 5, 5},         {scene::EPT_POINT_SPRITES, 5, 5},
		{scene::EPT_LINE_STRIP, 5, 4},     {scene::EPT_LINE_STRIP, 0, 0},
		{scene::EPT_LINE_LOOP, 5, 5},      {scene::EPT_LINES, 5, 2},
		{scene::EPT_TRIANGLE_STRIP, 5, 3}, {scene::EPT_TRIANGLE_FAN, 5, 3},
		{scene::EPT_TRIANGLE_STRIP, 1, 0}, {scene::EPT_TRIANGLES, 7, 2},
		{scene::EPT_QUAD_STRIP, 6, 2},     {scene::EPT_QUAD_STRIP, 1, 0},
		{scene::EPT_QUADS, 9, 2},          {scene::EPT_POLYGON, 5, 5},
	};
	for (const Case& c : cases)
	{
		scene::SMeshBuffer mb;
		// No vertices are needed: the count depends on the index count alone.
		for (u32 i = 0; i < c.indices; ++i)
			mb.Indices.push_back((u16)i);
		mb.setPrimitiveType(c.type);
		EXPECT_EQ(c.primitives, mb.getPrimitiveCount()) << "type " << c.type << ", " << c.indices << " indices";
	}
}

TEST(MeshType, NumbersAndStaticDefault)
{
	EXPECT_EQ(0, scene::EAMT_UNKNOWN);
	EXPECT_EQ(3, scene::EAMT_OBJ);
	EXPECT_EQ(11, scene::EAMT_SKINNED);
	EXPECT_EQ(12, scene::EAMT_STATIC);

	scene::SMesh mesh;
	// Asked through the IMesh base so the answer comes from the virtual override, not a hidden
	// member.
	const scene::IMesh& asMesh = mesh;
	EXPECT_EQ(scene::EAMT_STATIC, asMesh.getMeshType());

	scene::SAnimatedMesh animated;
	EXPECT_EQ(scene::EAMT_UNKNOWN, animated.getMeshType());
}

TEST(MeshBufferEngineWords, SkinnedBufferAnswersNullForAnEmptyIndexList)
{
	scene::SSkinMeshBuffer skin;
	// An empty list answers null, not a pointer into an empty array.
	EXPECT_EQ(nullptr, skin.getOriginalVerticesIndices());
	EXPECT_EQ(0u, skin.getMaterialUVs());
	EXPECT_EQ(0u, skin.getMaterialUVChannels());

	skin.OriginalVerticesIndices.push_back(7);
	skin.OriginalVerticesIndices.push_back(3);
	skin.MaterialUVs = 1;
	skin.MaterialUVChannels = 4;
	// Read back through the IMeshBuffer interface, as renderers and manipulators see the buffer.
	const scene::IMeshBuffer& mb = skin;
	ASSERT_NE(nullptr, mb.getOriginalVerticesIndices());
	EXPECT_EQ(7u, mb.getOriginalVerticesIndices()[0]);
	EXPECT_EQ(3u, mb.getOriginalVerticesIndices()[1]);
	EXPECT_EQ(1u, mb.getMaterialUVs());
	EXPECT_EQ(4u, mb.getMaterialUVChannels());

	// emptied again: null, not a pointer to nothing
	skin.OriginalVerticesIndices.clear();
	EXPECT_EQ(nullptr, mb.getOriginalVerticesIndices());
}

TEST(MeshBufferEngineWords, BuffersWithoutWordsAnswerZero)
{
	scene::CDynamicMeshBuffer dynamic(video::EVT_STANDARD, video::EIT_32BIT);
	scene::SSharedMeshBuffer shared;
	scene::SMeshBufferTangents tangents;
	// None of these classes store the words; each answers zero and null.
	scene::IMeshBuffer* buffers[] = {&dynamic, &shared, &tangents};
	for (scene::IMeshBuffer* mb : buffers)
	{
		EXPECT_EQ(nullptr, mb->getOriginalVerticesIndices());
		EXPECT_EQ(0u, mb->getMaterialUVs());
		EXPECT_EQ(0u, mb->getMaterialUVChannels());
	}
}

TEST(MeshBufferIndexWidth, ThirtyTwoBitIndicesFollowTheIndexType)
{
	scene::SMeshBuffer mb;
	EXPECT_EQ(video::EIT_16BIT, mb.getIndexType());
	// This index stays in the 16-bit list and is hidden once IndexType turns 32-bit.
	mb.Indices.push_back(1);

	mb.IndexType = video::EIT_32BIT;
	// The 32-bit list is still empty, so the count is 0 though Indices holds one entry.
	EXPECT_EQ(0u, mb.getIndexCount());
	mb.Indices32.push_back(0);
	mb.Indices32.push_back(70000);
	mb.Indices32.push_back(65536);
	EXPECT_EQ(video::EIT_32BIT, mb.getIndexType());
	EXPECT_EQ(3u, mb.getIndexCount());
	// Three indices make one triangle.
	EXPECT_EQ(1u, mb.getPrimitiveCount());
	EXPECT_EQ(70000u, indexAt(&mb, 1));
	EXPECT_EQ(65536u, indexAt(&mb, 2));

	// appending 16-bit indices to a 32-bit buffer lands in the 32-bit list, offset by the vertices
	mb.Vertices.push_back(video::S3DVertex());
	mb.Vertices.push_back(video::S3DVertex());
	video::S3DVertex more[2];
	const u16 moreIdx[3] = {0, 1, 1};
	mb.append(more, 2, moreIdx, 3);
	ASSERT_EQ(6u, mb.getIndexCount());
	EXPECT_EQ(2u, indexAt(&mb, 3));
	EXPECT_EQ(3u, indexAt(&mb, 5));
	// The 16-bit list kept its single entry; append wrote only to Indices32.
	EXPECT_EQ(1u, mb.Indices.size());

	mb.IndexType = video::EIT_16BIT;
	// Switching back shows the 16-bit list again, untouched.
	EXPECT_EQ(1u, mb.getIndexCount());
}

TEST(MeshManipulatorWords, CopiesKeepTheWordsWeldingAndUniquePrimitivesDropThem)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	const scene::IMeshManipulator* manip = device->getSceneManager()->getMeshManipulator();

	// a standard buffer and a skinned buffer, which keeps its words in another class
	scene::SSkinMeshBuffer* skin = new scene::SSkinMeshBuffer();
	// A standard quad at offset 2 only supplies vertices and indices for the skinned buffer and is
	// then dropped.
	scene::SMeshBuffer* quad = makeQuad(2, 0, 0);
	for (u32 i = 0; i < quad->Vertices.size(); ++i)
		skin->Vertices_Standard.push_back(quad->Vertices[i]);
	for (u32 i = 0; i < quad->Indices.size(); ++i)
		skin->Indices.push_back(quad->Indices[i]);
	quad->drop();
	skin->MaterialUVs = 7;
	skin->MaterialUVChannels = 9;
	skin->recalculateBoundingBox();
	// Buffer 0 carries words 1 and 4, buffer 1 carries 7 and 9, so a copy that swaps or mixes
	// buffers fails.
	scene::SMesh* mesh = makeMeshOf({makeQuad(0, 1, 4), skin});

	struct Op { const char* name; bool keeps; std::function<scene::IMesh*()> run; };
	const Op ops[] = {
		{"createMeshCopy", true, [&] { return manip->createMeshCopy(mesh); }},
		{"createMeshWithTangents", true, [&] { return manip->createMeshWithTangents(mesh); }},
		{"createMeshWith2TCoords", true, [&] { return manip->createMeshWith2TCoords(mesh); }},
		{"createMeshWith1TCoords", true, [&] { return manip->createMeshWith1TCoords(mesh); }},
		{"createForsythOptimizedMesh", true, [&] { return manip->createForsythOptimizedMesh(mesh); }},
		{"createMeshUniquePrimitives", false, [&] { return manip->createMeshUniquePrimitives(mesh); }},
		{"createMeshWelded", false, [&] { return manip->createMeshWelded(mesh); }},
	};
	for (const Op& op : ops)
	{
		scene::IMesh* out = op.run();
		ASSERT_NE(nullptr, out) << op.name;
		ASSERT_EQ(2u, out->getMeshBufferCount()) << op.name;
		// Operations that keep the words must carry each buffer's own pair; welding and unique
		// primitives give zeros.
		EXPECT_EQ(op.keeps ? 1u : 0u, out->getMeshBuffer(0)->getMaterialUVs()) << op.name;
		EXPECT_EQ(op.keeps ? 4u : 0u, out->getMeshBuffer(0)->getMaterialUVChannels()) << op.name;
		EXPECT_EQ(op.keeps ? 7u : 0u, out->getMeshBuffer(1)->getMaterialUVs()) << op.name;
		EXPECT_EQ(op.keeps ? 9u : 0u, out->getMeshBuffer(1)->getMaterialUVChannels()) << op.name;
		// no copy carries source indices: its buffers are standard buffers
		EXPECT_EQ(nullptr, out->getMeshBuffer(1)->getOriginalVerticesIndices()) << op.name;
		// Each result is a new mesh owned by this test.
		out->drop();
	}
	mesh->drop();
	device->drop();
}

TEST(MeshManipulatorWords, CopiesReadAndKeepThirtyTwoBitIndices)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	const scene::IMeshManipulator* manip = device->getSceneManager()->getMeshManipulator();

	// indices above 65535: read as 16-bit they would name other vertices
	const std::vector<u32> tris = {0, 69999, 65537, 65537, 69999, 3};
	// One buffer of 70000 vertices, so indices past 65535 are reachable.
	scene::SMesh* mesh = makeMeshOf({makeWide(70000, tris)});
	const scene::IMeshBuffer* src = mesh->getMeshBuffer(0);

	struct Op { const char* name; std::function<scene::IMesh*()> run; };
	const Op ops[] = {
		{"createMeshCopy", [&] { return manip->createMeshCopy(mesh); }},
		{"createMeshWithTangents", [&] { return manip->createMeshWithTangents(mesh, false, false, false, false); }},
		{"createMeshWith2TCoords", [&] { return manip->createMeshWith2TCoords(mesh); }},
		{"createMeshWith1TCoords", [&] { return manip->createMeshWith1TCoords(mesh); }},
		{"createMeshUniquePrimitives", [&] { return manip->createMeshUniquePrimitives(mesh); }},
	};
	for (const Op& op : ops)
	{
		scene::IMesh* out = op.run();
		ASSERT_NE(nullptr, out) << op.name;
		const scene::IMeshBuffer* mb = out->getMeshBuffer(0);
		EXPECT_EQ(video::EIT_32BIT, mb->getIndexType()) << op.name;
		ASSERT_EQ(tris.size(), mb->getIndexCount()) << op.name;
		for (u32 i = 0; i < tris.size(); ++i)
			EXPECT_EQ(src->getPosition(tris[i]), mb->getPosition(indexAt(mb, i))) << op.name << " index " << i;
		out->drop();
	}
	mesh->drop();

	// welding keeps the width and maps through the 32-bit list (small, welding is quadratic)
	scene::SMeshBuffer* small = makeWide(4, {0, 1, 2, 3, 2, 1});
	small->Vertices[3] = small->Vertices[0];
	scene::SMesh* weldSource = makeMeshOf({small});
	scene::IMesh* welded = manip->createMeshWelded(weldSource);
	const scene::IMeshBuffer* wb = welded->getMeshBuffer(0);
	EXPECT_EQ(video::EIT_32BIT, wb->getIndexType());
	EXPECT_EQ(3u, wb->getVertexCount());
	ASSERT_EQ(6u, wb->getIndexCount());
	EXPECT_EQ(indexAt(wb, 0), indexAt(wb, 3));
	welded->drop();
	weldSource->drop();
	device->drop();
}

TEST(MeshBufferIndexWidth, TriangleSelectorReadsThirtyTwoBitIndices)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	scene::ISceneManager* smgr = device->getSceneManager();
	scene::SMesh* mesh = makeMeshOf({makeWide(70000, {0, 69999, 65537})});
	scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh);
	// The node keeps its default transform, so the selector's triangle should match the buffer
	// positions as they are.
	scene::ITriangleSelector* selector = smgr->createTriangleSelector(mesh, node);
	ASSERT_EQ(1, selector->getTriangleCount());
	core::triangle3df tri;
	s32 got = 0;
	selector->getTriangles(&tri, 1, got);
	ASSERT_EQ(1, got);
	// With x = index, a wrapped read would give x 4463 or 1 instead of 69999 and 65537.
	EXPECT_EQ(mesh->getMeshBuffer(0)->getPosition(69999), tri.pointB);
	EXPECT_EQ(mesh->getMeshBuffer(0)->getPosition(65537), tri.pointC);
	selector->drop();
	mesh->drop();
	device->drop();
}

TEST(MeshBoundingBox, EmptyBuffersDoNotPullInTheOrigin)
{
	// a buffer without vertices has the box (0,0,0) once recalculated
	auto emptyBuffer = [] {
		scene::SMeshBuffer* mb = new scene::SMeshBuffer();
		// With no vertices the box is reset to the origin, which a careless merge would pull into
		// the mesh box.
		mb->recalculateBoundingBox();
		return mb;
	};
	scene::SMesh* mesh = makeMeshOf({makeQuad(5, 0, 0), emptyBuffer(), makeQuad(7, 0, 0)});
	const core::aabbox3df& box = mesh->getBoundingBox();
	// The quads span x 5..6 and 7..8, so the box is 5..8; merging the empty buffer would pull
	// MinEdge down to 0.
	EXPECT_EQ(core::vector3df(5, 0, 0), box.MinEdge);
	EXPECT_EQ(core::vector3df(8, 1, 0), box.MaxEdge);
	mesh->drop();

	scene::SMesh* empty = makeMeshOf({emptyBuffer()});
	// With only empty buffers, the mesh box stays at the origin.
	EXPECT_EQ(core::vector3df(0, 0, 0), empty->getBoundingBox().MinEdge);
	EXPECT_EQ(core::vector3df(0, 0, 0), empty->getBoundingBox().MaxEdge);
	empty->drop();
}

TEST(MeshBufferEngineWords, ObjLoadedBuffersAnswerZeroAndNull)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	static const char obj[] =
		"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
		"vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
		"f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";
	// The text has static storage, so false keeps the memory file from freeing it on drop.
	io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
		const_cast<char*>(obj), (s32)std::strlen(obj), "plain.obj", false);
	// The mesh is not dropped here: getMesh returns a mesh held by the scene manager's cache.
	scene::IAnimatedMesh* mesh = device->getSceneManager()->getMesh(file);
	file->drop();
	ASSERT_NE(nullptr, mesh);
	ASSERT_GE(mesh->getMeshBufferCount(), 1u);
	// Whatever number of buffers the OBJ loader makes, each must report no words and no source
	// indices.
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(i);
		EXPECT_GT(mb->getVertexCount(), 0u);
		EXPECT_EQ(nullptr, mb->getOriginalVerticesIndices());
		EXPECT_EQ(0u, mb->getMaterialUVs());
		EXPECT_EQ(0u, mb->getMaterialUVChannels());
	}
	device->drop();
}
