// The live update's decisions: from a slot's description and the one read from the changed file,
// what to keep, what to set up again, what to rebuild and what to refuse. The plan is made before
// the slot is touched, so a slot applies a complete, checked plan or nothing.
#ifndef RY_SCENE_UPDATE_PLAN_H_INCLUDED
#define RY_SCENE_UPDATE_PLAN_H_INCLUDED

#include "RySceneDesc.h"

#include <vector>

//! What happens to one item.
enum E_RY_UPDATE_ACTION
{
	RY_UPDATE_KEEP = 0,    //!< unchanged structure: animation reads the new curves
	RY_UPDATE_SETUP = 1,   //!< set up again in place
	RY_UPDATE_PARAMS = 2,  //!< camera shader: its new parameters are applied
	RY_UPDATE_REBUILD = 3  //!< deleted and made again under the same ID
};

//! What happens to the slot's probes.
enum E_RY_PROBES_UPDATE
{
	RY_PROBES_KEEP = 0,
	RY_PROBES_MAKE,    //!< the old scene had none: made, initialised and set
	RY_PROBES_DELETE,  //!< the new scene has none
	RY_PROBES_SET,     //!< only positions or radii changed
	RY_PROBES_REFUSED  //!< texture name, texture size or count changed: probes in use stay
};

//! Shown when a live update would have to recreate probes in use.
extern const char* const RySceneProbesRefusedMessage;

struct SRySceneUpdatePlan
{
	//! New frameEnd - frameStart > 2.
	s32 animated = 0;
	//! Lights, velocity options, renderer and camera shaders belong to the main (non-extra) slot.
	s32 extra = 0;

	//! Counts differ: every light is deleted and made again (and the renderer rebuilt).
	s32 remakeAllLights = 0;
	//! Per light: KEEP or SETUP (with equal counts).
	std::vector<s32> lights;

	//! Counts or names differ: every cube map is deleted and made again.
	s32 remakeAllCubeMaps = 0;
	//! Per cube map: KEEP or REBUILD.
	std::vector<s32> cubeMaps;

	s32 probes = RY_PROBES_KEEP;

	//! "CH_VELOCITY_SOLID" or "CH_VELOCITY_TRANSPARENT" changed: set them, and rebuild all objects.
	s32 velocityChanged = 0;
	//! Every object is deleted and built again (without cloning).
	s32 rebuildAllObjects = 0;
	//! Per object: KEEP, SETUP or REBUILD.
	std::vector<s32> objects;
	//! Per object: 1 when its surfaces are applied again (every rebuilt object; a kept object
	//! whose surface effects changed).
	std::vector<s32> objectSurfaces;

	//! The old renderer and render-command effects go; the new list, if any, is built and selected.
	s32 rebuildRenderer = 0;

	//! Counts differ: every emitter is deleted, made, set up and linked again.
	s32 remakeAllFxEmitters = 0;
	//! Per emitter: KEEP, SETUP or REBUILD.
	std::vector<s32> fxEmitters;
	//! A rebuilt emitter: all parents are linked again.
	s32 relinkFxEmitterParents = 0;

	//! Counts or effect files differ: every camera shader is deleted and built again.
	s32 remakeAllCameraShaders = 0;
	//! Per camera shader (at most 20): KEEP, PARAMS or REBUILD. A KEEP or PARAMS shader whose
	//! camera effect does not exist is rebuilt when the plan is applied.
	std::vector<s32> cameraShaders;

	//! Cube maps and probes are rendered again after the update, with force = animated.
	s32 precalcCubeMaps = 0;
	s32 precalcProbes = 0;
};

//! Fills `plan` for replacing `oldDesc` by `newDesc` in a slot (`extra`: the slot holds an extra
//! scene; `noBake`: an animated scene's cube maps and probes are not rendered again unless remade).
//! 0, or -1 for a missing description.
int ryPlanSceneUpdate(SRySceneUpdatePlan* plan, const SRySceneDesc* oldDesc, const SRySceneDesc* newDesc, int extra,
                      int noBake);

#endif
