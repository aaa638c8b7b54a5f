/*
 * Builds morph-map data and applies it to a CRyMeshRY copy. CRyMeshMorphMapRY::create sizes one
 * record block per mesh buffer. fill then matches each buffer vertex's source index against the
 * morph's ascending point list and appends that point's position and normal offsets for each
 * match. ryApplyMorphMapMorphs adds each chosen morph, scaled by its weight, to the copy's
 * positions and normals with SSE arithmetic on 16-byte aligned records.
 */
#include "CRyMeshMorphMapRY.h"

#include "CRyMeshRY.h"
#include "RyLog.h"

#include <IMesh.h>
#include <IMeshBuffer.h>

#include <emmintrin.h>

using namespace irr;

bool CRyMeshBufferMorphMapRY::create(u32 capacity)
{
	// Reset first so that a failed allocation leaves a buffer with no room and no records.
	Capacity = Count = 0;
	if (!Records.allocate(capacity))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMeshBufferMorphMapRY::create: failed to alloc %d vertices", int(capacity));
		return false;
	}
	Capacity = capacity;
	return true;
}

void CRyMeshBufferMorphMapRY::append(u32 vertex, const f32* p, const f32* n)
{
	if (Count >= Capacity)
		return; // cannot happen: a vertex is matched at most once
	SRyMorphRecordRY& r = Records[Count++];
	r.Vertex = vertex;
	r.Pos[0] = p[0];
	r.Pos[1] = p[1];
	r.Pos[2] = p[2];
	// A zero fourth lane means the weighted add in ryApplyMorphMapMorphs keeps the target
	// position's w of 1 and normal's w of 0.
	r.Pos[3] = 0.0f;
	r.Normal[0] = n[0];
	r.Normal[1] = n[1];
	r.Normal[2] = n[2];
	r.Normal[3] = 0.0f;
}

void CRyMeshBufferMorphMapRY::fill(const u32* s, u32 vcount, bool ordered, u32 n, const u32* v, const f32* P, const f32* N)
{
	Count = 0;
	if (n == 0 || vcount == 0 || !s)
		return;
	if (ordered)
	{
		u32 i = 0;
		// Merge walk over two ascending lists: with s = {3, 5, 9} and v = {5, 9}, point 5 matches
		// buffer vertex 1 and point 9 matches vertex 2. Because s strictly increases, each point
		// matches at most one vertex.
		for (u32 k = 0; k < n && i < vcount; ++k)
		{
			while (i < vcount && s[i] < v[k])
				++i;
			if (i < vcount && s[i] == v[k])
				append(i, P + 3 * k, N + 3 * k);
		}
		return;
	}
	// Copies of one X-file vertex sit apart in the buffer: each vertex looks its point up, trying
	// the point after the last match first, since runs of vertices usually follow the file.
	bool haveLast = false;
	u32 last = 0;
	for (u32 i = 0; i < vcount; ++i)
	{
		u32 k = haveLast ? last + 1 : 0;
		if (k >= n || v[k] != s[i])
		{
			// Lower-bound binary search over the ascending points; n is at least 1 here, so n - 1
			// does not wrap.
			u32 lo = 0, hi = n - 1;
			while (lo < hi)
			{
				const u32 mid = lo + (hi - lo) / 2;
				if (v[mid] < s[i])
					lo = mid + 1;
				else
					hi = mid;
			}
			// lo is where s[i] would sit; a different point there means this morph does not move
			// the vertex.
			k = v[lo] == s[i] ? lo : n;
		}
		if (k < n)
		{
			append(i, P + 3 * k, N + 3 * k);
			last = k;
			haveLast = true;
		}
		else
			haveLast = false;
	}
}

bool CRyMeshMorphMapRY::create(core::array<CRyMeshMorphMapRY>& data, const scene::IMesh* mesh, u32 bufferCount,
	const bool* ordered, u32 n, const u32* indices, const f32* positions, const f32* normals)
{
	CRyMeshMorphMapRY morph;
	// Every record buffer is pushed before any block is allocated, and a failure returns before
	// data.push_back, leaving data unchanged.
	morph.Buffers.reallocate(bufferCount);
	for (u32 b = 0; b < bufferCount; ++b)
		morph.Buffers.push_back(CRyMeshBufferMorphMapRY());
	for (u32 b = 0; b < bufferCount; ++b)
	{
		// A null mesh or buffer gives a zero-capacity buffer with no records.
		const scene::IMeshBuffer* mb = mesh ? mesh->getMeshBuffer(b) : 0;
		const u32 vcount = mb ? mb->getVertexCount() : 0;
		if (!morph.Buffers[b].create(vcount))
			return false;
		if (!vcount)
			continue;
		morph.Buffers[b].fill(mb->getOriginalVerticesIndices(), vcount, ordered[b], n, indices, positions, normals);
	}
	data.push_back(morph);
	return true;
}

void ryApplyMorphMapMorphs(const TRyMorphMapData* data, CRyMeshRY& mesh, u32 count, const u32* numbers, const f32* weights)
{
	if (!data || !numbers || !weights)
		return;
	u32 skipped = 0;
	for (u32 e = 0; e < count; ++e)
	{
		const u32 number = numbers[e];
		if (number == 0 || number > data->size() || weights[e] == 0.0f)
			continue;
		const CRyMeshMorphMapRY& morph = (*data)[number - 1];
		const __m128 w = _mm_set1_ps(weights[e]);
		const u32 buffers = core::min_(morph.Buffers.size(), mesh.Buffers.size());
		for (u32 b = buffers; b < morph.Buffers.size(); ++b)
			skipped += morph.Buffers[b].Count;
		for (u32 b = 0; b < buffers; ++b)
		{
			const CRyMeshBufferMorphMapRY& records = morph.Buffers[b];
			SRyVertexRY* v = mesh.Buffers[b].Vertices.data();
			const u32 vcount = mesh.Buffers[b].VertexCount;
			for (u32 r = 0; r < records.Count; ++r)
			{
				const SRyMorphRecordRY& rec = records.Records[r];
				if (rec.Vertex >= vcount)
				{
					++skipped;
					continue;
				}
				SRyVertexRY& t = v[rec.Vertex];
				_mm_store_ps(t.Pos, _mm_add_ps(_mm_load_ps(t.Pos), _mm_mul_ps(_mm_load_ps(rec.Pos), w)));
				_mm_store_ps(t.Normal, _mm_add_ps(_mm_load_ps(t.Normal), _mm_mul_ps(_mm_load_ps(rec.Normal), w)));
			}
		}
	}
	if (skipped)
		ryEngineLog(RY_LOG_WARN, "ryApplyMorphMapMorphs: %u morph records outside the mesh skipped", skipped);
}
