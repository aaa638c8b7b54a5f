// Pieces the mesh-loader tests share: little-endian values and the chunks of 3DS and B3D meshes,
// built as byte vectors that join with operator+ (ImageFileTests.h), where a chunk's size can be
// written wrong on purpose; loading a mesh from bytes, and the error lines a load logged; a
// fixture of a null device that loads each file under a name of its own.
#pragma once

#include "ImageFileTests.h"
#include "TestNullDriver.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<irr::u8>;

Bytes le16(std::initializer_list<irr::u16> values);
Bytes le32(std::initializer_list<irr::s32> values);
Bytes f32s(std::initializer_list<float> values);
//! text and its terminating NUL
Bytes cstr(const std::string& text);

//! A 3DS chunk: 16-bit id and 32-bit length counting its 6-byte header, then body. A length
//! given is written instead of the true one.
Bytes chunk3ds(irr::u16 id, const Bytes& body = {});
Bytes chunk3ds(irr::u16 id, const Bytes& body, int64_t length);

//! A B3D chunk: four letters and the 32-bit size of body (header not counted), then body. A
//! size given is written instead of the true one.
Bytes chunkB3d(const char* tag, const Bytes& body = {});
Bytes chunkB3d(const char* tag, const Bytes& body, int64_t size);

//! A 1 x 1 uncompressed 24-bit TGA picture of the given colour.
Bytes tinyTga(irr::u8 r, irr::u8 g, irr::u8 b);

//! The mesh the device's scene manager loads from bytes as a file called name, or null; the
//! mesh cache keeps it (each name is loaded once).
irr::scene::IAnimatedMesh* loadMeshFromBytes(irr::IrrlichtDevice* device, const Bytes& bytes,
	const irr::io::path& name);

//! The error lines of log that name fileName, but for the scene manager's own line on a mesh it
//! could not load: a loader refusing a file logs exactly one.
std::vector<std::string> loaderErrors(const TestLogCapture& log, const std::string& fileName);

//! A folder of its own under the system's temporary folder, removed with what it holds; meshes
//! loaded from bytes under a name in it find their textures there.
class TempFolder
{
public:
	TempFolder();
	~TempFolder();
	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;

	const std::string& path() const { return Path; }
	//! Writes bytes to the file called name in the folder.
	void write(const std::string& name, const Bytes& bytes) const;

private:
	std::string Path;
};

//! A fixture holding a null device whose log lines Log keeps.
class NullDeviceTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	//! The text of each line of Log.
	std::vector<std::string> logTexts() const;

	TestLogCapture Log;
	irr::IrrlichtDevice* Device = nullptr;
};

//! A fixture for one mesh loader: each load gives the bytes a file name of their own, so that
//! the mesh cache never answers.
class MeshLoaderTest : public NullDeviceTest
{
protected:
	//! extension: of the files loaded, with its dot. inFolder: the files are named in Folder,
	//! where the textures and material files they name are written.
	explicit MeshLoaderTest(const char* extension, bool inFolder = false);

	//! Clears Log and loads bytes as a new file, called Name; null if refused.
	irr::scene::IAnimatedMesh* load(const Bytes& bytes);

	//! load, for a loader whose meshes are TMesh: checks the mesh's type before taking it as one.
	template <class TMesh>
	TMesh* loadAs(const Bytes& bytes, irr::scene::E_ANIMATED_MESH_TYPE type)
	{
		irr::scene::IAnimatedMesh* mesh = load(bytes);
		if (!mesh)
			return nullptr;
		EXPECT_EQ(type, mesh->getMeshType());
		return static_cast<TMesh*>(mesh);
	}

	//! The lines of Log that begin with prefix.
	std::vector<std::string> linesStartingWith(const std::string& prefix) const;
	//! The number of lines of Log that hold text and name the last file loaded.
	int linesSaying(const std::string& text) const;

	TempFolder Folder;
	std::string Name;

private:
	std::string Extension;
	bool InFolder;
	int Count = 0;
};

//! Every index of every buffer of mesh names one of that buffer's vertices.
void expectIndicesInside(irr::scene::IMesh* mesh);
