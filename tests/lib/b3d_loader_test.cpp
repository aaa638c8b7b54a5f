// The B3D loader: a small file with textures, brushes, a bone and animation keys; files whose bad
// part it leaves out; and files it must refuse with one log line. A former endless loop among the
// refused files shows as this test's time-out.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "MeshFileTests.h"
#include "TestNullDriver.h"

#include <string>
#include <vector>

using namespace irr;

namespace
{

// A node at the origin, unscaled and unturned, holding body after its name and placement.
Bytes node(const std::string& name, const Bytes& body = {})
{
	return chunkB3d("NODE", cstr(name) + f32s({0, 0, 0, 1, 1, 1, 1, 0, 0, 0}) + body);
}

// Four corners of a unit quad with one set of two texture coordinates each.
Bytes quadVertices()
{
	// Flags 0, then one texture coordinate set of two coordinates, so each vertex is five floats
	// (position, then u and v). The corners are (0,0,0), (1,0,0), (1,1,0) and (0,1,0), with u and
	// v equal to their x and y.
	return chunkB3d("VRTS", le32({0, 1, 2}) + f32s({0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1}));
}

// The brush id comes first, then the vertex indices, three per triangle; a list whose length is
// not a multiple of three is refused, as a case below shows.
Bytes triangles(s32 brush, std::initializer_list<s32> ids) { return chunkB3d("TRIS", le32({brush}) + le32(ids)); }

// A brush of -1 names no brush, and the buffer stays white, as the case of an empty chunk of
// brushes shows.
Bytes mesh(s32 brush, const Bytes& body) { return chunkB3d("MESH", le32({brush}) + body); }

Bytes quadMesh(s32 brush = -1) { return mesh(brush, quadVertices() + triangles(brush, {0, 1, 2, 0, 2, 3})); }

// A texture entry: name, flags, blend, position, scale and angle.
Bytes texture(const std::string& name, s32 flags, s32 blend = 2)
{
	// Flag 0x10 makes layer 0 clamp in U, and blend 5 on a second texture makes the lightmap
	// material, as the first test expects.
	return cstr(name) + le32({flags, blend}) + f32s({0, 0, 1, 1, 0});
}

// A brush entry for a chunk of brushes with as many texture ids each.
Bytes brush(const std::string& name, std::initializer_list<float> rgba, s32 fx, std::initializer_list<s32> textureIds)
{
	// The name, four colour floats, a shininess of 0.5, blend 1 and fx, then exactly as many
	// texture ids as the enclosing chunk gives each brush; an id of -1 leaves that layer empty.
	return cstr(name) + f32s(rgba) + f32s({0.5f}) + le32({1, fx}) + le32(textureIds);
}

Bytes brushes(s32 texturesEach, const Bytes& entries) { return chunkB3d("BRUS", le32({texturesEach}) + entries); }

Bytes fileB3d(const Bytes& body) { return chunkB3d("BB3D", le32({1}) + body); }

class B3dLoader : public MeshLoaderTest
{
protected:
	B3dLoader() : MeshLoaderTest(".b3d", true) {}
	void SetUp() override
	{
		MeshLoaderTest::SetUp();
		Folder.write("crate.tga", tinyTga(0, 255, 0));
		Folder.write("light.tga", tinyTga(255, 255, 255));
	}

	// Every test here loads through this, so every mesh it returns is a skinned mesh.
	scene::ISkinnedMesh* load(const Bytes& bytes) { return loadAs<scene::ISkinnedMesh>(bytes, scene::EAMT_SKINNED); }

	// This gives "" when the layer has no texture, and the path after the folder's prefix when the
	// texture is there, so "<folder>/crate.tga" becomes "crate.tga"; any other path is returned
	// whole.
	std::string textureName(const scene::IMeshBuffer* buffer, u32 layer) const
	{
		const video::ITexture* texture = buffer->getMaterial().getTexture(layer);
		if (!texture)
			return "";
		const std::string path = texture->getName().getPath().c_str();
		// rfind from position 0 only matches at the start, so this is a starts-with test.
		return path.rfind(Folder.path() + "/", 0) == 0 ? path.substr(Folder.path().size() + 1) : path;
	}
};

} // namespace

TEST_F(B3dLoader, TexturesBrushesABoneAndKeysLoad)
{
	// The first name has a directory and a backslash, yet the buffer is expected to get the
	// folder's crate.tga.
	const Bytes textures = chunkB3d("TEXS", texture("maps\\crate.tga", 1 | 0x10) + texture("light.tga", 1, 5));
	const Bytes twoBrushes = brushes(2, brush("lit", {1, 1, 1, 1}, 0, {0, 1}) + brush("glass", {0, 1, 0, 0.5f}, 2 | 16, {0, -1}));
	const Bytes keys = chunkB3d("KEYS", le32({1, 1}) + f32s({0, 0, 0}) + le32({11}) + f32s({0, 2, 0}))
		+ chunkB3d("KEYS", le32({4, 1}) + f32s({1, 0, 0, 0}));
	// Weights pair a vertex id with a weight: vertex 1 at 1, vertex 3 at 0.5, vertex 2 at 0. Only
	// the first two must survive as weights.
	const Bytes bone = node("bone", chunkB3d("BONE", le32({1}) + f32s({1}) + le32({3}) + f32s({0.5f}) + le32({2}) + f32s({0})) + keys);
	// The mesh's two triangle chunks use brushes 0 and 1, which makes two buffers. ANIM gives
	// flags 0, 10 frames and a speed of 30.
	const Bytes root = node("root", mesh(0, quadVertices() + triangles(0, {0, 1, 2}) + triangles(1, {0, 2, 3}))
		+ chunkB3d("ANIM", le32({0, 10}) + f32s({30})) + bone);
	// Textures and brushes come before the node, so the ids in the mesh already name loaded
	// entries.
	scene::ISkinnedMesh* mesh = load(fileB3d(textures + twoBrushes + root));
	ASSERT_NE(nullptr, mesh);
	EXPECT_TRUE(loaderErrors(Log, Name).empty());

	// one buffer per triangle chunk, with its brush
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	const scene::IMeshBuffer* lit = mesh->getMeshBuffer(0);
	const scene::IMeshBuffer* glass = mesh->getMeshBuffer(1);
	EXPECT_EQ(3u, lit->getVertexCount());
	EXPECT_EQ(3u, lit->getIndexCount());
	EXPECT_EQ(3u, glass->getVertexCount());
	EXPECT_EQ("crate.tga", textureName(lit, 0));
	EXPECT_EQ("light.tga", textureName(lit, 1));
	EXPECT_EQ(video::EMT_LIGHTMAP_M2, lit->getMaterial().MaterialType);
	EXPECT_EQ(video::ETC_CLAMP, lit->getMaterial().TextureLayer[0].TextureWrapU);
	EXPECT_EQ("crate.tga", textureName(glass, 0));
	EXPECT_EQ("", textureName(glass, 1));
	EXPECT_EQ(video::EMT_TRANSPARENT_VERTEX_ALPHA, glass->getMaterial().MaterialType);
	EXPECT_FALSE(glass->getMaterial().BackfaceCulling);
	// The brush's colour is expected both in the material and in the vertices, which carry no
	// colour of their own.
	const video::SColor glassColour = video::SColorf(0, 1, 0, 0.5f).toSColor();
	EXPECT_EQ(glassColour, glass->getMaterial().DiffuseColor);
	EXPECT_EQ(glassColour, static_cast<const video::S3DVertex*>(glass->getVertices())[2].Color);
	// Buffer vertex 2 of glass is file vertex 3, the third corner of triangle 0, 2, 3, whose
	// coordinates are (0, 1).
	EXPECT_EQ(core::vector2df(0, 1), glass->getTCoords(2));

	// the bone weighs vertex 1 (the lit buffer's second) and 3 (the glass buffer's third); a weight
	// of 0 is no weight
	ASSERT_EQ(2u, mesh->getJointCount());
	// Joint 0 is the root node and joint 1 is the bone.
	const scene::ISkinnedMesh::SJoint* boneJoint = mesh->getAllJoints()[1];
	EXPECT_EQ("bone", std::string(boneJoint->Name.c_str()));
	ASSERT_EQ(2u, boneJoint->Weights.size());
	EXPECT_EQ(0, boneJoint->Weights[0].buffer_id);
	EXPECT_EQ(1, boneJoint->Weights[0].vertex_id);
	EXPECT_EQ(1, boneJoint->Weights[1].buffer_id);
	// File vertex 3 lands at index 2 of the glass buffer, since each buffer holds only its own
	// triangles' corners.
	EXPECT_EQ(2, boneJoint->Weights[1].vertex_id);

	// frames count from 0: keys at frames 1 and 11 of the file make 11 frames
	ASSERT_EQ(2u, boneJoint->PositionKeys.size());
	// Every key frame moves down by one: file frames 1 and 11 become 0 and 10.
	EXPECT_EQ(0.f, boneJoint->PositionKeys[0].frame);
	EXPECT_EQ(10.f, boneJoint->PositionKeys[1].frame);
	EXPECT_EQ(core::vector3df(0, 2, 0), boneJoint->PositionKeys[1].position);
	EXPECT_FALSE(boneJoint->RotationKeys.empty());
	EXPECT_EQ(11u, mesh->getFrameCount());
	EXPECT_EQ(30.f, mesh->getAnimationSpeed());
}

TEST_F(B3dLoader, BrushesKeepTheirTexturesWhenMoreTexturesFollow)
{
	// the second chunk of textures grows the list the first brush's textures are in
	Bytes many;
	// These 40 entries arrive after the brush has taken texture id 0, and that brush must still
	// show crate.tga.
	for (int i = 0; i < 40; ++i)
		many = many + texture("other" + std::to_string(i) + ".tga", 1);
	scene::ISkinnedMesh* mesh = load(fileB3d(chunkB3d("TEXS", texture("crate.tga", 1))
		+ brushes(1, brush("b", {1, 1, 1, 1}, 0, {0})) + chunkB3d("TEXS", many) + node("root", quadMesh(0))));
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	EXPECT_EQ("crate.tga", textureName(mesh->getMeshBuffer(0), 0));
}

TEST_F(B3dLoader, FilesLoadWithTheirOddPartsMended)
{
	struct Case
	{
		const char* what;
		Bytes bytes;
		video::SColor colour; // of the first vertex
	};
	// Colours (1e10, -1e10, 0, 2) and (1e10, -1, 0, 1e30) both clamp to opaque red. Vertex flags 2
	// add four colour floats after each position. With brush -1 the vertices stay white.
	const Case cases[] = {
		{"brush colour beyond 0..1", fileB3d(brushes(0, brush("b", {1e10f, -1e10f, 0, 2}, 0, {})) + node("root", quadMesh(0))),
			video::SColor(255, 255, 0, 0)},
		{"vertex colour beyond 0..1", fileB3d(node("root", mesh(-1, chunkB3d("VRTS", le32({2, 0, 0}) + f32s({0, 0, 0, 1e10f, -1, 0, 1e30f})
			+ f32s({1, 0, 0, 0, 0, 0, 0}) + f32s({0, 1, 0, 0, 0, 0, 0})) + triangles(-1, {0, 1, 2})))),
			video::SColor(255, 255, 0, 0)},
		{"a chunk of brushes holding no brush", fileB3d(brushes(1, {}) + node("root", quadMesh())),
			video::SColor(255, 255, 255, 255)},
	};
	for (const Case& c : cases)
	{
		scene::ISkinnedMesh* mesh = load(c.bytes);
		ASSERT_NE(nullptr, mesh) << c.what;
		ASSERT_EQ(1u, mesh->getMeshBufferCount()) << c.what;
		EXPECT_EQ(c.colour, static_cast<const video::S3DVertex*>(mesh->getMeshBuffer(0)->getVertices())[0].Color) << c.what;
	}
}

TEST_F(B3dLoader, BadFilesAreRefusedWithOneLine)
{
	// These messages are shared by several cases; each expected line is the message, ": " and the
	// file's name.
	const std::string wrongSize = "B3D chunk size does not fit in its parent chunk";
	const std::string endsInside = "B3D chunk ends inside its data";
	const std::string noSuchVertex = "B3D bone weighs a vertex the mesh does not have";
	const std::string noSuchBrush = "B3D mesh names a brush the file does not have";
	Bytes longerThanFile = fileB3d(node("root", quadMesh()));
	// The size field after the four-letter tag is set to the whole file's length, which also
	// counts the eight header bytes the size does not cover.
	putLe32(longerThanFile, 4, u32(longerThanFile.size()));
	Bytes deep = quadMesh();
	// 300 nested nodes, well past the depth the loader accepts.
	for (int i = 0; i < 300; ++i)
		deep = node("n", deep);
	// a weight of the last of 65537 buffers, the first empty: 16 bits would name the first
	Bytes manyBuffers = quadVertices();
	const Bytes noTriangles = triangles(-1, {});
	for (int i = 0; i < 65536; ++i)
		manyBuffers.insert(manyBuffers.end(), noTriangles.begin(), noTriangles.end());
	// The bone weighs vertex 0 with weight 1; vertex 0 exists only in the last buffer, index
	// 65536, because the 65536 chunks before it hold no triangles.
	manyBuffers = mesh(-1, manyBuffers + triangles(-1, {0, 1, 2}))
		+ node("bone", chunkB3d("BONE", le32({0}) + f32s({1})) + chunkB3d("KEYS", le32({1, 1}) + f32s({0, 0, 0})));

	struct Case
	{
		const char* what;
		Bytes bytes;
		std::string problem;
	};
	// Each body is shaped to break one rule. With flags 0 and no coordinate sets a vertex is three
	// floats, so five floats are not whole vertices. A brush of 0x40000000 ids of four bytes each
	// would need 2^32 bytes.
	const Case cases[] = {
		{"not a b3d file", chunkB3d("BB3E", le32({1})), "File is not a b3d file. Loading failed (No header found)"},
		{"main chunk longer than the file", longerThanFile, "B3D main chunk does not fit in the file"},
		{"a few bytes too few for a chunk header", fileB3d(node("root", quadMesh()) + Bytes{'N', 'O'}),
			"B3D chunk header runs past the end of its parent chunk"},
		{"negative size in a node", fileB3d(node("root", chunkB3d("XXXX", {}, -8) + quadMesh())), wrongSize},
		{"negative size in a mesh", fileB3d(node("root", mesh(-1, chunkB3d("XXXX", {}, -8) + quadVertices()))), wrongSize},
		{"size near 2^31", fileB3d(node("root", quadMesh()) + chunkB3d("XXXX", {}, 0x7FFFFFF8)), wrongSize},
		{"a node longer than its parent", fileB3d(chunkB3d("NODE", cstr("root"), 100)), wrongSize},
		{"node name without its end", fileB3d(chunkB3d("NODE", {'r', 'o', 'o', 't'})), endsInside},
		{"node without its placement", fileB3d(chunkB3d("NODE", cstr("root") + f32s({0, 0, 0}))), endsInside},
		{"animation without its speed", fileB3d(node("root", chunkB3d("ANIM", le32({0, 10})))), endsInside},
		{"texture name without its end", fileB3d(chunkB3d("TEXS", {'c', 'r', 'a', 't', 'e'})), endsInside},
		{"a vertex cut short at the end of the file",
			fileB3d(node("root", mesh(-1, chunkB3d("VRTS", le32({0, 0, 0}) + f32s({0, 0, 0, 1, 0}))))),
			"B3D vertex chunk does not hold whole vertices"},
		{"negative texture coordinate sets", fileB3d(node("root", mesh(-1, chunkB3d("VRTS", le32({0, -1, 3}) + f32s({0, 0, 0}))))),
			"B3D vertices have texture coordinate sets out of range"},
		{"a triangle cut short", fileB3d(node("root", mesh(-1, quadVertices() + chunkB3d("TRIS", le32({-1, 0, 1}))))),
			"B3D triangle chunk does not hold whole triangles"},
		{"a negative vertex index", fileB3d(node("root", mesh(-1, quadVertices() + triangles(-1, {0, -1, 2})))),
			"Illegal vertex index found"},
		{"a vertex index near 2^31 in a second mesh",
			fileB3d(node("root", quadMesh() + mesh(-1, quadVertices() + triangles(-1, {0, 0x7FFFFFFF, 2})))),
			"Illegal vertex index found"},
		{"a mesh's brush that does not exist", fileB3d(node("root", quadMesh(3))), noSuchBrush},
		{"a triangle brush that does not exist",
			fileB3d(brushes(0, brush("b", {1, 1, 1, 1}, 0, {})) + node("root", mesh(0, quadVertices() + triangles(1, {0, 1, 2})))),
			noSuchBrush},
		{"a brush naming more textures than its chunk holds", fileB3d(brushes(0x40000000, brush("b", {1, 1, 1, 1}, 0, {0}))),
			"B3D brush names more textures than its chunk holds"},
		{"a bone weighing a vertex after the last",
			fileB3d(node("root", quadMesh() + node("bone", chunkB3d("BONE", le32({4}) + f32s({1}))))), noSuchVertex},
		{"a bone before any vertices", fileB3d(node("bone", chunkB3d("BONE", le32({0}) + f32s({1})))), noSuchVertex},
		{"a bone weight cut short", fileB3d(node("root", quadMesh() + node("bone", chunkB3d("BONE", le32({0}))))),
			"B3D bone chunk does not hold whole weights"},
		{"a key cut short", fileB3d(node("root", chunkB3d("KEYS", le32({1, 1}) + f32s({0, 0})))),
			"B3D key chunk does not hold whole keys"},
		{"a key frame near 2^31", fileB3d(node("root", chunkB3d("KEYS", le32({1, 0x7FFFFFFF}) + f32s({0, 0, 0})))),
			"B3D key frame number out of range"},
		{"nodes nested 300 deep", fileB3d(deep), "B3D chunks nested too deeply"},
		{"more buffers than a weight can name", fileB3d(node("root", manyBuffers)),
			"B3D file has more triangle chunks than a weight can name"},
	};
	// The log is cleared before each case, so the single line counted is that case's own.
	for (const Case& c : cases)
	{
		Log.Lines.clear();
		EXPECT_EQ(nullptr, load(c.bytes)) << c.what;
		const std::vector<std::string> errors = loaderErrors(Log, Name);
		ASSERT_EQ(1u, errors.size()) << c.what;
		EXPECT_EQ(c.problem + ": " + Name, errors[0]) << c.what;
	}
}

// Index 9 in a four-vertex quad refuses the first file only after its vertices were read. The
// second file holds only a bone weighing vertex 0, so that vertex must be missing and not left
// over from the first file.
TEST_F(B3dLoader, ARefusedFileLeavesNoVerticesForTheNext)
{
	// refused after its vertices were read
	EXPECT_EQ(nullptr, load(fileB3d(node("root", mesh(-1, quadVertices() + triangles(-1, {0, 1, 9}))))));
	// so a bone of the next file has no vertex to weigh
	EXPECT_EQ(nullptr, load(fileB3d(node("bone", chunkB3d("BONE", le32({0}) + f32s({1}))))));
	const std::vector<std::string> errors = loaderErrors(Log, Name);
	ASSERT_EQ(1u, errors.size());
	EXPECT_EQ("B3D bone weighs a vertex the mesh does not have: " + Name, errors[0]);
}
