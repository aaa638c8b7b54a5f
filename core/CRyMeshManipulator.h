// The engine's own mesh operations beside the engine library's mesh manipulator: fast normals
// for point-cache frames, tangent copies with repaired tangents, surface point clouds and
// vertex-index colours.
#ifndef C_RY_MESH_MANIPULATOR_H_INCLUDED
#define C_RY_MESH_MANIPULATOR_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace scene
{
class IMesh;
class IMeshBuffer;
class IMeshManipulator;
class SMesh;
}
}

class CRyMeshManipulator
{
public:
	//! Most vertices one buffer may have for the normal recalculation (its scratch size).
	static const irr::u32 MAX_NORMAL_VERTICES = 65536;

	//! Recalculates the normals of every buffer of standard, two-texture-coordinate or tangent
	//! vertices; other buffers are left alone. Null is allowed.
	static void recalculateNormals(irr::scene::IMesh* mesh);
	//! One buffer: unweighted sum of unit face normals per vertex, normalised with the
	//! processor's reciprocal-square-root estimate. Vertices that no valid triangle reaches
	//! keep their normal; triangles with an index past the vertices are skipped.
	static void recalculateNormals(irr::scene::IMeshBuffer* buffer);

	//! A copy of the mesh with tangent vertices and the library's tangents, zero tangents
	//! repaired; with keepSecondUV the second texture coordinates go into the binormal's x and y.
	//! One reference for the caller; null for a null mesh or manipulator.
	static irr::scene::SMesh* createMeshWithTangents(irr::scene::IMeshManipulator* manipulator,
		irr::scene::IMesh* mesh, bool keepSecondUV);

	//! numPoints points spread over the mesh's triangles by area, each point's colour its running
	//! index. Equal inputs give equal clouds. One reference for the caller; null for a null mesh.
	static irr::scene::SMesh* createPointCloudMesh(irr::scene::IMesh* mesh, irr::u32 numPoints,
		bool shuffle);

	//! Writes a running vertex index over all buffers into every vertex colour.
	static void setVertexColorsToIndex(irr::scene::IMesh* mesh);

	//! Frees the normal scratch buffer (the engine manager calls this last).
	static void freeScratch();
};

#endif
