// Morph-map morph data: per morph and mesh buffer, the buffer vertices the morph moves with their
// position and normal offsets, found through the X-file vertex each buffer vertex came from; and
// the weighted application of morphs to a deformable copy.
#ifndef C_RY_MESH_MORPH_MAP_RY_H_INCLUDED
#define C_RY_MESH_MORPH_MAP_RY_H_INCLUDED

#include "RyAlignedBlock.h"

#include <irrArray.h>

namespace irr { namespace scene { class IMesh; } }
class CRyMeshRY;

struct SRyMorphRecordRY
{
	alignas(16) irr::u32 Vertex;     // index in the buffer
	alignas(16) irr::f32 Pos[4];     // offset, fourth lane 0
	alignas(16) irr::f32 Normal[4];
};

class CRyMeshBufferMorphMapRY
{
public:
	//! Room for capacity records (one per buffer vertex: each vertex is matched at most once);
	//! false with a log line when the block cannot be allocated.
	bool create(irr::u32 capacity);
	//! Records for the buffer vertices whose source index s[i] is one of the morph's n points v
	//! (ascending), with that point's offsets P and N (three floats each). ordered says that s
	//! strictly increases, which allows one walk instead of a search per vertex.
	void fill(const irr::u32* s, irr::u32 vcount, bool ordered, irr::u32 n, const irr::u32* v,
		const irr::f32* P, const irr::f32* N);

	irr::u32 Capacity = 0;
	irr::u32 Count = 0;
	RyAlignedBlock<SRyMorphRecordRY> Records;

private:
	void append(irr::u32 vertex, const irr::f32* p, const irr::f32* n);
};

class CRyMeshMorphMapRY
{
public:
	//! Appends one morph to data: one record buffer per mesh buffer, its offsets as the file
	//! writes them (in the mesh file's own space). False when a record block cannot be allocated
	//! (data is then left as it was).
	static bool create(irr::core::array<CRyMeshMorphMapRY>& data, const irr::scene::IMesh* mesh,
		irr::u32 bufferCount, const bool* ordered, irr::u32 n, const irr::u32* indices,
		const irr::f32* positions, const irr::f32* normals);

	irr::core::array<CRyMeshBufferMorphMapRY> Buffers;
};

typedef irr::core::array<CRyMeshMorphMapRY> TRyMorphMapData;

//! Adds the weighted morphs to the deformable copy. Entries whose number is 0 or above the
//! morph count, or whose weight is 0, are skipped; so are records outside the copy's buffers
//! (logged).
void ryApplyMorphMapMorphs(const TRyMorphMapData* data, CRyMeshRY& mesh, irr::u32 count,
	const irr::u32* numbers, const irr::f32* weights);

#endif
