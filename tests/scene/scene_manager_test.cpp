// The engine scene manager's node factory over files of our own: which node a mesh file becomes
// (static, PSK, morph map beside it, skinned X, missing or unloadable), the morph nodes' own poses
// on one skinned file, the point-cache node's refusals, the scene clock, a mesh in a
// transformed frame as every reader of its geometry sees it, the rigid parts of an animated file
// in the node's own copy frame by frame, its node at its first frame for every reader from the
// start, point clouds of animated files on their first frame, and files posed by keys on one
// frame.
#include "CPSKMeshFileLoader.h"
#include "CRyMeshSceneNode.h"
#include "CRyMorphMeshSceneNode.h"
#include "CRyParticleSystemSceneNode.h"
#include "CRySceneManager.h"
#include "FxTestSupport.h"
#include "IRyParticleSystemSceneNode.h"
#include "Md2Writer.h"
#include "MorphTestSupport.h"
#include "PskWriter.h"
#include "RMorphWriter.h"
#include "RigidAndSkinnedXFile.h"
#include "RyFxRandom.h"
#include "XCubeWriter.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{
PskWriter pskTriangle()
{
	PskWriter w;
	w.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
	for (uint16_t i = 0; i < 3; ++i)
		w.Wedges.push_back({i, 0, 0, 0});
	w.Faces.push_back({{0, 1, 2}, 0});
	w.Bones.push_back({"root", 0, {0, 0, 0, 1}, {0, 0, 0}});
	return w;
}

RMorphWriter liftVertex2()
{
	RMorphWriter w;
	w.Morphs.push_back({"lift", {2}, {0, 0, 2}, {0, 0, 0}});
	return w;
}

class SceneManagerTest : public MorphFilesTest
{
protected:
	void SetUp() override
	{
		MorphFilesTest::SetUp();
		smgr = Device->getSceneManager();
		scene::CPSKMeshFileLoader* psk = new scene::CPSKMeshFileLoader(smgr, Device->getFileSystem());
		smgr->addExternalMeshLoader(psk);
		psk->drop();
		engine = new CRySceneManager(Device, nullptr);
	}
	void TearDown() override
	{
		delete engine;
		MorphFilesTest::TearDown();
	}
	scene::ISceneManager* smgr = nullptr;
	CRySceneManager* engine = nullptr;
};

const scene::ESCENE_NODE_TYPE NONE = scene::ESNT_UNKNOWN;
} // namespace

TEST_F(SceneManagerTest, MeshFilesBecomeTheNodeTheirContentAsksFor)
{
	SXFixture skinned;
	skinned.Skinned = true;
	write("plain.x", ryXFile(SXFixture()));
	write("MODEL.PSK", pskTriangle().bytes());
	write("ball.x", ryXFile(SXFixture()));
	write("ball.rmorph", liftVertex2().bytes());
	write("walk.x", ryXFile(skinned));
	write("broken.x", std::string("xof 0303txt 0032\nMesh quad {\n 5;\n"));
	const struct
	{
		const char* File;
		scene::ESCENE_NODE_TYPE Type;
	} rows[] = {{"plain.x", scene::ESNT_MESH}, {"MODEL.PSK", scene::ESNT_ANIMATED_MESH},
		{"ball.x", RY_ESNT_MORPH_MESH}, {"walk.x", RY_ESNT_MORPH_MESH}, {"missing.x", NONE}, {"broken.x", NONE}};
	for (const auto& row : rows)
	{
		const u32 before = smgr->getRootSceneNode()->getChildren().size();
		scene::ISceneNode* node = engine->addMeshSceneNode((Dir + row.File).c_str(), nullptr, 7);
		EXPECT_EQ(row.Type, node ? node->getType() : NONE) << row.File << Log.all();
		EXPECT_EQ(before + (node ? 1 : 0), smgr->getRootSceneNode()->getChildren().size()) << row.File;
		if (!node)
			continue;
		EXPECT_EQ(1, node->getReferenceCount()) << "owned by its parent";
		EXPECT_EQ(7, node->getID());
		EXPECT_EQ(smgr->getRootSceneNode(), node->getParent());
		if (row.Type == scene::ESNT_MESH)
		{
			CRyMeshSceneNode* meshNode = dynamic_cast<CRyMeshSceneNode*>(node);
			ASSERT_NE(nullptr, meshNode) << "the engine's node, not the library's";
			EXPECT_EQ(scene::EHM_STATIC, meshNode->getMesh()->getMeshBuffer(0)->getHardwareMappingHint_Vertex());
			EXPECT_EQ(scene::EHM_STATIC, meshNode->getMesh()->getMeshBuffer(0)->getHardwareMappingHint_Index());
		}
		if (row.Type == scene::ESNT_ANIMATED_MESH)
		{
			EXPECT_EQ(0.f, static_cast<scene::IAnimatedMeshSceneNode*>(node)->getAnimationSpeed());
		}
	}
	EXPECT_EQ(nullptr, engine->addMDDMeshSceneNode((Dir + "plain.x").c_str(), (Dir + "none.rmdd").c_str()));
	EXPECT_EQ(nullptr, engine->addMDDMeshSceneNode((Dir + "missing.x").c_str(), (Dir + "none.rmdd").c_str()));
}

TEST_F(SceneManagerTest, MorphNodesOnOneSkinnedFileKeepTheirOwnPose)
{
	SXFixture f;
	f.Skinned = true;
	f.LastKeyFrame = 10;
	const std::string x = write("walk.x", ryXFile(f));
	IRyMorphMeshSceneNode* a = static_cast<IRyMorphMeshSceneNode*>(engine->addMeshSceneNode(x.c_str()));
	IRyMorphMeshSceneNode* b = static_cast<IRyMorphMeshSceneNode*>(engine->addMeshSceneNode(x.c_str()));
	ASSERT_NE(nullptr, a);
	ASSERT_NE(nullptr, b);
	ASSERT_EQ(RY_ESNT_MORPH_MESH, a->getType());
	EXPECT_NE(a->getMorphMesh(), b->getMorphMesh());
	EXPECT_EQ(0, a->getStartFrame());
	EXPECT_EQ(s32(a->getMorphMesh()->getFrameCount()) - 1, a->getEndFrame());
	a->setFrame(0.f);
	b->setFrame(10.f);
	smgr->getRootSceneNode()->OnAnimate(0);
	const video::S3DVertex* va = static_cast<const video::S3DVertex*>(a->getMorphMesh()->getMeshBuffer(0)->getVertices());
	const video::S3DVertex* vb = static_cast<const video::S3DVertex*>(b->getMorphMesh()->getMeshBuffer(0)->getVertices());
	EXPECT_FLOAT_EQ(0.f, va[0].Pos.Y);
	EXPECT_FLOAT_EQ(10.f, vb[0].Pos.Y);

	// A clone deforms a mesh of its own at the same frame.
	scene::ISceneNode* copy = engine->cloneSceneNode(b);
	ASSERT_NE(nullptr, copy);
	EXPECT_NE(b->getMorphMesh(), static_cast<IRyMorphMeshSceneNode*>(copy)->getMorphMesh());
	EXPECT_EQ(b->getEndFrame(), static_cast<IRyMorphMeshSceneNode*>(copy)->getEndFrame());
}

TEST_F(SceneManagerTest, SceneClockDefaults)
{
	EXPECT_EQ(0u, engine->getSceneTime());
	EXPECT_EQ(0u, engine->getSceneStartTime());
	EXPECT_EQ(30.f, engine->getFrameRate());
	engine->setSceneStartTime(500);
	engine->setSceneTime(250);
	engine->setFrameRate(25.f);
	EXPECT_EQ(500u, engine->getSceneStartTime());
	EXPECT_EQ(250u, engine->getSceneTime());
	EXPECT_EQ(25.f, engine->getFrameRate());
	EXPECT_EQ(nullptr, engine->getMorphMesh((Dir + "missing.x").c_str()));
}

TEST_F(SceneManagerTest, ParticleNodesBelongToTheirParent)
{
	scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh();
	scene::IMeshSceneNode* meshNode = smgr->addMeshSceneNode(cube);
	cube->drop();
	scene::ISceneNode* holder = smgr->addEmptySceneNode();

	struct Case
	{
		const char* name;
		scene::ISceneNode* node;
		scene::ISceneNode* parent;
	};
	const Case cases[] = {
		{ "plain", engine->addParticleSystemSceneNode(holder, 7), holder },
		{ "plain under the root", engine->addParticleSystemSceneNode(), smgr->getRootSceneNode() },
		{ "on a mesh", engine->addParticleSystemSceneNodeOnMesh(meshNode, holder, 7), holder },
		{ "on a point cache", engine->addParticleSystemSceneNodeOnMDDMesh(meshNode, holder, 7), holder },
		{ "on a morph mesh", engine->addParticleSystemSceneNodeOnMorphMesh(meshNode, holder, 7), holder },
		{ "on an animated mesh", engine->addParticleSystemSceneNodeOnAnimatedMesh(meshNode, nullptr, 7),
			smgr->getRootSceneNode() },
	};
	const scene::ESCENE_NODE_TYPE particleType = cases[0].node->getType();
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_NE(nullptr, c.node);
		EXPECT_EQ(c.parent, c.node->getParent());
		EXPECT_EQ(1, c.node->getReferenceCount()); // the parent's only
		EXPECT_EQ(particleType, c.node->getType());
		EXPECT_NE(nullptr, dynamic_cast<IRyParticleSystemSceneNode*>(c.node));
	}
	EXPECT_EQ(7, cases[2].node->getID());

	// The mesh form starts with one particle on each of the mesh's vertices and makes no more.
	IRyFxEmitter* onMesh = static_cast<IRyParticleSystemSceneNode*>(cases[2].node)->getFxEmitter();
	u32 vertices = 0;
	for (u32 b = 0; b < meshNode->getMesh()->getMeshBufferCount(); ++b)
		vertices += meshNode->getMesh()->getMeshBuffer(b)->getVertexCount();
	cases[2].node->OnAnimate(100);
	cases[2].node->OnAnimate(1100);
	ASSERT_GT(vertices, 0u);
	EXPECT_EQ(vertices, onMesh->getParticleCount());
}

namespace
{
void append(std::vector<f32>& values, const core::vector3df& v)
{
	values.insert(values.end(), { v.X, v.Y, v.Z });
}

//! Every vertex position and normal of the mesh, buffer after buffer.
std::vector<f32> positionsAndNormals(const scene::IMesh* mesh)
{
	std::vector<f32> out;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
		for (u32 v = 0; v < mb->getVertexCount(); ++v)
		{
			append(out, mb->getPosition(v));
			append(out, mb->getNormal(v));
		}
	}
	return out;
}

//! Position and velocity of every particle of the emitter.
std::vector<f32> particleValues(const CRyFxEmitter& emitter)
{
	std::vector<f32> out;
	for (const SFxParticleRecord& p : fxParticles(emitter))
		out.insert(out.end(), { p.x, p.y, p.z, p.vx, p.vy, p.vz });
	return out;
}

//! The particles an emitter with the nozzle gives off the mesh in one step, from the seed 0.
std::vector<f32> emittedFrom(scene::IMesh* mesh, s32 nozzle)
{
	CRyFxEmitter emitter;
	EXPECT_EQ(0, emitter.allocateParticles(100, false));
	emitter.setNozzle(nozzle);
	emitter.setSourceMesh(mesh);
	emitter.setResistance(0.0f, 0.0f);
	emitter.setExplosion(1.0f);
	emitter.setLifeTime(100.0f, 0.0f);
	ryFxRandomSeed = 0;
	fxPrime(emitter, 1000);
	emitter.setBirthRate(60000.0f);
	emitter.update(1002);
	return particleValues(emitter);
}

//! The corners of the triangles a collision selector on the node and its mesh finds.
std::vector<f32> triangleCorners(scene::ISceneManager* smgr, scene::IMesh* mesh, scene::ISceneNode* node)
{
	scene::ITriangleSelector* selector = smgr->createTriangleSelector(mesh, node);
	std::vector<core::triangle3df> triangles(selector->getTriangleCount());
	s32 count = 0;
	selector->getTriangles(triangles.data(), s32(triangles.size()), count);
	selector->drop();
	std::vector<f32> corners;
	for (s32 t = 0; t < count; ++t)
		for (const core::vector3df& corner : { triangles[t].pointA, triangles[t].pointB, triangles[t].pointC })
			append(corners, corner);
	return corners;
}

//! The values of actual that differ from expected's, and those either has beyond the other's.
size_t differing(const std::vector<f32>& expected, const std::vector<f32>& actual)
{
	size_t count = expected.size() > actual.size() ? expected.size() - actual.size() : actual.size() - expected.size();
	for (size_t i = 0; i < expected.size() && i < actual.size(); ++i)
		count += expected[i] != actual[i] ? 1 : 0;
	return count;
}

//! Frame 0 of the animated file of a rigid cube and a skinned quad: where the file writes the
//! cube's frame and the bone's bind pose, and keyed away from each.
struct SFirstFrameCase
{
	const char* What;
	SRigidAndSkinnedPose Pose;
};
const SFirstFrameCase FirstFrames[] = {
	{ "frame 0 as the file writes its frame and bind pose", { core::vector3df(0, 0, 0), 3.0f } },
	{ "the bone keyed at frame 0 away from its bind pose", { core::vector3df(3, 0, 0), 3.0f } },
	{ "the cube's frame keyed at frame 0 away from its matrix", { core::vector3df(0, 0, 0), 7.0f } },
};
} // namespace

TEST_F(SceneManagerTest, AMeshInATransformedFrameIsWhereTheFramePutsItForEveryReader)
{
	// One cube halved and lifted by 3 by its frame, one written there: the node's box, its
	// vertices and normals, a point cloud, a particle node on it, emitters from its vertices,
	// normals and surface, and collision all see the same cube.
	const rytest::SFramedAndPlacedCube cubes = rytest::framedAndPlacedCube();
	const std::string framed = write("framed.x", cubes.Framed);
	const std::string placed = write("placed.x", cubes.Placed);

	scene::IMeshSceneNode* nodes[2] = {};
	CRyFxEmitter* onMesh[2] = {};
	for (int i = 0; i < 2; ++i)
	{
		scene::ISceneNode* node = engine->addMeshSceneNode((i ? placed : framed).c_str());
		ASSERT_NE(nullptr, node) << Log.all();
		ASSERT_EQ(scene::ESNT_MESH, node->getType());
		nodes[i] = static_cast<scene::IMeshSceneNode*>(node);
		CRyParticleSystemSceneNode* particles =
			dynamic_cast<CRyParticleSystemSceneNode*>(engine->addParticleSystemSceneNodeOnMesh(nodes[i]));
		ASSERT_NE(nullptr, particles);
		particles->OnAnimate(100);
		particles->OnAnimate(1100);
		onMesh[i] = &particles->getEmitter();
	}

	const core::aabbox3df box(-0.5f, 2.5f, -0.5f, 0.5f, 3.5f, 0.5f);
	for (scene::IMeshSceneNode* node : nodes)
	{
		EXPECT_EQ(box.MinEdge, node->getBoundingBox().MinEdge);
		EXPECT_EQ(box.MaxEdge, node->getBoundingBox().MaxEdge);
	}
	const std::vector<f32> geometry = positionsAndNormals(nodes[1]->getMesh());
	ASSERT_EQ(24u * 6u, geometry.size());
	EXPECT_EQ(0u, differing(geometry, positionsAndNormals(nodes[0]->getMesh()))) << "vertices and normals";

	const std::vector<f32> perVertex = particleValues(*onMesh[1]);
	EXPECT_EQ(24u * 6u, perVertex.size());
	EXPECT_EQ(0u, differing(perVertex, particleValues(*onMesh[0]))) << "a particle node on the mesh";
	for (s32 nozzle : { ERY_FX_NOZZLE_VERTICES, ERY_FX_NOZZLE_VERTEX_NORMALS, ERY_FX_NOZZLE_SURFACE })
	{
		const std::vector<f32> expected = emittedFrom(nodes[1]->getMesh(), nozzle);
		EXPECT_EQ(60u * 6u, expected.size()) << nozzle;
		EXPECT_EQ(0u, differing(expected, emittedFrom(nodes[0]->getMesh(), nozzle))) << "emitted by nozzle " << nozzle;
	}

	const std::vector<f32> corners = triangleCorners(smgr, nodes[1]->getMesh(), nodes[1]);
	EXPECT_EQ(36u * 3u, corners.size());
	EXPECT_EQ(0u, differing(corners, triangleCorners(smgr, nodes[0]->getMesh(), nodes[0]))) << "collision";

	scene::IMeshSceneNode* clouds[2] = {};
	for (int i = 0; i < 2; ++i)
	{
		clouds[i] = static_cast<scene::IMeshSceneNode*>(engine->addPointCloudSceneNode((i ? placed : framed).c_str(), 40, false));
		ASSERT_NE(nullptr, clouds[i]);
	}
	const std::vector<f32> cloud = positionsAndNormals(clouds[1]->getMesh());
	EXPECT_FALSE(cloud.empty());
	EXPECT_EQ(0u, differing(cloud, positionsAndNormals(clouds[0]->getMesh()))) << "point cloud";
}

TEST_F(SceneManagerTest, RigidPartsOfAnAnimatedFileMoveWithTheirFramesInTheNodesCopy)
{
	// One file, two parts: a cube of side 2 that hangs rigidly in a frame which halves it and
	// lifts it from 3 at frame 0 to 5 at frame 1, and the quad skinned to a bone that rises by
	// 1. The node's own copy, which everything that draws or reads the node takes its vertices
	// from, holds the cube where the frame puts it at each frame (the cube written there, unit
	// normals included), the quad as its bone poses it, and the box of both.
	const std::string text = ryXRigidCubeAndSkinnedQuad();
	ASSERT_FALSE(text.empty());
	const std::string both = write("both.x", text);

	IRyMorphMeshSceneNode* node = static_cast<IRyMorphMeshSceneNode*>(engine->addMeshSceneNode(both.c_str()));
	ASSERT_NE(nullptr, node) << Log.all();
	ASSERT_EQ(RY_ESNT_MORPH_MESH, node->getType());
	scene::IAnimatedMesh* source = load(both);
	ASSERT_EQ(2u, source->getFrameCount());
	IRyMorphMesh* copy = node->getMorphMesh();
	ASSERT_EQ(3u, copy->getMeshBufferCount());

	for (int frame : { 0, 1 })
	{
		SCOPED_TRACE("frame " + std::to_string(frame));
		scene::IAnimatedMesh* expected = load(write("placed" + std::to_string(frame) + ".x", rytest::xPlacedRisenCube(frame)));
		ASSERT_NE(nullptr, expected);
		node->setFrame(f32(frame));
		smgr->getRootSceneNode()->OnAnimate(0);

		u32 cubes = 0, quads = 0;
		for (u32 b = 0; b < copy->getMeshBufferCount(); ++b)
		{
			const scene::IMeshBuffer* mb = copy->getMeshBuffer(b);
			if (mb->getVertexCount() == 24)
			{
				++cubes;
				scene::SMesh one;
				one.addMeshBuffer(const_cast<scene::IMeshBuffer*>(mb));
				EXPECT_EQ(0u, differing(positionsAndNormals(expected), positionsAndNormals(&one))) << "the rigid cube";
				continue;
			}
			++quads;
			const scene::IMeshBuffer* rest = source->getMeshBuffer(b);
			ASSERT_EQ(rest->getVertexCount(), mb->getVertexCount());
			for (u32 v = 0; v < mb->getVertexCount(); ++v)
				EXPECT_EQ(rest->getPosition(v) + core::vector3df(0, f32(frame), 0), mb->getPosition(v))
					<< "the skinned quad, buffer " << b << " vertex " << v;
		}
		EXPECT_EQ(1u, cubes);
		EXPECT_EQ(2u, quads);
		const core::aabbox3df box(-0.5f, f32(frame), -0.5f, 1.0f, 3.5f + 2.0f * f32(frame), 0.5f);
		EXPECT_EQ(box.MinEdge, node->getBoundingBox().MinEdge);
		EXPECT_EQ(box.MaxEdge, node->getBoundingBox().MaxEdge);
	}
}

TEST_F(SceneManagerTest, APointCloudOfAnAnimatedFileLiesOnItsFirstFrame)
{
	// A point cloud is still: it is spread over the frame the file's node shows when made, the
	// rigid cube where its frame puts it and the quad where its bone does, like the cloud of a
	// still file that holds that geometry as written.
	for (const SFirstFrameCase& c : FirstFrames)
	{
		SCOPED_TRACE(c.What);
		const std::string animated = ryXRigidCubeAndSkinnedQuadKeyedAt0(c.Pose);
		ASSERT_FALSE(animated.empty());
		const std::string tag = std::to_string(&c - FirstFrames);
		const std::string files[2] = { write("animated" + tag + ".x", animated),
			write("still" + tag + ".x", ryXStillCubeAndQuadAt(c.Pose)) };
		ASSERT_EQ(2u, load(files[0])->getFrameCount());
		std::vector<f32> clouds[2];
		for (int i = 0; i < 2; ++i)
		{
			scene::IMeshSceneNode* cloud =
				static_cast<scene::IMeshSceneNode*>(engine->addPointCloudSceneNode(files[i].c_str(), 200, false));
			ASSERT_NE(nullptr, cloud) << Log.all();
			clouds[i] = positionsAndNormals(cloud->getMesh());
		}
		EXPECT_EQ(200u * 6u, clouds[1].size());
		EXPECT_EQ(0u, differing(clouds[1], clouds[0])) << "values of the cloud off the first frame";
	}
}

TEST_F(SceneManagerTest, AnAnimatedFilesNodeIsAtItsFirstFrameForEveryReaderFromTheStart)
{
	// Before its first step the node of an animated file already holds the frame it shows: its
	// box and its mesh's (which the object radius and box centre read), its vertices and normals,
	// emitters from its vertices, normals and surface, and a collision selector on it see what the
	// node of a still file holding that geometry sees; alone, and with a morph map or a morph
	// series of two beside it (one morph, not weighted yet).
	const char* const besides[] = { "nothing", "a morph map", "a morph series" };
	for (const SFirstFrameCase& c : FirstFrames)
	for (const char* const& beside : besides)
	{
		SCOPED_TRACE(std::string(c.What) + ", beside it " + beside);
		const size_t kind = size_t(&beside - besides);
		const std::string tag = std::to_string(&c - FirstFrames) + "_" + std::to_string(kind);
		const std::string text = ryXRigidCubeAndSkinnedQuadKeyedAt0(c.Pose);
		const std::string animated = write("animated" + tag + ".x", text);
		if (kind == 1)
			write("animated" + tag + ".rmorph", liftVertex2().bytes());
		for (int k = 1; kind == 2 && k <= 2; ++k)
			write("animated" + tag + ".morph" + std::to_string(k) + ".x", text);
		const std::string still = write("still" + tag + ".x", ryXStillCubeAndQuadAt(c.Pose));
		scene::ISceneNode* node = engine->addMeshSceneNode(animated.c_str());
		ASSERT_NE(nullptr, node) << Log.all();
		ASSERT_EQ(RY_ESNT_MORPH_MESH, node->getType());
		IRyMorphMesh* mesh = static_cast<IRyMorphMeshSceneNode*>(node)->getMorphMesh();
		EXPECT_EQ(kind ? 1u : 0u, mesh->getMorphCount());
		scene::ISceneNode* expectedNode = engine->addMeshSceneNode(still.c_str());
		ASSERT_NE(nullptr, expectedNode) << Log.all();
		ASSERT_EQ(scene::ESNT_MESH, expectedNode->getType());
		scene::IMesh* expected = static_cast<scene::IMeshSceneNode*>(expectedNode)->getMesh();

		const core::aabbox3df& box = expected->getBoundingBox();
		EXPECT_EQ(box.MinEdge, node->getBoundingBox().MinEdge);
		EXPECT_EQ(box.MaxEdge, node->getBoundingBox().MaxEdge);
		EXPECT_EQ(box.MinEdge, mesh->getBoundingBox().MinEdge);
		EXPECT_EQ(box.MaxEdge, mesh->getBoundingBox().MaxEdge);
		const std::vector<f32> geometry = positionsAndNormals(expected);
		ASSERT_EQ((24u + 6u) * 6u, geometry.size());
		EXPECT_EQ(0u, differing(geometry, positionsAndNormals(mesh))) << "vertices and normals";
		for (s32 nozzle : { ERY_FX_NOZZLE_VERTICES, ERY_FX_NOZZLE_VERTEX_NORMALS, ERY_FX_NOZZLE_SURFACE })
			EXPECT_EQ(0u, differing(emittedFrom(expected, nozzle), emittedFrom(mesh, nozzle))) << "emitted by nozzle " << nozzle;
		const std::vector<f32> corners = triangleCorners(smgr, expected, expectedNode);
		EXPECT_EQ((12u + 2u) * 9u, corners.size());
		EXPECT_EQ(0u, differing(corners, triangleCorners(smgr, mesh, node))) << "collision";
	}
}

TEST_F(SceneManagerTest, APointCloudOfAnAnimatedMeshTheLibraryDrawsLiesOnItsFirstFrame)
{
	// The library's own animated node draws an MD2 model, its first frame when made; the model's
	// one buffer holds the frame last asked for, here by a node that shows frame 8. The cloud
	// lies on the quad of frame 0, lifted to 2 here (the key frames stand at 2, 6 and 10).
	SMd2Model model = md2RisingQuad();
	for (SMd2Frame& frame : model.Frames)
		frame.Translate[2] += 2.f;
	const std::string file = write("quad.md2", model.bytes());
	scene::IAnimatedMesh* mesh = load(file);
	ASSERT_EQ(scene::EAMT_MD2, mesh->getMeshType());
	scene::IAnimatedMeshSceneNode* shown = smgr->addAnimatedMeshSceneNode(mesh);
	shown->setCurrentFrame(8.f);
	shown->OnAnimate(0);
	ASSERT_EQ(10.f, mesh->getMeshBuffer(0)->getPosition(0).Y);
	scene::IMeshSceneNode* cloud = static_cast<scene::IMeshSceneNode*>(engine->addPointCloudSceneNode(file.c_str(), 50, false));
	ASSERT_NE(nullptr, cloud) << Log.all();
	ASSERT_EQ(1u, cloud->getMesh()->getMeshBufferCount());
	const scene::IMeshBuffer* points = cloud->getMesh()->getMeshBuffer(0);
	ASSERT_EQ(50u, points->getVertexCount()) << Log.all();
	for (u32 p = 0; p < points->getVertexCount(); ++p)
	{
		const core::vector3df& at = points->getPosition(p);
		EXPECT_NEAR(2.f, at.Y, 1e-5f) << "point " << p;
		EXPECT_TRUE(at.X >= 0.f && at.X <= 10.f && at.Z >= 0.f && at.Z <= 10.f) << "point " << p;
	}
}

TEST_F(SceneManagerTest, FilesWhoseKeysAllLieOnOneFrameAreDrawnInTheirKeyedPose)
{
	// A file is drawn in the pose its keys give at frame 0, whether they all lie on that frame
	// (the file holds still) or span frames, skinned parts and rigid ones alike; a morph over it
	// adds its offsets to that pose once, not posing the file a second time.
	SXFixture oneKey;
	oneKey.Skinned = true;
	oneKey.Keys = "  AnimationKey { 2; 1; 0;3;3.0,0.0,0.0;;; }\n";
	SXFixture twoKeys = oneKey;
	twoKeys.Keys = "  AnimationKey { 2; 2; 0;3;3.0,0.0,0.0;;, 10;3;3.0,0.0,0.0;;; }\n";
	SXFixture rigid;
	rigid.Keys = "  AnimationKey { 2; 1; 0;3;0.0,5.0,0.0;;; }\n";
	const struct
	{
		const char* what;
		SXFixture file;
		core::vector3df pose;
	} cases[] = {
		{"a skin whose bone has one position key (3, 0, 0) at tick 0", oneKey, core::vector3df(3, 0, 0)},
		{"a skin whose bone has that key at ticks 0 and 10", twoKeys, core::vector3df(3, 0, 0)},
		{"a rigid quad in a frame with one position key (0, 5, 0) at tick 0", rigid, core::vector3df(0, 5, 0)},
	};
	const u32 morph = 1;
	const f32 full = 1.0f;
	int n = 0;
	for (const auto& c : cases)
		for (bool morphed : { false, true })
		{
			SCOPED_TRACE(std::string(c.what) + (morphed ? ", under a morph map lifting vertex 2" : ""));
			const std::string name = "posed" + std::to_string(++n);
			const std::string path = write(name + ".x", ryXFile(c.file));
			if (morphed)
				write(name + ".rmorph", liftVertex2().bytes());
			SXFixture placed;
			placed.Shift = c.pose;
			if (morphed)
			{
				placed.MovedVertex = 2;
				placed.Move.set(0, 0, 2);
			}
			scene::IAnimatedMesh* expected = load(write(name + "-placed.x", ryXFile(placed)));
			ASSERT_NE(nullptr, expected);

			scene::ISceneNode* node = engine->addMeshSceneNode(path.c_str());
			ASSERT_NE(nullptr, node) << Log.all();
			const scene::IMesh* drawn = nullptr;
			if (node->getType() == scene::ESNT_MESH)
				drawn = static_cast<scene::IMeshSceneNode*>(node)->getMesh();
			else
			{
				ASSERT_EQ(RY_ESNT_MORPH_MESH, node->getType());
				IRyMorphMeshSceneNode* morphNode = static_cast<IRyMorphMeshSceneNode*>(node);
				morphNode->setMorphWeights(1, &morph, &full);
				morphNode->setFrame(0.f);
				smgr->getRootSceneNode()->OnAnimate(0);
				drawn = morphNode->getMorphMesh();
			}
			EXPECT_EQ(0u, differing(positionsAndNormals(expected), positionsAndNormals(drawn)));
		}
}
