// PSK meshes and PSA animations of our own: buffers per material, wedges and their vertices,
// weights, the skeleton's parent links and the formats' rotation conventions.
#include "CPSAMeshFileLoader.h"
#include "CPSKMeshFileLoader.h"
#include "PskWriter.h"
#include "RyBeWriter.h"
#include "SSkinnedMesh.h"
#include "SceneTestSupport.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace irr;

namespace
{

const f32 kS = 0.70710678f; // sin and cos of 45 degrees

class PskTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Psk = new scene::CPSKMeshFileLoader(Device->getSceneManager(), Device->getFileSystem());
		Psa = new scene::CPSAMeshFileLoader(Device->getSceneManager(), Device->getFileSystem());
	}
	void TearDown() override
	{
		Psk->drop();
		Psa->drop();
		if (Device)
			Device->drop();
	}
	scene::SSkinnedMesh* load(scene::IMeshLoader* loader, const std::vector<uint8_t>& bytes)
	{
		io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(const_cast<uint8_t*>(bytes.data()),
			s32(bytes.size()), "fixture", false);
		scene::IAnimatedMesh* mesh = loader->createMesh(file);
		file->drop();
		return static_cast<scene::SSkinnedMesh*>(mesh);
	}

	IrrlichtDevice* Device = nullptr;
	scene::CPSKMeshFileLoader* Psk = nullptr;
	scene::CPSAMeshFileLoader* Psa = nullptr;
	CapturingLogger Log;
};

//! A unit cube: 8 corners, each of the 6 sides with 4 wedges of its own and 2 triangles.
PskWriter cube()
{
	PskWriter w;
	for (int i = 0; i < 8; ++i)
		w.Points.push_back({ f32(i & 1), f32((i >> 1) & 1), f32((i >> 2) & 1) });
	const uint16_t sides[6][4] = { { 0, 2, 3, 1 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 4, 6, 2 }, { 1, 3, 7, 5 } };
	for (int s = 0; s < 6; ++s)
	{
		const uint16_t base = uint16_t(w.Wedges.size());
		for (int c = 0; c < 4; ++c)
			w.Wedges.push_back({ sides[s][c], f32(c & 1), f32(c >> 1), 0 });
		w.Faces.push_back({ { base, uint16_t(base + 1), uint16_t(base + 2) }, 0 });
		w.Faces.push_back({ { base, uint16_t(base + 2), uint16_t(base + 3) }, 0 });
	}
	w.Bones.push_back({ "root", 0, { 0, 0, 0, 1 }, { 0, 0, 0 } });
	return w;
}

TEST_F(PskTest, ExtensionsInAnyCase)
{
	EXPECT_TRUE(Psk->isALoadableFileExtension("MODEL.PSK"));
	EXPECT_TRUE(Psk->isALoadableFileExtension("dir.x/model.psk"));
	EXPECT_FALSE(Psk->isALoadableFileExtension("model.psk.bak"));
	EXPECT_FALSE(Psk->isALoadableFileExtension("walk.psa"));
	EXPECT_TRUE(Psa->isALoadableFileExtension("walk.Psa"));
	EXPECT_FALSE(Psa->isALoadableFileExtension("psa"));
	EXPECT_EQ(nullptr, Psk->createMesh(nullptr));
	EXPECT_EQ(nullptr, Psa->createMesh(nullptr));
}

TEST_F(PskTest, RegisteredLoadersServeTheSceneManager)
{
	const std::string base = ::testing::TempDir() + "ryno_psk_" + std::to_string(getpid());
	const std::string pskName = base + "_MODEL.PSK", psaName = base + "_walk.Psa";
	ASSERT_TRUE(ryWriteFileBytes(pskName, cube().bytes()));
	PsaWriter a;
	a.Bones = cube().Bones;
	a.Anims = { { "walk", 25.0f, 0, 1 } };
	a.Keys = { { { 0, 1, 0 }, { 0, 0, 0, 1 } } };
	ASSERT_TRUE(ryWriteFileBytes(psaName, a.bytes()));
	scene::ISceneManager* smgr = Device->getSceneManager();
	smgr->addExternalMeshLoader(Psk);
	smgr->addExternalMeshLoader(Psa);
	scene::IAnimatedMesh* model = smgr->getMesh(pskName.c_str());
	scene::IAnimatedMesh* walk = smgr->getMesh(psaName.c_str());
	std::remove(pskName.c_str());
	std::remove(psaName.c_str());
	ASSERT_NE(nullptr, model) << Log.all();
	ASSERT_NE(nullptr, walk) << Log.all();
	EXPECT_EQ(24u, model->getMeshBuffer(0)->getVertexCount());
	ASSERT_NE(nullptr, dynamic_cast<scene::SSkinnedMesh*>(walk));
	EXPECT_EQ(1u, static_cast<scene::SSkinnedMesh*>(walk)->Animations.size());
	// The model takes the animation's keys by joint name.
	EXPECT_TRUE(static_cast<scene::ISkinnedMesh*>(model)->useAnimationFrom(static_cast<scene::ISkinnedMesh*>(walk)));
}

TEST_F(PskTest, CubeGivesOneBufferWithReversedWinding)
{
	const PskWriter w = cube();
	scene::SSkinnedMesh* mesh = load(Psk, w.bytes());
	ASSERT_NE(nullptr, mesh) << Log.all();
	EXPECT_EQ(scene::EAMT_SKINNED, mesh->getMeshType());
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
	ASSERT_EQ(24u, mb->getVertexCount());
	ASSERT_EQ(36u, mb->getIndexCount());
	const u16* idx = mb->getIndices();
	for (u32 t = 0; t < 12; ++t)
	{
		SCOPED_TRACE(t);
		const SPskFace& f = w.Faces[t];
		core::vector3df p[3];
		for (int c = 0; c < 3; ++c)
		{
			const auto& q = w.Points[w.Wedges[f.Wedges[c]].Point];
			p[c].set(q[0], q[1], q[2]);
		}
		// Stored third wedge first.
		EXPECT_EQ(p[2], mb->getPosition(idx[3 * t]));
		EXPECT_EQ(p[1], mb->getPosition(idx[3 * t + 1]));
		EXPECT_EQ(p[0], mb->getPosition(idx[3 * t + 2]));
		EXPECT_EQ(core::vector2df(w.Wedges[f.Wedges[2]].U, w.Wedges[f.Wedges[2]].V), mb->getTCoords(idx[3 * t]));
		// Each side's vertices are its own, so their normal is the side's, turned by the winding.
		const core::vector3df written = (p[1] - p[0]).crossProduct(p[2] - p[0]).normalize();
		EXPECT_TRUE(mb->getNormal(idx[3 * t]).equals(-written, 1e-6f));
	}
	mesh->drop();
}

TEST_F(PskTest, WedgesPointsAndWeights)
{
	PskWriter w;
	w.Materials = 2;
	w.Points = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
	// Point 0 is used by wedges 0, 3 and 4; wedge 2 by faces of both materials.
	w.Wedges = { { 0, 0, 0, 0 }, { 1, 1, 0, 0 }, { 2, 1, 1, 0 }, { 0, 0.5f, 0, 0 }, { 0, 0, 1, 1 }, { 3, 0, 1, 1 } };
	w.Faces = { { { 0, 1, 2 }, 0 }, { { 3, 2, 1 }, 0 }, { { 4, 2, 5 }, 1 }, { { 0, 1, 2 }, 7 } };
	w.Bones = { { "root", 0, { 0, 0, 0, 1 }, { 0, 0, 0 } }, { "arm", 0, { 0, 0, 0, 1 }, { 1, 0, 0 } } };
	w.Weights = { { 0.75f, 0, 1 }, { 0.25f, 0, 0 }, { 1.0f, 2, 0 } };
	scene::SSkinnedMesh* mesh = load(Psk, w.bytes());
	ASSERT_NE(nullptr, mesh) << Log.all();
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	// Buffer 0: wedges 2, 1, 0 from the first face, then 3; face 4 has no material 7 and is skipped.
	EXPECT_EQ(4u, mesh->getMeshBuffer(0)->getVertexCount());
	EXPECT_EQ(6u, mesh->getMeshBuffer(0)->getIndexCount());
	// Buffer 1: wedge 2 again as a vertex of its own, so its indices stay inside the buffer.
	const scene::IMeshBuffer* b1 = mesh->getMeshBuffer(1);
	ASSERT_EQ(3u, b1->getVertexCount());
	for (u32 i = 0; i < b1->getIndexCount(); ++i)
		EXPECT_LT(b1->getIndices()[i], 3u);
	EXPECT_EQ(core::vector3df(1, 1, 0), b1->getPosition(b1->getIndices()[1]));

	const core::array<scene::ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	ASSERT_EQ(2u, joints.size());
	// Point 0 became three vertices (two in buffer 0, one in buffer 1): three weights.
	ASSERT_EQ(3u, joints[1]->Weights.size());
	for (u32 k = 0; k < joints[1]->Weights.size(); ++k)
	{
		const scene::ISkinnedMesh::SWeight& x = joints[1]->Weights[k];
		EXPECT_EQ(core::vector3df(0, 0, 0), mesh->getMeshBuffer(x.buffer_id)->getPosition(x.vertex_id));
		EXPECT_EQ(0.75f, x.strength);
	}
	EXPECT_EQ(5u, joints[0]->Weights.size()); // point 0's three and point 2's two (in both buffers)
	mesh->drop();
}

TEST_F(PskTest, ParentsOutsideTheBonesOrInALoopMakeRoots)
{
	PskWriter w = cube();
	w.Bones = {
		{ "root", 0, { 0, 0, 0, 1 }, { 0, 0, 0 } },
		{ "child", 0, { 0, 0, 0, 1 }, { 0, 1, 0 } },
		{ "self", 2, { 0, 0, 0, 1 }, { 0, 0, 0 } },
		{ "far", 40, { 0, 0, 0, 1 }, { 0, 0, 0 } },
		{ "loopA", 5, { 0, 0, 0, 1 }, { 0, 0, 0 } },
		{ "loopB", 4, { 0, 0, 0, 1 }, { 0, 0, 0 } },
	};
	scene::SSkinnedMesh* mesh = load(Psk, w.bytes());
	ASSERT_NE(nullptr, mesh) << Log.all();
	const core::array<scene::ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	ASSERT_EQ(6u, joints.size());
	EXPECT_STREQ("child", joints[0]->Children[0]->Name.c_str());
	EXPECT_EQ(1u, joints[0]->Children.size());
	EXPECT_EQ(0u, joints[2]->Children.size());
	// The first joint of the loop becomes its root, the second stays its child.
	EXPECT_EQ(0u, joints[5]->Children.size());
	ASSERT_EQ(1u, joints[4]->Children.size());
	EXPECT_EQ(joints[5], joints[4]->Children[0]);
	EXPECT_TRUE(Log.contains("bone 3 has parent 40 outside the bones, made a root")) << Log.all();
	EXPECT_TRUE(Log.contains("bone 4 is in a loop of parents, made a root")) << Log.all();
	EXPECT_FALSE(Log.contains("bone 2 ")) << Log.all();
	// Every joint is reachable from a root now, so animation reaches them all.
	mesh->animateMesh(0.0f, 1.0f);
	mesh->drop();
}

TEST_F(PskTest, AChainIntoALoopBreaksTheLoopAtItsFirstBone)
{
	// The walk from "tail" enters the loop of loopA and loopB: loopA, the loop's first bone,
	// becomes the root, whatever bone the loop was entered from.
	PskWriter w = cube();
	w.Bones = {
		{ "root", 0, { 0, 0, 0, 1 }, { 0, 0, 0 } },
		{ "tail", 3, { 0, 0, 0, 1 }, { 0, 0, 0 } },
		{ "loopA", 3, { 0, 0, 0, 1 }, { 0, 0, 0 } },
		{ "loopB", 2, { 0, 0, 0, 1 }, { 0, 0, 0 } },
	};
	scene::SSkinnedMesh* mesh = load(Psk, w.bytes());
	ASSERT_NE(nullptr, mesh) << Log.all();
	const core::array<scene::ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	ASSERT_EQ(4u, joints.size());
	ASSERT_EQ(1u, joints[2]->Children.size());
	EXPECT_EQ(joints[3], joints[2]->Children[0]);
	ASSERT_EQ(1u, joints[3]->Children.size());
	EXPECT_EQ(joints[1], joints[3]->Children[0]);
	EXPECT_TRUE(Log.contains("bone 2 is in a loop of parents, made a root")) << Log.all();
	EXPECT_FALSE(Log.contains("bone 3 is in a loop")) << Log.all();
	mesh->drop();
}

TEST_F(PskTest, AJointTree256BonesDeepLoadsAndPoses)
{
	// The deepest tree a file may hold, both ways round: each bone the child of the one before,
	// and of the one after.
	for (bool rootFirst : { true, false })
	{
		SCOPED_TRACE(rootFirst ? "root first" : "root last");
		PskWriter w = cube();
		w.Bones.clear();
		for (int32_t i = 0; i < 256; ++i)
			w.Bones.push_back({ "b" + std::to_string(i), rootFirst ? (i ? i - 1 : 0) : (i < 255 ? i + 1 : i), { 0, 0, 0, 1 }, { 0, 0.5f, 0 } });
		w.Weights = { { 1.0f, 0, rootFirst ? 255 : 0 } };
		scene::SSkinnedMesh* mesh = load(Psk, w.bytes());
		ASSERT_NE(nullptr, mesh) << Log.all();
		ASSERT_EQ(256u, mesh->getAllJoints().size());
		mesh->animateMesh(0.0f, 1.0f);
		mesh->skinMesh();
		// each bone stands 0.5 above its parent, the root 0.5 above the origin
		const scene::ISkinnedMesh::SJoint* deepest = mesh->getAllJoints()[rootFirst ? 255 : 0];
		EXPECT_NEAR(128.0f, deepest->GlobalAnimatedMatrix.getTranslation().Y, 1e-3f);
		mesh->drop();
	}
	EXPECT_FALSE(Log.contains("bones deep")) << Log.all();
}

TEST_F(PskTest, RootRotationIsConjugatedAndPskTransposesIt)
{
	// 90 degrees about z, as the file stores it.
	PskWriter w = cube();
	w.Bones = { { "root", 0, { 0, 0, kS, kS }, { 1, 2, 3 } }, { "arm", 0, { 0, 0, kS, kS }, { 0, 0, 0 } } };
	scene::SSkinnedMesh* psk = load(Psk, w.bytes());
	PsaWriter a;
	a.Bones = w.Bones;
	scene::SSkinnedMesh* psa = load(Psa, a.bytes());
	ASSERT_NE(nullptr, psk);
	ASSERT_NE(nullptr, psa);
	const scene::ISkinnedMesh::SJoint* pskRoot = psk->getAllJoints()[0];
	EXPECT_EQ(core::quaternion(0, 0, -kS, kS), pskRoot->Animatedrotation);
	EXPECT_EQ(core::quaternion(0, 0, kS, kS), psk->getAllJoints()[1]->Animatedrotation);
	EXPECT_EQ(core::vector3df(1, 2, 3), pskRoot->Animatedposition);
	// The library's quaternion matrix of (0, 0, sin 45, cos 45) turns x into y; the root's
	// conjugate turns it into -y, transposed in a PSK back into y, and a PSA keeps it.
	core::vector3df x;
	psk->getAllJoints()[1]->LocalMatrix.rotateVect(x, core::vector3df(1, 0, 0));
	EXPECT_TRUE(x.equals(core::vector3df(0, -1, 0), 1e-6f)) << x.X << " " << x.Y;
	pskRoot->LocalMatrix.rotateVect(x, core::vector3df(1, 0, 0));
	EXPECT_TRUE(x.equals(core::vector3df(0, 1, 0), 1e-6f)) << x.X << " " << x.Y;
	EXPECT_EQ(core::vector3df(1, 2, 3), pskRoot->LocalMatrix.getTranslation());
	psa->getAllJoints()[0]->LocalMatrix.rotateVect(x, core::vector3df(1, 0, 0));
	EXPECT_TRUE(x.equals(core::vector3df(0, -1, 0), 1e-6f)) << x.X << " " << x.Y;
	psk->drop();
	psa->drop();
}

TEST_F(PskTest, AnimationsOfOneNameShareAnEntryAndKeepAllKeys)
{
	PsaWriter w;
	w.Bones = { { "root", 0, { 0, 0, 0, 1 }, { 0, 0, 0 } }, { "arm", 0, { 0, 0, 0, 1 }, { 1, 0, 0 } } };
	w.Anims = { { "run", 30.0f, 0, 2 }, { "run", 15.0f, 2, 1 }, { "idle", 10.0f, 3, 1 } };
	for (int f = 0; f < 4; ++f)
		for (int b = 0; b < 2; ++b)
			w.Keys.push_back({ { f32(f), f32(b), 0 }, { 0.1f, 0.2f, 0.3f + 0.1f * f32(f), 0.927f } });
	scene::SSkinnedMesh* mesh = load(Psa, w.bytes());
	ASSERT_NE(nullptr, mesh) << Log.all();
	EXPECT_EQ(0u, mesh->getMeshBufferCount());
	EXPECT_EQ(30.0f, mesh->getAnimationSpeed());
	ASSERT_EQ(2u, mesh->Animations.size());
	EXPECT_STREQ("run", mesh->Animations[0].Name.c_str());
	EXPECT_EQ(30.0f, mesh->Animations[0].AnimRate);
	EXPECT_EQ(0, mesh->Animations[0].FirstFrame);
	EXPECT_EQ(2, mesh->Animations[0].EndFrame);
	EXPECT_STREQ("idle", mesh->Animations[1].Name.c_str());
	EXPECT_EQ(4, mesh->Animations[1].EndFrame);
	const core::array<scene::ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	// Frames 0, 1 and 2 from the two runs and frame 3 from idle.
	ASSERT_EQ(4u, joints[0]->RotationKeys.size());
	ASSERT_EQ(4u, joints[1]->PositionKeys.size());
	EXPECT_EQ(2.0f, joints[1]->PositionKeys[2].frame);
	EXPECT_EQ(core::vector3df(2, 1, 0), joints[1]->PositionKeys[2].position);
	// The root's key of every frame is conjugated; the arm's is not.
	EXPECT_EQ(core::quaternion(-0.1f, -0.2f, -0.3f, 0.927f), joints[0]->RotationKeys[0].rotation);
	const f32 frames[4] = { 0, 1, 2, 3 };
	for (u32 k = 0; k < 4; ++k)
	{
		const f32 z = 0.3f + 0.1f * frames[k];
		EXPECT_EQ(frames[k], joints[0]->RotationKeys[k].frame);
		EXPECT_EQ(core::quaternion(-0.1f, -0.2f, -z, 0.927f), joints[0]->RotationKeys[k].rotation) << k;
		EXPECT_EQ(core::quaternion(0.1f, 0.2f, z, 0.927f), joints[1]->RotationKeys[k].rotation) << k;
	}
	mesh->drop();
}

} // namespace
