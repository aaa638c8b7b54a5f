// Pieces the mesh-loader tests share: little-endian values and the chunks of 3DS and B3D meshes,
// built as byte vectors that join with operator+ (ImageFileTests.h), where a chunk's size can be
// written wrong on purpose; loading a mesh from bytes, and the error lines a load logged.
#pragma once

#include "ImageFileTests.h"

#include <irrlicht.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class TestLogCapture;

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
