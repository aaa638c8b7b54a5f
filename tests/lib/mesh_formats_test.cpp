// The mesh formats the library reads for the engine: each kept format has its loader, and a file
// of a format left out of the build is refused with one log line naming it.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "MeshFileTests.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

using namespace irr;

namespace
{

class MeshFormatsTest : public NullDeviceTest
{
protected:
	void SetUp() override
	{
		NullDeviceTest::SetUp();
		if (Device)
			Scene = Device->getSceneManager();
	}
	//! The loaders that take a file of this name, as the scene manager asks them.
	std::vector<std::string> loadersFor(const char* name) const
	{
		std::vector<std::string> takers;
		for (u32 i = 0; i < Scene->getMeshLoaderCount(); ++i)
			if (Scene->getMeshLoader(i)->isALoadableFileExtension(name))
				takers.push_back(typeid(*Scene->getMeshLoader(i)).name());
		return takers;
	}

	scene::ISceneManager* Scene = nullptr;
};

TEST_F(MeshFormatsTest, EveryKeptFormatHasItsLoader)
{
	// X above all; LightWave and OBJ for the object viewer; 3DS, B3D, MS3D and MD2 stay for the
	// scripts and scenes that name them.
	for (const char* name : { "a.x", "a.lwo", "a.obj", "a.3ds", "a.b3d", "a.ms3d", "a.md2", "A.X", "a.Lwo" })
		EXPECT_EQ(1u, loadersFor(name).size()) << name;
}

TEST_F(MeshFormatsTest, FileOfARemovedFormatIsRefused)
{
	// Small files each removed loader would have read; a format the library dropped is refused
	// whatever the file holds, with the failure that a format no loader takes gives.
	const struct
	{
		const char* Name;
		const char* Bytes;
	} rows[] = {
		{ "tri.stl", "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
					 "  endloop\n endfacet\nendsolid t\n" },
		{ "tri.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
					 "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n" },
		{ "tri.dae", "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\"><library_geometries/></COLLADA>\n" },
		{ "tri.xml", "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\"><library_geometries/></COLLADA>\n" },
		{ "tri.irrmesh", "<?xml version=\"1.0\"?>\n<mesh xmlns=\"http://irrlicht.sourceforge.net/IRRMESH_09_2007\" "
						 "version=\"1.0\"></mesh>\n" },
		{ "map.bsp", "IBSP" }, { "map.shader", "textures/a\n{\n}\n" }, { "head.md3", "IDP3" }, { "room.csm", "csm" },
		{ "room.dmf", "DeleD Map File" }, { "room.lmts", "LMTS" }, { "room.my3d", "MY3D" }, { "room.oct", "oct" },
		{ "body.mesh", "[MeshSerializer_v1.30]" }, { "body.smf", "smf" }, { "body.mdl", "IDST" },
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.Name);
		EXPECT_TRUE(loadersFor(row.Name).empty());
		io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(
			const_cast<char*>(row.Bytes), s32(std::strlen(row.Bytes)), row.Name, false);
		ASSERT_NE(nullptr, file);
		Log.Lines.clear();
		EXPECT_EQ(nullptr, Scene->getMesh(file));
		file->drop();
		const std::string expected = std::string("Could not load mesh, file format seems to be unsupported: ") + row.Name;
		EXPECT_EQ(std::vector<std::string>{ expected }, logTexts());
	}
}

TEST_F(MeshFormatsTest, NoSceneFilesOfTheLibrary)
{
	// The engine reads its own scene files; the library's scene format has no loader.
	EXPECT_EQ(0u, Scene->getSceneLoaderCount());
}

} // namespace
