/*
 * Implements the engine's mesh operations as static functions that read buffers by their vertex
 * and index types and either write results in place or build new meshes. Normal recalculation
 * picks a template by vertex type and then index width. The template sums unit face normals in a
 * process-wide aligned scratch array, which is made on first use and released only by freeScratch.
 * Tangent copies rebuild each buffer as tangent vertices, let the library compute tangents, then
 * repair any that are zero. Point clouds are built in passes: triangle areas, point counts in
 * proportion to area with the rounding remainder moved to one triangle, then barycentric sampling
 * and an optional shuffle, all driven by one deterministic generator.
 */
#include "CRyMeshManipulator.h"

#include "RyLog.h"

#include <IMeshManipulator.h>
#include <SMesh.h>
#include <SMeshBuffer.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <xmmintrin.h>

using namespace irr;
using namespace irr::scene;
using namespace irr::video;

namespace
{
// One __m128 per vertex: x, y, z and a zero w. Kept for the process so a point-cache frame
// allocates nothing.
__m128* NormalScratch = 0;

// Allocates the scratch once, 16-byte aligned as __m128 reads and writes need, and reuses it
// afterwards; if allocation fails the pointer stays null, so the next call tries again.
bool ensureScratch()
{
	if (!NormalScratch)
		NormalScratch = static_cast<__m128*>(
			std::aligned_alloc(16, CRyMeshManipulator::MAX_NORMAL_VERTICES * sizeof(__m128)));
	return NormalScratch != 0;
}

inline __m128 loadPoint(const core::vector3df& p)
{
	// _mm_set_ps takes its lanes from highest to lowest, so in memory order the lanes are x, y, z
	// and 0.
	return _mm_set_ps(0.f, p.Z, p.Y, p.X);
}

inline f32 squaredLength(__m128 v)
{
	alignas(16) f32 c[4];
	_mm_store_ps(c, v);
	// Only the first three lanes are summed, so the w lane never affects the length.
	return c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
}

// The estimate is only meaningful for normal, finite squared lengths; anything else (a
// degenerate triangle, an unused vertex, a NaN position) has no direction to give.
inline bool usableSquaredLength(f32 len2)
{
	// FLT_MIN is the smallest normal float: zero and subnormal lengths fail the first test,
	// infinity fails the second, and NaN fails both because every comparison with NaN is false.
	return len2 >= FLT_MIN && len2 <= FLT_MAX;
}

template <class TVertex, class TIndex>
void recalculateNormalsOf(IMeshBuffer* buffer)
{
	const u32 vertexCount = buffer->getVertexCount();
	// More vertices than MAX_NORMAL_VERTICES would overflow the scratch, so the buffer is left
	// untouched after the warning.
	if (vertexCount > CRyMeshManipulator::MAX_NORMAL_VERTICES)
	{
		ryEngineLog(RY_LOG_WARN,
			"CRyMeshManipulator::recalculateNormals : Too many vertices %d. Does not support more than 65536",
			(int)vertexCount);
		return;
	}
	if (!ensureScratch())
		return;
	// The scratch still holds the previous buffer's sums, so only the first vertexCount entries
	// are cleared; entries past them are never read.
	std::memset(NormalScratch, 0, vertexCount * sizeof(__m128));

	TVertex* vertices = static_cast<TVertex*>(buffer->getVertices());
	const TIndex* indices = reinterpret_cast<const TIndex*>(buffer->getIndices());
	// A trailing partial triangle is dropped: 8 indices give 6, which is two triangles. A buffer
	// with no index array sums no faces, so every normal stays as it was.
	const u32 indexCount = indices ? buffer->getIndexCount() / 3 * 3 : 0;
	bool outOfRange = false;
	for (u32 i = 0; i < indexCount; i += 3)
	{
		const u32 i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
		// One bad index skips the whole triangle, so its two valid vertices get nothing from it
		// either.
		if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
		{
			outOfRange = true;
			continue;
		}
		const __m128 p0 = loadPoint(vertices[i0].Pos);
		const __m128 e1 = _mm_sub_ps(loadPoint(vertices[i1].Pos), p0);
		const __m128 e2 = _mm_sub_ps(loadPoint(vertices[i2].Pos), p0);
		// Shuffle (3,0,2,1) gives y,z,x and (3,1,0,2) gives z,x,y, with w kept in lane 3. The
		// difference below is the cross product e1 x e2; for example its x lane is e1.y*e2.z -
		// e1.z*e2.y. Its w lane stays 0 because both w lanes are 0.
		const __m128 e1yzx = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 0, 2, 1));
		const __m128 e1zxy = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 1, 0, 2));
		const __m128 e2yzx = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 0, 2, 1));
		const __m128 e2zxy = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 1, 0, 2));
		const __m128 n = _mm_sub_ps(_mm_mul_ps(e1yzx, e2zxy), _mm_mul_ps(e1zxy, e2yzx));
		const f32 len2 = squaredLength(n);
		if (!usableSquaredLength(len2))
			continue;
		// Each face adds a normal of roughly unit length whatever its area; the
		// reciprocal-square-root estimate makes it approximate, not exact.
		const __m128 unit = _mm_mul_ps(n, _mm_rsqrt_ps(_mm_set1_ps(len2)));
		NormalScratch[i0] = _mm_add_ps(NormalScratch[i0], unit);
		NormalScratch[i1] = _mm_add_ps(NormalScratch[i1], unit);
		NormalScratch[i2] = _mm_add_ps(NormalScratch[i2], unit);
	}
	if (outOfRange)
		ryEngineLog(RY_LOG_WARN,
			"CRyMeshManipulator::recalculateNormals : triangles with indices past %d vertices skipped",
			(int)vertexCount);

	for (u32 k = 0; k < vertexCount; ++k)
	{
		const __m128 sum = NormalScratch[k];
		const f32 len2 = squaredLength(sum);
		if (!usableSquaredLength(len2))
			continue; // no face reached it, or they cancelled out: keep the normal it had
		alignas(16) f32 c[4];
		// This uses the same estimate, so the written normals are close to unit length but not
		// exactly so.
		_mm_store_ps(c, _mm_mul_ps(sum, _mm_rsqrt_ps(_mm_set1_ps(len2))));
		vertices[k].Normal.set(c[0], c[1], c[2]);
	}
}

template <class TVertex>
void recalculateNormalsByIndexType(IMeshBuffer* buffer)
{
	// Any index type other than 32-bit is read as 16-bit.
	if (buffer->getIndexType() == EIT_32BIT)
		recalculateNormalsOf<TVertex, u32>(buffer);
	else
		recalculateNormalsOf<TVertex, u16>(buffer);
}

// Index i of a buffer of either index width; the caller checks i against the index count.
inline u32 indexAt(const IMeshBuffer* buffer, u32 i)
{
	if (buffer->getIndexType() == EIT_32BIT)
		return reinterpret_cast<const u32*>(buffer->getIndices())[i];
	// The library's index pointer is typed for 16-bit indices, so only the 32-bit case needs the
	// cast.
	return buffer->getIndices()[i];
}

// The tangent a vertex gets when the library left it zero: the longer of N x Z and N x Y
// (N x Y on a tie), so it lies in the surface whatever the texture mapping was.
core::vector3df repairedTangent(const core::vector3df& normal)
{
	// Example: normal (0,0,1) gives c1 = 0 and c2 = (-1,0,0), so the tangent is (-1,0,0). A zero
	// normal makes both candidates zero, and the zero tangent is returned without normalising.
	core::vector3df c1 = normal.crossProduct(core::vector3df(0.f, 0.f, 1.f));
	core::vector3df c2 = normal.crossProduct(core::vector3df(0.f, 1.f, 0.f));
	core::vector3df t = c1.getLength() > c2.getLength() ? c1 : c2;
	if (t.getLength() != 0.f)
		t.normalize();
	return t;
}

// The point cloud's generator: the C runtime's classic linear congruential step, kept here so
// clouds are the same on every platform and run.
struct SPointRandom
{
	u32 Seed = 0;

	u32 nextValue()
	{
		Seed = Seed * 214013u + 2531011u;
		// Keeps bits 16 to 30 of the state, so values run from 0 to 32767.
		return (Seed >> 16) & 0x7FFF;
	}
	f32 nextUnit()
	{
		// The factor is about 1/32767, which maps 0..32767 onto 0..1 with both ends included.
		return f32(nextValue()) * 3.0518509e-05f;
	}
};

// sqrt(x) as x / sqrt(x), with the reciprocal from the bit-trick estimate and two Newton
// steps, as the clouds were first made.
f32 fastSqrt(f32 x)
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

// Holds one triangle's area, which is 0 when the triangle is invalid or its area is not finite,
// and the number of points assigned to it.
struct PolyInfo
{
	f32 Area;
	u32 PointCount;
};

// Holds, for one buffer, the overall index of its first point, its point total, and one PolyInfo
// per triangle in index order, so Polys[t] is triangle t.
struct MBInfo
{
	u32 FirstPoint = 0;
	u32 PointCount = 0;
	core::array<PolyInfo> Polys;
};

// indexAt does not check bounds, so t must be below the index count divided by three. The three
// outputs are written even when the triangle is rejected.
bool triangleIsValid(const IMeshBuffer* buffer, u32 t, u32& i0, u32& i1, u32& i2)
{
	const u32 vertexCount = buffer->getVertexCount();
	i0 = indexAt(buffer, 3 * t);
	i1 = indexAt(buffer, 3 * t + 1);
	i2 = indexAt(buffer, 3 * t + 2);
	return i0 < vertexCount && i1 < vertexCount && i2 < vertexCount;
}

template <class TVertex>
void emitPoints(const IMeshBuffer* source, const MBInfo& info, SMeshBuffer* target,
	SPointRandom& random, u32& runningIndex)
{
	const TVertex* vertices = static_cast<const TVertex*>(source->getVertices());
	for (u32 t = 0; t < info.Polys.size(); ++t)
	{
		const u32 count = info.Polys[t].PointCount;
		u32 i0, i1, i2;
		if (count == 0 || !triangleIsValid(source, t, i0, i1, i2))
			continue;
		const TVertex& v0 = vertices[i0];
		const TVertex& v1 = vertices[i1];
		const TVertex& v2 = vertices[i2];
		for (u32 p = 0; p < count; ++p)
		{
			const f32 r1 = random.nextUnit();
			const f32 r2 = random.nextUnit();
			// With s = sqrt(r1), the weights a, b and c are non-negative and sum to 1, and the
			// square root spreads points evenly over the area. Example: r1 = 0.25 and r2 = 0.5
			// give s = 0.5 and weights 0.5, 0.25 and 0.25.
			const f32 s = fastSqrt(r1);
			const f32 a = 1.f - s;
			const f32 b = s * (1.f - r2);
			const f32 c = s * r2;
			S3DVertex out;
			out.Pos = v0.Pos * a + v1.Pos * b + v2.Pos * c;
			out.Normal = v0.Normal * a + v1.Normal * b + v2.Normal * c;
			if (out.Normal.getLength() != 0.f)
				out.Normal.normalize();
			out.TCoords = v0.TCoords * a + v1.TCoords * b + v2.TCoords * c;
			// The running index is packed into the colour's 32 bits and continues across buffers,
			// so each colour gives the point's place in the whole cloud.
			out.Color = SColor(runningIndex++);
			target->Vertices.push_back(out);
		}
	}
}

const char* const TangentCloudError =
	"CRyMeshManipulator::createPointCloudMesh : error, video::EVT_TANGENTS is not supported\n";
} // namespace

void CRyMeshManipulator::recalculateNormals(IMesh* mesh)
{
	if (!mesh)
		return;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		recalculateNormals(mesh->getMeshBuffer(b));
}

void CRyMeshManipulator::recalculateNormals(IMeshBuffer* buffer)
{
	if (!buffer)
		return;
	switch (buffer->getVertexType())
	{
	case EVT_STANDARD:
		recalculateNormalsByIndexType<S3DVertex>(buffer);
		break;
	case EVT_2TCOORDS:
		recalculateNormalsByIndexType<S3DVertex2TCoords>(buffer);
		break;
	case EVT_TANGENTS:
		recalculateNormalsByIndexType<S3DVertexTangents>(buffer);
		break;
	default:
		break;
	}
}

SMesh* CRyMeshManipulator::createMeshWithTangents(IMeshManipulator* manipulator, IMesh* mesh,
	bool keepSecondUV)
{
	if (!mesh || !manipulator)
		return 0;

	SMesh* result = new SMesh();
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
	{
		const IMeshBuffer* source = mesh->getMeshBuffer(b);
		SMeshBufferTangents* target = new SMeshBufferTangents();
		target->Material = source->getMaterial();
		// Any index type other than 32-bit becomes 16-bit, which matches how the indices are
		// copied below.
		target->IndexType = source->getIndexType() == EIT_32BIT ? EIT_32BIT : EIT_16BIT;
		target->MaterialUVs = source->getMaterialUVs();
		target->MaterialUVChannels = source->getMaterialUVChannels();

		const u32 vertexCount = source->getVertexCount();
		switch (source->getVertexType())
		{
		case EVT_STANDARD:
		{
			const S3DVertex* v = static_cast<const S3DVertex*>(source->getVertices());
			target->Vertices.reallocate(vertexCount);
			for (u32 i = 0; i < vertexCount; ++i)
				target->Vertices.push_back(S3DVertexTangents(v[i].Pos, v[i].Normal, v[i].Color,
					v[i].TCoords, core::vector3df(0.f), core::vector3df(0.f)));
			break;
		}
		case EVT_2TCOORDS:
		{
			const S3DVertex2TCoords* v = static_cast<const S3DVertex2TCoords*>(source->getVertices());
			target->Vertices.reallocate(vertexCount);
			for (u32 i = 0; i < vertexCount; ++i)
				target->Vertices.push_back(S3DVertexTangents(v[i].Pos, v[i].Normal, v[i].Color,
					v[i].TCoords, core::vector3df(0.f), core::vector3df(0.f)));
			break;
		}
		case EVT_TANGENTS:
		{
			const S3DVertexTangents* v = static_cast<const S3DVertexTangents*>(source->getVertices());
			target->Vertices.reallocate(vertexCount);
			for (u32 i = 0; i < vertexCount; ++i)
				target->Vertices.push_back(v[i]);
			break;
		}
		default:
			break;
		}

		const u32 indexCount = source->getIndexCount();
		if (target->IndexType == EIT_32BIT)
		{
			const u32* indices = reinterpret_cast<const u32*>(source->getIndices());
			target->Indices32.reallocate(indexCount);
			for (u32 i = 0; i < indexCount; ++i)
				target->Indices32.push_back(indices[i]);
		}
		else
		{
			const u16* indices = source->getIndices();
			target->Indices.reallocate(indexCount);
			for (u32 i = 0; i < indexCount; ++i)
				target->Indices.push_back(indices[i]);
		}

		target->recalculateBoundingBox();
		result->addMeshBuffer(target);
		// The mesh has grabbed the buffer, so after this drop the mesh is its only holder.
		target->drop();
	}
	result->recalculateBoundingBox();

	// The three false flags tell the library not to recalculate normals, not to smooth and not to
	// weight by angle, so the copied normals are kept.
	manipulator->recalculateTangents(result, false, false, false);

	for (u32 b = 0; b < result->getMeshBufferCount(); ++b)
	{
		SMeshBufferTangents* target = static_cast<SMeshBufferTangents*>(result->getMeshBuffer(b));
		for (u32 i = 0; i < target->Vertices.size(); ++i)
		{
			S3DVertexTangents& v = target->Vertices[i];
			// Only an exactly zero tangent is repaired; a very small one is kept.
			if (v.Tangent.X == 0.f && v.Tangent.Y == 0.f && v.Tangent.Z == 0.f)
			{
				ryEngineLog(RY_LOG_INFO, "Fix null tangent (mb %d vertex %d)", (int)b, (int)i);
				v.Tangent = repairedTangent(v.Normal);
			}
		}

		const IMeshBuffer* source = mesh->getMeshBuffer(b);
		// The copy kept vertex order and count, so vertex i of the copy is vertex i of the source
		// and TCoords2 can be paired by index. The binormal's z keeps the library's value.
		if (keepSecondUV && source->getVertexType() == EVT_2TCOORDS)
		{
			const S3DVertex2TCoords* v = static_cast<const S3DVertex2TCoords*>(source->getVertices());
			for (u32 i = 0; i < target->Vertices.size(); ++i)
			{
				target->Vertices[i].Binormal.X = v[i].TCoords2.X;
				target->Vertices[i].Binormal.Y = v[i].TCoords2.Y;
			}
		}
	}
	return result;
}

SMesh* CRyMeshManipulator::createPointCloudMesh(IMesh* mesh, u32 numPoints, bool shuffle)
{
	if (!mesh)
		return 0;

	const u32 bufferCount = mesh->getMeshBufferCount();
	core::array<MBInfo> infos;
	infos.reallocate(bufferCount);
	for (u32 b = 0; b < bufferCount; ++b)
		infos.push_back(MBInfo());
	f32 totalArea = 0.f;
	for (u32 b = 0; b < bufferCount; ++b)
	{
		const IMeshBuffer* buffer = mesh->getMeshBuffer(b);
		MBInfo& info = infos[b];
		info.FirstPoint = 0;
		info.PointCount = 0;
		const u32 triangles = buffer->getIndexCount() / 3;
		info.Polys.reallocate(triangles);
		for (u32 t = 0; t < triangles; ++t)
		{
			PolyInfo poly = { 0.f, 0 };
			u32 i0, i1, i2;
			// A triangle that points past the vertices has no surface to carry points.
			if (triangleIsValid(buffer, t, i0, i1, i2))
			{
				const core::vector3df p0 = buffer->getPosition(i0);
				poly.Area = 0.5f *
					(buffer->getPosition(i1) - p0).crossProduct(buffer->getPosition(i2) - p0).getLength();
				// Huge or NaN positions give an infinite or NaN area; counting it as 0 keeps
				// totalArea usable.
				if (!std::isfinite(poly.Area))
					poly.Area = 0.f;
			}
			info.Polys.push_back(poly);
			totalArea += poly.Area;
		}
	}

	// Without any surface there is nothing to spread points over: the cloud stays empty.
	const bool hasSurface = totalArea > 0.f && std::isfinite(totalArea);
	u32 assigned = 0;
	for (u32 b = 0; b < bufferCount; ++b)
	{
		MBInfo& info = infos[b];
		info.FirstPoint = assigned;
		for (u32 t = 0; t < info.Polys.size(); ++t)
		{
			PolyInfo& poly = info.Polys[t];
			// Counts are rounded down: 10 points over three triangles of area 1 gives 3 each, 9 in
			// all.
			poly.PointCount = hasSurface ? (u32)(f32(numPoints) * poly.Area / totalArea) : 0;
			info.PointCount += poly.PointCount;
		}
		assigned += info.PointCount;
	}

	if (hasSurface)
	{
		// The rounding shortfall (or excess) goes to the last triangle of the last buffer with any.
		for (s32 b = (s32)bufferCount - 1; b >= 0; --b)
		{
			MBInfo& info = infos[b];
			if (info.Polys.empty())
				continue;
			PolyInfo& last = info.Polys.getLast();
			if (assigned < numPoints)
				last.PointCount += numPoints - assigned;
			else if (assigned > numPoints)
				last.PointCount -= core::min_(last.PointCount, assigned - numPoints);
			info.PointCount = 0;
			for (u32 t = 0; t < info.Polys.size(); ++t)
				info.PointCount += info.Polys[t].PointCount;
			break;
		}
	}
	u32 total = 0;
	for (u32 b = 0; b < bufferCount; ++b)
		total += infos[b].PointCount;
	// Without a surface every count is 0, so any numPoints above 0 is reported here.
	if (total != numPoints)
		ryEngineLog(RY_LOG_WARN,
			"CRyMeshManipulator::createPointCloudMesh : Warning, total=%d different from expected numVertices=%d",
			(int)total, (int)numPoints);

	// The shuffle seed is the total area as an integer, kept within the seed's range.
	const u32 shuffleSeed = totalArea >= 4294967295.f ? 0xFFFFFFFFu :
		(hasSurface ? (u32)totalArea : 0u);

	// Seed 0 for the first buffer's points makes the cloud depend only on the inputs.
	SPointRandom random;
	u32 runningIndex = 0;
	SMesh* result = new SMesh();
	for (u32 b = 0; b < bufferCount; ++b)
	{
		const IMeshBuffer* source = mesh->getMeshBuffer(b);
		SMeshBuffer* target = new SMeshBuffer();
		target->Material = source->getMaterial();
		target->Vertices.reallocate(infos[b].PointCount);

		switch (source->getVertexType())
		{
		case EVT_STANDARD:
			emitPoints<S3DVertex>(source, infos[b], target, random, runningIndex);
			break;
		case EVT_2TCOORDS:
			emitPoints<S3DVertex2TCoords>(source, infos[b], target, random, runningIndex);
			break;
		// Tangent and other vertex types get no points, but the empty buffer is still added so
		// buffers keep the source's order.
		default:
			ryEngineLog(RY_LOG_ERROR, "%s", TangentCloudError);
			break;
		}

		if (shuffle)
		{
			if (source->getVertexType() == EVT_TANGENTS)
				ryEngineLog(RY_LOG_ERROR, "%s", TangentCloudError);
			// One generator for points and shuffles: the next buffer's points are drawn from
			// where this shuffle leaves it.
			random.Seed = shuffleSeed;
			const u32 count = target->Vertices.size();
			for (u32 k = 0; k < count; ++k)
			{
				const u32 v = random.nextValue();
				// Maps 0..32767 onto 0..count-1; with count 5, v = 16384 gives j = 2. Position k
				// swaps with j unless the two are equal.
				const u32 j = (u32)(v * ((count - 1) / 32767.0));
				if (j < count && j != k)
				{
					const S3DVertex swap = target->Vertices[k];
					target->Vertices[k] = target->Vertices[j];
					target->Vertices[j] = swap;
				}
			}
		}

		target->recalculateBoundingBox();
		result->addMeshBuffer(target);
		target->drop();
	}
	result->recalculateBoundingBox();
	return result;
}

void CRyMeshManipulator::setVertexColorsToIndex(IMesh* mesh)
{
	if (!mesh)
		return;
	// The counter is not reset for each buffer, so indices run across the whole mesh. Buffers of
	// other vertex types are skipped and do not advance it.
	u32 counter = 0;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
	{
		IMeshBuffer* buffer = mesh->getMeshBuffer(b);
		const u32 count = buffer->getVertexCount();
		switch (buffer->getVertexType())
		{
		case EVT_STANDARD:
		{
			S3DVertex* v = static_cast<S3DVertex*>(buffer->getVertices());
			for (u32 i = 0; i < count; ++i)
				v[i].Color = SColor(counter++);
			break;
		}
		case EVT_2TCOORDS:
		{
			S3DVertex2TCoords* v = static_cast<S3DVertex2TCoords*>(buffer->getVertices());
			for (u32 i = 0; i < count; ++i)
				v[i].Color = SColor(counter++);
			break;
		}
		case EVT_TANGENTS:
		{
			S3DVertexTangents* v = static_cast<S3DVertexTangents*>(buffer->getVertices());
			for (u32 i = 0; i < count; ++i)
				v[i].Color = SColor(counter++);
			break;
		}
		default:
			break;
		}
	}
}

// After this, the next normal recalculation allocates the scratch again through ensureScratch.
void CRyMeshManipulator::freeScratch()
{
	std::free(NormalScratch);
	NormalScratch = 0;
}
