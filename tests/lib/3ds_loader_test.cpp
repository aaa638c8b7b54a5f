// The 3DS loader: a small file's buffers, vertices, colours and textures; the texture map's tiling
// and offset, placed in the coordinates; files whose bad part it leaves out; and files it must
// refuse with one log line. A former endless loop among the refused files shows as this test's
// time-out.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "MeshFileTests.h"
#include "TestNullDriver.h"

#include <string>
#include <vector>

using namespace irr;

namespace
{

enum : u16
{
	Main = 0x4D4D,
	Version = 0x0002,
	Edit = 0x3D3D,
	MeshVersion = 0x3D3E,
	Material = 0xAFFF,
	MatName = 0xA000,
	MatDiffuse = 0xA020,
	Transparency = 0xA050,
	TexMap = 0xA200,
	SpecMap = 0xA204,
	BumpMap = 0xA230,
	MapFile = 0xA300,
	UScale = 0xA354,
	VScale = 0xA356,
	UOffset = 0xA358,
	VOffset = 0xA35A,
	Object = 0x4000,
	TriMesh = 0x4100,
	VertexList = 0x4110,
	FaceList = 0x4120,
	FaceMaterial = 0x4130,
	TexCoords = 0x4140,
	Smoothing = 0x4150,
	Keyframes = 0xB000,
	KfHeader = 0xB00A,
	ObjectTag = 0xB002,
	NodeHeader = 0xB010,
	PosTrack = 0xB020,
	ColourFloats = 0x0010,
	ColourBytes = 0x0011,
	PercentInt = 0x0030,
	PercentFloat = 0x0031,
};

Bytes material(const std::string& name, const Bytes& colour, const Bytes& more = {})
{
	return chunk3ds(Material, chunk3ds(MatName, cstr(name)) + chunk3ds(MatDiffuse, colour) + more);
}

Bytes red() { return chunk3ds(ColourBytes, {255, 0, 0}); }

// A unit quad in the file's axes (x, y, z); the loader swaps y and z.
Bytes quadVertices() { return chunk3ds(VertexList, le16({4}) + f32s({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})); }
Bytes quadCoords() { return chunk3ds(TexCoords, le16({4}) + f32s({0, 0, 1, 0, 1, 1, 0, 1})); }
// Two triangles, each followed by its edge flags; faceChunks (material groups) follow them.
Bytes quadFaces(const Bytes& faceChunks = {})
{
	return chunk3ds(FaceList, le16({2}) + le16({0, 1, 2, 7, 0, 2, 3, 7}) + faceChunks);
}
Bytes group(const std::string& materialName, std::initializer_list<u16> faces)
{
	return chunk3ds(FaceMaterial, cstr(materialName) + le16({u16(faces.size())}) + le16(faces));
}

Bytes object(const std::string& name, const Bytes& triMesh)
{
	return chunk3ds(Object, cstr(name) + chunk3ds(TriMesh, triMesh));
}

Bytes quad(const Bytes& faceChunks = {}) { return object("quad", quadVertices() + quadCoords() + quadFaces(faceChunks)); }

Bytes file3ds(const Bytes& edit, const Bytes& rest = {})
{
	return chunk3ds(Main, chunk3ds(Version, le32({3})) + chunk3ds(Edit, chunk3ds(MeshVersion, le32({3})) + edit) + rest);
}

Bytes keyframes(const Bytes& nodes)
{
	return chunk3ds(Keyframes, chunk3ds(KfHeader, le16({5}) + cstr("scene") + le32({100})) + nodes);
}

// A position track of one key: flags, two words, key count, the key's frame and TCB flags, value.
Bytes positionTrack()
{
	return chunk3ds(PosTrack, le16({0}) + le32({0, 0, 1, 0}) + le16({0}) + f32s({1, 2, 3}));
}

// Chunks nested inside each other, depth deep, the innermost holding body.
Bytes nested(u16 id, int depth, const Bytes& body)
{
	Bytes out = body;
	for (int i = 0; i < depth; ++i)
		out = chunk3ds(id, out);
	return out;
}

class Max3dsLoader : public MeshLoaderTest
{
protected:
	Max3dsLoader() : MeshLoaderTest(".3ds", true) {}
	void SetUp() override
	{
		MeshLoaderTest::SetUp();
		Folder.write("crate.tga", tinyTga(0, 255, 0));
	}
};

} // namespace

TEST_F(Max3dsLoader, MaterialGroupsMakeBuffersWithTheirColoursAndTextures)
{
	const Bytes texMap = chunk3ds(TexMap, chunk3ds(PercentInt, le16({100})) + chunk3ds(MapFile, cstr("textures\\crate.tga"))
		+ chunk3ds(UScale, f32s({2})));
	const Bytes node = chunk3ds(ObjectTag, chunk3ds(NodeHeader, cstr("quad") + le16({0, 0, 0xFFFF})) + positionTrack());
	scene::IAnimatedMesh* mesh = load(file3ds(material("red", red(), texMap)
		+ material("blue", chunk3ds(ColourFloats, f32s({0, 0, 1})))
		+ quad(group("blue", {1}) + group("red", {0})), keyframes(node)));
	ASSERT_NE(nullptr, mesh);
	EXPECT_EQ(scene::EAMT_3DS, mesh->getMeshType());
	EXPECT_EQ(1u, mesh->getFrameCount());
	ASSERT_EQ(2u, mesh->getMeshBufferCount());

	// one buffer per material, in the order of the materials
	const scene::IMeshBuffer* redBuffer = mesh->getMeshBuffer(0);
	const scene::IMeshBuffer* blueBuffer = mesh->getMeshBuffer(1);
	EXPECT_EQ(video::SColor(255, 255, 0, 0), redBuffer->getMaterial().DiffuseColor);
	EXPECT_EQ(video::SColor(255, 0, 0, 255), blueBuffer->getMaterial().DiffuseColor);
	ASSERT_NE(nullptr, redBuffer->getMaterial().getTexture(0));
	EXPECT_EQ(Folder.path() + "/crate.tga", std::string(redBuffer->getMaterial().getTexture(0)->getName().getPath().c_str()));
	EXPECT_EQ(nullptr, blueBuffer->getMaterial().getTexture(0));
	// the map's U scale of 2 is in the coordinates, not in the texture matrix
	EXPECT_EQ(core::IdentityMatrix, redBuffer->getMaterial().getTextureMatrix(0));

	// face 0 (vertices 0, 1, 2) in the red buffer, its winding turned, y and z swapped, v flipped
	ASSERT_EQ(3u, redBuffer->getVertexCount());
	ASSERT_EQ(3u, redBuffer->getIndexCount());
	EXPECT_EQ(std::vector<u16>({0, 2, 1}), std::vector<u16>(redBuffer->getIndices(), redBuffer->getIndices() + 3));
	EXPECT_EQ(core::vector3df(1, 0, 1), redBuffer->getPosition(2));
	EXPECT_EQ(core::vector2df(2, 0), redBuffer->getTCoords(2));
	// face 1 (vertices 0, 2, 3) in the blue buffer
	ASSERT_EQ(3u, blueBuffer->getVertexCount());
	EXPECT_EQ(core::vector3df(0, 0, 1), blueBuffer->getPosition(2));
	EXPECT_TRUE(loaderErrors(Log, Name).empty());
}

TEST_F(Max3dsLoader, FilesLoadWithoutTheirBadPart)
{
	struct Case
	{
		const char* what;
		Bytes bytes;
		u32 vertices;
		video::SColor colour; // of the first vertex
	};
	const video::SColor white(255, 255, 255, 255);
	const Case cases[] = {
		{"an object without materials gets a plain one", file3ds(quad()), 6, white},
		{"faces of a material that does not exist are left out",
			file3ds(material("red", red()) + quad(group("red", {0}) + group("green", {1}))), 3, video::SColor(255, 255, 0, 0)},
		{"colour components beyond 0..1 are clamped",
			file3ds(material("c", chunk3ds(ColourFloats, f32s({1e10f, -1e10f, 0.5f}))) + quad(group("c", {0, 1}))), 6,
			video::SColor(255, 255, 0, 127)},
		{"transparency beyond 100% is full",
			file3ds(material("t", red(), chunk3ds(Transparency, chunk3ds(PercentInt, le16({250})))) + quad(group("t", {0, 1}))), 6,
			video::SColor(255, 255, 0, 0)},
		{"keyframes without their header are ignored",
			file3ds(quad(), chunk3ds(Keyframes, chunk3ds(ObjectTag, chunk3ds(NodeHeader, cstr("quad") + le16({0, 0, 0}))))), 6,
			white},
		{"a track without keys is skipped",
			file3ds(quad(), keyframes(chunk3ds(ObjectTag, chunk3ds(PosTrack, le16({0}) + le32({0, 0, 0}))))), 6, white},
		{"texture coordinates for fewer vertices than the object has",
			file3ds(object("quad", quadVertices() + chunk3ds(TexCoords, le16({1}) + f32s({1, 1})) + quadFaces())), 6, white},
	};
	for (const Case& c : cases)
	{
		scene::IAnimatedMesh* mesh = load(c.bytes);
		ASSERT_NE(nullptr, mesh) << c.what;
		ASSERT_EQ(1u, mesh->getMeshBufferCount()) << c.what;
		const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(0);
		EXPECT_EQ(c.vertices, buffer->getVertexCount()) << c.what;
		EXPECT_EQ(c.vertices, buffer->getIndexCount()) << c.what;
		EXPECT_EQ(c.colour, static_cast<const video::S3DVertex*>(buffer->getVertices())[0].Color) << c.what;
		EXPECT_TRUE(loaderErrors(Log, Name).empty()) << c.what;
	}
}

TEST_F(Max3dsLoader, BadFilesAreRefusedWithOneLine)
{
	const std::string wrongLength = "3ds chunk length does not fit in its parent chunk";
	const std::string endsInside = "3ds chunk ends inside its data";
	Bytes longerThanFile = file3ds(quad());
	putLe32(longerThanFile, 2, u32(longerThanFile.size() + 100));
	Bytes nameToTheEnd = chunk3ds(Main, chunk3ds(Edit, chunk3ds(Object, {'q', 'u', 'a', 'd'})));

	struct Case
	{
		const char* what;
		Bytes bytes;
		std::string problem;
	};
	const Case cases[] = {
		{"not a 3ds file", chunk3ds(Edit, quad()), "3ds file does not start with a main chunk"},
		{"main chunk longer than the file", longerThanFile, wrongLength},
		{"a few bytes too few for a chunk header", chunk3ds(Main, chunk3ds(Edit, quad()) + Bytes{0x10, 0}),
			"3ds chunk header runs past the end of its parent chunk"},
		{"chunk length near 2^31", file3ds(chunk3ds(0x1234, {}, 0x7FFFFFF0) + quad()), wrongLength},
		{"chunk shorter than its header", file3ds(chunk3ds(0x1234, {}, 0) + quad()), wrongLength},
		{"negative chunk length in a material", file3ds(chunk3ds(Material, chunk3ds(MatName, cstr("x"), -100)) + quad()),
			wrongLength},
		{"object longer than its parent", file3ds(chunk3ds(Object, cstr("quad") + chunk3ds(TriMesh, quadVertices()), 1000)),
			wrongLength},
		{"keyframe node name longer than its chunk",
			file3ds(quad(), keyframes(chunk3ds(ObjectTag, chunk3ds(NodeHeader, cstr("quad"), 2)))), wrongLength},
		{"keyframe node name without its end",
			file3ds(quad(), keyframes(chunk3ds(ObjectTag, chunk3ds(NodeHeader, {'q', 'u', 'a', 'd'})))), endsInside},
		{"object name without its end at the end of the file", nameToTheEnd, endsInside},
		{"colour chunk without its colour", file3ds(material("x", chunk3ds(ColourFloats, f32s({1}))) + quad()), endsInside},
		{"percentage chunk without its value",
			file3ds(material("x", red(), chunk3ds(Transparency, chunk3ds(PercentFloat, {1, 2}))) + quad()), endsInside},
		{"more vertices than the chunk holds",
			file3ds(object("quad", chunk3ds(VertexList, le16({1000}) + f32s({0, 0, 0})) + quadFaces())),
			"3ds vertices run past the end of their chunk"},
		{"more faces than the chunk holds", file3ds(object("quad", quadVertices() + chunk3ds(FaceList, le16({300}) + le16({0, 1, 2, 0})))),
			"3ds faces run past the end of their chunk"},
		{"more texture coordinates than the chunk holds",
			file3ds(object("quad", quadVertices() + chunk3ds(TexCoords, le16({40}) + f32s({0, 0})) + quadFaces())),
			"3ds texture coordinates run past the end of their chunk"},
		{"a material group longer than its chunk",
			file3ds(material("red", red()) + quad(chunk3ds(FaceMaterial, cstr("red") + le16({50, 0})))),
			"3ds material group runs past the end of its chunk"},
		{"smoothing groups for more faces than the chunk holds", file3ds(quad(chunk3ds(Smoothing, le32({1})))),
			"3ds smoothing groups run past the end of their chunk"},
		{"a material group names a face after the last",
			file3ds(material("red", red()) + quad(group("red", {0, 7}))), "3ds material group names a face its object does not have"},
		{"a material group in an object without faces",
			file3ds(material("red", red()) + object("quad", quadVertices() + group("red", {0}))),
			"3ds material group names a face its object does not have"},
		{"chunks nested 40 deep", chunk3ds(Main, nested(Edit, 40, quad())), "3ds chunks nested too deeply"},
	};
	for (const Case& c : cases)
	{
		Log.Lines.clear();
		EXPECT_EQ(nullptr, load(c.bytes)) << c.what;
		const std::vector<std::string> errors = loaderErrors(Log, Name);
		ASSERT_EQ(1u, errors.size()) << c.what;
		EXPECT_EQ(c.problem + ": " + Name, errors[0]) << c.what;
	}
}

namespace
{

// Where a map puts the texture: coordinates (u, v) are drawn at (us u + uo, vs v + vo).
struct Placement
{
	f32 us, vs, uo, vo;
};
const Placement Unplaced = {1, 1, 0, 0};
const Placement Tiled = {2, 2, 0.2f, 0.2f};

Bytes f32Chunk(u16 id, f32 value) { return chunk3ds(id, f32s({value})); }

// The placement chunks of Tiled: scale 2, offset 0.2.
Bytes tiledChunks()
{
	return f32Chunk(UScale, 2) + f32Chunk(VScale, 2) + f32Chunk(UOffset, 0.2f) + f32Chunk(VOffset, 0.2f);
}

Bytes tiledMaterial(const std::string& name)
{
	return material(name, red(), chunk3ds(TexMap, chunk3ds(MapFile, cstr("crate.tga")) + tiledChunks()));
}

// The texture coordinates quadCoords gives each of the quad's vertices, in the file's terms.
const f32 QuadUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Each buffer vertex is a face corner, in the order of the faces: vertex k of buffer is the
// corner of file vertex corners[k % corners.size()], whose coordinates (v flipped as the loader
// flips it) are drawn as placement puts them.
void expectPlacedCorners(const scene::IMeshBuffer* buffer, const std::vector<u16>& corners,
	const Placement& placement, const std::string& what)
{
	ASSERT_EQ(0u, buffer->getVertexCount() % corners.size()) << what;
	for (u32 k = 0; k < buffer->getVertexCount(); ++k)
	{
		const f32* uv = QuadUV[corners[k % corners.size()]];
		const core::vector2df expected(placement.us * uv[0] + placement.uo, placement.vs * (1 - uv[1]) + placement.vo);
		const core::vector2df actual = buffer->getTCoords(k);
		EXPECT_EQ(expected, actual) << what << ", buffer vertex " << k << " (" << actual.X << ", " << actual.Y << ")";
	}
	// nothing may place them a second time
	EXPECT_EQ(core::IdentityMatrix, buffer->getMaterial().getTextureMatrix(0)) << what;
}

} // namespace

TEST_F(Max3dsLoader, TheTextureMapsTilingAndOffsetAreInTheCoordinates)
{
	struct Case
	{
		const char* what;
		u16 map;
		Bytes chunks;
		Placement placement;
	};
	const Case cases[] = {
		{"scale 2, offset 0.2", TexMap, tiledChunks(), Tiled},
		{"U scale only", TexMap, f32Chunk(UScale, 3), {3, 1, 0, 0}},
		{"V offset only", TexMap, f32Chunk(VOffset, -0.25f), {1, 1, 0, -0.25f}},
		{"mirrored in U, halved in V, both moved", TexMap,
			f32Chunk(UScale, -1) + f32Chunk(VScale, 0.5f) + f32Chunk(UOffset, 0.5f) + f32Chunk(VOffset, 3),
			{-1, 0.5f, 0.5f, 3}},
		{"the last of two U scales", TexMap, f32Chunk(UScale, 5) + f32Chunk(UScale, 2), {2, 1, 0, 0}},
		// another map's placement is its own, not the texture's
		{"in the specular map", SpecMap, tiledChunks(), Unplaced},
		{"in the bump map", BumpMap, tiledChunks(), Unplaced},
	};
	for (const Case& c : cases)
	{
		const Bytes map = chunk3ds(c.map, (c.map == TexMap ? chunk3ds(MapFile, cstr("crate.tga")) : Bytes()) + c.chunks);
		scene::IAnimatedMesh* mesh = load(file3ds(material("m", red(), map) + quad(group("m", {0, 1}))));
		ASSERT_NE(nullptr, mesh) << c.what;
		ASSERT_EQ(1u, mesh->getMeshBufferCount()) << c.what;
		ASSERT_EQ(6u, mesh->getMeshBuffer(0)->getVertexCount()) << c.what;
		expectPlacedCorners(mesh->getMeshBuffer(0), {0, 1, 2, 0, 2, 3}, c.placement, c.what);
		EXPECT_TRUE(loaderErrors(Log, Name).empty()) << c.what;
	}
}

TEST_F(Max3dsLoader, EveryBufferVertexIsPlacedOnceByItsBuffersMaterial)
{
	// a big object's buffer is split where 16-bit indices end
	const u16 bigFaces = 21846;
	Bytes bigFaceList = le16({bigFaces});
	Bytes bigGroupChunk = cstr("tiled") + le16({bigFaces});
	for (u16 f = 0; f < bigFaces; ++f)
	{
		const Bytes face = le16({0, 1, 2, 7});
		bigFaceList.insert(bigFaceList.end(), face.begin(), face.end());
		const Bytes index = le16({f});
		bigGroupChunk.insert(bigGroupChunk.end(), index.begin(), index.end());
	}

	struct Buffer
	{
		std::vector<u16> corners;
		Placement placement;
		u32 vertices;
	};
	struct Case
	{
		const char* what;
		Bytes bytes;
		std::vector<Buffer> buffers;
	};
	const Case cases[] = {
		// vertices 0 and 2 are shared by the faces of both materials
		{"two materials sharing vertices",
			file3ds(tiledMaterial("tiled") + material("plain", red()) + quad(group("plain", {1}) + group("tiled", {0}))),
			{{{0, 1, 2}, Tiled, 3}, {{0, 2, 3}, Unplaced, 3}}},
		{"two objects of one material",
			file3ds(tiledMaterial("tiled") + quad(group("tiled", {0, 1}))
				+ object("again", quadVertices() + quadCoords() + quadFaces(group("tiled", {0, 1})))),
			{{{0, 1, 2, 0, 2, 3}, Tiled, 12}}},
		// materials after an object make a second set of buffers, and the later object's group
		// lands in the second buffer, made from the first material: it is drawn with that
		// material's texture, so with its placement too
		{"a material after an object",
			file3ds(tiledMaterial("tiled") + quad(group("tiled", {0, 1})) + material("plain", red())
				+ object("again", quadVertices() + quadCoords() + quadFaces(group("plain", {0, 1})))),
			{{{0, 1, 2, 0, 2, 3}, Tiled, 6}, {{0, 1, 2, 0, 2, 3}, Tiled, 6}}},
		// corners without coordinates take those of the corner before them (vertex 2's here)
		{"coordinates for three of four vertices",
			file3ds(tiledMaterial("tiled") + object("quad", quadVertices()
				+ chunk3ds(TexCoords, le16({3}) + f32s({0, 0, 1, 0, 1, 1})) + quadFaces(group("tiled", {0, 1})))),
			{{{0, 1, 2, 0, 2, 2}, Tiled, 6}}},
		// the faces that do not fit start a new buffer in the material's place, and the full one
		// moves to the end
		{"a buffer split when full",
			file3ds(tiledMaterial("tiled") + object("big", quadVertices() + quadCoords()
				+ chunk3ds(FaceList, bigFaceList + chunk3ds(FaceMaterial, bigGroupChunk)))),
			{{{0, 1, 2}, Tiled, 3 * bigFaces - 65535}, {{0, 1, 2}, Tiled, 65535}}},
	};
	for (const Case& c : cases)
	{
		scene::IAnimatedMesh* mesh = load(c.bytes);
		ASSERT_NE(nullptr, mesh) << c.what;
		ASSERT_EQ(c.buffers.size(), mesh->getMeshBufferCount()) << c.what;
		for (u32 b = 0; b < c.buffers.size(); ++b)
		{
			const std::string what = std::string(c.what) + ", buffer " + std::to_string(b);
			EXPECT_EQ(c.buffers[b].vertices, mesh->getMeshBuffer(b)->getVertexCount()) << what;
			expectPlacedCorners(mesh->getMeshBuffer(b), c.buffers[b].corners, c.buffers[b].placement, what);
		}
	}
}
