// The X loader: "MeshMaterialsUVs" words on the buffers, the source index of every buffer
// vertex, the frame count and ticks of skinned meshes, meshes in transformed frames with and
// without keys, still meshes in the pose of their one frame, a mesh of seven buffers, files it
// must refuse, and the zero texture coordinates and normals of vertices the file gives none.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../tools/XBinaryWriter.h"

using namespace irr;

namespace
{

// Collects the library's log lines, so tests can look for the loader's messages.
class LogCollector : public IEventReceiver
{
public:
	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType == EET_LOG_TEXT_EVENT)
			Lines.push_back(event.LogEvent.Text);
		return true;
	}
	bool has(const std::string& text) const
	{
		return std::any_of(Lines.begin(), Lines.end(),
			[&](const std::string& l) { return l.find(text) != std::string::npos; });
	}
	std::vector<std::string> Lines;
};

std::vector<scene::SSkinMeshBuffer*> buffersOf(scene::ISkinnedMesh* mesh)
{
	core::array<scene::SSkinMeshBuffer*>& all = mesh->getMeshBuffers();
	return std::vector<scene::SSkinMeshBuffer*>(all.pointer(), all.pointer() + all.size());
}

const char* const kWhite = "Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";
const char* const kRed = "Material { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";

// Five vertices (the last used by no face), two faces that share vertices 0 and 2.
const char* const kVertices =
	" 5;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 1.0;1.0;0.0;,\n 0.0;1.0;0.0;,\n 9.0;9.0;9.0;;\n"
	" 2;\n 3;0,1,2;,\n 3;0,2,3;;\n";
const f32 kPos[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {9, 9, 9}};

std::string twoMaterials(const char* faceMaterials = "0,\n 1;;")
{
	return std::string(" MeshMaterialList {\n 2;\n 2;\n ") + faceMaterials + "\n " + kWhite + " " + kRed + " }\n";
}

std::string meshFile(const std::string& children, const char* vertices = kVertices)
{
	return std::string("xof 0303txt 0032\nMesh quad {\n") + vertices + children + "}\n";
}

class XLoader : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64), 16, false, false, false, &Log);
		ASSERT_NE(nullptr, Device);
	}
	void TearDown() override
	{
		if (Device)
			Device->drop();
	}

	// Loads X text from memory; every call uses a new name, so the mesh cache never answers.
	scene::ISkinnedMesh* load(const std::string& text)
	{
		const std::string name = "fixture" + std::to_string(++Count) + ".x";
		io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(
			const_cast<char*>(text.data()), (s32)text.size(), name.c_str(), false);
		scene::IAnimatedMesh* mesh = Device->getSceneManager()->getMesh(file);
		file->drop();
		if (!mesh)
			return nullptr;
		EXPECT_EQ(scene::EAMT_SKINNED, mesh->getMeshType());
		return static_cast<scene::ISkinnedMesh*>(mesh);
	}

	static std::vector<u32> sources(const scene::SSkinMeshBuffer* mb)
	{
		const u32* idx = mb->getOriginalVerticesIndices();
		if (!idx)
			return {};
		EXPECT_EQ(mb->getVertexCount(), mb->OriginalVerticesIndices.size());
		return std::vector<u32>(idx, idx + mb->getVertexCount());
	}

	// Every buffer vertex sits where the X-file vertex its source index names sits.
	static void expectVerticesMatchSources(scene::ISkinnedMesh* mesh)
	{
		for (scene::SSkinMeshBuffer* mb : buffersOf(mesh))
		{
			const std::vector<u32> src = sources(mb);
			ASSERT_EQ(mb->getVertexCount(), src.size());
			for (u32 v = 0; v < src.size(); ++v)
			{
				ASSERT_LT(src[v], 5u);
				EXPECT_EQ(core::vector3df(kPos[src[v]][0], kPos[src[v]][1], kPos[src[v]][2]), mb->getPosition(v))
					<< "buffer vertex " << v;
			}
		}
	}

	static std::pair<u32, u32> words(scene::ISkinnedMesh* mesh, u32 buffer)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(buffer);
		return {mb->getMaterialUVs(), mb->getMaterialUVChannels()};
	}

	LogCollector Log;
	IrrlichtDevice* Device = nullptr;
	int Count = 0;
};

using Words = std::pair<u32, u32>;

} // namespace

TEST_F(XLoader, TwoMaterialsOnePairAndSharedVertices)
{
	scene::ISkinnedMesh* mesh = load(meshFile(twoMaterials() + " MeshMaterialsUVs {\n 1;\n 5, 12;;\n }\n"));
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	EXPECT_EQ(Words(5, 12), words(mesh, 0));
	EXPECT_EQ(Words(0, 0), words(mesh, 1));

	// vertices 0 and 2 are shared by both materials: in both buffers with the same source index;
	// vertex 4 is used by no face and is in no buffer
	EXPECT_EQ(std::vector<u32>({0, 1, 2}), sources(mesh->getMeshBuffers()[0]));
	EXPECT_EQ(std::vector<u32>({3, 0, 2}), sources(mesh->getMeshBuffers()[1]));
	expectVerticesMatchSources(mesh);
	EXPECT_EQ(6u, mesh->getMeshBuffer(1)->getIndexCount() + mesh->getMeshBuffer(0)->getIndexCount());
}

TEST_F(XLoader, WordsReachEveryMaterialAndCountZeroGivesZeros)
{
	struct Case { const char* object; Words first, second; };
	const Case cases[] = {
		{"", {0, 0}, {0, 0}},
		{" MeshMaterialsUVs { 0;; }\n", {0, 0}, {0, 0}},
		{" MeshMaterialsUVs { 0;\n;; }\n", {0, 0}, {0, 0}},
		{" MeshMaterialsUVs named { 2; 1, 4, 2, 8;; }\n", {1, 4}, {2, 8}},
		// pairs beyond the materials are kept but reach no buffer
		{" MeshMaterialsUVs { 3; 1, 4, 2, 8, 3, 3;; }\n", {1, 4}, {2, 8}},
		// a second object replaces the first
		{" MeshMaterialsUVs { 2; 1, 4, 2, 8;; }\n MeshMaterialsUVs { 1; 6, 7;; }\n", {6, 7}, {0, 0}},
		// words are unsigned 32-bit
		{" MeshMaterialsUVs { 1; 4294967295, 2147483648;; }\n", {4294967295u, 2147483648u}, {0, 0}},
	};
	for (const Case& c : cases)
	{
		scene::ISkinnedMesh* mesh = load(meshFile(twoMaterials() + c.object));
		ASSERT_NE(nullptr, mesh) << c.object;
		EXPECT_EQ(c.first, words(mesh, 0)) << c.object;
		EXPECT_EQ(c.second, words(mesh, 1)) << c.object;
	}
}

TEST_F(XLoader, SeparatorsBetweenTheNumbersDoNotMatter)
{
	const char* const forms[] = {
		" MeshMaterialsUVs { 2; 1 4 2 8;; }\n",
		" MeshMaterialsUVs { 2; 1, 4, 2, 8;; }\n",
		" MeshMaterialsUVs { 2; 1;4;2;8;; }\n",
		" MeshMaterialsUVs {\n 2;\n 1,\n 4;\n 2\n 8\n;;\n}\n",
		" MeshMaterialsUVs { // pairs follow\n 2; 1, 4, # first\n 2, 8;; }\n",
	};
	for (const char* form : forms)
	{
		scene::ISkinnedMesh* mesh = load(meshFile(twoMaterials() + form));
		ASSERT_NE(nullptr, mesh) << form;
		EXPECT_EQ(Words(1, 4), words(mesh, 0)) << form;
		EXPECT_EQ(Words(2, 8), words(mesh, 1)) << form;
	}
}

TEST_F(XLoader, MissingSemicolonsWarnMissingBracesFailTheFile)
{
	scene::ISkinnedMesh* mesh = load(meshFile(twoMaterials() + " MeshMaterialsUVs { 1; 5, 12 }\n"));
	ASSERT_NE(nullptr, mesh);
	EXPECT_EQ(Words(5, 12), words(mesh, 0));
	EXPECT_TRUE(Log.has("No finishing semicolon in MeshMaterialsUVs found."));

	Log.Lines.clear();
	EXPECT_EQ(nullptr, load(meshFile(twoMaterials() + " MeshMaterialsUVs { 1; 5, 12;; MeshNormals { 0;; 0;; }\n")));
	EXPECT_TRUE(Log.has("No closing brace in MeshMaterialsUVs found in x file"));

	Log.Lines.clear();
	EXPECT_EQ(nullptr, load(meshFile(twoMaterials() + " MeshMaterialsUVs 1; 5, 12;; }\n")));
	EXPECT_TRUE(Log.has("No starting brace in MeshMaterialsUVs found."));
}

TEST_F(XLoader, MeshWithoutMaterialListKeepsEveryVertexInOrder)
{
	scene::ISkinnedMesh* mesh = load(meshFile(" MeshMaterialsUVs { 1; 3, 1;; }\n"));
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	EXPECT_EQ(Words(3, 1), words(mesh, 0));
	// the unused vertex 4 is kept too, so buffer vertex i is X-file vertex i
	EXPECT_EQ(std::vector<u32>({0, 1, 2, 3, 4}), sources(mesh->getMeshBuffers()[0]));
	expectVerticesMatchSources(mesh);
	EXPECT_EQ(6u, mesh->getMeshBuffer(0)->getIndexCount());
}

TEST_F(XLoader, SecondTextureCoordinatesFollowTheSourceVertex)
{
	// second coordinates per vertex through FVFData (format 0x102: one extra pair)
	std::string data;
	for (int v = 0; v < 5; ++v)
	{
		const f32 uv[2] = {0.125f * (f32)v, 1.0f - 0.125f * (f32)v};
		for (f32 f : uv)
		{
			u32 bits;
			std::memcpy(&bits, &f, 4);
			data += (data.empty() ? "" : ", ") + std::to_string(bits);
		}
	}
	scene::ISkinnedMesh* mesh = load(meshFile(twoMaterials() + " FVFData { 258; 10; " + data + "; }\n"));
	ASSERT_NE(nullptr, mesh);
	for (scene::SSkinMeshBuffer* mb : buffersOf(mesh))
	{
		ASSERT_EQ(video::EVT_2TCOORDS, mb->getVertexType());
		const std::vector<u32> src = sources(mb);
		ASSERT_EQ(mb->getVertexCount(), src.size());
		for (u32 v = 0; v < src.size(); ++v)
			EXPECT_EQ(core::vector2df(0.125f * src[v], 1.0f - 0.125f * src[v]), mb->Vertices_2TCoords[v].TCoords2)
				<< "buffer vertex " << v;
	}
	EXPECT_EQ(std::vector<u32>({3, 0, 2}), sources(mesh->getMeshBuffers()[1]));
	expectVerticesMatchSources(mesh);
}

TEST_F(XLoader, HostileFilesAreRefused)
{
	struct Case { const char* what; std::string text; };
	const std::string full = meshFile(twoMaterials());
	const Case cases[] = {
		{"face vertex index beyond the vertices", meshFile(twoMaterials(),
			" 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 1.0;1.0;0.0;;\n 1;\n 3;0,1,7;;\n")},
		{"face material beyond the materials", meshFile(twoMaterials("0,\n 2;;"))},
		{"pair count of 2^31 or more", meshFile(twoMaterials() + " MeshMaterialsUVs { 3000000000; 1, 2;; }\n")},
		{"pair count beyond the data", meshFile(twoMaterials() + " MeshMaterialsUVs { 1000; 1, 2;; }\n")},
		{"vertex count beyond the data", meshFile("", " 4000000; 0.0;0.0;0.0;;\n 0;;\n")},
		{"more texture coordinates than vertices",
			meshFile(" MeshTextureCoords { 6; 0;0;, 0;0;, 0;0;, 0;0;, 0;0;, 0;0;; }\n")},
		{"normal index beyond the normals",
			meshFile(" MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,5;; }\n")},
		{"DeclData without its opening brace", meshFile(" DeclData 1; 2;0;3;0;; 15; 0;; }\n")},
		{"DeclData shorter than the vertices",
			meshFile(" DeclData { 1; 2;0;3;0;; 3; 0, 0, 0;; }\n")},
		{"file cut inside the vertex list", full.substr(0, full.find("1.0;1.0;0.0")) },
		{"mesh without its closing brace", full.substr(0, full.rfind('}'))},
	};
	for (const Case& c : cases)
		EXPECT_EQ(nullptr, load(c.text)) << c.what;
}

namespace
{

const char* const kIdentity = "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0";

std::string skinnedFile()
{
	std::string s = "xof 0303txt 0032\n"
		"Frame Root {\n FrameTransformMatrix { ";
	s += kIdentity;
	s += ";; }\n Frame Bone {\n  FrameTransformMatrix { ";
	s += kIdentity;
	s += ";; }\n }\n Mesh skin {\n";
	s += kVertices;
	s += twoMaterials();
	s += " MeshMaterialsUVs { 2; 1, 4, 2, 8;; }\n";
	s += " XSkinMeshHeader { 1; 1; 1; }\n";
	s += " SkinWeights { \"Bone\"; 5; 0, 1, 2, 3, 4; 1.0, 1.0, 1.0, 1.0, 1.0; ";
	s += kIdentity;
	s += ";; }\n }\n}\n"
		"AnimTicksPerSecond { 30; }\n"
		"AnimationSet Walk {\n Animation {\n  {Bone}\n"
		"  AnimationKey { 2; 2; 0;3;0.0,0.0,0.0;;, 1;3;0.0,1.0,0.0;;; }\n }\n}\n";
	return s;
}

} // namespace

TEST_F(XLoader, SkinnedMeshKeepsSourceIndicesAndCountsFramesFromZero)
{
	scene::ISkinnedMesh* mesh = load(skinnedFile());
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	EXPECT_EQ(Words(1, 4), words(mesh, 0));
	EXPECT_EQ(Words(2, 8), words(mesh, 1));
	EXPECT_EQ(std::vector<u32>({0, 1, 2}), sources(mesh->getMeshBuffers()[0]));
	EXPECT_EQ(std::vector<u32>({3, 0, 2}), sources(mesh->getMeshBuffers()[1]));

	// keys at 0 and 1 are two frames: an animated mesh, not a static one
	EXPECT_EQ(2u, mesh->getFrameCount());
	EXPECT_FLOAT_EQ(30.f, mesh->getAnimationSpeed());

	scene::IAnimatedMeshSceneNode* node = Device->getSceneManager()->addAnimatedMeshSceneNode(mesh);
	ASSERT_NE(nullptr, node);
	EXPECT_EQ(0, node->getStartFrame());
	EXPECT_EQ(1, node->getEndFrame());

	// the bone moves the vertices it weighs at frame 1; the source indices stay with them
	mesh->animateMesh(1.f, 1.f);
	mesh->skinMesh();
	for (scene::SSkinMeshBuffer* mb : buffersOf(mesh))
	{
		const std::vector<u32> src = sources(mb);
		for (u32 v = 0; v < src.size(); ++v)
			EXPECT_EQ(core::vector3df(kPos[src[v]][0], kPos[src[v]][1] + 1.f, kPos[src[v]][2]), mb->getPosition(v))
				<< "buffer vertex " << v;
	}
}

TEST_F(XLoader, KeyTimesPastTheLastCountableFrameAreRefused)
{
	// the second key's time in place of 1; frame numbers up to 2^24 are whole in a float
	struct Case { const char* time; u32 frames; };
	const Case cases[] = {
		{"16777215", 16777216u},
		{"16777217", 0},
		{"4294967295", 0},
		{"99999999999999999999", 0},
	};
	for (const Case& c : cases)
	{
		std::string text = skinnedFile();
		const std::string key = " 1;3;0.0,1.0,0.0;;;";
		text.replace(text.find(key), key.size(), std::string(" ") + c.time + ";3;0.0,1.0,0.0;;;");
		scene::ISkinnedMesh* mesh = load(text);
		if (!c.frames)
		{
			EXPECT_EQ(nullptr, mesh) << c.time;
			continue;
		}
		ASSERT_NE(nullptr, mesh) << c.time;
		EXPECT_EQ(c.frames, mesh->getFrameCount()) << c.time;
	}
}

TEST_F(XLoader, MeshWithoutKeysIsOneFrame)
{
	scene::ISkinnedMesh* mesh = load(meshFile(twoMaterials()));
	ASSERT_NE(nullptr, mesh);
	EXPECT_EQ(1u, mesh->getFrameCount());
}

namespace
{

// Frame matrices, rows as the file writes them (the fourth row is the move).
const char* const kShrinkAndLift = "0.5,0.0,0.0,0.0, 0.0,0.5,0.0,0.0, 0.0,0.0,0.5,0.0, 0.0,3.0,0.0,1.0";
const char* const kTurn = "1.0,0.0,0.0,0.0, 0.0,0.0,-1.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,0.0,1.0";
const char* const kStretchX = "2.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0";
const char* const kLift = "1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,3.0,0.0,1.0";

// The quad with the normal (0.6, 0.8, 0) at every corner, as a mesh called name.
std::string slantedQuad(const char* name)
{
	return std::string("Mesh ") + name + " {\n" + kVertices +
		" MeshNormals { 1; 0.6;0.8;0.0;; 2; 3;0,0,0;, 3;0,0,0;; }\n" + twoMaterials() + "}\n";
}

// The slanted quad inside frames nested in the order given, the first outermost; `after`
// follows at the file's top level.
std::string framedQuad(const std::vector<const char*>& matrices, const std::string& after = "")
{
	std::string s = "xof 0303txt 0032\n";
	for (size_t i = 0; i < matrices.size(); ++i)
		s += "Frame F" + std::to_string(i) + " {\n FrameTransformMatrix { " + matrices[i] + ";; }\n";
	s += slantedQuad("quad");
	for (size_t i = 0; i < matrices.size(); ++i)
		s += "}\n";
	return s + after;
}

core::vector3df toVector(const f32 (&v)[3])
{
	return core::vector3df(v[0], v[1], v[2]);
}

void expectNear(const core::vector3df& expected, const core::vector3df& actual, const std::string& what)
{
	EXPECT_NEAR(expected.X, actual.X, 1e-5f) << what;
	EXPECT_NEAR(expected.Y, actual.Y, 1e-5f) << what;
	EXPECT_NEAR(expected.Z, actual.Z, 1e-5f) << what;
}

} // namespace

TEST_F(XLoader, MeshesThatHoldStillSitWhereTheirFramesPutThem)
{
	// Keys of another frame, all on frame 0: the mesh still has one frame only.
	const std::string stillKeys = std::string("Frame Other {\n FrameTransformMatrix { ") + kIdentity +
		";; }\n}\nAnimationSet Still {\n Animation {\n  {Other}\n  AnimationKey { 2; 1; 0;3;0.0,0.0,0.0;;; }\n }\n}\n";

	// Without keys, or with keys on one frame only: the vertices themselves move: a plain mesh node draws them as they are, as do the copies
	// the engine makes of a mesh. The buffer's own transformation is then left at identity.
	struct Case
	{
		const char* what;
		std::vector<const char*> frames;
		f32 corners[4][3]; // the file's corners 0 to 3 where the frames put them
		f32 normal[3];
		std::string after = "";
	};
	const Case cases[] = {
		{"shrunk to a half and lifted by 3", {kShrinkAndLift},
			{{0, 3, 0}, {0.5f, 3, 0}, {0.5f, 3.5f, 0}, {0, 3.5f, 0}}, {0.6f, 0.8f, 0}},
		{"turned a quarter about x", {kTurn}, {{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}}, {0.6f, 0, -0.8f}},
		// the inner frame first, then the outer; the normal keeps upright on the stretched
		// quad: (0.6 / 2, 0.8, 0), made unit
		{"stretched along x inside a lifted frame", {kLift, kStretchX},
			{{0, 3, 0}, {2, 3, 0}, {2, 4, 0}, {0, 4, 0}}, {0.3511234f, 0.9363292f, 0}},
		{"turned a quarter about x, with keys on frame 0 only", {kTurn},
			{{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}}, {0.6f, 0, -0.8f}, stillKeys},
	};
	for (const Case& c : cases)
	{
		scene::ISkinnedMesh* mesh = load(framedQuad(c.frames, c.after));
		ASSERT_NE(nullptr, mesh) << c.what;
		EXPECT_EQ(1u, mesh->getFrameCount()) << c.what;
		ASSERT_EQ(2u, mesh->getMeshBufferCount()) << c.what;
		core::aabbox3df box(toVector(c.corners[0]));
		for (const f32 (&corner)[3] : c.corners)
			box.addInternalPoint(toVector(corner));
		for (scene::SSkinMeshBuffer* mb : buffersOf(mesh))
		{
			EXPECT_TRUE(mb->Transformation.isIdentity()) << c.what;
			const std::vector<u32> src = sources(mb);
			ASSERT_EQ(3u, src.size()) << c.what;
			core::aabbox3df bufferBox(toVector(c.corners[src[0]]));
			for (u32 v = 0; v < src.size(); ++v)
			{
				const std::string what = std::string(c.what) + ", file vertex " + std::to_string(src[v]);
				expectNear(toVector(c.corners[src[v]]), mb->getPosition(v), what);
				expectNear(toVector(c.normal), mb->getNormal(v), what);
				bufferBox.addInternalPoint(toVector(c.corners[src[v]]));
			}
			expectNear(bufferBox.MinEdge, mb->getBoundingBox().MinEdge, c.what);
			expectNear(bufferBox.MaxEdge, mb->getBoundingBox().MaxEdge, c.what);
		}
		expectNear(box.MinEdge, mesh->getBoundingBox().MinEdge, c.what);
		expectNear(box.MaxEdge, mesh->getBoundingBox().MaxEdge, c.what);
	}
}

TEST_F(XLoader, RigidPartsOfASkinWithoutKeysStayWhereTheirFramesPutThem)
{
	// A skin weighted to a bone and a rigid quad in a lifted frame, and no animation: one frame.
	// Skinning it (as a morph on it does for every pose) leaves every part in its place.
	std::string text = "xof 0303txt 0032\nFrame Root {\n FrameTransformMatrix { ";
	text += kIdentity;
	text += ";; }\n Frame Bone {\n  FrameTransformMatrix { ";
	text += kIdentity;
	text += ";; }\n }\n Frame Part {\n  FrameTransformMatrix { ";
	text += kLift;
	text += ";; }\n" + slantedQuad("rigid") + " }\n Mesh skin {\n";
	text += kVertices;
	text += twoMaterials();
	text += " XSkinMeshHeader { 1; 1; 1; }\n";
	text += " SkinWeights { \"Bone\"; 5; 0, 1, 2, 3, 4; 1.0, 1.0, 1.0, 1.0, 1.0; ";
	text += kIdentity;
	text += ";; }\n }\n}\n";
	scene::ISkinnedMesh* mesh = load(text);
	ASSERT_NE(nullptr, mesh);
	EXPECT_EQ(1u, mesh->getFrameCount());
	ASSERT_EQ(4u, mesh->getMeshBufferCount());

	const auto expectInPlace = [&](const char* when) {
		const std::vector<scene::SSkinMeshBuffer*> buffers = buffersOf(mesh);
		for (u32 b = 0; b < buffers.size(); ++b)
		{
			// the rigid quad's two buffers come first
			const f32 lift = b < 2 ? 3.f : 0.f;
			EXPECT_TRUE(buffers[b]->Transformation.isIdentity()) << when << ", buffer " << b;
			const std::vector<u32> src = sources(buffers[b]);
			for (u32 v = 0; v < src.size(); ++v)
				expectNear(toVector(kPos[src[v]]) + core::vector3df(0, lift, 0), buffers[b]->getPosition(v),
					std::string(when) + ", buffer " + std::to_string(b) + " vertex " + std::to_string(v));
		}
		expectNear(core::vector3df(0, 0, 0), mesh->getBoundingBox().MinEdge, when);
		expectNear(core::vector3df(1, 4, 0), mesh->getBoundingBox().MaxEdge, when);
	};
	expectInPlace("loaded");
	mesh->animateMesh(0.f, 1.f);
	mesh->skinMesh();
	expectInPlace("skinned");
}

TEST_F(XLoader, AnimatedFramesMoveTheirMeshesByTheirTransformation)
{
	// With keys, the frame moves the rigid quad by the buffers' transformation, pose by pose;
	// the vertices stay as the file gives them.
	scene::ISkinnedMesh* mesh = load(framedQuad({kLift},
		"AnimationSet Rise {\n Animation {\n  {F0}\n"
		"  AnimationKey { 2; 2; 0;3;0.0,3.0,0.0;;, 1;3;0.0,5.0,0.0;;; }\n }\n}\n"));
	ASSERT_NE(nullptr, mesh);
	EXPECT_EQ(2u, mesh->getFrameCount());
	expectVerticesMatchSources(mesh);
	for (scene::SSkinMeshBuffer* mb : buffersOf(mesh))
		EXPECT_EQ(core::vector3df(0, 3, 0), mb->Transformation.getTranslation());
	mesh->animateMesh(1.f, 1.f);
	mesh->skinMesh();
	expectVerticesMatchSources(mesh);
	for (scene::SSkinMeshBuffer* mb : buffersOf(mesh))
		EXPECT_EQ(core::vector3df(0, 5, 0), mb->Transformation.getTranslation());
}

namespace
{

// The slanted quad skinned wholly to the frame "Bone", whose weights' offset matrix is `offset`;
// `animation` follows at the file's top level.
std::string skinnedSlantedQuad(const std::string& animation, const char* offset = kIdentity)
{
	return std::string("xof 0303txt 0032\nFrame Root {\n FrameTransformMatrix { ") + kIdentity +
		";; }\n Frame Bone {\n  FrameTransformMatrix { " + kIdentity + ";; }\n }\n Mesh skin {\n" + kVertices +
		" MeshNormals { 1; 0.6;0.8;0.0;; 2; 3;0,0,0;, 3;0,0,0;; }\n" + twoMaterials() +
		" XSkinMeshHeader { 1; 1; 1; }\n SkinWeights { \"Bone\"; 5; 0, 1, 2, 3, 4; 1.0, 1.0, 1.0, 1.0, 1.0; " + offset +
		";; }\n }\n}\n" + animation;
}

// An animation of one frame's keys ("AnimationKey" blocks).
std::string keysOf(const char* frame, const std::string& keys)
{
	return std::string("AnimationSet Pose {\n Animation {\n  {") + frame + "}\n" + keys + " }\n}\n";
}

} // namespace

TEST_F(XLoader, MeshesThatHoldStillStandInThePoseOfTheirOneFrame)
{
	// Keys all on one frame pose the mesh as a node that animates it shows it at that frame, and
	// the vertices hold that pose themselves. The skin is bound again in it, so that skinning it
	// (as the library's node does, and a morph over it) leaves it there. A mesh whose keys span
	// frames keeps the file's vertices and shows the same pose at frame 0 when skinned.
	const std::string oneKey = "  AnimationKey { 2; 1; 0;3;3.0,0.0,0.0;;; }\n";
	struct Case
	{
		const char* what;
		std::string file;
		u32 frames;
		core::matrix4 pose; // where the pose puts the file's points
		f32 normal[3];
	};
	core::matrix4 right3, up5, stretchX, up1;
	right3.setTranslation(core::vector3df(3, 0, 0));
	up5.setTranslation(core::vector3df(0, 5, 0));
	stretchX.setScale(core::vector3df(2, 1, 1));
	up1.setTranslation(core::vector3df(0, 1, 0));
	const Case cases[] = {
		{"a skin whose bone has one position key (3, 0, 0) at tick 0", skinnedSlantedQuad(keysOf("Bone", oneKey)), 1,
			right3, {0.6f, 0.8f, 0}},
		{"a skin whose bone has that key at ticks 0 and 10",
			skinnedSlantedQuad(keysOf("Bone", "  AnimationKey { 2; 2; 0;3;3.0,0.0,0.0;;, 10;3;3.0,0.0,0.0;;; }\n")), 11,
			right3, {0.6f, 0.8f, 0}},
		// the key stands in for the frame's own matrix, which lifted by 3
		{"a rigid quad in a frame with one position key (0, 5, 0) at tick 0",
			framedQuad({kLift}, keysOf("F0", "  AnimationKey { 2; 1; 0;3;0.0,5.0,0.0;;; }\n")), 1, up5, {0.6f, 0.8f, 0}},
		// the normal keeps upright on the stretched quad: (0.6 / 2, 0.8, 0), made unit
		{"a skin whose bone has one scale key (2, 1, 1) at tick 0",
			skinnedSlantedQuad(keysOf("Bone", "  AnimationKey { 1; 1; 0;3;2.0,1.0,1.0;;; }\n")), 1, stretchX,
			{0.3511234f, 0.9363292f, 0}},
		{"a rigid quad in a frame with one scale key (2, 1, 1) at tick 0",
			framedQuad({kLift}, keysOf("F0", "  AnimationKey { 1; 1; 0;3;2.0,1.0,1.0;;; }\n")), 1, stretchX,
			{0.3511234f, 0.9363292f, 0}},
		{"a skin without keys bound one below its bone", skinnedSlantedQuad("",
			"1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,1.0,0.0,1.0"), 1, up1, {0.6f, 0.8f, 0}},
	};
	for (const Case& c : cases)
	{
		scene::ISkinnedMesh* mesh = load(c.file);
		ASSERT_NE(nullptr, mesh) << c.what;
		EXPECT_EQ(c.frames, mesh->getFrameCount()) << c.what;
		// the box of the expected positions into box
		const auto expectPosed = [&](const char* when, core::aabbox3df& box) {
			core::vector3df origin;
			c.pose.transformVect(origin);
			box.reset(origin); // the file's vertex 0, in every buffer
			for (scene::SSkinMeshBuffer* mb : buffersOf(mesh))
			{
				const std::vector<u32> src = sources(mb);
				ASSERT_EQ(3u, src.size()) << c.what;
				for (u32 v = 0; v < src.size(); ++v)
				{
					const std::string what = std::string(c.what) + ", " + when + ", file vertex " + std::to_string(src[v]);
					core::vector3df expected = toVector(kPos[src[v]]);
					c.pose.transformVect(expected);
					core::vector3df drawn = mb->getPosition(v);
					mb->Transformation.transformVect(drawn);
					expectNear(expected, drawn, what);
					core::vector3df normal = mb->getNormal(v);
					mb->Transformation.rotateVect(normal);
					expectNear(toVector(c.normal), normal.normalize(), what);
					box.addInternalPoint(expected);
				}
			}
		};
		if (c.frames == 1)
		{
			for (scene::SSkinMeshBuffer* mb : buffersOf(mesh))
				EXPECT_TRUE(mb->Transformation.isIdentity()) << c.what;
			// (the box the library works out when it skins always holds the origin)
			core::aabbox3df box;
			expectPosed("as loaded", box);
			expectNear(box.MinEdge, mesh->getBoundingBox().MinEdge, c.what);
			expectNear(box.MaxEdge, mesh->getBoundingBox().MaxEdge, c.what);
		}
		mesh->getMesh(0);
		core::aabbox3df box;
		expectPosed("skinned at frame 0", box);
	}
}

namespace
{

//! Positions and normals of every buffer vertex, for exact comparisons.
std::vector<f32> positionsAndNormals(const scene::IMesh* mesh)
{
	std::vector<f32> values;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		for (u32 v = 0; v < mesh->getMeshBuffer(b)->getVertexCount(); ++v)
			for (const core::vector3df& p : {mesh->getMeshBuffer(b)->getPosition(v), mesh->getMeshBuffer(b)->getNormal(v)})
				values.insert(values.end(), {p.X, p.Y, p.Z});
	return values;
}

} // namespace

TEST_F(XLoader, MeshesThatHoldStillKeepTheirFilesVerticesAndAreNotPosedTwice)
{
	// A mesh posed at load keeps the vertices its file wrote, and places vertices given in that
	// space exactly as it placed its own. Asking it for a frame does not pose it again: a joint
	// posed flat cannot be bound again in the pose, and skinning it would flatten what it flattened
	// once more. A mesh that animates keeps the file's vertices in its buffers and has no pose at load.
	const std::string turn = "  AnimationKey { 0; 1; 0;4;0.7071068,0.0,0.0,0.7071068;;; }\n";
	const struct
	{
		const char* what;
		std::string file;
		bool posed;
	} cases[] = {
		{"a skin whose bone is turned and flattened (scale 1, 0, 1) on one frame",
			skinnedSlantedQuad(keysOf("Bone", turn + "  AnimationKey { 1; 1; 0;3;1.0,0.0,1.0;;; }\n")), true},
		{"a skin whose bone is turned and halved (scale 1, 0.5, 1) on one frame",
			skinnedSlantedQuad(keysOf("Bone", turn + "  AnimationKey { 1; 1; 0;3;1.0,0.5,1.0;;; }\n")), true},
		{"a rigid quad in frames that turn and stretch it", framedQuad({kTurn, kStretchX}), true},
		{"a skin whose bone turns from tick 0 to 10",
			skinnedSlantedQuad(keysOf("Bone", "  AnimationKey { 0; 2; 0;4;1.0,0.0,0.0,0.0;;, 10;4;0.7071068,0.0,0.0,0.7071068;;; }\n")),
			false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		scene::ISkinnedMesh* mesh = load(c.file);
		ASSERT_NE(nullptr, mesh);
		EXPECT_EQ(c.posed, mesh->isPosedAtLoad());
		const std::vector<f32> asLoaded = positionsAndNormals(mesh);

		scene::SMesh* copy = Device->getSceneManager()->getMeshManipulator()->createMeshCopy(mesh);
		mesh->copyFileVertices(copy);
		for (u32 b = 0; b < copy->getMeshBufferCount(); ++b)
		{
			const std::vector<u32> src = sources(buffersOf(mesh)[b]);
			for (u32 v = 0; v < src.size(); ++v)
			{
				const std::string what = "buffer " + std::to_string(b) + ", file vertex " + std::to_string(src[v]);
				expectNear(toVector(kPos[src[v]]), copy->getMeshBuffer(b)->getPosition(v), what);
				expectNear(core::vector3df(0.6f, 0.8f, 0), copy->getMeshBuffer(b)->getNormal(v), what);
			}
		}
		mesh->placeAsLoaded(copy);
		EXPECT_EQ(asLoaded, positionsAndNormals(copy)) << "placed as the mesh's own";
		copy->drop();

		if (!c.posed)
			continue;
		for (s32 frame : {0, 0, 5})
		{
			mesh->getMesh(frame);
			EXPECT_EQ(asLoaded, positionsAndNormals(mesh)) << "asked for frame " << frame;
		}
	}
}

TEST_F(XLoader, AStillSkinOfTangentVerticesPosesTheirTangentsToo)
{
	// A skin the library makes itself may hold tangent vertices: a scale key (2, 1, 1) on its one
	// joint stretches the positions, keeps the normal upright and tangent and binormal in the
	// surface.
	scene::ISkinnedMesh* mesh = Device->getSceneManager()->createSkinnedMesh();
	scene::SSkinMeshBuffer* mb = mesh->addMeshBuffer();
	mb->VertexType = video::EVT_TANGENTS;
	for (u32 i = 0; i < 3; ++i)
		mb->Vertices_Tangents.push_back(video::S3DVertexTangents(core::vector3df(f32(i), f32(i % 2), 0),
			core::vector3df(0.6f, 0.8f, 0), video::SColor(255, 255, 255, 255), core::vector2df(0, 0),
			core::vector3df(0.8f, -0.6f, 0), core::vector3df(0, 0, 1)));
	for (u16 i = 0; i < 3; ++i)
		mb->Indices.push_back(i);
	scene::ISkinnedMesh::SJoint* joint = mesh->addJoint(0);
	for (u32 i = 0; i < 3; ++i)
	{
		scene::ISkinnedMesh::SWeight* weight = mesh->addWeight(joint);
		weight->buffer_id = 0;
		weight->vertex_id = i;
		weight->strength = 1.0f;
	}
	scene::ISkinnedMesh::SScaleKey* key = mesh->addScaleKey(joint);
	key->frame = 0;
	key->scale.set(2, 1, 1);
	mesh->finalize();

	EXPECT_EQ(1u, mesh->getFrameCount());
	for (u32 i = 0; i < 3; ++i)
	{
		const std::string what = "vertex " + std::to_string(i);
		const video::S3DVertexTangents& v = mb->Vertices_Tangents[i];
		expectNear(core::vector3df(2.f * f32(i), f32(i % 2), 0), v.Pos, what);
		expectNear(core::vector3df(0.3511234f, 0.9363292f, 0), v.Normal, what);
		expectNear(core::vector3df(1.6f, -0.6f, 0) / sqrtf(1.6f * 1.6f + 0.36f), v.Tangent, what);
		expectNear(core::vector3df(0, 0, 1), v.Binormal, what);
	}
	// Its file's tangents are kept with the positions, and placed as the mesh's own.
	scene::SMesh* copy = Device->getSceneManager()->getMeshManipulator()->createMeshCopy(mesh);
	mesh->copyFileVertices(copy);
	const video::S3DVertexTangents* file = static_cast<const video::S3DVertexTangents*>(copy->getMeshBuffer(0)->getVertices());
	for (u32 i = 0; i < 3; ++i)
	{
		const std::string what = "file vertex " + std::to_string(i);
		expectNear(core::vector3df(f32(i), f32(i % 2), 0), file[i].Pos, what);
		expectNear(core::vector3df(0.8f, -0.6f, 0), file[i].Tangent, what);
	}
	mesh->placeAsLoaded(copy);
	for (u32 i = 0; i < 3; ++i)
	{
		EXPECT_EQ(mb->Vertices_Tangents[i].Tangent, file[i].Tangent) << "vertex " << i;
		EXPECT_EQ(mb->Vertices_Tangents[i].Binormal, file[i].Binormal) << "vertex " << i;
	}
	copy->drop();
	mesh->drop();
}

TEST_F(XLoader, SevenMaterialsGiveSevenBuffersOfTheirOwnFaces)
{
	// Seven buffers: the seventh grows the skinned mesh's table of per-vertex flags, copying
	// the six before it (the sanitizer build reads the copied flags).
	std::string text = "xof 0303txt 0032\nMesh seven {\n 21;\n";
	for (int f = 0; f < 7; ++f)
		for (int v = 0; v < 3; ++v)
			text += " " + std::to_string(f) + ".0;" + std::to_string(v) + ".0;0.0;" + (f == 6 && v == 2 ? ";\n" : ",\n");
	text += " 7;\n";
	for (int f = 0; f < 7; ++f)
		text += " 3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," + std::to_string(3 * f + 2) +
			(f == 6 ? ";;\n" : ";,\n");
	text += " MeshMaterialList {\n 7;\n 7;\n 0, 1, 2, 3, 4, 5, 6;;\n";
	for (int m = 0; m < 7; ++m)
		text += std::string(" ") + kWhite;
	text += " }\n}\n";
	scene::ISkinnedMesh* mesh = load(text);
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(7u, mesh->getMeshBufferCount());
	for (u32 b = 0; b < 7; ++b)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
		ASSERT_EQ(3u, mb->getVertexCount()) << "buffer " << b;
		ASSERT_EQ(3u, mb->getIndexCount()) << "buffer " << b;
		for (u32 i = 0; i < 3; ++i)
			EXPECT_EQ(core::vector3df(f32(b), f32(mb->getIndices()[i]), 0), mb->getPosition(mb->getIndices()[i]))
				<< "buffer " << b << " index " << i;
	}
}

namespace
{

// The quad of the text fixtures in binary form, with two materials and two pairs;
// `tail` is written after the faces, inside the mesh.
std::string binaryQuad(const std::function<void(rytest::XBinaryWriter&)>& tail = nullptr)
{
	rytest::XBinaryWriter w;
	w.name("Mesh").name("quad").open()
		.ints({5})
		.floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 9, 9, 9})
		.ints({2, 3, 0, 1, 2, 3, 0, 2, 3});
	if (tail)
		tail(w);
	w.name("MeshMaterialList").open().ints({2, 2, 0, 1});
	for (int m = 0; m < 2; ++m)
		w.name("Material").open().floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}).close();
	w.close();
	w.name("MeshMaterialsUVs").open().ints({2, 1, 4, 2, 8}).close();
	w.close();
	return w.bytes();
}

} // namespace

TEST_F(XLoader, BinaryFilesGiveTheSameWordsAndSources)
{
	scene::ISkinnedMesh* mesh = load(binaryQuad());
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	EXPECT_EQ(Words(1, 4), words(mesh, 0));
	EXPECT_EQ(Words(2, 8), words(mesh, 1));
	EXPECT_EQ(std::vector<u32>({0, 1, 2}), sources(mesh->getMeshBuffers()[0]));
	EXPECT_EQ(std::vector<u32>({3, 0, 2}), sources(mesh->getMeshBuffers()[1]));
	expectVerticesMatchSources(mesh);
}

TEST_F(XLoader, DamagedBinaryFilesAreRefused)
{
	const std::string whole = binaryQuad();
	struct Case { const char* what; std::string bytes; };
	const Case cases[] = {
		{"cut inside the vertex floats", whole.substr(0, 60)},
		{"cut inside the last tokens", whole.substr(0, whole.size() - 3)},
		{"name longer than the file", [] {
			rytest::XBinaryWriter w;
			w.name("Mesh").open().ints({1}).floats({0, 0, 0}).ints({0});
			// a name token whose length runs far past the data
			const char tok[6] = {0x01, 0x00, (char)0xf0, (char)0xff, (char)0xff, 0x7f};
			return w.bytes() + std::string(tok, 6) + "abc";
		}()},
		{"pair count beyond the data", binaryQuad([](rytest::XBinaryWriter& w) {
			w.name("MeshMaterialsUVs").open().intsClaiming(3, {1000000, 1, 2}).close();
		})},
		{"integer list longer than the file", binaryQuad([](rytest::XBinaryWriter& w) {
			w.name("VertexDuplicationIndices").open().intsClaiming(0x3fffffff, {1, 2}).close();
		})},
	};
	for (const Case& c : cases)
		EXPECT_EQ(nullptr, load(c.bytes)) << c.what;
}

namespace
{

// The decimal text of the bits of each float, as DeclData and FVFData hold them.
std::string floatBits(const std::vector<f32>& values)
{
	std::string text;
	for (f32 f : values)
	{
		u32 bits;
		std::memcpy(&bits, &f, 4);
		text += (text.empty() ? "" : ", ") + std::to_string(bits);
	}
	return text;
}

} // namespace

// This program's allocations come filled with 0xFF bytes (FilledAllocations.cpp), so a
// coordinate or normal the loader leaves unwritten reads as NaN here on every run.
TEST_F(XLoader, TextureCoordinatesAndNormalsTheFileLeavesOutAreZero)
{
	const core::vector2df given[3] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {1.0f, 0.25f}};
	std::vector<f32> upNormals;
	for (int v = 0; v < 5; ++v)
		upNormals.insert(upNormals.end(), {0, 0, 1});
	struct Case
	{
		const char* what;
		std::string file;
		u32 givenCoords; // X-file vertices 0 .. givenCoords - 1 have the coordinates `given`
		bool upNormals; // every vertex has the normal (0, 0, 1), the others none
	};
	const Case cases[] = {
		{"neither", meshFile(twoMaterials()), 0, false},
		{"neither, without a material list", meshFile(""), 0, false},
		{"coordinates for three of five vertices",
			meshFile(twoMaterials() + " MeshTextureCoords { 3; 0.25;0.5;, 0.75;0.5;, 1.0;0.25;; }\n"), 3, false},
		{"DeclData of normals only",
			meshFile(twoMaterials() + " DeclData { 1; 2;0;3;0;; 15; " + floatBits(upNormals) + "; }\n"), 0, true},
		{"FVFData of second coordinates only",
			meshFile(twoMaterials() + " FVFData { 258; 10; " + floatBits(std::vector<f32>(10, 0.5f)) + "; }\n"), 0, false},
		{"a binary file", binaryQuad(), 0, false},
	};
	for (const Case& c : cases)
	{
		scene::ISkinnedMesh* mesh = load(c.file);
		ASSERT_NE(nullptr, mesh) << c.what;
		for (scene::SSkinMeshBuffer* mb : buffersOf(mesh))
		{
			const std::vector<u32> src = sources(mb);
			ASSERT_EQ(mb->getVertexCount(), src.size()) << c.what;
			for (u32 v = 0; v < src.size(); ++v)
			{
				const core::vector2df uv = src[v] < c.givenCoords ? given[src[v]] : core::vector2df(0, 0);
				EXPECT_EQ(uv, mb->getTCoords(v)) << c.what << ", X-file vertex " << src[v];
				const core::vector3df normal = c.upNormals ? core::vector3df(0, 0, 1) : core::vector3df(0, 0, 0);
				EXPECT_EQ(normal, mb->getNormal(v)) << c.what << ", X-file vertex " << src[v];
			}
		}
	}
}
