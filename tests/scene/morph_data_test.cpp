// Morph data: morph maps found through the X-file vertex indices of each buffer vertex, series
// morphs taken as differences between meshes, and their weighted application.
#include "CRyMeshMorphMap.h"
#include "CRyMeshRY.h"
#include "CRyMorphMapLoader.h"
#include "MorphTestSupport.h"
#include "RMorphWriter.h"

#include <SMesh.h>
#include <SMeshBuffer.h>
#include <SMeshBufferTangents.h>

using namespace irr;

namespace
{

class MorphDataTest : public MorphFilesTest
{
protected:
	//! Morph-map data for the two-material X mesh; the file is the writer's.
	TRyMorphMapData* read(const RMorphWriter& w, scene::IMesh* mesh)
	{
		const std::string path = write("m.rmorph", w.bytes());
		io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(path.c_str());
		EXPECT_NE(nullptr, file);
		TRyMorphMapData* data = nullptr;
		EXPECT_TRUE(CRyMorphMapLoader::createMorphMap(data, file, mesh)) << Log.all();
		file->drop();
		return data;
	}
	core::vector3df pos(const CRyMeshRY& m, u32 b, u32 i)
	{
		const f32* p = m.Buffers[b].Vertices[i].Pos;
		return core::vector3df(p[0], p[1], p[2]);
	}
	core::vector3df normal(const CRyMeshRY& m, u32 b, u32 i)
	{
		const f32* p = m.Buffers[b].Vertices[i].Normal;
		return core::vector3df(p[0], p[1], p[2]);
	}
};

TEST_F(MorphDataTest, MorphMapsMoveEveryCopyOfTheirVertices)
{
	scene::IAnimatedMesh* mesh = load(write("quad.x", ryXFile(SXFixture())));
	ASSERT_NE(nullptr, mesh);
	RMorphWriter w;
	// Morph 1 moves X vertices 0 and 2 (both copied into the two buffers); morph 2 moves 2 and
	// 4 (in no buffer); morph 3 has no points.
	w.Morphs.push_back({ "smile", { 0, 2 }, { 1, 0, 0, 0, 2, 0 }, { 0, 0, 0.5f, 0, 0, -0.5f } });
	w.Morphs.push_back({ "blink", { 2, 4 }, { 0, 0, 4, 7, 7, 7 }, { 0, 0, 0, 0, 0, 0 } });
	w.Morphs.push_back({ "none", {}, {}, {} });
	TRyMorphMapData* data = read(w, mesh);
	ASSERT_NE(nullptr, data);
	ASSERT_EQ(3u, data->size());
	EXPECT_TRUE(Log.contains("CRyLWRMorphReader::open: morph_count = 3, max_points = 2")) << Log.all();
	EXPECT_TRUE(Log.contains("CRyLWRMorph::readNext: Morph 0: Name='smile' NumPoints=2")) << Log.all();
	// Buffer 1 holds X vertices 3, 0, 2: found by search, with one warning for that buffer only.
	EXPECT_TRUE(Log.contains("Warning, OriginalVerticesIndices are not ordered in meshbuffer 1, slower load")) << Log.all();
	EXPECT_FALSE(Log.contains("meshbuffer 0")) << Log.all();
	EXPECT_EQ(2u, (*data)[0].Buffers[0].Count);
	EXPECT_EQ(2u, (*data)[0].Buffers[1].Count);
	EXPECT_EQ(0u, (*data)[2].Buffers[1].Count);

	CRyStaticMeshRY rest;
	CRyMeshRY deform;
	ASSERT_TRUE(rest.createBuffers(mesh));
	ASSERT_TRUE(deform.createBuffers(mesh));
	const u32 numbers[] = { 1, 2, 0, 3, 4, 2 };
	const f32 weights[] = { 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f };
	ryApplyMorphMapMorphs(data, deform, 6, numbers, weights);
	// X vertex 0: half of morph 1; X vertex 2: half of morph 1 plus half of morph 2; in both buffers.
	const core::vector3df v0 = core::vector3df(0.5f, 0, 0);
	const core::vector3df v2 = core::vector3df(1, 1, 0) + core::vector3df(0, 1, 0) + core::vector3df(0, 0, 2);
	EXPECT_EQ(v0, pos(deform, 0, 0));
	EXPECT_EQ(v0, pos(deform, 1, 1));
	EXPECT_EQ(v2, pos(deform, 0, 2));
	EXPECT_EQ(v2, pos(deform, 1, 2));
	EXPECT_EQ(core::vector3df(0, 0, 1.25f), normal(deform, 1, 1));
	EXPECT_EQ(core::vector3df(0, 0, 0.75f), normal(deform, 0, 2));
	// Vertices the morphs do not name stay.
	EXPECT_EQ(core::vector3df(1, 0, 0), pos(deform, 0, 1));
	EXPECT_EQ(core::vector3df(0, 1, 0), pos(deform, 1, 0));

	// Resetting restores the rest; the same weights again give the same geometry.
	deform.resetFromStatic(rest);
	EXPECT_EQ(core::vector3df(1, 1, 0), pos(deform, 1, 2));
	ryApplyMorphMapMorphs(data, deform, 6, numbers, weights);
	EXPECT_EQ(v2, pos(deform, 1, 2));
	delete data;

	// A file without morphs gives empty data, and every entry is skipped.
	RMorphWriter none;
	data = read(none, mesh);
	ASSERT_NE(nullptr, data);
	EXPECT_EQ(0u, data->size());
	deform.resetFromStatic(rest);
	ryApplyMorphMapMorphs(data, deform, 6, numbers, weights);
	EXPECT_EQ(core::vector3df(1, 1, 0), pos(deform, 1, 2));
	delete data;
}

TEST_F(MorphDataTest, RecordsOutsideTheMeshAreSkipped)
{
	scene::IAnimatedMesh* mesh = load(write("quad.x", ryXFile(SXFixture())));
	ASSERT_NE(nullptr, mesh);
	RMorphWriter w;
	w.Morphs.push_back({ "m", { 1 }, { 0, 0, 1 }, { 0, 0, 0 } });
	TRyMorphMapData* data = read(w, mesh);
	ASSERT_NE(nullptr, data);
	// The copy the morphs are applied to has lost a vertex and a buffer since.
	CRyMeshRY deform;
	ASSERT_TRUE(deform.createBuffers(mesh));
	deform.Buffers.erase(1);
	deform.Buffers[0].VertexCount = 1;
	const u32 number = 1;
	const f32 weight = 1.0f;
	ryApplyMorphMapMorphs(data, deform, 1, &number, &weight);
	EXPECT_TRUE(Log.contains("ryApplyMorphMapMorphs: 1 morph records outside the mesh skipped")) << Log.all();
	EXPECT_EQ(1.0f, deform.Buffers[0].Vertices[1].Pos[0]);
	EXPECT_EQ(0.0f, deform.Buffers[0].Vertices[1].Pos[2]);
	delete data;
}

TEST_F(MorphDataTest, MorphMapsNeedSourceIndices)
{
	scene::SMesh mesh;
	scene::SMeshBuffer* mb = new scene::SMeshBuffer();
	mb->Vertices.push_back(video::S3DVertex());
	mesh.addMeshBuffer(mb);
	mb->drop();
	RMorphWriter w;
	const std::string path = write("m.rmorph", w.bytes());
	io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(path.c_str());
	TRyMorphMapData* data = nullptr;
	EXPECT_FALSE(CRyMorphMapLoader::createMorphMap(data, file, &mesh));
	file->drop();
	EXPECT_EQ(nullptr, data);
	EXPECT_TRUE(Log.contains("CRyMorphMapLoader::createMorphMap: OriginalVerticesIndices not found in mesh")) << Log.all();
}

//! One buffer of three vertices of the given type, normals up.
scene::IMesh* seriesMesh(video::E_VERTEX_TYPE type, const core::vector3df& shift, u32 tilted, f32 tilt, u32 count = 3)
{
	scene::SMesh* mesh = new scene::SMesh();
	scene::IMeshBuffer* mb = type == video::EVT_TANGENTS ? static_cast<scene::IMeshBuffer*>(new scene::SMeshBufferTangents())
		: static_cast<scene::IMeshBuffer*>(new scene::SMeshBuffer());
	for (u32 i = 0; i < count; ++i)
	{
		video::S3DVertexTangents v(core::vector3df(f32(i), 0, 0) + shift, core::vector3df(i == tilted ? tilt : 0.0f, 0, 1),
			video::SColor(0xFFFFFFFF), core::vector2df(0, 0), core::vector3df(1, 0, 0) + shift, core::vector3df(0, 1, 0));
		if (type == video::EVT_TANGENTS)
			static_cast<scene::SMeshBufferTangents*>(mb)->Vertices.push_back(v);
		else
			static_cast<scene::SMeshBuffer*>(mb)->Vertices.push_back(v);
	}
	mesh->addMeshBuffer(mb);
	mb->drop();
	return mesh;
}

TEST(MorphSeries, SmallNormalChangesGiveNoRecordAndTangentsMove)
{
	CapturingLogger log;
	for (video::E_VERTEX_TYPE type : { video::EVT_STANDARD, video::EVT_TANGENTS })
	{
		SCOPED_TRACE(int(type));
		core::array<scene::IMesh*> meshes;
		meshes.push_back(seriesMesh(type, core::vector3df(), 9, 0));
		meshes.push_back(seriesMesh(type, core::vector3df(), 1, 0.05f)); // no record
		meshes.push_back(seriesMesh(type, core::vector3df(), 1, 0.2f));  // vertex 1
		meshes.push_back(seriesMesh(type, core::vector3df(0, 0, 2), 9, 0)); // every vertex
		TRyMorphSeriesData* data = ryCreateMorphSeriesData(meshes);
		ASSERT_NE(nullptr, data);
		ASSERT_EQ(3u, data->size());
		EXPECT_EQ(0u, (*data)[0].Buffers[0].Records.size());
		ASSERT_EQ(1u, (*data)[1].Buffers[0].Records.size());
		EXPECT_EQ(1u, (*data)[1].Buffers[0].Records[0].Color.color);
		EXPECT_EQ(3u, (*data)[2].Buffers[0].Records.size());

		// Apply to a copy of the first mesh: half of the tilt and all of the shift.
		scene::IMesh* target = seriesMesh(type, core::vector3df(), 9, 0);
		const u32 numbers[] = { 2, 3, 4 };
		const f32 weights[] = { 0.5f, 1.0f, 1.0f };
		ryApplyMorphSeriesMorphs(data, target, 3, numbers, weights);
		const scene::IMeshBuffer* mb = target->getMeshBuffer(0);
		EXPECT_EQ(core::vector3df(1, 0, 2), mb->getPosition(1));
		EXPECT_EQ(core::vector3df(0.1f, 0, 1), mb->getNormal(1));
		if (type == video::EVT_TANGENTS)
		{
			EXPECT_EQ(core::vector3df(1, 0, 2), static_cast<const scene::SMeshBufferTangents*>(mb)->Vertices[2].Tangent);
		}
		target->drop();
		for (u32 i = 0; i < meshes.size(); ++i)
			meshes[i]->drop();
		delete data;
	}
	EXPECT_TRUE(log.Lines.empty()) << log.all();
}

TEST(MorphSeries, MeshesLaidOutDifferentlyAreRefused)
{
	CapturingLogger log;
	scene::IMesh* first = seriesMesh(video::EVT_STANDARD, core::vector3df(), 9, 0);
	scene::IMesh* shorter = seriesMesh(video::EVT_STANDARD, core::vector3df(), 9, 0, 2);
	scene::IMesh* tangents = seriesMesh(video::EVT_TANGENTS, core::vector3df(), 9, 0);
	scene::SMesh* twoBuffers = new scene::SMesh();
	twoBuffers->addMeshBuffer(first->getMeshBuffer(0));
	twoBuffers->addMeshBuffer(first->getMeshBuffer(0));
	for (scene::IMesh* other : { shorter, tangents, static_cast<scene::IMesh*>(twoBuffers) })
	{
		core::array<scene::IMesh*> meshes;
		meshes.push_back(first);
		meshes.push_back(other);
		log.Lines.clear();
		EXPECT_EQ(nullptr, ryCreateMorphSeriesData(meshes));
		EXPECT_TRUE(log.contains("ryCreateMorphSeriesData: ")) << log.all();
		other->drop();
	}
	core::array<scene::IMesh*> none;
	EXPECT_EQ(nullptr, ryCreateMorphSeriesData(none));
	first->drop();
}

} // namespace
