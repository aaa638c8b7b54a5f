// Names and tokens of hostile length: the library string grows its storage by a share of its
// size when appended to, and the chunk loaders read names in blocks, so a string built one piece
// at a time and a loader reading a long name allocate a few dozen times, not once per character
// (which copied about n^2/2 bytes and took minutes for a name of 1 MiB). Counted, never timed.
#include "AllocationCounter.h"
#include "MeshFileTests.h"

#include <functional>
#include <string>

using namespace irr;

namespace
{

const u32 OneMiB = 1024 * 1024;
// Allocations a string of 1 MiB may take as it grows: geometric growth needs a few dozen, growth
// by the piece appended needs one per piece (hundreds of thousands here).
const long GrowthBound = 100;

// A B3D file of one node called name holding one triangle.
Bytes b3dWithNodeName(const std::string& name)
{
	const Bytes vertices = chunkB3d("VRTS", le32({0, 1, 2}) + f32s({0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
	const Bytes mesh = chunkB3d("MESH", le32({-1}) + vertices + chunkB3d("TRIS", le32({-1}) + le32({0, 1, 2})));
	return chunkB3d("BB3D", le32({1}) + chunkB3d("NODE", cstr(name) + f32s({0, 0, 0, 1, 1, 1, 1, 0, 0, 0}) + mesh));
}

// A 3DS file of one object called name holding one triangle.
Bytes max3dsWithObjectName(const std::string& name)
{
	const Bytes vertices = chunk3ds(0x4110, le16({3}) + f32s({0, 0, 0, 1, 0, 0, 0, 1, 0}));
	const Bytes faces = chunk3ds(0x4120, le16({1}) + le16({0, 1, 2, 7}));
	return chunk3ds(0x4D4D, chunk3ds(0x3D3D, chunk3ds(0x4000, cstr(name) + chunk3ds(0x4100, vertices + faces))));
}

// An X text file of one frame called name (one token) holding one triangle.
Bytes xWithFrameName(const std::string& name)
{
	const std::string text = "xof 0303txt 0032\nFrame " + name +
		" {\n Mesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n }\n}\n";
	return Bytes(text.begin(), text.end());
}

class LongNames : public NullDeviceTest
{
protected:
	// Allocations made while loading bytes as a new file of extension; the mesh must load.
	long allocationsToLoad(const Bytes& bytes, const std::string& extension)
	{
		const std::string name = "long-names-" + std::to_string(++Count) + extension;
		const long before = testAllocationCount();
		scene::IAnimatedMesh* mesh = loadMeshFromBytes(Device, bytes, name.c_str());
		const long allocations = testAllocationCount() - before;
		EXPECT_NE(nullptr, mesh) << name;
		if (mesh)
		{
			EXPECT_EQ(1u, mesh->getMeshBufferCount()) << name;
		}
		return allocations;
	}

	int Count = 0;
};

} // namespace

TEST(LibraryString, AppendsGrowItsStorageGeometrically)
{
	const core::stringc piece("abcd");
	struct Case
	{
		const char* what;
		u32 pieceSize;
		std::function<void(core::stringc&)> append;
	};
	const Case cases[] = {
		{"one character", 1, [](core::stringc& s) { s.append('a'); }},
		{"one character with +=", 1, [](core::stringc& s) { s += 'a'; }},
		{"a C string", 4, [](core::stringc& s) { s.append("abcd"); }},
		{"part of a C string", 2, [](core::stringc& s) { s.append("abcd", 2); }},
		{"a string", 4, [&](core::stringc& s) { s.append(piece); }},
		{"part of a string", 3, [&](core::stringc& s) { s.append(piece, 3); }},
	};
	for (const Case& c : cases)
	{
		core::stringc text;
		const long before = testAllocationCount();
		// stops at the bound, so that growth by the piece fails at once instead of after minutes
		while (text.size() + c.pieceSize <= OneMiB && testAllocationCount() - before < GrowthBound)
			c.append(text);
		EXPECT_LT(testAllocationCount() - before, GrowthBound) << c.what;
		EXPECT_GT(text.size(), OneMiB - c.pieceSize) << c.what;
	}
}

TEST_F(LongNames, LoadersReadANameOfAQuarterMiBWithAFewDozenAllocations)
{
	struct Case
	{
		const char* extension;
		std::function<Bytes(const std::string&)> fileWithName;
	};
	const Case cases[] = {
		{".b3d", b3dWithNodeName},
		{".3ds", max3dsWithObjectName},
		{".x", xWithFrameName},
	};
	const std::string longName(256 * 1024, 'n');
	for (const Case& c : cases)
	{
		// the same file with a short name counts what the load costs besides the name
		const long shortName = allocationsToLoad(c.fileWithName("n"), c.extension);
		const long withLongName = allocationsToLoad(c.fileWithName(longName), c.extension);
		EXPECT_LT(withLongName - shortName, GrowthBound) << c.extension;
	}
}
