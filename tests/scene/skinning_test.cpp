// CPU skinning of deformable copies: weights as the skinned mesh gives them, joint matrices from
// the skeleton, and posing into standard, two-coordinate and tangent targets.
#include "CRyMeshRY.h"
#include "SceneTestSupport.h"

#include <ISkinnedMesh.h>
#include <SMesh.h>
#include <SMeshBuffer.h>
#include <SMeshBufferLightMap.h>
#include <SMeshBufferTangents.h>
#include <irrlicht.h>

#include <gtest/gtest.h>

#include <functional>

using namespace irr;

namespace
{

const core::vector3df kRest[4] = { { 1, 2, 3 }, { -2, 0.5f, 1 }, { 0, 0, -4 }, { 3, -1, 2 } };
const core::vector3df kNormal[4] = { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 0.6f, 0.8f, 0 } };

class SkinningTest : public ::testing::Test
{
protected:
	// SetUp builds a null-driver device, a skinned mesh with two four-vertex buffers (standard,
	// then two-coordinate) and two joints without weights; each test adds its weights afterwards,
	// so CRyMeshRY::create must run only after the weight() calls.
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Skin = Device->getSceneManager()->createSkinnedMesh();
		// Two buffers of four vertices: standard and two-coordinate.
		for (int b = 0; b < 2; ++b)
		{
			scene::SSkinMeshBuffer* mb = Skin->addMeshBuffer();
			if (b == 1)
				mb->convertTo2TCoords();
			for (int i = 0; i < 4; ++i)
			{
				// Buffer b stores kRest scaled by b + 1, so buffer 1 vertex 3 sits at 2 *
				// kRest[3]; the standard array keeps only the S3DVertex part of this
				// two-coordinate vertex.
				video::S3DVertex2TCoords v(kRest[i] * f32(b + 1), kNormal[i], video::SColor(0xFF102030), core::vector2df(0.5f, 0.25f));
				if (b == 1)
					mb->Vertices_2TCoords.push_back(v);
				else
					mb->Vertices_Standard.push_back(v);
			}
		}
		// The tests expect JointA to be joint index 0 and JointB index 1, in the order of
		// addition.
		JointA = Skin->addJoint();
		JointB = Skin->addJoint();
	}
	// If the assertion in SetUp fails, Skin stays null, so each pointer is dropped only when set.
	void TearDown() override
	{
		if (Skin)
			Skin->drop();
		if (Device)
			Device->drop();
	}
	// Adds one weight record to the joint; buffer and vertex indices are not checked here, so
	// tests can point weights outside the mesh.
	void weight(scene::ISkinnedMesh::SJoint* joint, u16 buffer, u32 vertex, f32 strength)
	{
		scene::ISkinnedMesh::SWeight* w = Skin->addWeight(joint);
		w->buffer_id = buffer;
		w->vertex_id = vertex;
		w->strength = strength;
	}
	//! A target laid out as the skin, with the given vertex types.
	scene::SMesh* target(std::initializer_list<video::E_VERTEX_TYPE> types)
	{
		// Each target buffer gets four vertices to match the skin's buffers, and positions and
		// normals are filled with -7 so a test can tell written vertices from untouched ones.
		scene::SMesh* m = new scene::SMesh();
		for (video::E_VERTEX_TYPE t : types)
		{
			scene::IMeshBuffer* mb = t == video::EVT_STANDARD ? static_cast<scene::IMeshBuffer*>(new scene::SMeshBuffer())
				: t == video::EVT_2TCOORDS ? static_cast<scene::IMeshBuffer*>(new scene::SMeshBufferLightMap())
				: static_cast<scene::IMeshBuffer*>(new scene::SMeshBufferTangents());
			if (t == video::EVT_STANDARD)
				static_cast<scene::SMeshBuffer*>(mb)->Vertices.set_used(4);
			else if (t == video::EVT_2TCOORDS)
				static_cast<scene::SMeshBufferLightMap*>(mb)->Vertices.set_used(4);
			else
				static_cast<scene::SMeshBufferTangents*>(mb)->Vertices.set_used(4);
			for (u32 i = 0; i < 4; ++i)
			{
				mb->getPosition(i).set(-7, -7, -7);
				mb->getNormal(i).set(-7, -7, -7);
			}
			// addMeshBuffer takes its own reference, so the drop below leaves the mesh owning the
			// buffer; the caller drops the mesh.
			m->addMeshBuffer(mb);
			mb->drop();
		}
		return m;
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISkinnedMesh* Skin = nullptr;
	scene::ISkinnedMesh::SJoint* JointA = nullptr;
	scene::ISkinnedMesh::SJoint* JointB = nullptr;
	// Captures logged lines so tests can check warnings by text or demand that nothing was logged.
	CapturingLogger Log;
};

TEST_F(SkinningTest, BlendedJointsMoveVerticesWhereAScalarSkinPutsThem)
{
	// Buffer 0 vertex 0 blends A and B with 0.25 and 0.75, buffer 1 vertex 3 is all B, and buffer
	// 0 vertex 2 gets a weight small enough that the test expects it to be dropped.
	weight(JointA, 0, 0, 0.25f);
	weight(JointB, 0, 0, 0.75f);
	weight(JointB, 1, 3, 1.0f);
	weight(JointA, 0, 2, 0.0001f); // too small: the vertex stays
	CRyMeshRY deform;
	ASSERT_TRUE(deform.create(Skin));
	CRyStaticMeshRY rest;
	ASSERT_TRUE(rest.createBuffers(Skin));

	// A rotated about z by 30 degrees around (1, 0, 0); B bound at (0, 2, 0), moved and turned.
	core::matrix4 bindA, poseA, bindB, poseB;
	bindA.setTranslation(core::vector3df(1, 0, 0));
	poseA.setRotationDegrees(core::vector3df(0, 0, 30));
	poseA.setTranslation(core::vector3df(1, 0, 0));
	bindB.setTranslation(core::vector3df(0, 2, 0));
	poseB.setRotationDegrees(core::vector3df(10, -45, 5));
	poseB.setTranslation(core::vector3df(3, 1, -2));
	// GlobalInversedMatrix holds the inverse of the bind matrix, so the joint matrix built from it
	// is animated times inverse bind.
	JointA->GlobalInversedMatrix = bindA;
	JointA->GlobalInversedMatrix.makeInverse();
	JointA->GlobalAnimatedMatrix = poseA;
	JointB->GlobalInversedMatrix = bindB;
	JointB->GlobalInversedMatrix.makeInverse();
	JointB->GlobalAnimatedMatrix = poseB;
	// The copy is reset to the rest pose, then the joint matrices are built from the skin, and
	// only then can skinMesh pose the vertices.
	deform.resetFromStatic(rest);
	deform.updateJointMatrices(Skin);

	scene::SMesh* out = target({ video::EVT_STANDARD, video::EVT_2TCOORDS });
	ASSERT_TRUE(deform.skinMesh(out));

	// The reference: blend the matrices element by element, then transform as the library does.
	const core::matrix4 ja = poseA * JointA->GlobalInversedMatrix;
	const core::matrix4 jb = poseB * JointB->GlobalInversedMatrix;
	core::matrix4 blend(core::matrix4::EM4CONST_NOTHING);
	// The matrices are blended linearly element by element; the weights 0.25 and 0.75 add up to 1.
	for (int c = 0; c < 16; ++c)
		blend[c] = 0.25f * ja[c] + 0.75f * jb[c];
	core::vector3df pos, normal;
	blend.transformVect(pos, kRest[0]);
	blend.rotateVect(normal, kNormal[0]);
	const scene::IMeshBuffer* b0 = out->getMeshBuffer(0);
	EXPECT_NEAR(pos.X, b0->getPosition(0).X, 1e-5f);
	EXPECT_NEAR(pos.Y, b0->getPosition(0).Y, 1e-5f);
	EXPECT_NEAR(pos.Z, b0->getPosition(0).Z, 1e-5f);
	EXPECT_NEAR(normal.X, b0->getNormal(0).X, 1e-5f);
	EXPECT_NEAR(normal.Y, b0->getNormal(0).Y, 1e-5f);
	EXPECT_NEAR(normal.Z, b0->getNormal(0).Z, 1e-5f);
	// The skinned positions differ from the rest: the test sees a real move.
	EXPECT_GT(pos.getDistanceFrom(kRest[0]), 0.5f);

	// Vertices 1 and 2 (no weight, a weight too small) follow the identity.
	for (u32 i : { 1u, 2u })
	{
		EXPECT_EQ(kRest[i], b0->getPosition(i)) << i;
		EXPECT_EQ(kNormal[i], b0->getNormal(i)) << i;
	}
	// The two-coordinate buffer is posed too, and the colour after the normal stays.
	core::vector3df moved;
	// Vertex 3 of buffer 1 is all on B, so jb alone moves its doubled rest position.
	jb.transformVect(moved, kRest[3] * 2.0f);
	EXPECT_NEAR(moved.X, out->getMeshBuffer(1)->getPosition(3).X, 1e-5f);
	EXPECT_NEAR(moved.Z, out->getMeshBuffer(1)->getPosition(3).Z, 1e-5f);
	// Vertex 0 of buffer 1 has no weight and keeps its doubled rest position.
	EXPECT_EQ(kRest[0] * 2.0f, out->getMeshBuffer(1)->getPosition(0));
	out->drop();

	// Copying without skinning gives the rest pose into a tangent target.
	scene::SMesh* tangents = target({ video::EVT_TANGENTS, video::EVT_TANGENTS });
	// copyToMesh writes the deformable copy without the joints; the rest-pose expectation depends
	// on skinMesh leaving the copy's own vertices unposed.
	ASSERT_TRUE(deform.copyToMesh(tangents));
	for (u32 i = 0; i < 4; ++i)
	{
		EXPECT_EQ(kRest[i] * 2.0f, tangents->getMeshBuffer(1)->getPosition(i));
		EXPECT_EQ(kNormal[i], tangents->getMeshBuffer(1)->getNormal(i));
	}
	tangents->drop();
	// Dropping the tiny weight must not log anything.
	EXPECT_TRUE(Log.Lines.empty()) << Log.all();
}

// Every joint's animated matrix equals its bind matrix, so each joint matrix is identity up to
// rounding, hence the 1e-5 tolerance below.
TEST_F(SkinningTest, BindPoseGivesTheRestPositionsBack)
{
	weight(JointA, 0, 1, 0.5f);
	weight(JointB, 0, 1, 0.5f);
	weight(JointB, 1, 2, 1.0f);
	core::matrix4 bind;
	bind.setRotationDegrees(core::vector3df(0, 90, 0));
	bind.setTranslation(core::vector3df(5, 0, 0));
	for (scene::ISkinnedMesh::SJoint* j : { JointA, JointB })
	{
		j->GlobalAnimatedMatrix = bind;
		// Writes the inverse of bind straight into the joint's inverse bind matrix.
		bind.getInverse(j->GlobalInversedMatrix);
	}
	CRyMeshRY deform;
	ASSERT_TRUE(deform.create(Skin));
	CRyStaticMeshRY rest;
	ASSERT_TRUE(rest.createBuffers(Skin));
	// A dirty copy first, so that only the reset can bring the rest back.
	for (u32 b = 0; b < 2; ++b)
		deform.Buffers[b].Vertices[1].Pos[0] = 100.0f;
	deform.resetFromStatic(rest);
	deform.updateJointMatrices(Skin);
	scene::SMesh* out = target({ video::EVT_STANDARD, video::EVT_2TCOORDS });
	ASSERT_TRUE(deform.skinMesh(out));
	for (u32 b = 0; b < 2; ++b)
		for (u32 i = 0; i < 4; ++i)
		{
			EXPECT_TRUE(out->getMeshBuffer(b)->getPosition(i).equals(kRest[i] * f32(b + 1), 1e-5f)) << b << " " << i;
			EXPECT_TRUE(out->getMeshBuffer(b)->getNormal(i).equals(kNormal[i], 1e-5f)) << b << " " << i;
		}
	out->drop();
}

// Vertices 0 and 1 of buffer 0 each get nine weights from 0.1 to 0.18; create keeps the first
// eight in order and warns once, for vertex 0 only.
TEST_F(SkinningTest, NineWeightsKeepTheFirstEightAndWarnOnce)
{
	std::vector<scene::ISkinnedMesh::SJoint*> joints = { JointA, JointB };
	while (joints.size() < 9)
		joints.push_back(Skin->addJoint());
	for (u32 v : { 0u, 1u })
		for (size_t j = 0; j < joints.size(); ++j)
			weight(joints[j], 0, v, 0.1f + 0.01f * f32(j));
	CRyMeshRY deform;
	ASSERT_TRUE(deform.create(Skin));
	EXPECT_EQ(9u, deform.JointCount);
	for (u32 v : { 0u, 1u })
	{
		const SRyVertexRY& x = deform.Buffers[0].Vertices[v];
		// The ninth weight, 0.18 on joint 8, is dropped.
		ASSERT_EQ(8u, x.WeightCount);
		for (u32 k = 0; k < 8; ++k)
		{
			EXPECT_EQ(k, x.Joints[k]);
			EXPECT_FLOAT_EQ(0.1f + 0.01f * f32(k), x.Weights[k]);
		}
	}
	// Vertices without weights follow the identity after the last joint.
	EXPECT_EQ(1u, deform.Buffers[1].Vertices[0].WeightCount);
	// Index 9 equals JointCount, one past the last real joint, and carries full weight for an
	// unweighted vertex.
	EXPECT_EQ(9u, deform.Buffers[1].Vertices[0].Joints[0]);
	EXPECT_EQ(1.0f, deform.Buffers[1].Vertices[0].Weights[0]);
	int warnings = 0;
	for (const std::string& l : Log.Lines)
		warnings += l.find("CRyMeshRY::create: Warning, too much joints > MAX 8 on MeshBuffer=0 Vertice=0") != std::string::npos;
	EXPECT_EQ(1, warnings) << Log.all();
	// A single logged line means vertex 1 overflowed without a second warning.
	EXPECT_EQ(1u, Log.Lines.size()) << Log.all();
}

// The skin has buffers 0 and 1 of four vertices each, so buffer 2 and vertex 4 are both out of
// range.
TEST_F(SkinningTest, WeightsOutsideTheMeshAreSkipped)
{
	weight(JointA, 2, 0, 1.0f);
	weight(JointA, 1, 4, 1.0f);
	weight(JointB, 1, 3, 1.0f);
	CRyMeshRY deform;
	ASSERT_TRUE(deform.create(Skin));
	EXPECT_TRUE(Log.contains("MeshBuffer=2 Vertice=0 is outside the mesh")) << Log.all();
	EXPECT_TRUE(Log.contains("MeshBuffer=1 Vertice=4 is outside the mesh")) << Log.all();
	// The valid weight is still stored after the skipped ones: JointB, index 1, on buffer 1 vertex
	// 3.
	EXPECT_EQ(1u, deform.Buffers[1].Vertices[3].Joints[0]);
}

//! A buffer of a vertex type the deformers do not write.
class CUnknownTypeBuffer : public scene::SMeshBuffer
{
public:
	// Reports a vertex type the target code does not handle; the expected message quotes this
	// value as 7.
	video::E_VERTEX_TYPE getVertexType() const override { return video::E_VERTEX_TYPE(7); }
};

// Each bad target is tried with both skinMesh and copyToMesh, and buffer 0, which does match, must
// come back untouched.
TEST_F(SkinningTest, MismatchingTargetsAreRefusedBeforeAnythingIsWritten)
{
	weight(JointA, 0, 0, 1.0f);
	CRyMeshRY deform;
	ASSERT_TRUE(deform.create(Skin));
	deform.updateJointMatrices(Skin);

	struct SCase
	{
		const char* Name;
		std::function<scene::SMesh*()> Make;
		const char* Message;
	};
	const SCase cases[] = {
		{ "one buffer", [&] { return target({ video::EVT_STANDARD }); }, "not same number of buffers" },
		{ "second buffer one vertex short", [&] {
			scene::SMesh* m = target({ video::EVT_STANDARD, video::EVT_STANDARD });
			static_cast<scene::SMeshBuffer*>(m->getMeshBuffer(1))->Vertices.set_used(3);
			return m; }, "not same number of vertices" },
		{ "second buffer of another type", [&] {
			scene::SMesh* m = target({ video::EVT_STANDARD });
			CUnknownTypeBuffer* mb = new CUnknownTypeBuffer();
			mb->Vertices.set_used(4);
			m->addMeshBuffer(mb);
			mb->drop();
			return m; }, "unsupported vertex type 7 in buffer 1" },
	};
	for (const SCase& c : cases)
	{
		for (const char* op : { "skinMesh", "copyToMesh" })
		{
			SCOPED_TRACE(std::string(c.Name) + " " + op);
			// Cleared per run so the message checked below comes from this call alone.
			Log.Lines.clear();
			scene::SMesh* m = c.Make();
			// Read before the call; an unchanged ID afterwards shows buffer 0 was not marked as
			// changed.
			const u32 changed = m->getMeshBuffer(0)->getChangedID_Vertex();
			// Every check must fail before buffer 0 is written, even when the fault lies only in
			// buffer 1.
			EXPECT_FALSE(std::string(op) == "skinMesh" ? deform.skinMesh(m) : deform.copyToMesh(m));
			EXPECT_TRUE(Log.contains(std::string("CRyMeshRY::") + op + ": " + c.Message)) << Log.all();
			// The first buffer matched, and still nothing was written into it.
			EXPECT_EQ(core::vector3df(-7, -7, -7), m->getMeshBuffer(0)->getPosition(0));
			EXPECT_EQ(core::vector3df(-7, -7, -7), m->getMeshBuffer(0)->getNormal(0));
			EXPECT_EQ(changed, m->getMeshBuffer(0)->getChangedID_Vertex());
			m->drop();
		}
	}
}

} // namespace
