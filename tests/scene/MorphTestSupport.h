// Test support for morph meshes: X files of our own (two materials sharing vertices, optionally
// skinned to one animated bone and with a second set of texture coordinates) and a folder of
// fixture files.
#ifndef MORPH_TEST_SUPPORT_H_INCLUDED
#define MORPH_TEST_SUPPORT_H_INCLUDED

#include "RyBeWriter.h"
#include "SceneTestSupport.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

//! Five X-file vertices; faces (0, 1, 2) of material 0 and (0, 2, 3) of material 1, so buffer 0
//! holds X vertices 0, 1, 2 and buffer 1 holds 3, 0, 2 (vertex 4 is in no buffer).
const irr::f32 kMorphPos[5][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, { 9, 9, 9 } };
const irr::u32 kBuffer0Sources[3] = { 0, 1, 2 };
const irr::u32 kBuffer1Sources[3] = { 3, 0, 2 };

struct SXFixture
{
	//! Added to every vertex position (a series mesh moved as a whole), and to one vertex.
	irr::core::vector3df Shift;
	int MovedVertex = -1;
	irr::core::vector3df Move;
	bool Skinned = false;
	//! Frame of the bone's second key, where it has moved up by that many units.
	int LastKeyFrame = 1;
	bool SecondUVs = false;
	//! Skinned: the bone's "AnimationKey" blocks in place of its rise. Not skinned: when set, the
	//! mesh sits in the frame "Part" (its matrix the identity), which these blocks animate.
	std::string Keys;
};

inline std::string ryXFile(const SXFixture& f)
{
	const char* identity = "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0";
	std::string s = "xof 0303txt 0032\n";
	const bool inPart = !f.Skinned && !f.Keys.empty();
	if (inPart)
		s += std::string("Frame Part {\n FrameTransformMatrix { ") + identity + ";; }\n";
	if (f.Skinned)
		s += std::string("Frame Root {\n FrameTransformMatrix { ") + identity + ";; }\n Frame Bone {\n  FrameTransformMatrix { "
			+ identity + ";; }\n }\n";
	s += "Mesh quad {\n 5;\n";
	for (int v = 0; v < 5; ++v)
	{
		irr::core::vector3df p(kMorphPos[v][0], kMorphPos[v][1], kMorphPos[v][2]);
		p += f.Shift;
		if (v == f.MovedVertex)
			p += f.Move;
		s += " " + std::to_string(p.X) + ";" + std::to_string(p.Y) + ";" + std::to_string(p.Z) + (v == 4 ? ";;\n" : ";,\n");
	}
	s += " 2;\n 3;0,1,2;,\n 3;0,2,3;;\n";
	s += " MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,0;; }\n";
	s += " MeshMaterialList {\n 2;\n 2;\n 0,\n 1;;\n"
		 " Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
		 " Material { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n }\n";
	if (f.SecondUVs)
	{
		std::string data;
		for (int v = 0; v < 5; ++v)
			for (irr::f32 x : { 0.125f * irr::f32(v), 0.5f })
			{
				irr::u32 bits;
				std::memcpy(&bits, &x, 4);
				data += (data.empty() ? "" : ", ") + std::to_string(bits);
			}
		s += " FVFData { 258; 10; " + data + "; }\n";
	}
	if (f.Skinned)
		s += std::string(" XSkinMeshHeader { 1; 1; 1; }\n SkinWeights { \"Bone\"; 5; 0, 1, 2, 3, 4; 1.0, 1.0, 1.0, 1.0, 1.0; ")
			+ identity + ";; }\n";
	s += "}\n";
	if (f.Skinned)
		s += std::string("}\nAnimTicksPerSecond { 30; }\nAnimationSet Walk {\n Animation {\n  {Bone}\n") +
			(f.Keys.empty() ? "  AnimationKey { 2; 2; 0;3;0.0,0.0,0.0;;, " + std::to_string(f.LastKeyFrame) + ";3;0.0," +
				std::to_string(f.LastKeyFrame) + ".0,0.0;;; }\n" : f.Keys) + " }\n}\n";
	if (inPart)
		s += "}\nAnimationSet Hold {\n Animation {\n  {Part}\n" + f.Keys + " }\n}\n";
	return s;
}

//! Vertices of the drawn buffer that are not where the expected one has them (normals compared
//! as directions: an offset added to a unit normal, or skinning, need not leave it unit), within tolerance; the
//! first in words.
inline irr::u32 misplaced(const irr::scene::IMeshBuffer* expected, const irr::scene::IMeshBuffer* drawn, std::string& first,
	irr::f32 tolerance = 1e-5f)
{
	if (expected->getVertexCount() != drawn->getVertexCount())
	{
		first = "vertex counts differ";
		return expected->getVertexCount() + drawn->getVertexCount();
	}
	irr::u32 count = 0;
	for (irr::u32 v = 0; v < drawn->getVertexCount(); ++v)
	{
		irr::core::vector3df normal = drawn->getNormal(v);
		normal.normalize();
		irr::core::vector3df expectedNormal = expected->getNormal(v);
		expectedNormal.normalize();
		const irr::core::vector3df& p = drawn->getPosition(v);
		if (p.equals(expected->getPosition(v), tolerance) && normal.equals(expectedNormal, tolerance))
			continue;
		if (!count++)
			first = "vertex " + std::to_string(v) + " at " + std::to_string(p.X) + ", " + std::to_string(p.Y) + ", " +
				std::to_string(p.Z) + " facing " + std::to_string(normal.X) + ", " + std::to_string(normal.Y) + ", " +
				std::to_string(normal.Z) + ", expected at " + std::to_string(expected->getPosition(v).X) + ", " +
				std::to_string(expected->getPosition(v).Y) + ", " + std::to_string(expected->getPosition(v).Z) + " facing " +
				std::to_string(expectedNormal.X) + ", " + std::to_string(expectedNormal.Y) + ", " +
				std::to_string(expectedNormal.Z);
	}
	return count;
}

//! A device and a folder of its own for each test; the files go with the test.
class MorphFilesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Dir = ::testing::TempDir() + "ryno_morph_" + std::to_string(getpid()) + "_"
			+ ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
		mkdir(Dir.c_str(), 0700);
	}
	void TearDown() override
	{
		for (const std::string& f : Written)
			std::remove(f.c_str());
		rmdir(Dir.c_str());
		if (Device)
			Device->drop();
	}
	std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
	{
		const std::string path = Dir + name;
		EXPECT_TRUE(ryWriteFileBytes(path, bytes));
		Written.push_back(path);
		return path;
	}
	std::string write(const std::string& name, const std::string& text)
	{
		return write(name, std::vector<uint8_t>(text.begin(), text.end()));
	}
	irr::scene::IAnimatedMesh* load(const std::string& path)
	{
		return Device->getSceneManager()->getMesh(path.c_str());
	}

	irr::IrrlichtDevice* Device = nullptr;
	std::string Dir;
	std::vector<std::string> Written;
	CapturingLogger Log;
};

#endif
