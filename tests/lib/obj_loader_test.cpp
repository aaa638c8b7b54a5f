// The Wavefront OBJ loader: a file with its material library loads its materials, textures
// and faces; a face naming what the file lacks refuses the file with one log line naming it,
// texture coordinates and normals it lacks are left out, text that ends anywhere is read only
// up to its end, and a material with more vertices than 16-bit indices reach goes on in a new
// buffer.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "MeshFileTests.h"

#include <ostream>
#include <string>
#include <vector>

using namespace irr;

namespace
{
// A 2 x 2 uncompressed 24-bit TGA, rows stored top first.
std::string tgaImage()
{
	const unsigned char header[] = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20 };
	std::string bytes(reinterpret_cast<const char*>(header), sizeof(header));
	return bytes + std::string(12, '\x40');
}

const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";

// Files go in a folder of their own, beside the material libraries and textures they name.
class ObjLoader : public MeshLoaderTest
{
protected:
	ObjLoader() : MeshLoaderTest(".obj", true) {}

	void write(const std::string& name, const std::string& text) { Folder.write(name, Bytes(text.begin(), text.end())); }

	scene::IMesh* load(const std::string& text)
	{
		scene::IAnimatedMesh* mesh = MeshLoaderTest::load(Bytes(text.begin(), text.end()));
		return mesh ? mesh->getMesh(0) : nullptr;
	}

	// The loader's own lines (the scene manager adds its own when a file is refused).
	std::vector<std::string> loaderLines() const { return linesStartingWith("OBJ "); }
};

} // namespace

TEST_F(ObjLoader, MaterialLibraryGivesColoursAndTextures)
{
	write("tex.tga", tgaImage());
	// the library's last line ends with the file: nothing after it may be read
	write("model.mtl", "newmtl red\nKd 1 0 0\nNs 100\n\nnewmtl glass\nKd 0 0 1\nd 0.5\nmap_Kd -s 1 1 1 tex.tga");
	scene::IMesh* mesh = load("mtllib model.mtl\n"
		"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
		"vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
		"usemtl red\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
		"usemtl glass\nf -4/-4/-1 -2/-2/-1 -1/-1/-1\n");
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	const scene::IMeshBuffer* red = mesh->getMeshBuffer(0);
	const scene::IMeshBuffer* glass = mesh->getMeshBuffer(1);
	EXPECT_EQ(4u, red->getVertexCount());
	EXPECT_EQ(6u, red->getIndexCount());
	EXPECT_EQ(video::SColor(255, 255, 0, 0), red->getMaterial().DiffuseColor);
	EXPECT_FLOAT_EQ(12.8f, red->getMaterial().Shininess);
	// x turns to the library's handedness, v to run down the image
	EXPECT_EQ(core::vector3df(-1, 0, 0), red->getPosition(1));
	EXPECT_EQ(core::vector2df(1, 1), red->getTCoords(1));

	EXPECT_EQ(3u, glass->getVertexCount());
	EXPECT_EQ(core::vector3df(0, 1, 0), glass->getPosition(2)); // -1 is the last vertex
	EXPECT_EQ(core::vector2df(0, 0), glass->getTCoords(2));
	ASSERT_NE(nullptr, glass->getMaterial().getTexture(0));
	EXPECT_EQ(Folder.path() + "/tex.tga", std::string(glass->getMaterial().getTexture(0)->getName().getPath().c_str()));
	// a diffuse texture turns the colour white; d 0.5 makes it half transparent
	EXPECT_EQ(video::SColor(127, 255, 255, 255), glass->getMaterial().DiffuseColor);
	EXPECT_EQ(video::EMT_TRANSPARENT_VERTEX_ALPHA, glass->getMaterial().MaterialType);
	expectIndicesInside(mesh);
	EXPECT_TRUE(loaderLines().empty());
}

TEST_F(ObjLoader, ColoursOutsideTheirRangeAreClamped)
{
	write("odd.mtl", "newmtl odd\nKd 1e30 -2 nan\nKa 0.5 1e400 -1e400\nd 7\n");
	scene::IMesh* mesh = load(std::string("mtllib odd.mtl\n") + kTriangle + "usemtl odd\nf 1 2 3\n");
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	EXPECT_EQ(video::SColor(255, 255, 0, 0), mesh->getMeshBuffer(0)->getMaterial().DiffuseColor);
	EXPECT_EQ(video::SColor(255, 127, 255, 0), mesh->getMeshBuffer(0)->getMaterial().AmbientColor);
}

TEST_F(ObjLoader, MaterialPastWhatIndicesReachGoesOnInANewBuffer)
{
	// 65538 vertices, each used by one triangle, all of one material
	const u32 triangles = 21846;
	std::string text;
	for (u32 i = 0; i < triangles * 3; ++i)
		text += "v " + std::to_string(i) + " 0 0\n";
	for (u32 t = 0; t < triangles; ++t)
		text += "f " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " " + std::to_string(3 * t + 3) + "\n";
	scene::IMesh* mesh = load(text);
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	EXPECT_EQ(65535u, mesh->getMeshBuffer(0)->getVertexCount());
	EXPECT_EQ(3u, mesh->getMeshBuffer(1)->getVertexCount());
	expectIndicesInside(mesh);
	// every triangle keeps its own three vertices, in the order the library winds them
	u32 triangle = 0;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
		for (u32 i = 0; i + 2 < mb->getIndexCount(); i += 3, ++triangle)
			for (u32 corner = 0; corner < 3; ++corner)
				ASSERT_EQ(-f32(3 * triangle + 2 - corner), mb->getPosition(mb->getIndices()[i + corner]).X)
					<< "triangle " << triangle;
	}
	EXPECT_EQ(triangles, triangle);
}

namespace
{
// A file the loader must refuse with its one line, or load with this many vertices in all
// (and the warning given, if any).
struct SObjCase
{
	const char* what;
	std::string text;
	const char* refusal; // null: loads
	u32 vertices;
	const char* warning;
};

void PrintTo(const SObjCase& row, std::ostream* os)
{
	*os << row.what;
}

std::vector<SObjCase> objCases()
{
	const std::string triangle = kTriangle;
	return {
		{ "face of a vertex the file does not have", triangle + "f 1 2 4\n",
			"OBJ face names a vertex the file does not have", 0, nullptr },
		{ "face of vertex 0", triangle + "f 0 1 2\n", "OBJ face names a vertex the file does not have", 0, nullptr },
		{ "face counting back past the first vertex", triangle + "f -4 1 2\n",
			"OBJ face names a vertex the file does not have", 0, nullptr },
		{ "face of texture coordinates and normals only", triangle + "f /1/1 2 3\n",
			"OBJ face names a vertex the file does not have", 0, nullptr },
		{ "index of more digits than any count", triangle + "f 1 2 123456789012345678901234567890\n",
			"OBJ face names a vertex the file does not have", 0, nullptr },
		{ "index as long as a word may be", triangle + "f 1 2 " + std::string(600, '7') + "\n",
			"OBJ face names a vertex the file does not have", 0, nullptr },
		{ "face without corners", triangle + "f\nf 1 2 3\n", nullptr, 3, nullptr },
		{ "texture coordinates and normals the file does not have",
			triangle + "vt 0 0\nf 1/1/1 2/5 3/-3/-1\n", nullptr, 3,
			"OBJ faces name texture coordinates or normals the file does not have, left out" },
		{ "file ending in the middle of a keyword", triangle + "f 1 2 3\nv", nullptr, 3, nullptr },
		{ "file ending in the middle of a face", triangle + "f 1 2 3\nf 3 2 1", nullptr, 3, nullptr },
		{ "material library without a name, which names the file's folder",
			"mtllib\n" + triangle + "f 1 2 3\n", nullptr, 3, nullptr },
		{ "mesh without faces", triangle, "OBJ file without faces", 0, nullptr },
		{ "empty file", "", "OBJ file is empty", 0, nullptr },
	};
}

class ObjLoaderCases : public ObjLoader, public ::testing::WithParamInterface<SObjCase>
{
};
} // namespace

TEST_P(ObjLoaderCases, RefusedWithOneLineOrLoaded)
{
	const SObjCase& row = GetParam();
	scene::IMesh* mesh = load(row.text);
	const std::vector<std::string> lines = loaderLines();
	if (row.refusal)
	{
		EXPECT_EQ(nullptr, mesh);
		ASSERT_EQ(1u, lines.size());
		EXPECT_EQ(std::string(row.refusal) + ": " + Name, lines[0]);
		return;
	}
	ASSERT_NE(nullptr, mesh);
	u32 vertices = 0;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		vertices += mesh->getMeshBuffer(b)->getVertexCount();
	EXPECT_EQ(row.vertices, vertices);
	expectIndicesInside(mesh);
	if (row.warning)
	{
		ASSERT_EQ(1u, lines.size());
		EXPECT_EQ(std::string(row.warning) + ": " + Name, lines[0]);
	}
	else
		EXPECT_TRUE(lines.empty()) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Files, ObjLoaderCases, ::testing::ValuesIn(objCases()));
