// Finds the morph-map file or numbered morph series beside a mesh file and makes the morph mesh
// that applies it.
#ifndef C_RY_MORPH_MAP_LOADER_H_INCLUDED
#define C_RY_MORPH_MAP_LOADER_H_INCLUDED

#include "CRyMeshMorphMap.h"
#include "CRyMeshMorphMapRY.h"

#include <path.h>

namespace irr
{
class IrrlichtDevice;
namespace io { class IReadFile; }
namespace scene { class IAnimatedMesh; class IMesh; }
}
class IRyMorphMesh;

class CRyMorphMapLoader
{
public:
	//! The name up to its last '.', then ".rmorph" (the whole name when it has no '.').
	static irr::io::path getMorphMapFileName(const irr::io::path& meshFileName);
	//! Series file k: the name up to its last '.', ".morph", k, then the name's extension.
	static irr::io::path getMorphSeriesFileName(const irr::io::path& meshFileName, irr::u32 k);
	static bool hasMorphSeries(irr::IrrlichtDevice* device, const irr::io::path& meshFileName);
	static bool hasMorphMap(irr::IrrlichtDevice* device, const irr::io::path& meshFileName);

	//! The mesh through the scene manager's cache, then the morph mesh of its morph-map file or,
	//! when there is none, of its series; null when neither exists or the morph mesh fails.
	static IRyMorphMesh* loadMorphMesh(irr::IrrlichtDevice* device, const irr::io::path& meshFileName);
	//! Copies of the series meshes in order (possibly none), each with its vertices where its
	//! file writes them; null when one exists but does not load. The caller drops them when done.
	static irr::core::array<irr::scene::IMesh*>* loadMorphSeries(irr::IrrlichtDevice* device,
		const irr::io::path& meshFileName, irr::scene::IAnimatedMesh* mesh);
	static IRyMorphMesh* createMorphMeshFromMorphMap(irr::IrrlichtDevice* device, const irr::io::path& meshFileName,
		irr::scene::IAnimatedMesh* mesh);
	static IRyMorphMesh* createMorphMeshFromSeries(irr::IrrlichtDevice* device, const irr::io::path& meshFileName,
		irr::scene::IAnimatedMesh* mesh);

	//! Morph-map data for the mesh from a ".rmorph" file; false with a log line when the mesh has
	//! no source vertex indices or the file is not a well-formed morph map.
	static bool createMorphMap(TRyMorphMapData*& out, irr::io::IReadFile* file, const irr::scene::IMesh* mesh);
};

#endif
