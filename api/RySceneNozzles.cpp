// The scene nozzle table.
#include "RySceneNozzles.h"

namespace
{
// Joins scene-file nozzle numbers to emitter API makers through one fixed table searched in order.
// rySceneFxEmitterMaker picks the static-mesh entry for type 1, the table for type 0, and null
// otherwise. The two Needs predicates read that entry's source, so an unknown type or nozzle
// answers 0 to both.
const SRySceneNozzle Nozzles[] = {
	{ 0, RY_EMITTER_MAKE_BOX, RY_EMITTER_FROM_SIZE, 0 },
	{ 1, RY_EMITTER_MAKE_SPHERE, RY_EMITTER_FROM_SIZE, 1 },
	{ 2, RY_EMITTER_MAKE_MESH_VERTICES, RY_EMITTER_FROM_OBJECT, 2 },
	{ 3, RY_EMITTER_MAKE_MESH_NORMALS, RY_EMITTER_FROM_OBJECT, 3 },
	{ 5, RY_EMITTER_MAKE_MESH_SURFACE, RY_EMITTER_FROM_OBJECT, 4 },
	{ 8, RY_EMITTER_MAKE_PARTICLES, RY_EMITTER_FROM_PARENT, 5 },
	{ 9, RY_EMITTER_MAKE_PARTICLES_DEATH, RY_EMITTER_FROM_PARENT, 6 },
};

// A static emitter puts one everlasting particle on each vertex of its object; it has no nozzle.
const SRySceneNozzle StaticMesh = { -1, RY_EMITTER_MAKE_MESH_STATIC, RY_EMITTER_FROM_OBJECT, -1 };
} // namespace

const SRySceneNozzle* rySceneNozzle(int sceneNozzle)
{
	for (const SRySceneNozzle& nozzle : Nozzles)
		if (nozzle.sceneNozzle == sceneNozzle)
			return &nozzle;
	// Numbers missing from the table, such as 4, 6 or 7, end here with null. Scene nozzle 5
	// instead returns the surface maker with emitter nozzle 4.
	return nullptr;
}

const SRySceneNozzle* rySceneFxEmitterMaker(int type, int sceneNozzle)
{
	if (type == 1)
		return &StaticMesh;
	if (type == 0)
		return rySceneNozzle(sceneNozzle);
	return nullptr;
}

int rySceneFxEmitterNeedsObject(int type, int sceneNozzle)
{
	const SRySceneNozzle* maker = rySceneFxEmitterMaker(type, sceneNozzle);
	// A null maker short-circuits to 0.
	return maker && maker->source == RY_EMITTER_FROM_OBJECT;
}

int rySceneFxEmitterNeedsParent(int type, int sceneNozzle)
{
	const SRySceneNozzle* maker = rySceneFxEmitterMaker(type, sceneNozzle);
	return maker && maker->source == RY_EMITTER_FROM_PARENT;
}
