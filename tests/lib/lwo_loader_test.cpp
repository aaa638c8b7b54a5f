// The LightWave object loader: files of the first format (LWOB) and of LWO2 load with their
// surfaces, whatever the order of a surface and its tags, every layer and their texture
// coordinates, a surface too large for one mesh buffer in several; a file whose sizes, counts or
// indices do not fit what it holds is refused with one log line naming it, bytes after its form
// are not read, and parts of a surface that are shorter than their values or name what the file
// lacks are read as far as they go. A form longer than its file loads the chunks inside the file
// with one warning.
// A surface's transparency lets the backdrop through in proportion: by its vertices' alpha, or by
// the alpha a transparency image gives its texture, one texture for each pair of image files,
// whatever names objects of other folders give theirs.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "MeshFileTests.h"

#include "../tools/LwoGridWriter.h"
#include "../tools/RyBeWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace irr;

namespace
{
Bytes fl(float v)
{
	RyBeWriter w;
	w.f32(v);
	return w.Bytes;
}

Bytes vec(float x, float y, float z)
{
	return fl(x) + fl(y) + fl(z);
}

Bytes raw(const char* fourChars)
{
	return Bytes(fourChars, fourChars + 4);
}

// A string ended by a zero byte, padded to an even length.
Bytes s0(const std::string& text)
{
	Bytes b(text.begin(), text.end());
	b.push_back(0);
	if (b.size() & 1)
		b.push_back(0);
	return b;
}

// A variable-length index.
Bytes vx(uint32_t index)
{
	return index < 0xFF00 ? be16(uint16_t(index)) : be32(0xFF000000u | index);
}

// A chunk (32-bit size) and a subchunk (16-bit size), padded to an even length; the size
// written may be given to be other than the body's.
Bytes chunk(const char* tag, const Bytes& body, int64_t size = -1)
{
	Bytes b = raw(tag) + be32(uint32_t(size < 0 ? body.size() : size)) + body;
	if (body.size() & 1)
		b.push_back(0);
	return b;
}

Bytes sub(const char* tag, const Bytes& body, int size = -1)
{
	Bytes b = raw(tag) + be16(uint16_t(size < 0 ? body.size() : size)) + body;
	if (body.size() & 1)
		b.push_back(0);
	return b;
}

Bytes form(const char* kind, const std::vector<Bytes>& chunks)
{
	Bytes body = raw(kind);
	for (const Bytes& c : chunks)
		body = body + c;
	return raw("FORM") + be32(uint32_t(body.size())) + body;
}

// Points of a unit quad in the z = 0 plane, optionally moved along x.
Bytes quadPoints(float x = 0)
{
	return chunk("PNTS", vec(x, 0, 0) + vec(x + 1, 0, 0) + vec(x + 1, 1, 0) + vec(x, 1, 0));
}

// LWOB polygons: point count, point indices, surface number (1-based).
Bytes lwobPolygon(const std::vector<uint16_t>& points, int16_t surface)
{
	Bytes b = be16(uint16_t(points.size()));
	for (uint16_t p : points)
		b = b + be16(p);
	return b + be16(uint16_t(surface));
}

// LWO2 faces: point count and indices.
Bytes face(const std::vector<uint32_t>& points)
{
	Bytes b = be16(uint16_t(points.size()));
	for (uint32_t p : points)
		b = b + vx(p);
	return b;
}

// The material of the sphere files LightWave 5 writes: every value a subchunk of its own, the
// alpha mode four bytes long.
Bytes lwobSurfaceBody()
{
	return sub("COLR", Bytes{ 255, 128, 192, 0 }) + sub("FLAG", be16(4)) + sub("LUMI", be16(0)) +
		sub("DIFF", be16(256)) + sub("SPEC", be16(256)) + sub("REFL", be16(0)) + sub("TRAN", be16(0)) +
		sub("VDIF", fl(1)) + sub("VSPC", fl(1)) + sub("GLOS", be16(64)) + sub("RFLT", be16(1)) +
		sub("RIND", fl(1)) + sub("SMAN", fl(1.5625f)) + sub("ALPH", be16(2) + be16(255));
}

// One quad and one triangle of surface "Default", the surface given by surfaceBody.
Bytes lwobFile(const Bytes& surfaceBody, const Bytes& polygons = lwobPolygon({ 0, 1, 2, 3 }, 1) + lwobPolygon({ 0, 1, 2 }, 1))
{
	return form("LWOB", { chunk("SRFS", s0("Default")), quadPoints(), chunk("POLS", polygons),
		chunk("SURF", s0("Default") + surfaceBody) });
}

// A texture block of LWO2: an image map on a channel (the colour's unless given) with UV
// projection.
Bytes imageBlock(uint32_t clip, const std::string& uvMap, const char* channel = "COLR")
{
	const Bytes header = sub("IMAP", s0("\x80") + sub("CHAN", raw(channel)) + sub("ENAB", be16(1)) +
		sub("OPAC", be16(0) + fl(1) + vx(0)));
	const Bytes mapping = sub("TMAP", sub("CNTR", vec(0, 0, 0) + vx(0)) + sub("SIZE", vec(1, 1, 1) + vx(0)) +
		sub("ROTA", vec(0, 0, 0) + vx(0)) + sub("CSYS", be16(0)));
	return sub("BLOK", header + mapping + sub("PROJ", be16(5)) + sub("AXIS", be16(2)) + sub("IMAG", vx(clip)) +
		sub("WRAP", be16(1) + be16(1)) + sub("VMAP", s0(uvMap)));
}

Bytes lwo2Surface(const std::string& name, const Bytes& params)
{
	return chunk("SURF", s0(name) + s0("") + params);
}

Bytes uvMap(const std::string& name, const std::vector<std::pair<uint32_t, std::pair<float, float>>>& entries,
	uint16_t dimension = 2)
{
	Bytes b = raw("TXUV") + be16(dimension) + s0(name);
	for (const auto& e : entries)
	{
		b = b + vx(e.first);
		for (uint16_t d = 0; d < dimension; ++d)
			b = b + fl(d == 0 ? e.second.first : d == 1 ? e.second.second : 7.f);
	}
	return chunk("VMAP", b);
}

// A quad and a triangle of surface "Box", with texture coordinates from map "main", and a
// second map that no surface uses. The image clip's still image is padded past its name, as
// LightWave writes it, and a flag part follows it.
Bytes lwo2File(const Bytes& surfaceParams, const std::vector<Bytes>& extra = {})
{
	std::vector<Bytes> chunks = {
		chunk("TAGS", s0("Box")),
		chunk("LAYR", be16(0) + be16(0) + vec(0, 0, 0) + s0("")),
		quadPoints(),
		chunk("BBOX", vec(0, 0, 0) + vec(1, 1, 0)),
		uvMap("main", { { 0, { 0.f, 0.f } }, { 1, { 1.f, 0.f } }, { 2, { 1.f, 1.f } }, { 3, { 0.f, 1.f } } }),
		uvMap("unused", { { 0, { 0.5f, 0.5f } } }),
		chunk("POLS", raw("FACE") + face({ 0, 1, 2, 3 }) + face({ 0, 2, 3 })),
		chunk("PTAG", raw("SURF") + vx(0) + be16(0) + vx(1) + be16(0)),
		chunk("CLIP", be32(1) + sub("STIL", s0("box.png") + Bytes(30, 0)) + sub("FLAG", be16(0x800) + be16(0x80))),
		lwo2Surface("Box", surfaceParams),
	};
	chunks.insert(chunks.end(), extra.begin(), extra.end());
	return form("LWO2", chunks);
}

// The coordinates of map "main" at the seven vertices of lwo2File's box, V turned to run down the
// image.
const core::vector2df BoxMapCoordinates[] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 }, { 0, 1 }, { 1, 0 }, { 0, 0 } };

// The colour of lwo2BoxSurface.
const video::SColor BoxColor = video::SColorf(0.2f, 0.4f, 0.6f).toSColor();

Bytes lwo2BoxSurface()
{
	return sub("COLR", vec(0.2f, 0.4f, 0.6f) + vx(0)) + sub("DIFF", fl(1) + vx(0)) + sub("GLOS", fl(0.4f) + vx(0)) +
		imageBlock(1, "main") + sub("SMAN", fl(1.5f));
}

class LwoLoader : public MeshLoaderTest
{
protected:
	LwoLoader() : MeshLoaderTest(".lwo") {}

	scene::IMesh* load(const Bytes& bytes)
	{
		scene::IAnimatedMesh* mesh = MeshLoaderTest::load(bytes);
		return mesh ? mesh->getMesh(0) : nullptr;
	}

	// The loader's own lines (the scene manager adds its own when a file is refused).
	std::vector<std::string> loaderLines() const { return linesStartingWith("LWO "); }

	// The box of lwo2File drawn with lwo2BoxSurface: its colour and glossiness, the coordinates of
	// the map its texture block names (the block's UV projection keeps them), and the block's image,
	// the clip's still image looked for beside the file, with no line of the loader's own.
	void expectTheBoxSurface(const scene::IMeshBuffer* mb) const
	{
		ASSERT_EQ(7u, mb->getVertexCount());
		EXPECT_EQ(BoxColor, mb->getMaterial().DiffuseColor);
		EXPECT_FLOAT_EQ(0.4f, mb->getMaterial().Shininess);
		for (u32 v = 0; v < 7; ++v)
			EXPECT_EQ(BoxMapCoordinates[v], mb->getTCoords(v)) << "vertex " << v;
		EXPECT_LE(0, Log.find("Could not load texture: box.png"));
		EXPECT_TRUE(loaderLines().empty());
	}

	static u32 vertexCount(scene::IMesh* mesh)
	{
		u32 count = 0;
		for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
			count += mesh->getMeshBuffer(b)->getVertexCount();
		return count;
	}
};

} // namespace

TEST_F(LwoLoader, FirstFormatFileLoadsWithItsMaterial)
{
	scene::IMesh* mesh = load(lwobFile(lwobSurfaceBody()));
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
	// one vertex per polygon corner, the quad in two triangles
	EXPECT_EQ(7u, mb->getVertexCount());
	EXPECT_EQ(9u, mb->getIndexCount());
	expectIndicesInside(mesh);
	EXPECT_EQ(core::vector3df(1, 1, 0), mb->getPosition(2));
	EXPECT_EQ(video::SColor(255, 255, 128, 192), mb->getMaterial().DiffuseColor);
	EXPECT_EQ(video::SColor(255, 255, 128, 192), mb->getMaterial().AmbientColor);
	// glossiness 64 of the first format
	EXPECT_FLOAT_EQ(4.f, mb->getMaterial().Shininess);
	EXPECT_EQ(video::EMT_SOLID, mb->getMaterial().MaterialType);
	EXPECT_TRUE(loaderLines().empty());
}

TEST_F(LwoLoader, FirstFormatDetailPolygonsAndTransparentSurface)
{
	// the quad of surface 1 carries one detail polygon of surface 2 (a negative surface number
	// and the count of detail polygons that follow)
	const Bytes polygons = lwobPolygon({ 0, 1, 2, 3 }, -1) + be16(1) + lwobPolygon({ 0, 1, 2 }, 2);
	const Bytes file = form("LWOB", { chunk("SRFS", s0("Default") + s0("Glass")), quadPoints(),
		chunk("POLS", polygons), chunk("SURF", s0("Default") + lwobSurfaceBody()),
		chunk("SURF", s0("Glass") + sub("COLR", Bytes{ 0, 0, 255, 0 }) + sub("TRAN", be16(128))) });
	scene::IMesh* mesh = load(file);
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	EXPECT_EQ(4u, mesh->getMeshBuffer(0)->getVertexCount());
	EXPECT_EQ(3u, mesh->getMeshBuffer(1)->getVertexCount());
	// transparency 128 of 256: half the backdrop shows through, by the vertices' alpha
	const scene::IMeshBuffer* glass = mesh->getMeshBuffer(1);
	EXPECT_EQ(video::SColor(128, 0, 0, 255), glass->getMaterial().DiffuseColor);
	EXPECT_EQ(video::EMT_TRANSPARENT_VERTEX_ALPHA, glass->getMaterial().MaterialType);
	for (u32 v = 0; v < glass->getVertexCount(); ++v)
		EXPECT_EQ(video::SColor(128, 0, 0, 255), static_cast<const video::S3DVertex*>(glass->getVertices())[v].Color);
	EXPECT_EQ(video::EMT_SOLID, mesh->getMeshBuffer(0)->getMaterial().MaterialType);
}

TEST_F(LwoLoader, Lwo2SurfaceTakesItsTextureBlockAndUvMap)
{
	scene::IMesh* mesh = load(lwo2File(lwo2BoxSurface()));
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
	EXPECT_EQ(9u, mb->getIndexCount());
	expectIndicesInside(mesh);
	expectTheBoxSurface(mb);
}

TEST_F(LwoLoader, PointsOfOnePolygonTakeTheDiscontinuousMap)
{
	// point 2 of the triangle (polygon 1) has coordinates of its own
	const Bytes vmad = chunk("VMAD", raw("TXUV") + be16(2) + s0("main") + vx(2) + vx(1) + fl(0.25f) + fl(0.75f));
	scene::IMesh* mesh = load(lwo2File(lwo2BoxSurface(), { vmad }));
	ASSERT_NE(nullptr, mesh);
	const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
	ASSERT_EQ(7u, mb->getVertexCount());
	EXPECT_EQ(core::vector2df(1, 0), mb->getTCoords(2)); // the quad's corner keeps the map's
	EXPECT_EQ(core::vector2df(0.25f, 0.25f), mb->getTCoords(5));
}

// Texture coordinates are numbers whatever the surface places: a surface without an image keeps
// its vertex map's (or (0, 0) without one), and a planar image of no size puts every vertex on
// its middle.
TEST_F(LwoLoader, TextureCoordinatesAreFiniteWithoutAnImageOrItsSize)
{
	const Bytes planarOfNoSize = sub("BLOK", sub("IMAP", s0("\x80") + sub("CHAN", raw("COLR")) + sub("ENAB", be16(1))) +
		sub("TMAP", sub("CNTR", vec(0, 0, 0) + vx(0)) + sub("SIZE", vec(0, 0, 0) + vx(0))) + sub("PROJ", be16(0)) +
		sub("AXIS", be16(2)) + sub("IMAG", vx(1)));
	const std::vector<core::vector2df> middle(7, core::vector2df(0.5f, 0.5f));
	const struct
	{
		const char* Name;
		Bytes File;
		const core::vector2df* Expected; // null: every vertex at (0, 0)
	} cases[] = {
		{ "first format, no texture", lwobFile(lwobSurfaceBody()), nullptr },
		{ "LWO2 with a map, no texture", lwo2File(sub("COLR", vec(1, 0, 0) + vx(0))), BoxMapCoordinates },
		{ "LWO2 planar image of no size", lwo2File(sub("COLR", vec(1, 0, 0) + vx(0)) + planarOfNoSize), middle.data() },
	};
	for (const auto& row : cases)
	{
		SCOPED_TRACE(row.Name);
		scene::IMesh* mesh = load(row.File);
		ASSERT_NE(nullptr, mesh);
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
		ASSERT_EQ(7u, mb->getVertexCount());
		for (u32 v = 0; v < 7; ++v)
			EXPECT_EQ(row.Expected ? row.Expected[v] : core::vector2df(0, 0), mb->getTCoords(v)) << "vertex " << v;
	}
}

TEST_F(LwoLoader, EveryLayerAndSubdivisionCagesLoad)
{
	// the second layer's polygons, tags and maps count from its own first point and polygon
	const Bytes file = form("LWO2", {
		chunk("TAGS", s0("Red") + s0("Blue")),
		chunk("LAYR", be16(0) + be16(0) + vec(0, 0, 0) + s0("one")),
		quadPoints(),
		chunk("POLS", raw("FACE") + face({ 0, 1, 2 })),
		chunk("PTAG", raw("SURF") + vx(0) + be16(0)),
		chunk("LAYR", be16(1) + be16(0) + vec(0, 0, 0) + s0("two") + be16(0)),
		quadPoints(5),
		uvMap("main", { { 3, { 0.5f, 0.5f } } }),
		chunk("POLS", raw("SUBD") + face({ 0, 1, 2, 3 }) + face({ 3, 2, 1 })),
		chunk("PTAG", raw("SURF") + vx(1) + be16(1)),
		lwo2Surface("Red", sub("COLR", vec(1, 0, 0) + vx(0))),
		lwo2Surface("Blue", sub("COLR", vec(0, 0, 1) + vx(0)) + imageBlock(0, "main")),
	});
	scene::IMesh* mesh = load(file);
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	const scene::IMeshBuffer* red = mesh->getMeshBuffer(0);
	const scene::IMeshBuffer* blue = mesh->getMeshBuffer(1);
	EXPECT_EQ(7u, red->getVertexCount()); // the triangle of layer one, the quad of layer two
	EXPECT_EQ(3u, blue->getVertexCount());
	EXPECT_EQ(core::vector3df(6, 0, 0), red->getPosition(4));
	EXPECT_EQ(core::vector3df(5, 1, 0), blue->getPosition(0));
	EXPECT_EQ(core::vector2df(0.5f, 0.5f), blue->getTCoords(0));
	EXPECT_EQ(video::SColor(255, 0, 0, 255), blue->getMaterial().DiffuseColor);
	expectIndicesInside(mesh);
}

TEST_F(LwoLoader, SurfaceTooLargeForOneBufferGoesOnInBuffersOfItsMaterial)
{
	// 51,200 triangles of one surface, 153,600 corners: two full buffers of 21,845 triangles
	// (65,535 vertices, as the next triangle's three corners would not fit) and one of the rest
	const u32 cells = 160, triangles = 2 * cells * cells;
	const std::vector<uint8_t> file = lwoGridFile(cells, 0.5f, 1.f, 0.5f, 0.f);
	scene::IMesh* mesh = load(Bytes(file.begin(), file.end()));
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(3u, mesh->getMeshBufferCount());
	EXPECT_EQ(65535u, mesh->getMeshBuffer(0)->getVertexCount());
	EXPECT_EQ(65535u, mesh->getMeshBuffer(1)->getVertexCount());
	EXPECT_EQ(3 * (triangles - 2 * 21845), mesh->getMeshBuffer(2)->getVertexCount());
	expectIndicesInside(mesh);
	const video::SColor orange = video::SColorf(1.f, 0.5f, 0.f).toSColor();
	for (u32 b = 0; b < 3; ++b)
	{
		EXPECT_EQ(orange, mesh->getMeshBuffer(b)->getMaterial().DiffuseColor) << "buffer " << b;
		EXPECT_EQ(orange, mesh->getMeshBuffer(b)->getMaterial().AmbientColor) << "buffer " << b;
	}
	// every triangle, in the file's order and with its corners in the file's order
	u32 triangle = 0;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
		for (u32 i = 0; i + 2 < mb->getIndexCount(); i += 3, ++triangle)
		{
			uint32_t columns[3], rows[3];
			lwoGridTriangle(cells, triangle, columns, rows);
			for (u32 corner = 0; corner < 3; ++corner)
			{
				core::vector3df expected(0, 0, 0.5f);
				lwoGridPoint(cells, columns[corner], rows[corner], expected.X, expected.Y);
				ASSERT_EQ(expected, mb->getPosition(mb->getIndices()[i + corner])) << "triangle " << triangle;
			}
		}
	}
	EXPECT_EQ(triangles, triangle);
	EXPECT_TRUE(loaderLines().empty());
}

namespace
{
// A file the loader must refuse with its one line, or load with this many vertices in all.
struct SLwoCase
{
	const char* what;
	Bytes bytes;
	const char* refusal; // null: loads
	u32 vertices;
	video::SColor firstColor;
};

void PrintTo(const SLwoCase& row, std::ostream* os)
{
	*os << row.what;
}

const video::SColor Pink(255, 255, 128, 192);

Bytes manyTags(u32 count)
{
	Bytes b;
	for (u32 i = 0; i < count; ++i)
	{
		b.push_back('a');
		b.push_back(0);
	}
	return chunk("TAGS", b);
}

// Surfaces of count names, each with nothing to say.
Bytes manySurfaces(u32 count)
{
	Bytes b;
	for (u32 i = 0; i < count; ++i)
	{
		const Bytes one = chunk("SURF", s0(std::to_string(i)) + s0(""));
		b.insert(b.end(), one.begin(), one.end());
	}
	return b;
}

// Triangles of surface 1 over points 0, 1, 2, count of them.
Bytes manyLwobTriangles(u32 count)
{
	Bytes one = lwobPolygon({ 0, 1, 2 }, 1);
	Bytes b;
	b.reserve(one.size() * count);
	for (u32 i = 0; i < count; ++i)
		b.insert(b.end(), one.begin(), one.end());
	return b;
}

// A texture block that holds itself deeper than any file needs, a white colour at the bottom.
Bytes nestedBlocks(int depth)
{
	Bytes inner = sub("COLR", vec(1, 1, 1) + vx(0));
	for (int i = 0; i < depth; ++i)
		inner = sub("BLOK", sub("IMAP", s0("\x80")) + inner);
	return inner;
}

// The file with the form's length written as length.
Bytes withFormLength(Bytes file, size_t length)
{
	const Bytes size = be32(uint32_t(length));
	std::copy(size.begin(), size.end(), file.begin() + 4);
	return file;
}

std::vector<SLwoCase> lwoCases()
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Bytes lwobSurface = lwobSurfaceBody();
	return {
		// sizes a surface's parameters give
		{ "parameter shorter than its values, the next one still read",
			lwobFile(sub("GLOS", {}) + sub("ALPH", be16(2)) + sub("COLR", Bytes{ 255, 128, 192, 0 })), nullptr, 7, Pink },
		{ "parameter longer than its values", lwobFile(sub("GLOS", be16(64) + Bytes(10, 0xFF)) + lwobSurface),
			nullptr, 7, Pink },
		{ "parameter running past its surface", lwobFile(lwobSurface + sub("SPEC", be16(1), 0xFFFF)),
			"LWO surface parameter runs past its chunk", 0, {} },
		{ "texture block header running past its block",
			lwo2File(sub("BLOK", sub("IMAP", s0("\x80"), 200))), "LWO surface parameter runs past its chunk", 0, {} },
		{ "texture blocks nested deeper than files need, their depths left out",
			lwo2File(lwo2BoxSurface() + nestedBlocks(40)), nullptr, 7, BoxColor },
		{ "colour out of range and not a number clamped",
			lwo2File(sub("COLR", vec(1e30f, -5, nan) + vx(0))), nullptr, 7, video::SColor(255, 255, 0, 0) },
		{ "image of a clip the file does not have", lwo2File(imageBlock(9, "main") + sub("COLR", vec(0.2f, 0.4f, 0.6f) + vx(0)) +
			sub("TIMG", vx(0xFFFFFF)) + sub("RIMG", vx(7))), nullptr, 7, BoxColor },
		// chunks and the file
		{ "file shorter than its header", raw("FORM") + be32(4), "LWO file too short for its header", 0, {} },
		{ "file without the form header", raw("RIFF") + be32(4) + raw("LWO2") + quadPoints(),
			"LWO file without its FORM header", 0, {} },
		{ "form of another kind", form("LWO3", { quadPoints() }), "LWO form type not supported", 0, {} },
		{ "chunk running past the end of the file",
			form("LWOB", { chunk("SRFS", s0("Default")), chunk("PNTS", vec(0, 0, 0), 0x7FFFFFF0) }),
			"LWO chunk runs past the end of its form", 0, {} },
		{ "chunk running past the end of its form, inside the file",
			withFormLength(lwo2File(lwo2BoxSurface()), lwo2File(lwo2BoxSurface()).size() - 8 - 10),
			"LWO chunk runs past the end of its form", 0, {} },
		{ "bytes after the form not read", lwo2File(lwo2BoxSurface()) + raw("JUNK") + be32(100) + raw("more"), nullptr, 7,
			BoxColor },
		{ "form too short for its type", raw("FORM") + be32(2) + raw("LWO2"), "LWO file too short for its header", 0, {} },
		{ "chunk of a type with high bytes skipped",
			lwo2File(lwo2BoxSurface(), { chunk("\xF0\xF1\xF2\xF3", be32(1)) }), nullptr, 7, BoxColor },
		{ "surface name without its end",
			form("LWOB", { quadPoints(), chunk("SRFS", Bytes{ 'a', 'b', 'c', 'd' }) }), "LWO surface name without its end", 0, {} },
		{ "more surface names than polygons can name",
			form("LWO2", { manyTags(0x10001) }), "LWO file names more surfaces than polygons can use", 0, {} },
		{ "file without polygons", form("LWOB", { chunk("SRFS", s0("Default")), quadPoints() }),
			"LWO file without polygons", 0, {} },
		{ "first format surface before its polygons",
			form("LWOB", { chunk("SRFS", s0("Default")), chunk("SURF", s0("Default") + lwobSurface), quadPoints(),
				chunk("POLS", lwobPolygon({ 0, 1, 2, 3 }, 1) + lwobPolygon({ 0, 1, 2 }, 1)) }), nullptr, 7, Pink },
		{ "more surfaces than polygons can name", form("LWO2", { manyTags(1), manySurfaces(0x10001) }),
			"LWO file names more surfaces than polygons can use", 0, {} },
		// polygons
		{ "polygon of a point the layer does not have", lwobFile(lwobSurface, lwobPolygon({ 0, 1, 4 }, 1)),
			"LWO polygon names a point the file does not have", 0, {} },
		{ "polygon of surface 0", lwobFile(lwobSurface, lwobPolygon({ 0, 1, 2 }, 0)),
			"LWO polygon names a surface the file does not have", 0, {} },
		{ "polygon of a surface the file does not name", lwobFile(lwobSurface, lwobPolygon({ 0, 1, 2 }, -2)),
			"LWO polygon names a surface the file does not have", 0, {} },
		{ "polygon count past its chunk", lwobFile(lwobSurface, be16(1000) + be16(0)),
			"LWO polygon runs past its chunk", 0, {} },
		{ "face of a point the layer does not have",
			form("LWO2", { chunk("TAGS", s0("Box")), quadPoints(), chunk("POLS", raw("FACE") + face({ 0, 1, 0xFF0000 })) }),
			"LWO polygon names a point the file does not have", 0, {} },
		{ "face running past its chunk",
			form("LWO2", { chunk("TAGS", s0("Box")), quadPoints(), chunk("POLS", raw("FACE") + be16(3) + vx(0)) }),
			"LWO polygon runs past its chunk", 0, {} },
		{ "faces of a file without surfaces",
			form("LWO2", { quadPoints(), chunk("POLS", raw("FACE") + face({ 0, 1, 2 })) }), "LWO polygon without a surface", 0, {} },
		{ "surface with more corners than a buffer's indices reach, in two buffers",
			lwobFile(lwobSurface, manyLwobTriangles(21846)), nullptr, 21846 * 3, Pink },
		// tags and vertex maps
		{ "tag of a polygon the list does not have",
			lwo2File(lwo2BoxSurface(), { chunk("PTAG", raw("SURF") + vx(2) + be16(0)) }),
			"LWO polygon tag names a polygon the file does not have", 0, {} },
		{ "tag of a surface the file does not name",
			lwo2File(lwo2BoxSurface(), { chunk("PTAG", raw("SURF") + vx(0) + be16(1)) }),
			"LWO polygon tag names a surface the file does not have", 0, {} },
		{ "tag cut short", lwo2File(lwo2BoxSurface(), { chunk("PTAG", raw("SURF") + vx(0)) }),
			"LWO polygon tag runs past its chunk", 0, {} },
		{ "vertex map of a point the layer does not have",
			lwo2File(lwo2BoxSurface(), { uvMap("main", { { 4, { 0.f, 0.f } } }) }),
			"LWO vertex map names a point the file does not have", 0, {} },
		{ "vertex map entry cut short", lwo2File(lwo2BoxSurface(), { chunk("VMAP", raw("TXUV") + be16(2) + s0("main") + vx(0) + fl(1)) }),
			"LWO vertex map runs past its chunk", 0, {} },
		{ "vertex map of three values per point", lwo2File(lwo2BoxSurface(), { uvMap("third", { { 0, { 0.f, 0.f } } }, 3) }),
			nullptr, 7, BoxColor },
		{ "discontinuous map of a polygon the list does not have",
			lwo2File(lwo2BoxSurface(), { chunk("VMAD", raw("TXUV") + be16(2) + s0("main") + vx(0) + vx(2) + fl(0) + fl(0)) }),
			"LWO vertex map names a point or polygon the file does not have", 0, {} },
		{ "clip part running past its clip",
			lwo2File(lwo2BoxSurface(), { chunk("CLIP", be32(2) + sub("STIL", s0("a.png"), 100)) }),
			"LWO clip part runs past its chunk", 0, {} },
	};
}

class LwoLoaderCases : public LwoLoader, public ::testing::WithParamInterface<SLwoCase>
{
};
} // namespace

TEST_P(LwoLoaderCases, RefusedWithOneLineOrLoaded)
{
	const SLwoCase& row = GetParam();
	scene::IMesh* mesh = load(row.bytes);
	const std::vector<std::string> lines = loaderLines();
	if (row.refusal)
	{
		EXPECT_EQ(nullptr, mesh);
		ASSERT_EQ(1u, lines.size());
		EXPECT_EQ(std::string(row.refusal) + ": " + Name, lines[0]);
		return;
	}
	ASSERT_NE(nullptr, mesh);
	EXPECT_TRUE(lines.empty()) << lines[0];
	EXPECT_EQ(row.vertices, vertexCount(mesh));
	ASSERT_LT(0u, mesh->getMeshBufferCount());
	EXPECT_EQ(row.firstColor, mesh->getMeshBuffer(0)->getMaterial().DiffuseColor);
	expectIndicesInside(mesh);
}

INSTANTIATE_TEST_SUITE_P(Files, LwoLoaderCases, ::testing::ValuesIn(lwoCases()));

namespace
{
// The box file's chunks put in the order a case gives: LightWave fixes no order between a
// surface and the tags of its name, and faces without tags take the first tag.
struct SLwoOrderCase
{
	const char* what;
	std::vector<std::string> order;
};

void PrintTo(const SLwoOrderCase& row, std::ostream* os)
{
	*os << row.what;
}

Bytes boxInOrder(const std::vector<std::string>& order)
{
	// the map the surface names comes second: the first map would be taken without the surface
	const std::map<std::string, Bytes> chunks = {
		{ "TAGS", chunk("TAGS", s0("Box")) },
		{ "PNTS", quadPoints() },
		{ "VMAP", uvMap("unused", { { 0, { 0.5f, 0.5f } } }) +
			uvMap("main", { { 0, { 0.f, 0.f } }, { 1, { 1.f, 0.f } }, { 2, { 1.f, 1.f } }, { 3, { 0.f, 1.f } } }) },
		{ "POLS", chunk("POLS", raw("FACE") + face({ 0, 1, 2, 3 }) + face({ 0, 2, 3 })) },
		{ "PTAG", chunk("PTAG", raw("SURF") + vx(0) + be16(0) + vx(1) + be16(0)) },
		{ "CLIP", chunk("CLIP", be32(1) + sub("STIL", s0("box.png"))) },
		{ "SURF", lwo2Surface("Box", lwo2BoxSurface()) },
	};
	std::vector<Bytes> picked;
	for (const std::string& name : order)
		picked.push_back(chunks.at(name));
	return form("LWO2", picked);
}

class LwoSurfaceOrder : public LwoLoader, public ::testing::WithParamInterface<SLwoOrderCase>
{
};
} // namespace

TEST_P(LwoSurfaceOrder, SurfaceReachesTheFacesOfItsTagWhereverItStands)
{
	scene::IMesh* mesh = load(boxInOrder(GetParam().order));
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
	expectTheBoxSurface(mb);
	EXPECT_EQ(BoxColor, static_cast<const video::S3DVertex*>(mb->getVertices())[0].Color);
}

INSTANTIATE_TEST_SUITE_P(Orders, LwoSurfaceOrder,
	::testing::Values(SLwoOrderCase{ "surface last", { "TAGS", "PNTS", "VMAP", "POLS", "PTAG", "CLIP", "SURF" } },
		SLwoOrderCase{ "surface before the polygon tags", { "TAGS", "PNTS", "VMAP", "POLS", "CLIP", "SURF", "PTAG" } },
		SLwoOrderCase{ "surface before the points", { "TAGS", "CLIP", "SURF", "PNTS", "VMAP", "POLS", "PTAG" } },
		SLwoOrderCase{ "surface before the tag names", { "CLIP", "SURF", "TAGS", "PNTS", "VMAP", "POLS", "PTAG" } },
		SLwoOrderCase{ "faces without tags", { "TAGS", "PNTS", "VMAP", "POLS", "CLIP", "SURF" } },
		SLwoOrderCase{ "faces without tags, surface first", { "CLIP", "SURF", "TAGS", "PNTS", "VMAP", "POLS" } },
		SLwoOrderCase{ "no tag names, one surface", { "PNTS", "VMAP", "POLS", "CLIP", "SURF" } }));

TEST_F(LwoLoader, SurfacesBeforeTheirTagsGoToTheFacesOfTheirNames)
{
	// the second tag's surface first, a surface no tag names between, and the first surface's
	// name given again after the tags, adding its glossiness
	const Bytes file = form("LWO2", {
		chunk("TAGS", s0("Red") + s0("Blue")),
		lwo2Surface("Blue", sub("COLR", vec(0, 0, 1) + vx(0)) + sub("SIDE", be16(3))),
		lwo2Surface("Green", sub("COLR", vec(0, 1, 0) + vx(0))),
		lwo2Surface("Red", sub("COLR", vec(1, 0, 0) + vx(0))),
		quadPoints(),
		chunk("POLS", raw("FACE") + face({ 0, 1, 2, 3 }) + face({ 0, 2, 3 })),
		chunk("PTAG", raw("SURF") + vx(0) + be16(1) + vx(1) + be16(0)),
		lwo2Surface("Red", sub("GLOS", fl(0.25f) + vx(0))),
	});
	scene::IMesh* mesh = load(file);
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(2u, mesh->getMeshBufferCount());
	const scene::IMeshBuffer* red = mesh->getMeshBuffer(0);
	const scene::IMeshBuffer* blue = mesh->getMeshBuffer(1);
	EXPECT_EQ(3u, red->getVertexCount());
	EXPECT_EQ(4u, blue->getVertexCount());
	EXPECT_EQ(video::SColor(255, 255, 0, 0), red->getMaterial().DiffuseColor);
	EXPECT_FLOAT_EQ(0.25f, red->getMaterial().Shininess);
	EXPECT_TRUE(red->getMaterial().BackfaceCulling);
	EXPECT_EQ(video::SColor(255, 0, 0, 255), blue->getMaterial().DiffuseColor);
	EXPECT_FALSE(blue->getMaterial().BackfaceCulling);
	EXPECT_TRUE(loaderLines().empty());
}

namespace
{
// A form whose length runs past the end of its file: the chunks inside the file load, with one
// warning, or a chunk that runs past its form is still refused.
struct SLwoShortFormCase
{
	const char* what;
	Bytes bytes;
	const char* refusal; // null: loads as the box file
};

void PrintTo(const SLwoShortFormCase& row, std::ostream* os)
{
	*os << row.what;
}

Bytes withoutLast(Bytes file, size_t count)
{
	file.resize(file.size() - count);
	return file;
}

std::vector<SLwoShortFormCase> shortFormCases()
{
	const Bytes box = lwo2File(lwo2BoxSurface());
	// the surface ends with a part of odd size: the form counts the pad byte after it
	const Bytes oddEnd = lwo2File(lwo2BoxSurface() + raw("NOTE") + be16(1) + Bytes{ 'x' });
	const Bytes described = lwo2File(lwo2BoxSurface(), { chunk("DESC", s0("a box, described at the end")) });
	const Bytes farChunk = lwo2File(lwo2BoxSurface(), { chunk("DESC", s0("x"), 0x100000) });
	return {
		{ "form length counting its own header", withFormLength(box, box.size()), nullptr },
		{ "file without its last pad byte", withoutLast(oddEnd, 1), nullptr },
		{ "last chunk cut off by the end of the file", withoutLast(described, 10), nullptr },
		{ "chunk running past its form, the form past the file", withFormLength(farChunk, farChunk.size()),
			"LWO chunk runs past the end of its form" },
	};
}

class LwoShortForm : public LwoLoader, public ::testing::WithParamInterface<SLwoShortFormCase>
{
};
} // namespace

TEST_P(LwoShortForm, ChunksInsideTheFileLoadWithOneWarning)
{
	const SLwoShortFormCase& row = GetParam();
	scene::IMesh* mesh = load(row.bytes);
	std::vector<std::string> warnings;
	for (const TestLogCapture::Line& line : Log.Lines)
		if (line.Level == ELL_WARNING && line.Text.compare(0, 4, "LWO ") == 0)
			warnings.push_back(line.Text);
	EXPECT_EQ(std::vector<std::string>{ "LWO form runs past the end of the file, reading the chunks inside it: " + Name },
		warnings);
	if (row.refusal)
	{
		EXPECT_EQ(nullptr, mesh);
		EXPECT_EQ(std::vector<std::string>{ std::string(row.refusal) + ": " + Name }, loaderErrors(Log, Name));
		return;
	}
	ASSERT_NE(nullptr, mesh);
	EXPECT_TRUE(loaderErrors(Log, Name).empty());
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	EXPECT_EQ(7u, mesh->getMeshBuffer(0)->getVertexCount());
	EXPECT_EQ(BoxColor, mesh->getMeshBuffer(0)->getMaterial().DiffuseColor);
	expectIndicesInside(mesh);
}

INSTANTIATE_TEST_SUITE_P(Files, LwoShortForm, ::testing::ValuesIn(shortFormCases()));

namespace
{
// A surface's transparency: the drawn material's type and the alpha of its diffuse colour and
// of its vertices.
struct SLwoTransparencyCase
{
	const char* what;
	Bytes transparency;
	video::E_MATERIAL_TYPE type;
	u32 alpha;
};

void PrintTo(const SLwoTransparencyCase& row, std::ostream* os)
{
	*os << row.what;
}

class LwoTransparency : public LwoLoader, public ::testing::WithParamInterface<SLwoTransparencyCase>
{
};
} // namespace

TEST_P(LwoTransparency, BackdropShowsThroughByTheVerticesAlpha)
{
	const SLwoTransparencyCase& row = GetParam();
	scene::IMesh* mesh = load(lwo2File(sub("COLR", vec(0.2f, 0.4f, 0.6f) + vx(0)) + row.transparency));
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(1u, mesh->getMeshBufferCount());
	const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
	video::SColor colour = BoxColor;
	colour.setAlpha(row.alpha);
	EXPECT_EQ(row.type, mb->getMaterial().MaterialType);
	EXPECT_EQ(colour, mb->getMaterial().DiffuseColor);
	for (u32 v = 0; v < mb->getVertexCount(); ++v)
		EXPECT_EQ(colour, static_cast<const video::S3DVertex*>(mb->getVertices())[v].Color) << "vertex " << v;
	EXPECT_EQ(nullptr, mb->getMaterial().getTexture(0));
}

INSTANTIATE_TEST_SUITE_P(Levels, LwoTransparency,
	::testing::Values(SLwoTransparencyCase{ "opaque", sub("TRAN", fl(0) + vx(0)), video::EMT_SOLID, 255 },
		SLwoTransparencyCase{ "half", sub("TRAN", fl(0.5f) + vx(0)), video::EMT_TRANSPARENT_VERTEX_ALPHA, 128 },
		SLwoTransparencyCase{ "nearly opaque", sub("TRAN", fl(0.01f) + vx(0)), video::EMT_TRANSPARENT_VERTEX_ALPHA, 252 },
		SLwoTransparencyCase{ "clear", sub("TRAN", fl(1) + vx(0)), video::EMT_TRANSPARENT_VERTEX_ALPHA, 0 },
		SLwoTransparencyCase{ "past clear", sub("TRAN", fl(7) + vx(0)), video::EMT_TRANSPARENT_VERTEX_ALPHA, 0 },
		SLwoTransparencyCase{ "not a number", sub("TRAN", fl(std::numeric_limits<float>::quiet_NaN()) + vx(0)),
			video::EMT_SOLID, 255 }));

namespace
{
class LwoTransparencyTexture : public MeshLoaderTest
{
protected:
	LwoTransparencyTexture() : MeshLoaderTest(".lwo", true) {}

	// Textures that keep their images, so that their texels can be read.
	void SetUp() override
	{
		Device = createTestNullDevice(&Log);
		ASSERT_NE(nullptr, Device);
	}

	// The box with colour image clip 1 and transparency image clip 2 (each given when named),
	// the surface's transparency 0.5 too; the texture blocks name the second UV map.
	static Bytes boxFile(const char* colourImage, const char* transparencyImage)
	{
		Bytes params = sub("COLR", vec(0.2f, 0.4f, 0.6f) + vx(0)) + sub("TRAN", fl(0.5f) + vx(0));
		if (colourImage)
			params = params + imageBlock(1, "main");
		if (transparencyImage)
			params = params + imageBlock(2, "main", "TRAN");
		return form("LWO2", {
			chunk("TAGS", s0("Box")),
			quadPoints(),
			uvMap("unused", { { 0, { 0.5f, 0.5f } } }),
			uvMap("main", { { 0, { 0.f, 0.f } }, { 1, { 1.f, 0.f } }, { 2, { 1.f, 1.f } }, { 3, { 0.f, 1.f } } }),
			chunk("POLS", raw("FACE") + face({ 0, 1, 2, 3 }) + face({ 0, 2, 3 })),
			chunk("CLIP", be32(1) + sub("STIL", s0(colourImage ? colourImage : ""))),
			chunk("CLIP", be32(2) + sub("STIL", s0(transparencyImage ? transparencyImage : ""))),
			lwo2Surface("Box", params),
		});
	}

	scene::IMesh* loadBox(const char* colourImage, const char* transparencyImage)
	{
		scene::IAnimatedMesh* mesh = load(boxFile(colourImage, transparencyImage));
		return mesh ? mesh->getMesh(0) : nullptr;
	}

	// The texture of the first buffer of the object file at path, loaded as a script loads it:
	// by its full path, whatever the working directory.
	video::ITexture* loadedTexture(const std::string& path)
	{
		scene::IAnimatedMesh* mesh = Device->getSceneManager()->getMesh(path.c_str());
		if (!mesh || !mesh->getMesh(0) || !mesh->getMesh(0)->getMeshBufferCount())
			return nullptr;
		return mesh->getMesh(0)->getMeshBuffer(0)->getMaterial().getTexture(0);
	}

	// The first texel of a texture's image.
	static video::SColor firstTexel(video::ITexture* texture)
	{
		const void* texels = texture && texture->getColorFormat() == video::ECF_A8R8G8B8 ?
			texture->lock(video::ETLM_READ_ONLY) : nullptr;
		if (!texels)
			return video::SColor(0x12345678);
		const video::SColor texel(*static_cast<const u32*>(texels));
		texture->unlock();
		return texel;
	}
};
} // namespace

TEST_F(LwoTransparencyTexture, ColourTexelsTakeTheirOpacityFromTheTransparencyImage)
{
	// the transparency image's brightness 64 of 255 over the colour image's red: the texture
	// gives the transparency in place of the surface's 0.5
	Folder.write("colour.tga", tinyTga(255, 0, 0));
	Folder.write("clear.tga", tinyTga(64, 64, 64));
	scene::IMesh* mesh = loadBox("colour.tga", "clear.tga");
	ASSERT_NE(nullptr, mesh);
	const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
	EXPECT_EQ(video::EMT_TRANSPARENT_ALPHA_CHANNEL, mb->getMaterial().MaterialType);
	EXPECT_EQ(video::SColor(191, 255, 0, 0), firstTexel(mb->getMaterial().getTexture(0)));
	EXPECT_EQ(255u, mb->getMaterial().DiffuseColor.getAlpha());
	EXPECT_EQ(255u, static_cast<const video::S3DVertex*>(mb->getVertices())[0].Color.getAlpha());
	EXPECT_EQ(core::vector2df(1, 0), mb->getTCoords(2));

	// the same pair again makes no second texture
	scene::IMesh* again = loadBox("colour.tga", "clear.tga");
	ASSERT_NE(nullptr, again);
	EXPECT_EQ(mb->getMaterial().getTexture(0), again->getMeshBuffer(0)->getMaterial().getTexture(0));
}

// Objects of two folders name their images alike ("c.tga", "t.tga"), and each is loaded with its
// folder as the working directory, where those names are found as written: each draws its own
// folder's images, with and without a colour image. A copy of the first object reached from the
// folder above (its images found beside it) shares the first one's texture.
TEST_F(LwoTransparencyTexture, SameImageNamesInOtherFoldersAreOtherTextures)
{
	struct SFolder
	{
		const char* Name;
		video::SColor Colour; // of c.tga, opaque
		u8 Clear;             // the brightness of t.tga
		u32 Alpha;            // the baked texels' alpha
	};
	const SFolder folders[] = {
		{ "a", video::SColor(255, 255, 0, 0), 64, 191 },
		{ "b", video::SColor(255, 0, 255, 0), 128, 127 },
	};

	io::IFileSystem* fs = Device->getFileSystem();
	// the working directory is the process's: give it back whatever the checks find
	struct SWorkingDirectory
	{
		io::IFileSystem* Fs;
		io::path Before;
		~SWorkingDirectory() { Fs->changeWorkingDirectoryTo(Before); }
	} restore{ fs, fs->getWorkingDirectory() };

	video::ITexture* coloured[2] = {};
	video::ITexture* alone[2] = {};
	for (int i = 0; i < 2; ++i)
	{
		const SFolder& f = folders[i];
		SCOPED_TRACE(f.Name);
		const std::string dir = Folder.path() + "/" + f.Name;
		ASSERT_TRUE(std::filesystem::create_directory(dir));
		Folder.write(std::string(f.Name) + "/c.tga", tinyTga(f.Colour.getRed(), f.Colour.getGreen(), f.Colour.getBlue()));
		Folder.write(std::string(f.Name) + "/t.tga", tinyTga(f.Clear, f.Clear, f.Clear));
		Folder.write(std::string(f.Name) + "/m.lwo", boxFile("c.tga", "t.tga"));
		Folder.write(std::string(f.Name) + "/clear.lwo", boxFile(nullptr, "t.tga"));
		ASSERT_TRUE(fs->changeWorkingDirectoryTo(dir.c_str()));
		coloured[i] = loadedTexture(dir + "/m.lwo");
		alone[i] = loadedTexture(dir + "/clear.lwo");

		video::SColor texel = f.Colour;
		texel.setAlpha(f.Alpha);
		EXPECT_EQ(texel, firstTexel(coloured[i]));
		EXPECT_EQ(video::SColor(f.Alpha, 255, 255, 255), firstTexel(alone[i]));
	}
	EXPECT_NE(coloured[0], coloured[1]);
	EXPECT_NE(alone[0], alone[1]);

	Folder.write("a/copy.lwo", boxFile("c.tga", "t.tga"));
	ASSERT_TRUE(fs->changeWorkingDirectoryTo(Folder.path().c_str()));
	video::ITexture* copy = loadedTexture(Folder.path() + "/a/copy.lwo");
	ASSERT_NE(nullptr, copy);
	EXPECT_EQ(coloured[0], copy);
}

TEST_F(LwoTransparencyTexture, TransparencyImageAloneGivesWhiteTexelsAndTheCoordinatesOfItsMap)
{
	Folder.write("clear.tga", tinyTga(192, 192, 192));
	scene::IMesh* mesh = loadBox(nullptr, "clear.tga");
	ASSERT_NE(nullptr, mesh);
	const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
	EXPECT_EQ(video::EMT_TRANSPARENT_ALPHA_CHANNEL, mb->getMaterial().MaterialType);
	EXPECT_EQ(video::SColor(63, 255, 255, 255), firstTexel(mb->getMaterial().getTexture(0)));
	// the transparency block's UV projection and map, not the first map
	const core::vector2df* expected = BoxMapCoordinates;
	ASSERT_EQ(7u, mb->getVertexCount());
	for (u32 v = 0; v < 7; ++v)
		EXPECT_EQ(expected[v], mb->getTCoords(v)) << "vertex " << v;
}

TEST_F(LwoTransparencyTexture, MissingTransparencyImageLeavesTheSurfacesLevel)
{
	Folder.write("colour.tga", tinyTga(255, 0, 0));
	scene::IMesh* mesh = loadBox("colour.tga", "missing.tga");
	ASSERT_NE(nullptr, mesh);
	const scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
	EXPECT_EQ(video::EMT_TRANSPARENT_VERTEX_ALPHA, mb->getMaterial().MaterialType);
	EXPECT_EQ(128u, static_cast<const video::S3DVertex*>(mb->getVertices())[0].Color.getAlpha());
	ASSERT_NE(nullptr, mb->getMaterial().getTexture(0));
	EXPECT_NE(std::string::npos, std::string(mb->getMaterial().getTexture(0)->getName().getPath().c_str()).find("colour.tga"));
	EXPECT_LE(0, Log.find("Could not load texture: missing.tga"));
}
