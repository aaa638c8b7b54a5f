// Where a morph node puts a file's vertices: its morphs are written in the file's own space (a
// series file's vertices and a morph map's offsets as written), and the morphed vertices are
// placed as the base file places its own, by its frames, its pose on one frame, its animation and
// its skin. So at weight 1 a node draws what the base file with the target's vertices draws, and at
// weight 0 what the base file draws, whatever pose the series files carry.
#include "CRyMorphMeshSceneNode.h"
#include "CRySceneManager.h"
#include "MorphTestSupport.h"
#include "RMorphWriter.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{

const char* const kIdentity = "1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0";

//! "AnimationKey" blocks of the rig's three frames; empty: the frame has no keys.
struct SRigKeys
{
	std::string Bone;
	std::string Bone2;
	std::string Part;
};

bool operator==(const SRigKeys& a, const SRigKeys& b)
{
	return a.Bone == b.Bone && a.Bone2 == b.Bone2 && a.Part == b.Part;
}

//! One quad per part, in the file's space: the corners (0, 0, z), (1, 0, z), (1, 1, z), (0, 1, z),
//! facing +z; the target moves corner 1 by +1.5 along x and faces every corner (0, 0.6, 0.8).
std::string quadMesh(const char* name, float z, bool target, const std::string& skin)
{
	const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	std::string s = std::string("Mesh ") + name + " {\n 4;\n";
	for (int c = 0; c < 4; ++c)
	{
		const float x = corners[c][0] + (target && c == 1 ? 1.5f : 0.0f);
		s += " " + std::to_string(x) + ";" + std::to_string(corners[c][1]) + ";" + std::to_string(z) + (c == 3 ? ";;\n" : ";,\n");
	}
	s += " 2;\n 3;0,1,2;,\n 3;0,2,3;;\n";
	s += std::string(" MeshNormals { 1; ") + (target ? "0.0;0.6;0.8" : "0.0;0.0;1.0") + ";; 2; 3;0,0,0;, 3;0,0,0;; }\n";
	s += " MeshMaterialList { 1; 2; 0, 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }\n";
	return s + skin + "}\n";
}

//! A rig of two parts: a quad that hangs rigidly in the frame "Part" (its matrix as given), and a
//! quad skinned to the joints "Bone" (corners 0 and 1, the latter half) and its child "Bone2"
//! (corners 1, half, 2 and 3), bound where both stand unkeyed, at the origin.
std::string rigFile(const char* partMatrix, const SRigKeys& keys, bool target)
{
	const std::string identity = kIdentity;
	const std::string skin = " XSkinMeshHeader { 2; 2; 2; }\n"
		" SkinWeights { \"Bone\"; 2; 0, 1; 1.0, 0.5; " + identity + ";; }\n"
		" SkinWeights { \"Bone2\"; 3; 1, 2, 3; 0.5, 1.0, 1.0; " + identity + ";; }\n";
	std::string s = "xof 0303txt 0032\nFrame Root {\n FrameTransformMatrix { " + identity + ";; }\n"
		" Frame Bone {\n  FrameTransformMatrix { " + identity + ";; }\n"
		"  Frame Bone2 {\n   FrameTransformMatrix { " + identity + ";; }\n  }\n }\n"
		" Frame Part {\n  FrameTransformMatrix { " + partMatrix + ";; }\n" + quadMesh("rigid", 2.0f, target, "") + " }\n" +
		quadMesh("skin", 0.0f, target, skin) + "}\nAnimTicksPerSecond { 30; }\n";
	std::string animations;
	for (const auto& frame : { std::make_pair("Bone", &keys.Bone), std::make_pair("Bone2", &keys.Bone2),
			 std::make_pair("Part", &keys.Part) })
		if (!frame.second->empty())
			animations += std::string(" Animation {\n  {") + frame.first + "}\n" + *frame.second + " }\n";
	if (!animations.empty())
		s += "AnimationSet Move {\n" + animations + "}\n";
	return s;
}

//! The target as a morph map: offsets of the four corners (of either part: both are X vertices
//! 0 to 3 of their meshes) in the file's space.
std::vector<uint8_t> targetMap()
{
	SRMorphFixture morph;
	morph.Name = "target";
	for (uint32_t c = 0; c < 4; ++c)
	{
		morph.Indices.push_back(c);
		morph.Positions.insert(morph.Positions.end(), {c == 1 ? 1.5f : 0.0f, 0.0f, 0.0f});
		morph.Normals.insert(morph.Normals.end(), {0.0f, 0.6f, -0.2f});
	}
	RMorphWriter w;
	w.Morphs.push_back(morph);
	return w.bytes();
}

const char* const kTurnZ = "0.7071068,0.0,0.0,0.7071068";
const char* const kHalfTurnZ = "0.0,0.0,0.0,1.0";

std::string key(int type, const char* values)
{
	return "  AnimationKey { " + std::to_string(type) + "; 1; 0;" + (type == 0 ? "4;" : "3;") + values + ";;; }\n";
}

std::string keys(int type, const char* first, const char* last)
{
	return "  AnimationKey { " + std::to_string(type) + "; 2; 0;" + (type == 0 ? "4;" : "3;") + first + ";;, 10;" +
		(type == 0 ? "4;" : "3;") + last + ";;; }\n";
}

//! A base file: the rigid part's frame matrix, its keys, and the keys of its frame 0 alone (the
//! same keys for a file that holds still).
struct SBase
{
	std::string What;
	const char* PartMatrix;
	SRigKeys Keys;
	SRigKeys FirstFrame;
	bool Animated;
};

std::vector<SBase> bases()
{
	const char* turnStretchMove = "0.0,2.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,3.0,0.0,1.0";
	std::vector<SBase> b;
	b.push_back({"still, its rigid part in a frame that turns, stretches and lifts it", turnStretchMove, {}, {}, false});
	b.push_back({"posed on one frame by a turn of its bone", kIdentity, {key(0, kTurnZ), "", ""}, {}, false});
	b.push_back({"posed on one frame by a turn and a scale (1, 0.5, 1) of its bone", kIdentity,
		{key(0, kTurnZ) + key(1, "1.0,0.5,1.0"), "", ""}, {}, false});
	b.push_back({"posed on one frame by a move of its bone", kIdentity, {key(2, "3.0,0.0,0.0"), "", ""}, {}, false});
	b.push_back({"posed on one frame, its skin turned and its rigid part turned and lifted", kIdentity,
		{key(0, kTurnZ), "", key(0, kTurnZ) + key(2, "0.0,3.0,0.0")}, {}, false});
	b.push_back({"posed on one frame with its second joint turned and flattened", kIdentity,
		{"", key(0, kTurnZ) + key(1, "1.0,0.0,1.0"), ""}, {}, false});
	b.push_back({"animated, its bone turning on and its rigid part rising", kIdentity,
		{keys(0, kTurnZ, kHalfTurnZ), "", keys(2, "0.0,3.0,0.0", "0.0,5.0,0.0")},
		{key(0, kTurnZ), "", key(2, "0.0,3.0,0.0")}, true});
	b.push_back({"animated, its bone holding a turn from tick 0 to tick 10", kIdentity,
		{keys(0, kTurnZ, kTurnZ), "", ""}, {key(0, kTurnZ), "", ""}, true});
	for (SBase& base : b)
		if (!base.Animated)
			base.FirstFrame = base.Keys;
	return b;
}

class MorphSpaceTest : public MorphFilesTest
{
protected:
	void SetUp() override
	{
		MorphFilesTest::SetUp();
		Engine = new CRySceneManager(Device, nullptr);
	}
	void TearDown() override
	{
		delete Engine;
		MorphFilesTest::TearDown();
	}

	scene::ISceneNode* node(const std::string& path)
	{
		scene::ISceneNode* n = Engine->addMeshSceneNode(path.c_str());
		EXPECT_NE(nullptr, n) << path << "\n" << Log.all();
		return n;
	}

	CRySceneManager* Engine = nullptr;
};

//! The mesh a node draws at a frame, its morph 1 at a weight (a mesh node: the mesh as it is).
const scene::IMesh* drawnAt(scene::ISceneNode* node, f32 weight, f32 frame)
{
	if (node->getType() == scene::ESNT_MESH)
		return static_cast<scene::IMeshSceneNode*>(node)->getMesh();
	if (node->getType() != RY_ESNT_MORPH_MESH)
		return nullptr;
	IRyMorphMeshSceneNode* morph = static_cast<IRyMorphMeshSceneNode*>(node);
	const u32 number = 1;
	morph->setMorphWeights(1, &number, &weight);
	morph->setFrame(frame);
	morph->OnAnimate(0);
	return morph->getMorphMesh();
}

//! Checks every buffer of the drawn mesh against the expected one's, and the drawn mesh's box
//! against its vertices.
void expectDrawnAs(const scene::IMesh* expected, const scene::IMesh* drawn)
{
	ASSERT_NE(nullptr, expected);
	ASSERT_NE(nullptr, drawn);
	ASSERT_EQ(expected->getMeshBufferCount(), drawn->getMeshBufferCount());
	core::aabbox3df vertices;
	bool first = true;
	for (u32 b = 0; b < drawn->getMeshBufferCount(); ++b)
	{
		std::string where;
		EXPECT_EQ(0u, misplaced(expected->getMeshBuffer(b), drawn->getMeshBuffer(b), where, 1e-4f))
			<< "buffer " << b << ": " << where;
		for (u32 v = 0; v < drawn->getMeshBuffer(b)->getVertexCount(); ++v, first = false)
			if (first)
				vertices.reset(drawn->getMeshBuffer(b)->getPosition(v));
			else
				vertices.addInternalPoint(drawn->getMeshBuffer(b)->getPosition(v));
	}
	EXPECT_TRUE(vertices.MinEdge.equals(drawn->getBoundingBox().MinEdge, 1e-4f) &&
		vertices.MaxEdge.equals(drawn->getBoundingBox().MaxEdge, 1e-4f))
		<< "box from " << drawn->getBoundingBox().MinEdge.X << ", " << drawn->getBoundingBox().MinEdge.Y << " to "
		<< drawn->getBoundingBox().MaxEdge.X << ", " << drawn->getBoundingBox().MaxEdge.Y;
}

} // namespace

TEST_F(MorphSpaceTest, MorphsAreWrittenInTheFilesSpaceAndPlacedAsTheBaseFilePlacesItsOwn)
{
	int n = 0;
	for (const SBase& base : bases())
	{
		// Series files in the bind pose, in the base's pose of frame 0, and with its animation;
		// and a morph map, whose offsets are in the file's space by definition.
		std::vector<std::pair<std::string, const SRigKeys*>> morphs;
		const SRigKeys bind;
		morphs.push_back({"a morph map", nullptr});
		morphs.push_back({"a series in the bind pose", &bind});
		if (!(base.FirstFrame == bind))
			morphs.push_back({"a series posed as the base's frame 0 on one frame", &base.FirstFrame});
		if (!(base.Keys == base.FirstFrame))
			morphs.push_back({"a series with the base's animation", &base.Keys});
		for (const auto& morph : morphs)
		{
			SCOPED_TRACE("a file " + base.What + ", under " + morph.first);
			const std::string name = "rig" + std::to_string(++n);
			const std::string path = write(name + ".x", rigFile(base.PartMatrix, base.Keys, false));
			if (!morph.second)
				write(name + ".rmorph", targetMap());
			else
			{
				write(name + ".morph1.x", rigFile(base.PartMatrix, *morph.second, false));
				write(name + ".morph2.x", rigFile(base.PartMatrix, *morph.second, true));
			}
			scene::ISceneNode* plain = node(write(name + "-plain.x", rigFile(base.PartMatrix, base.Keys, false)));
			scene::ISceneNode* target = node(write(name + "-target.x", rigFile(base.PartMatrix, base.Keys, true)));
			// The node, a second one on the mesh as the cache keeps it, and (for a file that holds
			// still: a clone does not follow a skeleton) a clone.
			std::vector<std::pair<const char*, scene::ISceneNode*>> nodes;
			nodes.push_back({"the node", node(path)});
			nodes.push_back({"a node of the file loaded again", node(path)});
			if (!base.Animated && nodes[0].second)
				nodes.push_back({"a clone of the node", Engine->cloneSceneNode(nodes[0].second)});
			if (!plain || !target)
				continue;
			for (const auto& morphed : nodes)
			{
				SCOPED_TRACE(morphed.first);
				ASSERT_NE(nullptr, morphed.second);
				ASSERT_EQ(RY_ESNT_MORPH_MESH, morphed.second->getType());
				for (f32 frame : {0.0f, 5.0f})
				{
					SCOPED_TRACE("frame " + std::to_string(int(frame)));
					{
						SCOPED_TRACE("weight 1, against the base file with the target's vertices");
						expectDrawnAs(drawnAt(target, 0.0f, frame), drawnAt(morphed.second, 1.0f, frame));
					}
					{
						SCOPED_TRACE("weight 0, against the base file's own node");
						expectDrawnAs(drawnAt(plain, 0.0f, frame), drawnAt(morphed.second, 0.0f, frame));
					}
				}
			}
		}
	}
}
