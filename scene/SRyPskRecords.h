// Records of the ActorX skeletal formats (PSK meshes, PSA animations): little-endian chunks of
// a 32-byte header (name, type flag, record size, record count) and fixed-size records, read in
// order by position.
#ifndef S_RY_PSK_RECORDS_H_INCLUDED
#define S_RY_PSK_RECORDS_H_INCLUDED

#include <irrString.h>
#include <path.h>
#include <irrTypes.h>
#include <quaternion.h>
#include <vector3d.h>

#include <cstdint>
#include <vector>

class RyByteReader;

namespace irr
{
namespace io { class IReadFile; }
namespace scene
{

class ISkinnedMesh;

struct Point
{
	core::vector3df Pos;
};

//! A wedge: a point with texture coordinates and a material.
struct Vertex
{
	u16 PointIndex;
	f32 U, V;
	u8 MaterialIndex;
	u8 Reserved;
};

struct Triangle
{
	u16 WedgeIndex[3];
	u8 MaterialIndex;
	u8 AuxMaterialIndex;
	u32 SmoothingGroups;
};

struct Material
{
	char Name[64];
	s32 TextureIndex;
	u32 PolyFlags;
	s32 AuxMaterial;
	u32 AuxFlags;
	s32 LodBias;
	s32 LodStyle;
};

struct Bone
{
	core::stringc Name;
	u32 Flags;
	s32 NumChildren;
	s32 ParentIndex;
	core::quaternion Orientation; // x, y, z, w as stored
	core::vector3df Position;
	f32 Length;
	core::vector3df Size;
};

struct RawBoneInfluence
{
	f32 Weight;
	s32 PointIndex;
	s32 BoneIndex;
};

struct AnimInfoBinary
{
	core::stringc Name;
	f32 AnimRate;
	s32 FirstRawFrame;
	s32 NumRawFrames;
};

struct QuatAnimKey
{
	core::vector3df Position;
	core::quaternion Orientation;
	f32 Time;
};

//! Further vertices made from one point.
struct vertex_link
{
	s32 BufferIndex;
	s32 VertexIndex;
};

//! Record sizes the formats define; a chunk with another size is not read.
const u32 RY_PSK_HEADER_SIZE = 32;
const u32 RY_PSK_POINT_SIZE = 12;
const u32 RY_PSK_WEDGE_SIZE = 16;
const u32 RY_PSK_FACE_SIZE = 12;
const u32 RY_PSK_MATERIAL_SIZE = 88;
const u32 RY_PSK_BONE_SIZE = 120;
const u32 RY_PSK_WEIGHT_SIZE = 12;
const u32 RY_PSA_ANIM_SIZE = 168;
const u32 RY_PSA_KEY_SIZE = 32;

//! The most bones a chain from a root may hold: the skinned mesh walks its joint tree by
//! recursion, and a deeper tree would overflow the stack (the X loader nests no deeper either).
const u32 RY_PSK_MAX_JOINT_DEPTH = 256;

//! Whether the part after the last '.' is ext, ignoring ASCII letter case.
bool ryPskHasExtension(const io::path& filename, const char* ext);
//! The whole file; false with a log line when it cannot be read.
bool ryReadPskFileBytes(io::IReadFile* file, std::vector<u8>& bytes, const char* loader);
//! Reads a chunk header and checks that its records have the given size and all lie in the data;
//! answers the record count, or -1 with a log line (what names the chunk).
s32 ryReadPskChunkHeader(RyByteReader& r, u32 recordSize, const char* loader, const char* what);
//! The skipped first chunk of a file; false when the data is shorter than its header.
bool ryReadPskFileHeader(RyByteReader& r, const char* loader);
//! count bone records; false with a log line for a name without its NUL.
bool ryReadPskBones(RyByteReader& r, s32 count, std::vector<Bone>& bones, const char* loader);
//! One joint per bone, in order, with the bone's name, position and orientation, its local
//! matrix T * R' * S (R' = R transposed when transposeRotation), then the parent links. A
//! parent outside the bones or in a loop of parents makes the joint a root (logged). False with
//! a log line, and no joint added, when the tree is deeper than RY_PSK_MAX_JOINT_DEPTH.
bool ryAddPskJoints(ISkinnedMesh* mesh, const std::vector<Bone>& bones, bool transposeRotation, const char* loader);

} // namespace scene
} // namespace irr

#endif
