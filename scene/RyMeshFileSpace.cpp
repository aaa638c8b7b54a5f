/*
 * Copies a mesh through the manipulator and, when the source is a skinned mesh posed at load, has
 * that mesh rewrite the copy's vertices into file space.
 */
#include "RyMeshFileSpace.h"

#include <IMeshManipulator.h>
#include <ISkinnedMesh.h>
#include <SMesh.h>

using namespace irr;

const scene::ISkinnedMesh* ryPosedAtLoad(const scene::IMesh* mesh)
{
	const scene::ISkinnedMesh* skinned = dynamic_cast<const scene::ISkinnedMesh*>(mesh);
	return skinned && skinned->isPosedAtLoad() ? skinned : nullptr;
}

scene::SMesh* ryCreateFileSpaceCopy(scene::IMeshManipulator* manipulator, scene::IMesh* mesh)
{
	if (!manipulator || !mesh)
		return nullptr;
	scene::SMesh* copy = manipulator->createMeshCopy(mesh);
	// A failed copy returns null without reaching the skinned mesh.
	if (copy)
		if (const scene::ISkinnedMesh* posed = ryPosedAtLoad(mesh))
			posed->copyFileVertices(copy);
	return copy;
}
