// Point-cache meshes over generated caches: the frame blend with and without looping, normals
// that follow, clones that share the decoded frames, and the set-up failures.
#include "CRyMDDMesh.h"
#include "CRyMDDMeshSceneNode.h"
#include "MorphTestSupport.h"
#include "RmddEncoder.h"

#include <SMesh.h>
#include <SMeshBuffer.h>

#include <cmath>
#include <limits>

using namespace irr;

namespace
{

const int kCacheFrames = 10;
const int kPoints = 4;

//! Point p at cache frame f: (10 f + (p & 1), p >> 1, 0); the rest frame is far away.
std::vector<uint8_t> cache()
{
	RmddEncoder enc(kPoints, 0.5f);
	RmddPositions rest;
	for (int ch = 0; ch < 3; ++ch)
		rest[ch].assign(kPoints, -100.0f);
	EXPECT_TRUE(enc.setRestFrame(rest));
	for (int f = 0; f < kCacheFrames; ++f)
	{
		RmddPositions pos;
		for (int p = 0; p < kPoints; ++p)
		{
			pos[0].push_back(10.0f * f32(f) + f32(p & 1));
			pos[1].push_back(f32(p >> 1));
			pos[2].push_back(0.0f);
		}
		EXPECT_TRUE(enc.addKeyFrame(0.5f * f32(f), pos)) << enc.getError();
	}
	return enc.bytes();
}

std::vector<uint8_t> pnts(const char* type, const std::vector<uint32_t>& indices)
{
	RyBeWriter w;
	w.tag("FORM");
	w.u32(0);
	w.tag(type);
	w.u32(uint32_t(indices.size()));
	for (uint32_t i : indices)
		w.u32(i);
	return w.Bytes;
}

//! One triangle of X vertices 0, 1, 2, as the X loader gives them (with source indices).
scene::SMesh* triangle()
{
	scene::SMesh* mesh = new scene::SMesh();
	scene::SSkinMeshBuffer* mb = new scene::SSkinMeshBuffer();
	for (u32 v = 0; v < 3; ++v)
	{
		mb->Vertices_Standard.push_back(video::S3DVertex(0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0));
		mb->OriginalVerticesIndices.push_back(v);
		mb->Indices.push_back(u16(v));
	}
	mesh->addMeshBuffer(mb);
	mb->drop();
	return mesh;
}

class MDDMeshTest : public MorphFilesTest
{
protected:
	void SetUp() override
	{
		MorphFilesTest::SetUp();
		Cache = write("walk.rmdd", cache());
		// X vertex 0 follows point 3, 1 point 1, 2 point 2.
		Pnts = write("walk.rpnts", pnts("RPNT", { 3, 1, 2 }));
		Source = triangle();
	}
	void TearDown() override
	{
		Source->drop();
		MorphFilesTest::TearDown();
	}
	CRyMDDMesh* make()
	{
		CRyMDDMesh* m = new CRyMDDMesh(Device->getSceneManager()->getMeshManipulator());
		EXPECT_TRUE(m->setup(Source, Device->getFileSystem(), Pnts.c_str(), Cache.c_str())) << Log.all();
		return m;
	}

	std::string Cache;
	std::string Pnts;
	scene::SMesh* Source = nullptr;
};

TEST_F(MDDMeshTest, FramesBlendAndLoop)
{
	CRyMDDMesh* m = make();
	EXPECT_EQ(u32(kCacheFrames), m->getFrameCount());
	EXPECT_EQ(0.5f, m->getFrameTime(1));
	EXPECT_EQ(4.5f, m->getFrameTime(9));
	EXPECT_EQ(4.5f, m->getFrameTime(0xFFFFFFFFu));
	const f32 nan = std::numeric_limits<f32>::quiet_NaN();
	const f32 inf = std::numeric_limits<f32>::infinity();
	struct SCase
	{
		bool Looping;
		f32 Frame;
		f32 X; // of vertex 1 (point 1): 10 g + 1 at cache frame g
	};
	const SCase cases[] = {
		{ false, -3.0f, 1.0f }, { false, 0.0f, 1.0f }, { false, 1.5f, 16.0f }, { false, 9.0f, 91.0f }, { false, 12.0f, 91.0f },
		{ false, nan, 91.0f }, { false, inf, 91.0f }, { false, -inf, 1.0f },
		{ true, 9.5f, 46.0f }, { true, 10.0f, 1.0f }, { true, 1.25f, 13.5f }, { true, 30.0f, 1.0f }, { true, nan, 1.0f },
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(std::string(c.Looping ? "looping " : "") + std::to_string(c.Frame));
		m->setLooping(c.Looping);
		m->setFrame(c.Frame);
		const scene::IMeshBuffer* mb = m->getMeshBuffer(0);
		EXPECT_FLOAT_EQ(c.X, mb->getPosition(1).X);
		EXPECT_FLOAT_EQ(c.X, mb->getPosition(0).X); // point 3: the same x, one up
		EXPECT_EQ(1.0f, mb->getPosition(0).Y);
		EXPECT_FLOAT_EQ(c.X - 1.0f, mb->getPosition(2).X);
		// The normals follow the moved triangle.
		EXPECT_NEAR(1.0f, std::fabs(mb->getNormal(1).Z), 1e-3f);
	}
	m->drop();
}

TEST_F(MDDMeshTest, BoxFollowsThePointsOfTheFrameAndKeepsTheNodeInView)
{
	CRyMDDMesh* m = make();
	// The drawn vertices follow points 3, 1 and 2: (10 g + 1, 1), (10 g + 1, 0), (10 g, 1) at
	// cache frame g, blended between two frames.
	const struct
	{
		f32 Frame;
		f32 MinX;
	} rows[] = { { 9.0f, 90.0f }, { 0.0f, 0.0f }, { 2.5f, 25.0f } };
	for (const auto& row : rows)
	{
		m->setFrame(row.Frame);
		const core::aabbox3df& box = m->getBoundingBox();
		EXPECT_FLOAT_EQ(row.MinX, box.MinEdge.X) << row.Frame;
		EXPECT_FLOAT_EQ(row.MinX + 1.0f, box.MaxEdge.X) << row.Frame;
		EXPECT_FLOAT_EQ(0.0f, box.MinEdge.Y) << row.Frame;
		EXPECT_FLOAT_EQ(1.0f, box.MaxEdge.Y) << row.Frame;
		EXPECT_FLOAT_EQ(0.0f, box.MinEdge.Z) << row.Frame;
		EXPECT_FLOAT_EQ(0.0f, box.MaxEdge.Z) << row.Frame;
	}

	// A node at the origin whose cache puts its points at x 90 is drawn by a camera looking
	// there, from the first step it is animated (culling comes before any draw).
	scene::ISceneManager* scene = Device->getSceneManager();
	scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, core::vector3df(90.5f, 0.5f, -5),
		core::vector3df(90.5f, 0.5f, 0));
	camera->setFarValue(20.0f);
	camera->updateAbsolutePosition();
	camera->render();
	CRyMDDMeshSceneNode* node = new CRyMDDMeshSceneNode(m, scene->getRootSceneNode(), scene, -1,
		core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(1, 1, 1));
	node->setFrame(9.0f);
	node->updateAbsolutePosition();
	node->OnAnimate(0);
	EXPECT_FLOAT_EQ(90.0f, node->getTransformedBoundingBox().MinEdge.X);
	EXPECT_FALSE(scene->isCulled(node)) << "the points are in view";
	node->setFrame(0.0f);
	node->OnAnimate(40);
	EXPECT_TRUE(scene->isCulled(node)) << "at frame 0 the points are near the origin, out of view";
	node->drop();
	m->drop();
}

TEST_F(MDDMeshTest, CloneSharesFramesAndAnimatesOnItsOwn)
{
	CRyMDDMesh* m = make();
	m->setFrame(3.0f);
	CRyMDDMesh* c = static_cast<CRyMDDMesh*>(m->clone());
	EXPECT_EQ(m->getFrames(), c->getFrames());
	EXPECT_EQ(u32(kCacheFrames), c->getFrameCount());
	EXPECT_NE(m->getMeshBuffer(0), c->getMeshBuffer(0));
	// The clone starts where the mesh stood, then each goes its own way.
	EXPECT_EQ(31.0f, c->getMeshBuffer(0)->getPosition(1).X);
	c->setFrame(5.0f);
	m->setFrame(2.0f);
	EXPECT_EQ(51.0f, c->getMeshBuffer(0)->getPosition(1).X);
	EXPECT_EQ(21.0f, m->getMeshBuffer(0)->getPosition(1).X);
	// A copy that lost a vertex since is left alone, with one log line.
	scene::SMeshBuffer* copy = dynamic_cast<scene::SMeshBuffer*>(m->getMeshBuffer(0));
	ASSERT_NE(nullptr, copy);
	copy->Vertices.erase(2);
	m->setFrame(4.0f);
	m->setFrame(5.0f);
	EXPECT_EQ(21.0f, m->getMeshBuffer(0)->getPosition(1).X);
	int lines = 0;
	for (const std::string& l : Log.Lines)
		lines += l == "CRyMDDMesh::setFrame: buffer 0 has 2 vertices, its lookup 3; skipped";
	EXPECT_EQ(1, lines) << Log.all();
	m->drop();
	// The shared frames outlive the mesh that decoded them.
	c->setLooping(true);
	c->setFrame(9.5f);
	EXPECT_EQ(46.0f, c->getMeshBuffer(0)->getPosition(1).X);
	c->drop();
}

TEST_F(MDDMeshTest, SetUpFailuresLeaveTheMeshEmpty)
{
	scene::SMesh* plain = new scene::SMesh();
	scene::SMeshBuffer* mb = new scene::SMeshBuffer();
	mb->Vertices.push_back(video::S3DVertex());
	plain->addMeshBuffer(mb);
	mb->drop();
	const std::string otherType = write("other.rpnts", pnts("RMOR", { 3, 1, 2 }));
	const std::string pastCache = write("past.rpnts", pnts("RPNT", { 3, 4, 2 }));
	const std::string short2 = write("short.rpnts", pnts("RPNT", { 3, 1 }));
	struct SCase
	{
		const char* Name;
		scene::IMesh* Mesh;
		std::string Pnts;
		std::string Cache;
		std::vector<std::string> Messages;
	};
	const SCase cases[] = {
		{ "no source mesh", nullptr, Pnts, Cache, { "CRyMDDMesh::setup: createMeshCopy failed" } },
		{ "missing cache", Source, Pnts, Dir + "none.rmdd", { "CRyMDDMesh::setup: rmddc_uncompress_create failed filename=" + Dir + "none.rmdd" } },
		{ "missing lookup", Source, Dir + "none.rpnts", Cache, { "CRyMDDMesh::setup: failed to open rpnts file " + Dir + "none.rpnts" } },
		{ "lookup of another form type", Source, otherType, Cache, { "CRyMDDMesh::setup: LWLoad " + otherType + " ID_RPNT not found" } },
		{ "index equal to the point count", Source, pastCache, Cache,
			{ "CRyMDDMesh:: checkPnts : pnts[1]=4 >= mddNumPoints=4", "CRyMDDMesh::setup: SRyPntsLookup::checkPnts failed for " + pastCache } },
		{ "mesh without source indices", plain, Pnts, Cache,
			{ "SRyPntsLookup:setup: OriginalVerticesIndices not found in mesh", "CRyMDDMesh::setup: PntsLookup.setup failed for " + Pnts } },
		{ "X vertex past the lookup", Source, short2, Cache, { "SRyPntsLookup:setup: MB 0, vertex 2: iI(2) >= numPnts(2) )" } },
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		Log.Lines.clear();
		CRyMDDMesh* m = new CRyMDDMesh(Device->getSceneManager()->getMeshManipulator());
		EXPECT_FALSE(m->setup(c.Mesh, Device->getFileSystem(), c.Pnts.c_str(), c.Cache.c_str()));
		for (const std::string& message : c.Messages)
			EXPECT_TRUE(Log.contains(message)) << message << "\n" << Log.all();
		EXPECT_EQ(0u, m->getFrameCount());
		EXPECT_EQ(0u, m->getMeshBufferCount());
		EXPECT_EQ(0.0f, m->getFrameTime(0));
		m->setFrame(1.0f);
		m->setLooping(true);
		IRyMDDMesh* clone = m->clone();
		EXPECT_EQ(0u, clone->getMeshBufferCount());
		clone->drop();
		m->drop();
	}
	plain->drop();
}

} // namespace
