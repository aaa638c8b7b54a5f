// The FX emitter nozzles of scene files and the API makers they reach. Scene files number the
// nozzles as the authoring tool does (8 and 9 follow a parent's particles), the emitter API has its
// own makers and emitter nozzle numbers; this one table joins them.
#ifndef RY_SCENE_NOZZLES_H_INCLUDED
#define RY_SCENE_NOZZLES_H_INCLUDED

#include "RySceneDesc.h"

//! The API maker that creates an emitter.
enum E_RY_EMITTER_MAKER
{
	RY_EMITTER_MAKE_BOX,             //!< ryMakeFxEmitterBox
	RY_EMITTER_MAKE_SPHERE,          //!< ryMakeFxEmitterSphere
	RY_EMITTER_MAKE_MESH_VERTICES,   //!< ryMakeFxEmitterMeshVertices
	RY_EMITTER_MAKE_MESH_NORMALS,    //!< ryMakeFxEmitterMeshNormal
	RY_EMITTER_MAKE_MESH_SURFACE,    //!< ryMakeFxEmitterMeshSurface
	RY_EMITTER_MAKE_PARTICLES,       //!< ryMakeFxEmitterParticles
	RY_EMITTER_MAKE_PARTICLES_DEATH, //!< ryMakeFxEmitterParticlesDeath
	RY_EMITTER_MAKE_MESH_STATIC      //!< ryMakeFxEmitterMeshStatic ("type" 1)
};

//! What a maker takes besides the ID and the particle image.
enum E_RY_EMITTER_SOURCE
{
	RY_EMITTER_FROM_SIZE,   //!< the generator size
	RY_EMITTER_FROM_OBJECT, //!< the object of the same slot named like the emitter
	RY_EMITTER_FROM_PARENT  //!< the parent emitter, linked once the slot's emitters exist
};

struct SRySceneNozzle
{
	s32 sceneNozzle;
	E_RY_EMITTER_MAKER maker;
	E_RY_EMITTER_SOURCE source;
	//! The emitter's own nozzle number once made.
	s32 emitterNozzle;
};

//! The entry of a scene nozzle, or null for a nozzle the engine does not support.
const SRySceneNozzle* rySceneNozzle(int sceneNozzle);
//! The entry for an emitter's "type" and "nozzle": "type" 1 is the static mesh emitter, "type" 0
//! goes by the nozzle; null when nothing is made (another type, or an unsupported nozzle).
const SRySceneNozzle* rySceneFxEmitterMaker(int type, int sceneNozzle);
//! Whether the emitter is made on an object of its slot.
int rySceneFxEmitterNeedsObject(int type, int sceneNozzle);
//! Whether the emitter is linked to a parent emitter after the slot's emitters are made.
int rySceneFxEmitterNeedsParent(int type, int sceneNozzle);

#endif
