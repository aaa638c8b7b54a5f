// The MS3D loader: a small model of our own written by a tiny writer loads with the right
// buffers, vertices, indices, colours, joints and key frames; files with counts, indices, lengths
// and values the file cannot back are refused with one log line, or load without their bad part.
// Every record of the format sits at an odd address: under UBSan the good files show a read that
// is not copied out.
#include "MeshFileTests.h"
#include "../tools/PskWriter.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace irr;

namespace
{

struct SMs3dVertex
{
	float Pos[3];
	int8_t Bone;
};

struct SMs3dTriangle
{
	std::array<uint16_t, 3> Corners;
	uint8_t Group;
	float Normal[3];
	float S[3], T[3];
};

struct SMs3dGroup
{
	std::string Name;
	std::vector<uint16_t> Triangles;
	uint8_t Material; // 255: none
};

struct SMs3dMaterial
{
	std::string Name;
	std::array<float, 4> Diffuse;
	std::array<float, 4> Ambient;
	std::string Texture;
	std::string Alphamap;
};

struct SMs3dKey
{
	float Time;
	float Value[3];
};

struct SMs3dJoint
{
	std::string Name, Parent;
	float Rotation[3], Translation[3];
	std::vector<SMs3dKey> RotationKeys, TranslationKeys;
};

// A model as the writer lays it out; version 4 with joints writes the trailing comments, vertex
// weights (six bytes each, sub-version 1) and joint colours.
struct SMs3dModel
{
	int32_t Version = 4;
	std::vector<SMs3dVertex> Vertices;
	std::vector<SMs3dTriangle> Triangles;
	std::vector<SMs3dGroup> Groups;
	std::vector<SMs3dMaterial> Materials;
	float Fps = 25.f;
	std::vector<SMs3dJoint> Joints;
	int32_t CommentLength = 5;

	std::vector<uint8_t> bytes() const
	{
		RyLeWriter w;
		w.text("MS3D000000", 10);
		w.s32(Version);
		w.u16(uint16_t(Vertices.size()));
		for (const SMs3dVertex& v : Vertices)
		{
			w.u8(0);
			for (float c : v.Pos)
				w.f32(c);
			w.u8(uint8_t(v.Bone));
			w.u8(1);
		}
		w.u16(uint16_t(Triangles.size()));
		for (const SMs3dTriangle& t : Triangles)
		{
			w.u16(0);
			for (uint16_t c : t.Corners)
				w.u16(c);
			for (int c = 0; c < 3; ++c)
				for (float n : t.Normal)
					w.f32(n);
			for (float s : t.S)
				w.f32(s);
			for (float v : t.T)
				w.f32(v);
			w.u8(1);
			w.u8(t.Group);
		}
		w.u16(uint16_t(Groups.size()));
		for (const SMs3dGroup& g : Groups)
		{
			w.u8(0);
			w.text(g.Name, 32);
			w.u16(uint16_t(g.Triangles.size()));
			for (uint16_t t : g.Triangles)
				w.u16(t);
			w.u8(g.Material);
		}
		w.u16(uint16_t(Materials.size()));
		for (const SMs3dMaterial& m : Materials)
		{
			w.text(m.Name, 32);
			for (float c : m.Ambient)
				w.f32(c);
			for (float c : m.Diffuse)
				w.f32(c);
			for (int i = 0; i < 8; ++i) // specular, emissive
				w.f32(i % 4 == 3 ? 1.f : 0.f);
			w.f32(10.f);
			w.f32(1.f);
			w.u8(0);
			w.text(m.Texture, 128);
			w.text(m.Alphamap, 128);
		}
		w.f32(Fps);
		w.f32(0.f);
		w.s32(0);
		w.u16(uint16_t(Joints.size()));
		for (const SMs3dJoint& j : Joints)
		{
			w.u8(0);
			w.text(j.Name, 32);
			w.text(j.Parent, 32);
			for (float r : j.Rotation)
				w.f32(r);
			for (float t : j.Translation)
				w.f32(t);
			w.u16(uint16_t(j.RotationKeys.size()));
			w.u16(uint16_t(j.TranslationKeys.size()));
			for (const std::vector<SMs3dKey>* keys : {&j.RotationKeys, &j.TranslationKeys})
				for (const SMs3dKey& k : *keys)
				{
					w.f32(k.Time);
					for (float v : k.Value)
						w.f32(v);
				}
		}
		if (Version == 4 && !Joints.empty())
		{
			w.s32(1);
			// one group comment, no material, joint or model comments
			w.u32(1);
			w.s32(0);
			w.s32(CommentLength);
			w.text("hello", 5);
			w.u32(0);
			w.u32(0);
			w.u32(0);
			// vertex weights: the vertex's own bone takes all
			w.s32(1);
			for (const SMs3dVertex& v : Vertices)
			{
				(void)v;
				w.u8(0xff);
				w.u8(0xff);
				w.u8(0xff);
				w.u8(255);
				w.u8(0);
				w.u8(0);
			}
			// joint colours
			w.s32(1);
			for (size_t j = 0; j < Joints.size(); ++j)
				w.zeros(12);
		}
		return w.Bytes;
	}
};

SMs3dTriangle triangle(uint16_t a, uint16_t b, uint16_t c, uint8_t group)
{
	return {{a, b, c}, group, {0, 0, 1}, {0, 1, 1}, {0, 0, 1}};
}

// A unit quad of two triangles in one group with one red material: four shared corners.
SMs3dModel quad()
{
	SMs3dModel m;
	m.Vertices = {{{0, 0, 0}, -1}, {{1, 0, 0}, -1}, {{1, 1, 0}, -1}, {{0, 1, 0}, -1}};
	m.Triangles = {triangle(0, 1, 2, 0), triangle(0, 2, 3, 0)};
	// same corners, same normals and texture coordinates: no second copy of 0 and 2
	m.Triangles[1].S[0] = 0;
	m.Triangles[1].S[1] = 1;
	m.Triangles[1].S[2] = 0;
	m.Triangles[1].T[0] = 0;
	m.Triangles[1].T[1] = 1;
	m.Triangles[1].T[2] = 1;
	m.Groups = {{"quad", {0, 1}, 0}};
	m.Materials = {{"red", {1, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, "", ""}};
	return m;
}

// The quad hung from two joints, "arm" a child of "root": each vertex's own bone is arm, which
// turns a quarter round Z and moves one unit up between frames 0 and 9 (at 10 frames a second).
SMs3dModel riggedQuad()
{
	SMs3dModel m = quad();
	for (SMs3dVertex& v : m.Vertices)
		v.Bone = 1;
	m.Fps = 10.f;
	const float quarter = 1.5707963f;
	m.Joints = {
		{"root", "", {0, 0, 0}, {0, 0, 0}, {}, {}},
		{"arm", "root", {0, 0, 0}, {0, 0, 0},
			{{0.1f, {0, 0, 0}}, {1.0f, {0, 0, quarter}}},
			{{0.1f, {0, 0, 0}}, {1.0f, {0, 1, 0}}}},
	};
	return m;
}

class Ms3dLoader : public MeshLoaderTest
{
protected:
	Ms3dLoader() : MeshLoaderTest(".ms3d") {}
};

core::vector3df position(scene::IMeshBuffer* buffer, u16 index)
{
	return buffer->getPosition(buffer->getIndices()[index]);
}

} // namespace

TEST_F(Ms3dLoader, QuadLoadsWithSharedCornersMirroredAndTurned)
{
	scene::IAnimatedMesh* mesh = load(quad().bytes());
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	scene::IMeshBuffer* buffer = mesh->getMeshBuffer(0);
	EXPECT_EQ(4u, buffer->getVertexCount());
	ASSERT_EQ(6u, buffer->getIndexCount());
	// corners in reverse order, Z mirrored
	EXPECT_EQ(core::vector3df(1, 1, 0), position(buffer, 0));
	EXPECT_EQ(core::vector3df(1, 0, 0), position(buffer, 1));
	EXPECT_EQ(core::vector3df(0, 0, 0), position(buffer, 2));
	EXPECT_EQ(core::vector3df(0, 1, 0), position(buffer, 3));
	EXPECT_EQ(core::vector3df(0, 0, -1), buffer->getNormal(0));
	EXPECT_EQ(video::SColor(255, 255, 0, 0), buffer->getMaterial().DiffuseColor);
	EXPECT_EQ(video::SColor(255, 128, 128, 128), buffer->getMaterial().AmbientColor);
	EXPECT_EQ(1u, mesh->getFrameCount());
}

// The triangles of two groups come interleaved: each lands in its own group's buffer, naming that
// buffer's vertices.
TEST_F(Ms3dLoader, TrianglesOfInterleavedGroupsLandInTheirOwnBuffers)
{
	SMs3dModel m = quad();
	m.Vertices.push_back({{5, 5, 5}, -1});
	m.Triangles = {triangle(0, 1, 2, 0), triangle(4, 4, 4, 1), triangle(0, 2, 3, 0)};
	m.Groups = {{"a", {0, 2}, 0}, {"b", {1}, 1}};
	m.Materials.push_back({"green", {0, 1, 0, 1}, {0, 0, 0, 1}, "", ""});
	scene::IAnimatedMesh* mesh = load(m.bytes());
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	scene::IMeshBuffer* red = mesh->getMeshBuffer(0);
	scene::IMeshBuffer* green = mesh->getMeshBuffer(1);
	ASSERT_EQ(6u, red->getIndexCount());
	ASSERT_EQ(3u, green->getIndexCount());
	// three corners at one place, told apart by their texture coordinates
	EXPECT_EQ(3u, green->getVertexCount());
	for (u32 i = 0; i < 6; ++i)
	{
		ASSERT_LT(red->getIndices()[i], red->getVertexCount());
		EXPECT_EQ(0.f, position(red, u16(i)).Z);
	}
	for (u32 i = 0; i < 3; ++i)
	{
		ASSERT_LT(green->getIndices()[i], green->getVertexCount());
		EXPECT_EQ(core::vector3df(5, 5, -5), position(green, u16(i)));
	}
}

TEST_F(Ms3dLoader, JointsAndKeyFramesAnimateTheQuad)
{
	scene::IAnimatedMesh* mesh = load(riggedQuad().bytes());
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(scene::EAMT_SKINNED, mesh->getMeshType());
	scene::ISkinnedMesh* skinned = static_cast<scene::ISkinnedMesh*>(mesh);
	ASSERT_EQ(2u, skinned->getJointCount());
	const s32 root = skinned->getJointNumber("root");
	const s32 arm = skinned->getJointNumber("arm");
	ASSERT_GE(root, 0);
	ASSERT_GE(arm, 0);
	ASSERT_EQ(1u, skinned->getAllJoints()[root]->Children.size());
	EXPECT_EQ(skinned->getAllJoints()[arm], skinned->getAllJoints()[root]->Children[0]);
	EXPECT_EQ(2u, skinned->getAllJoints()[arm]->RotationKeys.size());
	EXPECT_EQ(2u, skinned->getAllJoints()[arm]->PositionKeys.size());
	EXPECT_EQ(4u, skinned->getAllJoints()[arm]->Weights.size());
	// keys at 0.1 s and 1 s of 10 frames a second: frames 0 and 9
	EXPECT_EQ(10u, mesh->getFrameCount());
	EXPECT_EQ(10.f, mesh->getAnimationSpeed());

	// posed at the last frame, every corner moved off the first frame's place
	scene::IMeshBuffer* first = mesh->getMesh(0)->getMeshBuffer(0);
	std::vector<core::vector3df> start;
	for (u32 v = 0; v < first->getVertexCount(); ++v)
		start.push_back(first->getPosition(v));
	scene::IMeshBuffer* last = mesh->getMesh(9)->getMeshBuffer(0);
	ASSERT_EQ(start.size(), last->getVertexCount());
	for (u32 v = 0; v < start.size(); ++v)
		EXPECT_GT(start[v].getDistanceFrom(last->getPosition(v)), 0.5f) << "vertex " << v;
}

// Files the loader refuses, each with one log line saying what is wrong.
TEST_F(Ms3dLoader, FilesWithCountsIndicesOrValuesOutsideTheFileAreRefused)
{
	struct Case
	{
		const char* what;
		std::function<std::vector<uint8_t>()> bytes;
		const char* line;
	};
	const auto cut = [](const SMs3dModel& m, size_t dropped) {
		std::vector<uint8_t> b = m.bytes();
		b.resize(b.size() - dropped);
		return b;
	};
	const size_t afterVertices = 14 + 2 + 4 * 15;
	const Case cases[] = {
		{"version 5", [] { SMs3dModel m = quad(); m.Version = 5; return m.bytes(); }, "version 3 and 4"},
		{"header cut short", [] { return std::vector<uint8_t>{'M', 'S', '3', 'D'}; }, "too short"},
		{"vertex count past the file", [&] {
			std::vector<uint8_t> b = quad().bytes();
			b[14] = 0xff;
			return b; }, "ends inside its vertices"},
		{"triangle count past the file", [&] {
			std::vector<uint8_t> b = quad().bytes();
			b[afterVertices + 1] = 0xff;
			return b; }, "ends inside its triangles"},
		{"group's triangle list past the file", [&] {
			SMs3dModel m = quad();
			std::vector<uint8_t> b = m.bytes();
			// the first group's triangle count
			const size_t at = afterVertices + 2 + 2 * 70 + 2 + 33;
			b[at + 1] = 0xff;
			return b; }, "ends inside its groups"},
		{"material cut short", [&] { return cut(quad(), 14 + 100); }, "ends inside its materials"},
		{"animation header cut short", [&] { return cut(quad(), 3); }, "ends inside its animation header"},
		{"joint cut short", [&] {
			SMs3dModel m = riggedQuad();
			m.Version = 3;
			return cut(m, 2 * 16 + 2 * 16 + 50); }, "ends inside its joints"},
		{"key frames cut short", [&] {
			SMs3dModel m = riggedQuad();
			m.Version = 3;
			return cut(m, 8); }, "key frames of a joint"},
		{"comment longer than the file", [] {
			SMs3dModel m = riggedQuad();
			m.CommentLength = 1 << 30;
			return m.bytes(); }, "ends inside its comments"},
		{"comment of negative length", [] {
			SMs3dModel m = riggedQuad();
			m.CommentLength = -9;
			return m.bytes(); }, "ends inside its comments"},
		{"vertex weights cut short", [&] { return cut(riggedQuad(), 4 + 2 * 12 + 6); }, "ends inside its vertex weights"},
		{"joint colours cut short", [&] { return cut(riggedQuad(), 12); }, "ends inside its joint colours"},
		{"triangle naming vertex 4 of 4", [] {
			SMs3dModel m = quad();
			m.Triangles[1].Corners[2] = 4;
			return m.bytes(); }, "names a vertex past the vertices"},
		{"triangle naming group 1 of 1", [] {
			SMs3dModel m = quad();
			m.Triangles[1].Group = 1;
			return m.bytes(); }, "names a group past the groups"},
		{"group naming material 3 of 1", [] {
			SMs3dModel m = quad();
			m.Groups[0].Material = 3;
			return m.bytes(); }, "names a material past the materials"},
		{"group naming material 1 with no materials", [] {
			SMs3dModel m = quad();
			m.Materials.clear();
			m.Groups[0].Material = 1;
			return m.bytes(); }, "names a material past the materials"},
		{"key frame at a time of not-a-number", [] {
			SMs3dModel m = riggedQuad();
			m.Joints[1].RotationKeys[1].Time = std::numeric_limits<float>::quiet_NaN();
			return m.bytes(); }, "key frame time out of range"},
		{"key frame three billion frames on", [] {
			SMs3dModel m = riggedQuad();
			m.Joints[1].TranslationKeys[1].Time = 3e8f;
			return m.bytes(); }, "key frame time out of range"},
		{"animation speed beyond the key frames' range", [] {
			SMs3dModel m = riggedQuad();
			m.Fps = 1e30f;
			return m.bytes(); }, "animation speed out of range"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_EQ(nullptr, load(c.bytes()));
		EXPECT_EQ(1, linesSaying(c.line));
	}
}

// A material with more distinct corners than 16-bit indices can name is refused: its indices
// would wrap round onto other vertices.
TEST_F(Ms3dLoader, MaterialWithMoreCornersThanOneBufferHoldsIsRefused)
{
	SMs3dModel m = quad();
	m.Triangles.clear();
	m.Groups[0].Triangles.clear();
	// 65538 distinct corners: each triangle's corners differ in texture coordinates
	for (uint16_t t = 0; t < 21846; ++t)
	{
		SMs3dTriangle tri = triangle(0, 1, 2, 0);
		for (int c = 0; c < 3; ++c)
			tri.S[c] = float(t * 3 + c);
		m.Triangles.push_back(tri);
		m.Groups[0].Triangles.push_back(t);
	}
	EXPECT_EQ(nullptr, load(m.bytes()));
	EXPECT_EQ(1, linesSaying("more vertices than one buffer holds"));

	// one triangle fewer fits
	m.Triangles.pop_back();
	m.Groups[0].Triangles.pop_back();
	scene::IAnimatedMesh* mesh = load(m.bytes());
	ASSERT_NE(nullptr, mesh);
	EXPECT_EQ(65535u, mesh->getMeshBuffer(0)->getVertexCount());
}

// Files that load without their bad part.
TEST_F(Ms3dLoader, ColoursOutsideZeroToOneAreClampedWithAWarning)
{
	SMs3dModel m = quad();
	m.Materials[0].Diffuse = {2e9f, -3e9f, std::numeric_limits<float>::quiet_NaN(), 1.5f};
	m.Materials[0].Ambient = {std::numeric_limits<float>::infinity(), 0.f, 0.5f, 1.f};
	scene::IAnimatedMesh* mesh = load(m.bytes());
	ASSERT_NE(nullptr, mesh);
	EXPECT_EQ(video::SColor(255, 255, 0, 0), mesh->getMeshBuffer(0)->getMaterial().DiffuseColor);
	EXPECT_EQ(video::SColor(255, 255, 0, 128), mesh->getMeshBuffer(0)->getMaterial().AmbientColor);
	EXPECT_EQ(1, linesSaying("Colour component outside 0..1 clamped"));
}

// Names that fill their fields end there, not in the field after them.
TEST_F(Ms3dLoader, NamesFillingTheirFieldsEndWithTheField)
{
	SMs3dModel m = riggedQuad();
	m.Materials[0].Texture = std::string(128, 't');
	m.Materials[0].Alphamap = "alpha";
	m.Joints[0].Name = std::string(32, 'r');
	m.Joints[0].Parent = "nobody";
	m.Joints[1].Parent = std::string(32, 'r');
	ASSERT_NE(nullptr, Device->getVideoDriver()->addTexture(core::dimension2du(1, 1), std::string(128, 't').c_str()));
	scene::IAnimatedMesh* mesh = load(m.bytes());
	ASSERT_NE(nullptr, mesh);
	scene::ISkinnedMesh* skinned = static_cast<scene::ISkinnedMesh*>(mesh);
	EXPECT_EQ(std::string(32, 'r'), skinned->getAllJoints()[0]->Name.c_str());
	EXPECT_EQ(1u, skinned->getAllJoints()[0]->Children.size());
	const video::ITexture* texture = mesh->getMeshBuffer(0)->getMaterial().getTexture(0);
	ASSERT_NE(nullptr, texture);
	EXPECT_EQ(std::string(128, 't'), texture->getName().getPath().c_str());
}

// Joints naming each other as parents form a ring with no root: one link is cut, so every joint
// hangs from a root and walking down from the roots ends.
TEST_F(Ms3dLoader, JointsParentedInARingHangFromARoot)
{
	SMs3dModel m = riggedQuad();
	m.Joints.push_back({"hand", "arm", {0, 0, 0}, {0, 0, 0}, {}, {}});
	m.Joints[0].Parent = "hand";
	scene::IAnimatedMesh* mesh = load(m.bytes());
	ASSERT_NE(nullptr, mesh);
	scene::ISkinnedMesh* skinned = static_cast<scene::ISkinnedMesh*>(mesh);
	const core::array<scene::ISkinnedMesh::SJoint*>& joints = skinned->getAllJoints();
	ASSERT_EQ(3u, joints.size());
	std::vector<scene::ISkinnedMesh::SJoint*> reached;
	std::function<void(scene::ISkinnedMesh::SJoint*)> walk = [&](scene::ISkinnedMesh::SJoint* joint) {
		ASSERT_LE(reached.size(), joints.size());
		reached.push_back(joint);
		for (u32 c = 0; c < joint->Children.size(); ++c)
			walk(joint->Children[c]);
	};
	for (u32 j = 0; j < joints.size(); ++j)
	{
		bool isChild = false;
		for (u32 k = 0; k < joints.size(); ++k)
			for (u32 c = 0; c < joints[k]->Children.size(); ++c)
				isChild |= joints[k]->Children[c] == joints[j];
		if (!isChild)
			walk(joints[j]);
	}
	EXPECT_EQ(joints.size(), reached.size());
}

// Every file cut short at any byte is refused or loads: nothing is read past its end.
TEST_F(Ms3dLoader, EveryPrefixOfAGoodFileIsRefusedOrLoads)
{
	const std::vector<uint8_t> whole = riggedQuad().bytes();
	for (size_t size = 1; size < whole.size(); ++size)
	{
		scene::IAnimatedMesh* mesh = load(std::vector<uint8_t>(whole.begin(), whole.begin() + size));
		if (mesh)
		{
			EXPECT_EQ(1u, mesh->getMeshBufferCount()) << size;
		}
	}
	EXPECT_NE(nullptr, load(whole));
}
