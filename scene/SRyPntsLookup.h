// Point lookups (".rpnts"): which point of a point cache drives each X-file vertex, and per mesh
// buffer, the cache point of every buffer vertex.
#ifndef S_RY_PNTS_LOOKUP_H_INCLUDED
#define S_RY_PNTS_LOOKUP_H_INCLUDED

#include "LWLoad.h"

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <path.h>

namespace irr
{
namespace io { class IFileSystem; }
namespace scene { class IMesh; }
}

const irr::u32 ID_RPNT = ryMakeIffId('R', 'P', 'N', 'T');

//! The cache point of each vertex of one mesh buffer.
struct SRyPntsLookupMB
{
	irr::u32 VertexCount = 0;
	irr::core::array<irr::u32> Indices;
};

//! Shared by a point-cache mesh and its clones.
struct SRyPntsLookup : public virtual irr::IReferenceCounted
{
	//! One entry per mesh buffer, in buffer order.
	irr::core::array<SRyPntsLookupMB> MeshBuffers;

	//! Sizes one entry per buffer of the mesh and maps each buffer vertex, through the X-file
	//! vertex it came from, to its cache point: pnts holds numPnts cache points, one per X-file
	//! vertex. False (with a log line) for a mesh without source vertex indices or a source
	//! index not below numPnts.
	bool setup(const irr::scene::IMesh* mesh, irr::u32 numPnts, const irr::u32* pnts);

	//! Reads a point-lookup file: "FORM", a size, "RPNT", the count M and M point indices, all
	//! big-endian. False with the loader's log line when the file is missing, not a point
	//! lookup, or shorter than its count says.
	static bool readPnts(irr::io::IFileSystem* fileSystem, const irr::io::path& fileName, irr::core::array<irr::u32>& pnts);

	//! Every index must name a point of the cache; the first that does not is logged.
	static bool checkPnts(const irr::core::array<irr::u32>& pnts, irr::u32 mddNumPoints);
};

#endif
