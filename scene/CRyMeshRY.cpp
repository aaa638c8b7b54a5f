/*
 * Keeps CPU-side copies of a mesh for skinning and morphing. CRyStaticMeshRY holds rest positions
 * and normals. CRyMeshRY holds the same plus per-vertex joint weights, a joint matrix table whose
 * extra last slot is the identity, and each buffer's rigid joint placement. resetFromStatic
 * restores the deformable copy from the rest copy, and skinMesh blends the matrices last set by
 * updateJointMatrices. skinMesh and copyToMesh check the target's layout through checkTarget
 * before writing and gather the box of the positions they write.
 */
#include "CRyMeshRY.h"

#include "RyLog.h"

#include <IMesh.h>
#include <IMeshBuffer.h>
#include <ISkinnedMesh.h>
#include <SMesh.h>

#include <cmath>
#include <emmintrin.h>

using namespace irr;

// Only these three types are accepted because each begins with the standard vertex's position and
// normal, which the code here reaches through an S3DVertex pointer.
u32 ryDeformableVertexPitch(video::E_VERTEX_TYPE type)
{
	switch (type)
	{
	case video::EVT_STANDARD: return sizeof(video::S3DVertex);
	case video::EVT_2TCOORDS: return sizeof(video::S3DVertex2TCoords);
	case video::EVT_TANGENTS: return sizeof(video::S3DVertexTangents);
	default: return 0;
	}
}

const core::aabbox3df& ryRecalculateMeshBox(scene::SMesh* mesh)
{
	// Buffer boxes are rebuilt first, because the mesh's own box is recalculated from them.
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		mesh->getMeshBuffer(b)->recalculateBoundingBox();
	mesh->recalculateBoundingBox();
	return mesh->getBoundingBox();
}

namespace
{

//! Position and normal of every vertex of a buffer into four-lane records (w 1 and 0); other
//! vertex types leave the zeros.
template <class TVertex>
void readPositionsAndNormals(const scene::IMeshBuffer* mb, TVertex* out, u32 n)
{
	const u32 pitch = ryDeformableVertexPitch(mb->getVertexType());
	if (!pitch)
		return;
	const u8* src = static_cast<const u8*>(mb->getVertices());
	for (u32 i = 0; i < n; ++i, src += pitch)
	{
		const video::S3DVertex* v = reinterpret_cast<const video::S3DVertex*>(src);
		out[i].Pos[0] = v->Pos.X;
		out[i].Pos[1] = v->Pos.Y;
		out[i].Pos[2] = v->Pos.Z;
		out[i].Pos[3] = 1.0f;
		out[i].Normal[0] = v->Normal.X;
		out[i].Normal[1] = v->Normal.Y;
		out[i].Normal[2] = v->Normal.Z;
		out[i].Normal[3] = 0.0f;
	}
}

//! x, y, z of a four-lane vector into a vertex's position and normal without touching what
//! follows the normal (the colour of a standard vertex).
inline void writePositionAndNormal(u8* vertex, __m128 pos, __m128 normal)
{
	f32* f = reinterpret_cast<f32*>(vertex);
	_mm_storeu_ps(f, pos); // its fourth lane lands on normal x, written next
	// The normal's x and y then go to floats 3 and 4, overwriting the position's fourth lane, and
	// its z goes to float 5. Exactly the 24 bytes of position and normal are written.
	_mm_storel_pi(reinterpret_cast<__m64*>(f + 3), normal);
	_mm_store_ss(f + 5, _mm_shuffle_ps(normal, normal, _MM_SHUFFLE(2, 2, 2, 2)));
}

//! The box of the positions written, gathered as they are written.
struct SPositionBox
{
	// A position that is not a number leaves the box alone: the minimum and maximum answer
	// their second operand then.
	__m128 Low = _mm_set1_ps(HUGE_VALF);
	__m128 High = _mm_set1_ps(-HUGE_VALF);
	void add(__m128 pos)
	{
		Low = _mm_min_ps(pos, Low);
		High = _mm_max_ps(pos, High);
	}
	void store(core::aabbox3df* box) const
	{
		if (!box)
			return;
		alignas(16) f32 low[4], high[4];
		_mm_store_ps(low, Low);
		_mm_store_ps(high, High);
		// With no positions added, or only NaNs, Low stays at infinity and High at minus infinity,
		// so this test fails and the caller's box keeps its value.
		if (low[0] <= high[0] && low[1] <= high[1] && low[2] <= high[2])
		{
			box->MinEdge.set(low[0], low[1], low[2]);
			box->MaxEdge.set(high[0], high[1], high[2]);
		}
	}
};

} // namespace

void SRyRigidPlacementRY::set(const core::matrix4& matrix)
{
	Matrix = matrix;
	// place uses Inverse only when getInverse succeeded.
	Invertible = matrix.getInverse(Inverse);
}

void SRyRigidPlacementRY::place(core::vector3df& pos, core::vector3df& normal) const
{
	Matrix.transformVect(pos);
	// Normals take the inverse transpose, which keeps them upright on surfaces that the matrix
	// scales unevenly; a matrix without an inverse flattens the part, and its normals take the
	// matrix itself.
	if (Invertible)
		Inverse.inverseRotateVect(normal);
	else
		Matrix.rotateVect(normal);
	// Made unit again because the matrix can change the normal's length.
	normal.normalize();
}

void SRyRigidPlacementRY::placeTangents(core::vector3df& tangent, core::vector3df& binormal) const
{
	Matrix.rotateVect(tangent);
	tangent.normalize();
	Matrix.rotateVect(binormal);
	binormal.normalize();
}

bool CRyStaticMeshBufferRY::create(u32 n)
{
	VertexCount = 0;
	// VertexCount stays 0 when allocation fails, so loops over the buffer do nothing.
	if (!Vertices.allocate(n))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyStaticMeshBufferRY::create: failed to alloc %d vertices", int(n));
		return false;
	}
	VertexCount = n;
	return true;
}

bool CRyMeshBufferRY::create(u32 n)
{
	VertexCount = 0;
	if (!Vertices.allocate(n))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMeshBufferRY::create: failed to alloc %d vertices", int(n));
		return false;
	}
	VertexCount = n;
	return true;
}

bool CRyStaticMeshRY::createBuffers(const scene::IMesh* mesh)
{
	Buffers.clear();
	if (!mesh)
		return false;
	// push_back, not set_used: the array would leave the blocks unconstructed
	Buffers.reallocate(mesh->getMeshBufferCount());
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		Buffers.push_back(CRyStaticMeshBufferRY());
	// A buffer that fails to allocate keeps zero vertices while the rest are still filled; the
	// result reports the failure.
	bool ok = true;
	for (u32 b = 0; b < Buffers.size(); ++b)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
		const u32 n = mb ? mb->getVertexCount() : 0;
		if (!Buffers[b].create(n))
		{
			ok = false;
			continue;
		}
		if (n)
			readPositionsAndNormals(mb, Buffers[b].Vertices.data(), n);
	}
	return ok;
}

bool CRyMeshRY::createBuffers(const scene::IMesh* mesh)
{
	Buffers.clear();
	if (!mesh)
		return false;
	// push_back, not set_used: the array would leave the blocks unconstructed
	Buffers.reallocate(mesh->getMeshBufferCount());
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		Buffers.push_back(CRyMeshBufferRY());
	bool ok = true;
	for (u32 b = 0; b < Buffers.size(); ++b)
	{
		const scene::IMeshBuffer* mb = mesh->getMeshBuffer(b);
		const u32 n = mb ? mb->getVertexCount() : 0;
		if (!Buffers[b].create(n))
		{
			ok = false;
			continue;
		}
		if (n)
			readPositionsAndNormals(mb, Buffers[b].Vertices.data(), n);
	}
	return ok;
}

bool CRyMeshRY::create(const scene::ISkinnedMesh* mesh)
{
	JointCount = 0;
	// Cleared first so that any failure below leaves JointCount at 0.
	JointMatrices.free();
	if (!createBuffers(mesh))
		return false;
	const core::array<scene::ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	// One slot beyond the joints holds the identity, so a vertex with no weights can point at
	// index JointCount.
	if (!JointMatrices.allocate(size_t(joints.size()) + 1))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMeshRY::create: failed to alloc %d+1 joints", int(joints.size()));
		return false;
	}
	JointCount = joints.size();
	const core::matrix4 identity;
	for (u32 c = 0; c < 16; ++c)
		JointMatrices[JointCount].M[c] = identity[c];

	bool warned = false;
	for (u32 j = 0; j < JointCount; ++j)
	{
		const scene::ISkinnedMesh::SJoint* joint = joints[j];
		for (u32 w = 0; w < joint->Weights.size(); ++w)
		{
			const scene::ISkinnedMesh::SWeight& weight = joint->Weights[w];
			// Written as a negation so that a NaN strength is skipped along with a tiny one.
			if (!(weight.strength > 0.0001f))
				continue;
			if (weight.buffer_id >= Buffers.size() || weight.vertex_id >= Buffers[weight.buffer_id].VertexCount)
			{
				ryEngineLog(RY_LOG_WARN, "CRyMeshRY::create: weight of joint %u on MeshBuffer=%u Vertice=%u is outside the mesh, skipped",
					j, u32(weight.buffer_id), weight.vertex_id);
				continue;
			}
			SRyVertexRY& v = Buffers[weight.buffer_id].Vertices[weight.vertex_id];
			// Only the first eight weights in joint order are kept; further ones are dropped with
			// a single warning for the whole mesh.
			if (v.WeightCount < RY_MAX_JOINT_WEIGHTS)
			{
				v.Joints[v.WeightCount] = j;
				v.Weights[v.WeightCount] = weight.strength;
				++v.WeightCount;
			}
			else if (!warned)
			{
				warned = true;
				ryEngineLog(RY_LOG_WARN, "CRyMeshRY::create: Warning, too much joints > MAX %d on MeshBuffer=%d Vertice=%d",
					int(RY_MAX_JOINT_WEIGHTS), int(weight.buffer_id), int(weight.vertex_id));
			}
		}
	}
	for (u32 j = 0; j < JointCount; ++j)
	{
		const core::array<u32>& attached = joints[j]->AttachedMeshes;
		for (u32 a = 0; a < attached.size(); ++a)
			if (attached[a] < Buffers.size())
				Buffers[attached[a]].Rigid.Joint = s32(j);
	}
	for (u32 b = 0; b < Buffers.size(); ++b)
	{
		for (u32 i = 0; i < Buffers[b].VertexCount; ++i)
		{
			SRyVertexRY& v = Buffers[b].Vertices[i];
			// A vertex that no joint weighs gets the identity slot with weight 1, so skinning
			// leaves it where it is before any rigid placement.
			if (v.WeightCount == 0)
			{
				v.WeightCount = 1;
				v.Joints[0] = JointCount;
				v.Weights[0] = 1.0f;
			}
		}
	}
	return true;
}

void CRyMeshRY::resetFromStatic(const CRyStaticMeshRY& rest)
{
	const u32 buffers = core::min_(Buffers.size(), rest.Buffers.size());
	for (u32 b = 0; b < buffers; ++b)
	{
		// Only the vertices both copies have are copied; the fourth lanes (1 and 0) come along
		// with the position and normal.
		const u32 n = core::min_(Buffers[b].VertexCount, rest.Buffers[b].VertexCount);
		SRyVertexRY* dst = Buffers[b].Vertices.data();
		const SRyStaticVertexRY* src = rest.Buffers[b].Vertices.data();
		for (u32 i = 0; i < n; ++i)
		{
			_mm_store_ps(dst[i].Pos, _mm_load_ps(src[i].Pos));
			_mm_store_ps(dst[i].Normal, _mm_load_ps(src[i].Normal));
		}
	}
}

void CRyMeshRY::updateJointMatrices(const scene::ISkinnedMesh* mesh)
{
	if (!mesh || !JointMatrices.data())
		return;
	const core::array<scene::ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	// A skeleton that gained or lost joints since create cannot be mapped: the remaining
	// matrices keep their last value.
	const u32 n = core::min_(JointCount, joints.size());
	for (u32 j = 0; j < n; ++j)
	{
		core::matrix4 m(core::matrix4::EM4CONST_NOTHING);
		// Animated global matrix times bind inverse: a vertex in bind pose is taken into the
		// joint's space and back out by the joint's current pose.
		m.setbyproduct(joints[j]->GlobalAnimatedMatrix, joints[j]->GlobalInversedMatrix);
		for (u32 c = 0; c < 16; ++c)
			JointMatrices[j].M[c] = m[c];
	}
	const core::matrix4 identity;
	for (u32 c = 0; c < 16; ++c)
		JointMatrices[JointCount].M[c] = identity[c];
	// The library's own node draws these buffers by their joints' matrices; this copy holds
	// them in its vertices, where its readers see them.
	for (u32 b = 0; b < Buffers.size(); ++b)
	{
		SRyRigidPlacementRY& rigid = Buffers[b].Rigid;
		// A rigid joint beyond the joints present now keeps its last placement.
		if (rigid.Joint >= 0 && u32(rigid.Joint) < n)
			rigid.set(joints[rigid.Joint]->GlobalAnimatedMatrix);
	}
}

bool CRyMeshRY::checkTarget(const scene::IMesh* target, const char* operation) const
{
	if (!target || target->getMeshBufferCount() != Buffers.size())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMeshRY::%s: not same number of buffers", operation);
		return false;
	}
	for (u32 b = 0; b < Buffers.size(); ++b)
	{
		const scene::IMeshBuffer* mb = target->getMeshBuffer(b);
		// A zero pitch rejects vertex types that skinMesh and copyToMesh could not step through,
		// so they need no check of their own.
		if (!mb || !ryDeformableVertexPitch(mb->getVertexType()))
		{
			ryEngineLog(RY_LOG_ERROR, "CRyMeshRY::%s: unsupported vertex type %d in buffer %u", operation,
				mb ? int(mb->getVertexType()) : -1, b);
			return false;
		}
		// Equal counts keep the writers inside each target buffer, because they loop over this
		// copy's counts.
		if (mb->getVertexCount() != Buffers[b].VertexCount)
		{
			ryEngineLog(RY_LOG_ERROR, "CRyMeshRY::%s: not same number of vertices", operation);
			return false;
		}
	}
	return true;
}

bool CRyMeshRY::skinMesh(scene::IMesh* target, core::aabbox3df* box) const
{
	if (!checkTarget(target, "skinMesh"))
		return false;
	const SRyJointMatrixRY* matrices = JointMatrices.data();
	if (!matrices)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyMeshRY::skinMesh: no joint matrices");
		return false;
	}
	SPositionBox bounds;
	for (u32 b = 0; b < Buffers.size(); ++b)
	{
		scene::IMeshBuffer* mb = target->getMeshBuffer(b);
		const u32 pitch = ryDeformableVertexPitch(mb->getVertexType());
		u8* out = static_cast<u8*>(mb->getVertices());
		const SRyVertexRY* v = Buffers[b].Vertices.data();
		const SRyRigidPlacementRY* rigid = Buffers[b].Rigid.Joint >= 0 ? &Buffers[b].Rigid : nullptr;
		for (u32 i = 0, n = Buffers[b].VertexCount; i < n; ++i, out += pitch)
		{
			// The blended matrix, column by column: w0 * J[i0] + w1 * J[i1] + ...
			__m128 c0 = _mm_setzero_ps(), c1 = c0, c2 = c0, c3 = c0;
			// Clamped so that a count above eight cannot read past Joints and Weights.
			const u32 count = v[i].WeightCount < RY_MAX_JOINT_WEIGHTS ? v[i].WeightCount : RY_MAX_JOINT_WEIGHTS;
			for (u32 k = 0; k < count; ++k)
			{
				// Index JointCount reaches the identity slot that create and updateJointMatrices
				// keep.
				const f32* m = matrices[v[i].Joints[k]].M;
				const __m128 w = _mm_set1_ps(v[i].Weights[k]);
				c0 = _mm_add_ps(c0, _mm_mul_ps(w, _mm_load_ps(m)));
				c1 = _mm_add_ps(c1, _mm_mul_ps(w, _mm_load_ps(m + 4)));
				c2 = _mm_add_ps(c2, _mm_mul_ps(w, _mm_load_ps(m + 8)));
				c3 = _mm_add_ps(c3, _mm_mul_ps(w, _mm_load_ps(m + 12)));
			}
			const __m128 p = _mm_load_ps(v[i].Pos);
			const __m128 nrm = _mm_load_ps(v[i].Normal);
			// Column-major: position = x*c0 + y*c1 + z*c2 + c3, so translation applies as if w
			// were 1. For example, weight 1 on a matrix that only translates by (0, 2, 0) moves
			// (1, 0, 0) to (1, 2, 0).
			__m128 pos = _mm_add_ps(_mm_add_ps(_mm_add_ps(
				_mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0)), c0),
				_mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)), c1)),
				_mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2)), c2)), c3);
			// The normal leaves out c3, so it takes rotation and scale but no translation.
			__m128 normal = _mm_add_ps(_mm_add_ps(
				_mm_mul_ps(_mm_shuffle_ps(nrm, nrm, _MM_SHUFFLE(0, 0, 0, 0)), c0),
				_mm_mul_ps(_mm_shuffle_ps(nrm, nrm, _MM_SHUFFLE(1, 1, 1, 1)), c1)),
				_mm_mul_ps(_mm_shuffle_ps(nrm, nrm, _MM_SHUFFLE(2, 2, 2, 2)), c2));
			// A rigid buffer's skinned result then goes through its joint's current global matrix,
			// in scalar code through place.
			if (rigid)
			{
				alignas(16) f32 p4[4], n4[4];
				_mm_store_ps(p4, pos);
				_mm_store_ps(n4, normal);
				core::vector3df rp(p4[0], p4[1], p4[2]), rn(n4[0], n4[1], n4[2]);
				rigid->place(rp, rn);
				pos = _mm_setr_ps(rp.X, rp.Y, rp.Z, 1.0f);
				normal = _mm_setr_ps(rn.X, rn.Y, rn.Z, 0.0f);
			}
			writePositionAndNormal(out, pos, normal);
			bounds.add(pos);
		}
		// Marks the vertex data as changed so that any hardware copy is refreshed.
		mb->setDirty(scene::EBT_VERTEX);
	}
	bounds.store(box);
	return true;
}

bool CRyMeshRY::copyToMesh(scene::IMesh* target, core::aabbox3df* box) const
{
	if (!checkTarget(target, "copyToMesh"))
		return false;
	// No matrices are applied here: the copy's current positions and normals, such as those left
	// by resetFromStatic and morphs, go straight into the target.
	SPositionBox bounds;
	for (u32 b = 0; b < Buffers.size(); ++b)
	{
		scene::IMeshBuffer* mb = target->getMeshBuffer(b);
		const u32 pitch = ryDeformableVertexPitch(mb->getVertexType());
		u8* out = static_cast<u8*>(mb->getVertices());
		const SRyVertexRY* v = Buffers[b].Vertices.data();
		for (u32 i = 0, n = Buffers[b].VertexCount; i < n; ++i, out += pitch)
		{
			const __m128 pos = _mm_load_ps(v[i].Pos);
			writePositionAndNormal(out, pos, _mm_load_ps(v[i].Normal));
			bounds.add(pos);
		}
		mb->setDirty(scene::EBT_VERTEX);
	}
	bounds.store(box);
	return true;
}
