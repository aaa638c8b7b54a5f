// Deformable mesh copies for the engine's CPU skinning: a rest copy (positions and normals) and
// a deformable copy whose vertices also carry up to eight joint weights, posed with the
// skeleton's joint matrices into a target mesh.
#ifndef C_RY_MESH_RY_H_INCLUDED
#define C_RY_MESH_RY_H_INCLUDED

#include "RyAlignedBlock.h"

#include <S3DVertex.h>
#include <aabbox3d.h>
#include <irrArray.h>
#include <matrix4.h>

namespace irr { namespace scene { class IMesh; class ISkinnedMesh; class SMesh; } }

const irr::u32 RY_MAX_JOINT_WEIGHTS = 8;

//! Bytes between vertices of a type whose position and normal the deformers write (standard,
//! two-coordinate and tangent vertices); 0 for any other type.
irr::u32 ryDeformableVertexPitch(irr::video::E_VERTEX_TYPE type);

//! The box of a deformed mesh's vertices as they are now: every buffer's box and the mesh's
//! are recalculated from its positions.
const irr::core::aabbox3df& ryRecalculateMeshBox(irr::scene::SMesh* mesh);

struct SRyStaticVertexRY
{
	alignas(16) irr::f32 Pos[4];    // x, y, z, 1
	alignas(16) irr::f32 Normal[4]; // x, y, z, 0
};

struct SRyVertexRY
{
	alignas(16) irr::f32 Pos[4];
	alignas(16) irr::f32 Normal[4];
	alignas(16) irr::u32 WeightCount;
	//! Joint count means the identity matrix after the last joint.
	alignas(16) irr::u32 Joints[RY_MAX_JOINT_WEIGHTS];
	alignas(16) irr::f32 Weights[RY_MAX_JOINT_WEIGHTS];
};

//! Column-major as the engine library keeps its matrices (translation in 12 to 14).
struct SRyJointMatrixRY
{
	alignas(16) irr::f32 M[16];
};

class CRyStaticMeshBufferRY
{
public:
	//! n zeroed vertices; false with a log line when they cannot be allocated.
	bool create(irr::u32 n);

	irr::u32 VertexCount = 0;
	RyAlignedBlock<SRyStaticVertexRY> Vertices;
};

class CRyStaticMeshRY
{
public:
	//! One buffer per mesh buffer with its positions and normals; false when a block cannot be
	//! allocated.
	bool createBuffers(const irr::scene::IMesh* mesh);

	irr::core::array<CRyStaticMeshBufferRY> Buffers;
};

//! Where a buffer that hangs rigidly from a joint (a mesh inside an animated frame) is put on top
//! of its skinning: by the joint's global animated matrix, its normals as the library puts them
//! when it bakes such a part of a still mesh.
struct SRyRigidPlacementRY
{
	//! The joint, or -1: the buffer hangs from none.
	irr::s32 Joint = -1;
	irr::core::matrix4 Matrix;
	irr::core::matrix4 Inverse;
	bool Invertible = true;

	void set(const irr::core::matrix4& matrix);
	void place(irr::core::vector3df& pos, irr::core::vector3df& normal) const;
	//! Tangent and binormal lie in the surface: they take the matrix, made unit again.
	void placeTangents(irr::core::vector3df& tangent, irr::core::vector3df& binormal) const;
};

class CRyMeshBufferRY
{
public:
	bool create(irr::u32 n);

	irr::u32 VertexCount = 0;
	RyAlignedBlock<SRyVertexRY> Vertices;
	SRyRigidPlacementRY Rigid;
};

class CRyMeshRY
{
public:
	//! One buffer per mesh buffer with its positions and normals, no weights.
	bool createBuffers(const irr::scene::IMesh* mesh);
	//! The buffers, then the joint matrices and the joints' weights (at most eight per vertex,
	//! the first in joint order; a vertex without weights follows the identity), and the joint
	//! each buffer hangs from rigidly (the last joint that lists it, as the library takes it).
	bool create(const irr::scene::ISkinnedMesh* mesh);
	//! Positions and normals back from the rest copy; the weights stay.
	void resetFromStatic(const CRyStaticMeshRY& rest);
	//! Each joint's global animated matrix times its bind inverse, as the skeleton stands now, and
	//! the rigid buffers' joints' global animated matrices.
	void updateJointMatrices(const irr::scene::ISkinnedMesh* mesh);
	//! Skinned positions and normals into the target's vertices. Every target buffer is checked
	//! before any is written; false with a log line when one does not match. With a box, the
	//! box of the positions written (left alone when none is a number).
	bool skinMesh(irr::scene::IMesh* target, irr::core::aabbox3df* box = nullptr) const;
	//! Positions and normals as they are into the target's vertices, with the same checks.
	bool copyToMesh(irr::scene::IMesh* target, irr::core::aabbox3df* box = nullptr) const;

	irr::core::array<CRyMeshBufferRY> Buffers;
	irr::u32 JointCount = 0;
	//! JointCount + 1 matrices, the last the identity.
	RyAlignedBlock<SRyJointMatrixRY> JointMatrices;

private:
	bool checkTarget(const irr::scene::IMesh* target, const char* operation) const;
};

#endif
