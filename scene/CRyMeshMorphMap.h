// Series morph data: a numbered series of meshes, each after the first one morph taken as its
// difference from the first; and the weighted application of such morphs to a mesh.
#ifndef C_RY_MESH_MORPH_MAP_H_INCLUDED
#define C_RY_MESH_MORPH_MAP_H_INCLUDED

#include <S3DVertex.h>
#include <irrArray.h>

namespace irr { namespace scene { class IMesh; } }

//! Records of one buffer: Pos, Normal, Tangent and Binormal hold offsets, Color.color the index
//! of the vertex in the buffer.
class CRyMeshBufferMorphMap
{
public:
	irr::core::array<irr::video::S3DVertexTangents> Records;
};

class CRyMeshMorphMap
{
public:
	irr::core::array<CRyMeshBufferMorphMap> Buffers;
};

typedef irr::core::array<CRyMeshMorphMap> TRyMorphSeriesData;

//! One morph per mesh after the first; null for no meshes, or (with a log line) when a mesh's
//! buffers, vertex counts or vertex types differ from the first's. The meshes are compared as
//! their vertices stand: the morph loader hands them over in their files' own space.
TRyMorphSeriesData* ryCreateMorphSeriesData(const irr::core::array<irr::scene::IMesh*>& meshes);

//! Whether two meshes have the same buffers, vertex counts and vertex types (logs the first
//! difference under the caller's name when not).
bool rySameMeshLayout(const irr::scene::IMesh* a, const irr::scene::IMesh* b, const char* caller);

//! Adds the weighted morphs to the mesh's standard, two-coordinate and tangent vertices (tangent
//! vertices also move their tangent and binormal). Skipping as for morph maps.
void ryApplyMorphSeriesMorphs(const TRyMorphSeriesData* data, irr::scene::IMesh* mesh, irr::u32 count,
	const irr::u32* numbers, const irr::f32* weights);

#endif
