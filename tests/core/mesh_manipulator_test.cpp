// The engine's mesh operations on small meshes whose answers are known: fast normals, tangent
// copies with repaired tangents, point clouds and vertex-index colours.
#include "CRyMeshManipulator.h"

#include "CapturingLogger.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace irr;
using namespace irr::scene;
using namespace irr::video;

namespace
{
const f32 EstimateTolerance = 1e-3f; // the reciprocal-square-root estimate is ~12 bits

void expectNear(const core::vector3df& actual, const core::vector3df& expected, f32 tolerance,
	const char* what)
{
	EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
	EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
	EXPECT_NEAR(actual.Z, expected.Z, tolerance) << what;
}

// A buffer of any of the three vertex types with the given positions and triangles; every
// vertex starts with the normal `initialNormal` and the texture coordinates `uv`.
IMeshBuffer* makeBuffer(E_VERTEX_TYPE type, E_INDEX_TYPE indexType,
	const std::vector<core::vector3df>& positions, const std::vector<u32>& indices,
	const std::vector<core::vector2df>& uv = {},
	core::vector3df initialNormal = core::vector3df(9.f, 9.f, 9.f))
{
	auto fill = [&](auto* buffer) {
		for (size_t i = 0; i < positions.size(); ++i)
		{
			typename std::remove_reference<decltype(buffer->Vertices[0])>::type v;
			v.Pos = positions[i];
			v.Normal = initialNormal;
			v.Color = SColor(0xFFFFFFFF);
			v.TCoords = i < uv.size() ? uv[i] : core::vector2df(0.f, 0.f);
			buffer->Vertices.push_back(v);
		}
		buffer->IndexType = indexType;
		for (u32 i : indices)
		{
			if (indexType == EIT_32BIT)
				buffer->Indices32.push_back(i);
			else
				buffer->Indices.push_back(u16(i));
		}
		buffer->recalculateBoundingBox();
		return static_cast<IMeshBuffer*>(buffer);
	};
	switch (type)
	{
	case EVT_2TCOORDS:
		return fill(new SMeshBufferLightMap());
	case EVT_TANGENTS:
		return fill(new SMeshBufferTangents());
	default:
		return fill(new SMeshBuffer());
	}
}

// Normal and colour of vertex i of a buffer of any of the three types.
S3DVertex& vertexAt(IMeshBuffer* buffer, u32 i)
{
	switch (buffer->getVertexType())
	{
	case EVT_2TCOORDS:
		return static_cast<S3DVertex2TCoords*>(buffer->getVertices())[i];
	case EVT_TANGENTS:
		return static_cast<S3DVertexTangents*>(buffer->getVertices())[i];
	default:
		return static_cast<S3DVertex*>(buffer->getVertices())[i];
	}
}

SMesh* meshOf(std::initializer_list<IMeshBuffer*> buffers)
{
	SMesh* mesh = new SMesh();
	for (IMeshBuffer* b : buffers)
	{
		mesh->addMeshBuffer(b);
		b->drop();
	}
	mesh->recalculateBoundingBox();
	return mesh;
}

struct SNormalCase
{
	E_VERTEX_TYPE VertexType;
	E_INDEX_TYPE IndexType;
};

class UnitTriangleNormal : public ::testing::TestWithParam<SNormalCase>
{
};

TEST_P(UnitTriangleNormal, EveryVertexGetsThePlaneNormal)
{
	IMeshBuffer* buffer = makeBuffer(GetParam().VertexType, GetParam().IndexType,
		{ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { 0, 1, 2 });
	SMesh* mesh = meshOf({ buffer });
	CRyMeshManipulator::recalculateNormals(mesh);
	for (u32 i = 0; i < 3; ++i)
		expectNear(vertexAt(buffer, i).Normal, core::vector3df(0, 0, 1), EstimateTolerance, "vertex");
	mesh->drop();
}

INSTANTIATE_TEST_SUITE_P(VertexAndIndexTypes, UnitTriangleNormal,
	::testing::Values(SNormalCase{ EVT_STANDARD, EIT_16BIT }, SNormalCase{ EVT_STANDARD, EIT_32BIT },
		SNormalCase{ EVT_2TCOORDS, EIT_16BIT }, SNormalCase{ EVT_2TCOORDS, EIT_32BIT },
		SNormalCase{ EVT_TANGENTS, EIT_16BIT }, SNormalCase{ EVT_TANGENTS, EIT_32BIT }));

// Two faces at a right angle sharing an edge, the second four times larger: faces count
// equally, so the shared vertices get the bisector. A vertex no face uses, a zero-area face,
// a face indexing past the vertices and a trailing partial triangle change nothing and never
// give NaN.
TEST(MeshManipulatorNormals, KnownMeshWithDegenerateAndHostileTriangles)
{
	CapturingLogger log;
	IMeshBuffer* buffer = makeBuffer(EVT_STANDARD, EIT_16BIT,
		{ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 2, 0 }, { 0, 0, 2 }, { 5, 5, 5 } },
		{ 0, 1, 2, /**/ 0, 2, 3, /**/ 0, 1, 1, /**/ 0, 1, 99, /**/ 3 });
	vertexAt(buffer, 4).Normal.set(0, 1, 0);
	CRyMeshManipulator::recalculateNormals(buffer);

	const f32 r = 1.f / std::sqrt(2.f);
	expectNear(vertexAt(buffer, 0).Normal, core::vector3df(r, 0, r), EstimateTolerance, "shared 0");
	expectNear(vertexAt(buffer, 2).Normal, core::vector3df(r, 0, r), EstimateTolerance, "shared 2");
	expectNear(vertexAt(buffer, 1).Normal, core::vector3df(0, 0, 1), EstimateTolerance, "first face");
	expectNear(vertexAt(buffer, 3).Normal, core::vector3df(1, 0, 0), EstimateTolerance, "second face");
	EXPECT_EQ(vertexAt(buffer, 4).Normal, core::vector3df(0, 1, 0)) << "an unused vertex keeps its normal";
	EXPECT_TRUE(log.contains("indices past 5 vertices")) << log.all();
	buffer->drop();
}

// The scratch holds 65536 entries: a buffer that fills it is processed, one more is refused
// with the warning and keeps its normals.
TEST(MeshManipulatorNormals, VertexLimit)
{
	for (u32 count : { 65536u, 65537u })
	{
		CapturingLogger log;
		std::vector<core::vector3df> positions(count);
		std::vector<u32> indices;
		for (u32 i = 0; i < count; ++i)
			positions[i].set(f32(i % 3 == 1), f32(i % 3 == 2), f32(i / 3));
		for (u32 i = 0; i + 2 < count; i += 3)
			indices.insert(indices.end(), { i, i + 1, i + 2 });
		IMeshBuffer* buffer = makeBuffer(EVT_STANDARD, EIT_32BIT, positions, indices);
		CRyMeshManipulator::recalculateNormals(buffer);
		const bool refused = count > CRyMeshManipulator::MAX_NORMAL_VERTICES;
		EXPECT_EQ(refused, log.contains("CRyMeshManipulator::recalculateNormals : Too many vertices 65537. "
			"Does not support more than 65536")) << count;
		if (refused)
			EXPECT_EQ(vertexAt(buffer, 0).Normal, core::vector3df(9, 9, 9));
		else
			expectNear(vertexAt(buffer, count - 2).Normal, core::vector3df(0, 0, 1), EstimateTolerance,
				"last triangle");
		buffer->drop();
	}
	CRyMeshManipulator::freeScratch();
}

class MeshManipulatorWithLibrary : public ::testing::Test
{
protected:
	IrrlichtDevice* Device = nullptr;
	void SetUp() override
	{
		Device = createDevice(EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(Device, nullptr);
	}
	void TearDown() override { Device->drop(); }
	IMeshManipulator* manipulator() { return Device->getSceneManager()->getMeshManipulator(); }
};

// A quad in the XY plane with u along +x and v down +y has the tangent +x and binormal +y;
// the copy keeps the index width, the material and its two words.
TEST_F(MeshManipulatorWithLibrary, TangentsOfAKnownQuad)
{
	for (E_INDEX_TYPE indexType : { EIT_16BIT, EIT_32BIT })
	{
		IMeshBuffer* source = makeBuffer(EVT_STANDARD, indexType,
			{ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } }, { 0, 1, 2, 0, 2, 3 },
			{ { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } }, core::vector3df(0, 0, 1));
		static_cast<SMeshBuffer*>(source)->MaterialUVs = 7;
		static_cast<SMeshBuffer*>(source)->MaterialUVChannels = 0x22;
		source->getMaterial().Shininess = 42.f;
		SMesh* mesh = meshOf({ source });

		SMesh* copy = CRyMeshManipulator::createMeshWithTangents(manipulator(), mesh, false);
		ASSERT_NE(copy, nullptr);
		ASSERT_EQ(copy->getMeshBufferCount(), 1u);
		IMeshBuffer* b = copy->getMeshBuffer(0);
		EXPECT_EQ(b->getVertexType(), EVT_TANGENTS);
		EXPECT_EQ(b->getIndexType(), indexType);
		EXPECT_EQ(b->getIndexCount(), 6u);
		EXPECT_EQ(b->getMaterialUVs(), 7u);
		EXPECT_EQ(b->getMaterialUVChannels(), 0x22u);
		EXPECT_EQ(b->getMaterial().Shininess, 42.f);
		EXPECT_EQ(copy->getReferenceCount(), 1);
		const S3DVertexTangents* v = static_cast<const S3DVertexTangents*>(b->getVertices());
		for (u32 i = 0; i < 4; ++i)
		{
			expectNear(v[i].Tangent, core::vector3df(1, 0, 0), 1e-6f, "tangent");
			expectNear(v[i].Binormal, core::vector3df(0, 1, 0), 1e-6f, "binormal");
			EXPECT_EQ(v[i].Normal, core::vector3df(0, 0, 1));
			EXPECT_EQ(v[i].TCoords, static_cast<const S3DVertex*>(source->getVertices())[i].TCoords);
		}
		copy->drop();
		mesh->drop();
	}
}

// All texture coordinates equal: the library leaves zero tangents, which are repaired from the
// normal (N x Y for N = +z, i.e. -x; N x Z for N = +y, i.e. +x); keepSecondUV puts the second set
// into the binormal's x and y.
TEST_F(MeshManipulatorWithLibrary, NullTangentRepairAndSecondUV)
{
	CapturingLogger log;
	IMeshBuffer* flat = makeBuffer(EVT_2TCOORDS, EIT_16BIT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } },
		{ 0, 1, 2 }, {}, core::vector3df(0, 0, 1));
	IMeshBuffer* floor = makeBuffer(EVT_STANDARD, EIT_16BIT, { { 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 } },
		{ 0, 1, 2 }, {}, core::vector3df(0, 1, 0));
	for (u32 i = 0; i < 3; ++i)
		static_cast<S3DVertex2TCoords*>(flat->getVertices())[i].TCoords2.set(0.25f * i, 1.f - i);
	SMesh* mesh = meshOf({ flat, floor });

	SMesh* copy = CRyMeshManipulator::createMeshWithTangents(manipulator(), mesh, true);
	ASSERT_NE(copy, nullptr);
	const S3DVertexTangents* a = static_cast<const S3DVertexTangents*>(copy->getMeshBuffer(0)->getVertices());
	const S3DVertexTangents* b = static_cast<const S3DVertexTangents*>(copy->getMeshBuffer(1)->getVertices());
	for (u32 i = 0; i < 3; ++i)
	{
		EXPECT_EQ(a[i].Tangent, core::vector3df(-1, 0, 0)) << i;
		EXPECT_EQ(b[i].Tangent, core::vector3df(1, 0, 0)) << i;
		EXPECT_EQ(a[i].Binormal.X, 0.25f * i);
		EXPECT_EQ(a[i].Binormal.Y, 1.f - i);
	}
	EXPECT_TRUE(log.contains("Fix null tangent (mb 0 vertex 2)")) << log.all();
	EXPECT_TRUE(log.contains("Fix null tangent (mb 1 vertex 0)")) << log.all();
	EXPECT_EQ(CRyMeshManipulator::createMeshWithTangents(manipulator(), nullptr, false), nullptr);
	copy->drop();
	mesh->drop();
}

// Triangles of area 1 and 2 (in that order) share 1000 points as 333 and 666 plus the missing
// one; every point lies on its triangle and its colour is its running index.
TEST(MeshManipulatorPointCloud, SpreadByAreaAndRepeatable)
{
	const core::vector3df t0[3] = { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 1, 0 } };
	const core::vector3df t1[3] = { { 10, 0, 0 }, { 12, 0, 0 }, { 10, 2, 0 } };
	SMesh* mesh = meshOf({ makeBuffer(EVT_STANDARD, EIT_16BIT,
		{ t0[0], t0[1], t0[2], t1[0], t1[1], t1[2] }, { 0, 1, 2, 3, 4, 5 }) });

	SMesh* cloud = CRyMeshManipulator::createPointCloudMesh(mesh, 1000, false);
	ASSERT_NE(cloud, nullptr);
	ASSERT_EQ(cloud->getMeshBufferCount(), 1u);
	IMeshBuffer* b = cloud->getMeshBuffer(0);
	ASSERT_EQ(b->getVertexCount(), 1000u);
	EXPECT_EQ(b->getIndexCount(), 0u);
	const S3DVertex* v = static_cast<const S3DVertex*>(b->getVertices());
	for (u32 i = 0; i < 1000; ++i)
	{
		const core::vector3df* t = i < 333 ? t0 : t1;
		const core::triangle3df tri(t[0], t[1], t[2]);
		EXPECT_TRUE(tri.isPointInside(v[i].Pos)) << i << " at " << v[i].Pos.X << "," << v[i].Pos.Y;
		EXPECT_EQ(v[i].Color.color, i);
	}
	EXPECT_TRUE(b->getBoundingBox().MinEdge.X >= 0.f && b->getBoundingBox().MaxEdge.X <= 12.f);

	SMesh* again = CRyMeshManipulator::createPointCloudMesh(mesh, 1000, false);
	EXPECT_EQ(0, std::memcmp(again->getMeshBuffer(0)->getVertices(), b->getVertices(), 1000 * sizeof(S3DVertex)));
	again->drop();

	// Shuffled: the same points in another, repeatable order.
	SMesh* shuffled = CRyMeshManipulator::createPointCloudMesh(mesh, 1000, true);
	SMesh* shuffled2 = CRyMeshManipulator::createPointCloudMesh(mesh, 1000, true);
	const S3DVertex* s = static_cast<const S3DVertex*>(shuffled->getMeshBuffer(0)->getVertices());
	ASSERT_EQ(shuffled->getMeshBuffer(0)->getVertexCount(), 1000u);
	std::set<u32> colours;
	u32 moved = 0;
	for (u32 i = 0; i < 1000; ++i)
	{
		colours.insert(s[i].Color.color);
		EXPECT_EQ(s[i].Pos, v[s[i].Color.color].Pos);
		moved += s[i].Color.color != i;
	}
	EXPECT_EQ(colours.size(), 1000u);
	EXPECT_GT(moved, 500u);
	EXPECT_EQ(0, std::memcmp(shuffled2->getMeshBuffer(0)->getVertices(), s, 1000 * sizeof(S3DVertex)));
	shuffled2->drop();
	shuffled->drop();
	cloud->drop();
	mesh->drop();
}

// Across buffers (the second with 32-bit indices) the running index continues, equal areas
// share equally, and a tangent buffer gives no points with the error line.
TEST(MeshManipulatorPointCloud, BuffersIndexWidthsAndTangentSource)
{
	CapturingLogger log;
	SMesh* mesh = meshOf({
		makeBuffer(EVT_STANDARD, EIT_16BIT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { 0, 1, 2 }),
		makeBuffer(EVT_2TCOORDS, EIT_32BIT, { { 0, 0, 5 }, { 1, 0, 5 }, { 0, 1, 5 } }, { 0, 1, 2 }),
		makeBuffer(EVT_TANGENTS, EIT_16BIT, { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } }, { 0, 1, 2 }),
	});
	SMesh* cloud = CRyMeshManipulator::createPointCloudMesh(mesh, 1000, false);
	ASSERT_EQ(cloud->getMeshBufferCount(), 3u);
	ASSERT_EQ(cloud->getMeshBuffer(0)->getVertexCount(), 500u);
	ASSERT_EQ(cloud->getMeshBuffer(1)->getVertexCount(), 500u);
	EXPECT_EQ(cloud->getMeshBuffer(2)->getVertexCount(), 0u);
	const S3DVertex* second = static_cast<const S3DVertex*>(cloud->getMeshBuffer(1)->getVertices());
	for (u32 i = 0; i < 500; ++i)
	{
		EXPECT_EQ(second[i].Color.color, 500 + i);
		EXPECT_NEAR(second[i].Pos.Z, 5.f, 1e-5f);
		EXPECT_NEAR(second[i].Normal.getLength(), 1.f, 1e-5f);
	}
	EXPECT_TRUE(log.contains("CRyMeshManipulator::createPointCloudMesh : error, video::EVT_TANGENTS is not supported"))
		<< log.all();
	cloud->drop();
	mesh->drop();
}

// The cloud's points worked out by hand from the generator's definition: one seed, 0 at the
// start, drawn for the points of a buffer and reset to the whole mesh's area (as an integer)
// before that buffer's shuffle, so the next buffer's points come from where the shuffle ended.
struct SCloudModel
{
	u32 Seed = 0;
	u32 value()
	{
		Seed = Seed * 214013u + 2531011u;
		return (Seed >> 16) & 0x7FFF;
	}
	f32 unit() { return f32(value()) * 3.0518509e-05f; }
	static f32 root(f32 x)
	{
		u32 bits;
		std::memcpy(&bits, &x, 4);
		bits = 0x5F3759DFu - (bits >> 1);
		f32 y;
		std::memcpy(&y, &bits, 4);
		y = y * (1.5f - 0.5f * x * y * y);
		y = y * (1.5f - 0.5f * x * y * y);
		return x * y;
	}
	//! count points on one triangle, then the shuffle with the seed reset to totalArea.
	std::vector<core::vector3df> buffer(const core::vector3df (&t)[3], u32 count, u32 totalArea)
	{
		std::vector<core::vector3df> points;
		for (u32 p = 0; p < count; ++p)
		{
			const f32 r1 = unit();
			const f32 r2 = unit();
			const f32 s = root(r1);
			points.push_back(t[0] * (1.f - s) + t[1] * (s * (1.f - r2)) + t[2] * (s * r2));
		}
		Seed = totalArea;
		for (u32 k = 0; k < count; ++k)
			std::swap(points[k], points[(u32)(value() * ((count - 1) / 32767.0))]);
		return points;
	}
};

// Two buffers of areas 3 and 2.5 share 100 points as 54 and 45 plus the missing one; both
// shuffled clouds hold the points the model gives, in its order.
TEST(MeshManipulatorPointCloud, ShuffledBuffersFollowOneSeed)
{
	const core::vector3df t0[3] = { { 0, 0, 0 }, { 3, 0, 0 }, { 0, 2, 0 } };
	const core::vector3df t1[3] = { { 0, 0, 1 }, { 5, 0, 1 }, { 0, 1, 1 } };
	SMesh* mesh = meshOf({ makeBuffer(EVT_STANDARD, EIT_16BIT, { t0[0], t0[1], t0[2] }, { 0, 1, 2 }),
		makeBuffer(EVT_STANDARD, EIT_16BIT, { t1[0], t1[1], t1[2] }, { 0, 1, 2 }) });
	SMesh* cloud = CRyMeshManipulator::createPointCloudMesh(mesh, 100, true);
	ASSERT_EQ(cloud->getMeshBufferCount(), 2u);

	SCloudModel model;
	const std::vector<core::vector3df> expected[2] = { model.buffer(t0, 54, 5), model.buffer(t1, 46, 5) };
	for (u32 b = 0; b < 2; ++b)
	{
		IMeshBuffer* buffer = cloud->getMeshBuffer(b);
		ASSERT_EQ(buffer->getVertexCount(), expected[b].size()) << "buffer " << b;
		const S3DVertex* v = static_cast<const S3DVertex*>(buffer->getVertices());
		for (u32 i = 0; i < expected[b].size(); ++i)
			expectNear(v[i].Pos, expected[b][i], 1e-5f, ("buffer " + std::to_string(b) + " point " + std::to_string(i)).c_str());
	}
	cloud->drop();
	mesh->drop();
}

// No surface at all (zero-area and out-of-range triangles): an empty cloud and the warning, not
// a division by zero.
TEST(MeshManipulatorPointCloud, NoSurfaceGivesAnEmptyCloud)
{
	CapturingLogger log;
	SMesh* mesh = meshOf({ makeBuffer(EVT_STANDARD, EIT_16BIT, { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } },
		{ 0, 1, 2, 0, 1, 7 }) });
	SMesh* cloud = CRyMeshManipulator::createPointCloudMesh(mesh, 100, true);
	ASSERT_NE(cloud, nullptr);
	ASSERT_EQ(cloud->getMeshBufferCount(), 1u);
	EXPECT_EQ(cloud->getMeshBuffer(0)->getVertexCount(), 0u);
	EXPECT_TRUE(log.contains("total=0 different from expected numVertices=100")) << log.all();
	EXPECT_EQ(CRyMeshManipulator::createPointCloudMesh(nullptr, 100, false), nullptr);
	cloud->drop();
	mesh->drop();
}

TEST(MeshManipulatorColours, RunningIndexAcrossBuffers)
{
	SMesh* mesh = meshOf({
		makeBuffer(EVT_STANDARD, EIT_16BIT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, {}),
		makeBuffer(EVT_TANGENTS, EIT_32BIT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } }, {}),
	});
	CRyMeshManipulator::setVertexColorsToIndex(mesh);
	for (u32 i = 0; i < 3; ++i)
		EXPECT_EQ(vertexAt(mesh->getMeshBuffer(0), i).Color.color, i);
	for (u32 i = 0; i < 4; ++i)
		EXPECT_EQ(vertexAt(mesh->getMeshBuffer(1), i).Color.color, 3 + i);
	mesh->drop();
}
} // namespace
