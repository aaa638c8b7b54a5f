/*
 * Implements the mesh-test helpers: little-endian builders, 3DS and B3D chunk writers that can
 * write a wrong size, a temporary folder for textures and material files, and the null-device
 * fixtures. MeshLoaderTest::load gives each file a fresh name, clears Log and goes through
 * loadMeshFromBytes to the scene manager. linesStartingWith and linesSaying therefore see only
 * what the last load logged, and must come after it.
 */
#include "MeshFileTests.h"
#include "TestNullDriver.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>

using namespace irr;

Bytes le16(std::initializer_list<u16> values)
{
	Bytes out;
	for (u16 v : values)
		appendLe16(out, v);
	return out;
}

// Signed values are written as their two's-complement bits, so -1 gives FF FF FF FF.
Bytes le32(std::initializer_list<s32> values)
{
	Bytes out;
	for (s32 v : values)
		appendLe32(out, (u32)v);
	return out;
}

Bytes f32s(std::initializer_list<float> values)
{
	Bytes out;
	for (float v : values)
	{
		u32 bits;
		// The float's raw bits are written, so 1.0f gives 00 00 80 3F.
		std::memcpy(&bits, &v, 4);
		appendLe32(out, bits);
	}
	return out;
}

Bytes cstr(const std::string& text)
{
	Bytes out(text.begin(), text.end());
	out.push_back(0);
	return out;
}

Bytes chunk3ds(u16 id, const Bytes& body)
{
	// The length includes the 6-byte header: a 4-byte body gives 10.
	return chunk3ds(id, body, int64_t(body.size()) + 6);
}

Bytes chunk3ds(u16 id, const Bytes& body, int64_t length)
{
	Bytes out;
	appendLe16(out, id);
	// A length outside the u32 range is cut to its low 32 bits, so -1 writes FF FF FF FF.
	appendLe32(out, (u32)length);
	return out + body;
}

Bytes chunkB3d(const char* tag, const Bytes& body)
{
	// Unlike chunk3ds, the size leaves out the 8-byte header.
	return chunkB3d(tag, body, int64_t(body.size()));
}

Bytes chunkB3d(const char* tag, const Bytes& body, int64_t size)
{
	Bytes out(tag, tag + 4);
	appendLe32(out, (u32)size);
	return out + body;
}

Bytes tinyTga(u8 r, u8 g, u8 b)
{
	// no id, no palette, type 2 (true colour), 1 x 1, 24 bits, top-left origin
	Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20};
	// The pixel is stored blue, green, red.
	out.push_back(b);
	out.push_back(g);
	out.push_back(r);
	return out;
}

scene::IAnimatedMesh* loadMeshFromBytes(IrrlichtDevice* device, const Bytes& bytes, const io::path& name)
{
	// An empty vector may give a null data pointer, so a static byte gives the memory file
	// somewhere to point while its length stays 0.
	static u8 none = 0;
	io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
		bytes.empty() ? &none : const_cast<u8*>(bytes.data()), (s32)bytes.size(), name, false);
	scene::IAnimatedMesh* mesh = device->getSceneManager()->getMesh(file);
	file->drop();
	return mesh;
}

std::vector<std::string> loaderErrors(const TestLogCapture& log, const std::string& fileName)
{
	std::vector<std::string> lines;
	for (const TestLogCapture::Line& line : log.Lines)
	{
		// rfind at position 0 tests for a prefix, so the scene manager's "Could not load mesh"
		// line and lines naming other files are left out.
		if (line.Level == ELL_ERROR && line.Text.find(fileName) != std::string::npos &&
			line.Text.rfind("Could not load mesh", 0) != 0)
			lines.push_back(line.Text);
	}
	return lines;
}

TempFolder::TempFolder()
{
	// mkdtemp replaces the six X's in place and creates the folder, so pattern then holds its
	// path.
	std::string pattern = (std::filesystem::temp_directory_path() / "ryno-mesh-test-XXXXXX").string();
	if (!mkdtemp(pattern.data()))
		throw std::runtime_error("no temporary folder");
	Path = pattern;
}

TempFolder::~TempFolder()
{
	std::error_code ignored;
	// The error_code overload keeps the destructor from throwing when removal fails.
	std::filesystem::remove_all(Path, ignored);
}

void TempFolder::write(const std::string& name, const Bytes& bytes) const
{
	std::ofstream out(Path + "/" + name, std::ios::binary);
	out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void NullDeviceTest::SetUp()
{
	// Log is the event receiver, so log lines reach Log.Lines through its OnEvent.
	Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64), 16, false, false, false, &Log);
	ASSERT_NE(nullptr, Device);
}

void NullDeviceTest::TearDown()
{
	// A failed ASSERT in SetUp can leave Device null, and TearDown still runs.
	if (Device)
		Device->drop();
}

std::vector<std::string> NullDeviceTest::logTexts() const
{
	std::vector<std::string> texts;
	for (const TestLogCapture::Line& line : Log.Lines)
		texts.push_back(line.Text);
	return texts;
}

MeshLoaderTest::MeshLoaderTest(const char* extension, bool inFolder)
	: Extension(extension), InFolder(inFolder)
{
}

scene::IAnimatedMesh* MeshLoaderTest::load(const Bytes& bytes)
{
	// Count rises before use, so names go fixture1, fixture2 and so on. ".3ds" in a folder gives
	// "<folder>/fixture1.3ds", a name the mesh cache has not seen.
	Name = (InFolder ? Folder.path() + "/" : std::string()) + "fixture" + std::to_string(++Count) + Extension;
	Log.Lines.clear();
	return loadMeshFromBytes(Device, bytes, Name.c_str());
}

std::vector<std::string> MeshLoaderTest::linesStartingWith(const std::string& prefix) const
{
	std::vector<std::string> lines;
	for (const TestLogCapture::Line& line : Log.Lines)
		if (line.Text.compare(0, prefix.size(), prefix) == 0)
			lines.push_back(line.Text);
	return lines;
}

int MeshLoaderTest::linesSaying(const std::string& text) const
{
	int lines = 0;
	for (const TestLogCapture::Line& line : Log.Lines)
		if (line.Text.find(text) != std::string::npos && line.Text.find(Name) != std::string::npos)
			++lines;
	return lines;
}

void expectIndicesInside(scene::IMesh* mesh)
{
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
		for (u32 i = 0; i < mb->getIndexCount(); ++i)
			ASSERT_LT(mb->getIndices()[i], mb->getVertexCount()) << "buffer " << b << " index " << i;
	}
}
