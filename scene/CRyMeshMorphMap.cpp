/*
 * Builds and applies series morphs. ryCreateMorphSeriesData uses rySameMeshLayout to check that
 * every mesh in a series matches the first one's layout. It then stores, per later mesh and per
 * buffer, only the vertices whose geometry changed, as offsets tagged with their vertex index.
 * ryApplyMorphSeriesMorphs later adds chosen morphs, scaled by their weights, directly into a
 * mesh's vertex arrays. Both step through vertices by ryDeformableVertexPitch and read them
 * through the standard vertex's leading position and normal.
 */
#include "CRyMeshMorphMap.h"

#include "CRyMeshRY.h"
#include "RyLog.h"

#include <IMesh.h>
#include <IMeshBuffer.h>

using namespace irr;

namespace
{

// Vertex i of a buffer of any deformable type, reached by byte stride because the vertex struct
// size depends on the buffer's type; the caller keeps i below the vertex count.
const video::S3DVertex& vertexAt(const scene::IMeshBuffer* mb, u32 pitch, u32 i)
{
	return *reinterpret_cast<const video::S3DVertex*>(static_cast<const u8*>(mb->getVertices()) + size_t(i) * pitch);
}

//! Position, normal and (for tangent vertices) tangent and binormal of vertex i.
video::S3DVertexTangents vertexGeometry(const scene::IMeshBuffer* mb, u32 pitch, bool tangents, u32 i)
{
	const video::S3DVertex& v = vertexAt(mb, pitch, i);
	video::S3DVertexTangents out;
	out.Pos = v.Pos;
	out.Normal = v.Normal;
	if (tangents)
	{
		out.Tangent = static_cast<const video::S3DVertexTangents&>(v).Tangent;
		out.Binormal = static_cast<const video::S3DVertexTangents&>(v).Binormal;
	}
	return out;
}

} // namespace

bool rySameMeshLayout(const scene::IMesh* a, const scene::IMesh* b, const char* caller)
{
	// A null mesh on either side is reported as a difference in buffer count.
	if (!a || !b || a->getMeshBufferCount() != b->getMeshBufferCount())
	{
		ryEngineLog(RY_LOG_ERROR, "%s: meshes have different numbers of buffers", caller);
		return false;
	}
	for (u32 i = 0; i < a->getMeshBufferCount(); ++i)
	{
		const scene::IMeshBuffer* x = a->getMeshBuffer(i);
		const scene::IMeshBuffer* y = b->getMeshBuffer(i);
		if (!x || !y || x->getVertexCount() != y->getVertexCount() || x->getVertexType() != y->getVertexType())
		{
			ryEngineLog(RY_LOG_ERROR, "%s: buffer %u differs in vertex count or type", caller, i);
			return false;
		}
	}
	return true;
}

TRyMorphSeriesData* ryCreateMorphSeriesData(const core::array<scene::IMesh*>& meshes)
{
	if (meshes.empty() || !meshes[0])
		return 0;
	const scene::IMesh* m0 = meshes[0];
	for (u32 m = 1; m < meshes.size(); ++m)
		if (!rySameMeshLayout(m0, meshes[m], "ryCreateMorphSeriesData"))
			return 0;

	TRyMorphSeriesData* data = new TRyMorphSeriesData();
	// A vertex is recorded when it moved by about 1.2e-7 (the square root, 2^-23) or more, or when
	// any normal component changed by 0.1 or more. For example, a move of 0.001 is kept, while an
	// unmoved vertex whose normal x changed by 0.05 is dropped.
	const f32 minDistanceSq = 1.4210855e-14f; // 2^-46
	for (u32 m = 1; m < meshes.size(); ++m)
	{
		CRyMeshMorphMap morph;
		for (u32 b = 0; b < m0->getMeshBufferCount(); ++b)
		{
			// A record list is pushed for every buffer, even one skipped below, so morph buffer b
			// always lines up with mesh buffer b.
			morph.Buffers.push_back(CRyMeshBufferMorphMap());
			CRyMeshBufferMorphMap& out = morph.Buffers.getLast();
			const scene::IMeshBuffer* first = m0->getMeshBuffer(b);
			const scene::IMeshBuffer* other = meshes[m]->getMeshBuffer(b);
			const u32 pitch = ryDeformableVertexPitch(first->getVertexType());
			if (!pitch)
				continue;
			const bool tangents = first->getVertexType() == video::EVT_TANGENTS;
			for (u32 k = 0; k < first->getVertexCount(); ++k)
			{
				const video::S3DVertexTangents t0 = vertexGeometry(first, pitch, tangents, k);
				const video::S3DVertexTangents t1 = vertexGeometry(other, pitch, tangents, k);
				const core::vector3df dp = t1.Pos - t0.Pos;
				const core::vector3df dn = t1.Normal - t0.Normal;
				const f32 distanceSq = dp.X * dp.X + dp.Y * dp.Y + dp.Z * dp.Z;
				if (distanceSq < minDistanceSq && fabsf(dn.X) < 0.1f && fabsf(dn.Y) < 0.1f && fabsf(dn.Z) < 0.1f)
					continue;
				video::S3DVertexTangents r;
				r.Pos = dp;
				r.Normal = dn;
				r.Color.color = k;
				r.TCoords.set(0.0f, 0.0f);
				r.Tangent.set(0.0f, 0.0f, 0.0f);
				r.Binormal.set(0.0f, 0.0f, 0.0f);
				if (tangents)
				{
					r.Tangent = t1.Tangent - t0.Tangent;
					r.Binormal = t1.Binormal - t0.Binormal;
				}
				out.Records.push_back(r);
			}
		}
		// The morph for meshes[m] lands at index m - 1, which is why ryApplyMorphSeriesMorphs
		// takes 1-based numbers.
		data->push_back(morph);
	}
	// The array is allocated with new and belongs to the caller.
	return data;
}

void ryApplyMorphSeriesMorphs(const TRyMorphSeriesData* data, scene::IMesh* mesh, u32 count, const u32* numbers, const f32* weights)
{
	if (!data || !mesh || !numbers || !weights)
		return;
	u32 skipped = 0;
	for (u32 e = 0; e < count; ++e)
	{
		const u32 number = numbers[e];
		const f32 w = weights[e];
		// Numbers are 1-based: with three morphs, number 2 with weight 0.5 adds half of the second
		// morph's offsets, while number 0 or 4 is ignored.
		if (number == 0 || number > data->size() || w == 0.0f)
			continue;
		const CRyMeshMorphMap& morph = (*data)[number - 1];
		const u32 buffers = core::min_(morph.Buffers.size(), mesh->getMeshBufferCount());
		// Records of buffers the mesh lacks count toward the single warning logged at the end.
		for (u32 b = buffers; b < morph.Buffers.size(); ++b)
			skipped += morph.Buffers[b].Records.size();
		for (u32 b = 0; b < buffers; ++b)
		{
			scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
			const u32 pitch = mb ? ryDeformableVertexPitch(mb->getVertexType()) : 0;
			if (!pitch)
				continue;
			const bool tangents = mb->getVertexType() == video::EVT_TANGENTS;
			u8* vertices = static_cast<u8*>(mb->getVertices());
			const core::array<video::S3DVertexTangents>& records = morph.Buffers[b].Records;
			for (u32 r = 0; r < records.size(); ++r)
			{
				const video::S3DVertexTangents& rec = records[r];
				const u32 k = rec.Color.color;
				// An index recorded against a longer buffer than the one now in the mesh is
				// counted and skipped instead of written past the array.
				if (k >= mb->getVertexCount())
				{
					++skipped;
					continue;
				}
				video::S3DVertex& v = *reinterpret_cast<video::S3DVertex*>(vertices + size_t(k) * pitch);
				v.Pos += rec.Pos * w;
				v.Normal += rec.Normal * w;
				if (tangents)
				{
					video::S3DVertexTangents& t = static_cast<video::S3DVertexTangents&>(v);
					t.Tangent += rec.Tangent * w;
					t.Binormal += rec.Binormal * w;
				}
			}
		}
	}
	if (skipped)
		ryEngineLog(RY_LOG_WARN, "ryApplyMorphSeriesMorphs: %u morph records outside the mesh skipped", skipped);
}
