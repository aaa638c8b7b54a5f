// What a live update compares between a slot's description and the one read from the changed
// file. Each predicate answers 1 when the item must be built or set up again. Items are compared
// at the same index; mesh files, surface effect and image files, emitter effect files, vertex
// texture names and cube-map names are compared ignoring case, all other texts exactly, and an
// absent text equals only an absent text.
#ifndef RY_SCENE_COMPARE_H_INCLUDED
#define RY_SCENE_COMPARE_H_INCLUDED

#include "RySceneDesc.h"

//! Texts compared exactly, or ignoring case; an absent text equals only an absent text.
bool rySceneSameText(const char* a, const char* b);
bool rySceneSameTextNoCase(const char* a, const char* b);

//! Both absent: 0; one absent: 1; else both evaluated at time 0: compile flags, parameter count,
//! each kind, and for textures the text and colour space.
int ryCompareSceneEffects(const SRySceneEffect* newEffect, const SRySceneEffect* oldEffect);
//! Light i: type, shadow type, falloff, flags, projection image, volumetric flag words 1 and 4,
//! volumetric colour at time 0.
int ryCompareSceneLights(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i);
//! The whole object list: the "ColorSpace8BitFiles" switch and the object count. A changed mesh
//! file is left to ryCompareSceneObjectBuild, so it rebuilds that object alone and the others keep
//! their nodes.
int ryCompareSceneObjectLists(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc);
//! Object i's mesh: "xfilename", "pointCloudCount", the point-cache file, its surfaces at time 0,
//! its cube-map uses (presence, boxes, lat-long maps) and "instanceData".
int ryCompareSceneObjectBuild(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i);
//! Object i's settings: "shadowOpts", "selectionMask", "vertexTextureName", the point-cache
//! looping mode, the instance count.
int ryCompareSceneObjectSettings(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i);
//! Whether any surface effect of object i differs (the object is kept, its surfaces re-applied).
int ryCompareSceneObjectSurfaceEffects(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i);
//! Emitter i's making: "HyperVoxel" presence, the clip file, "type", "nozzle", "name",
//! "generatorSize", the "Shader" presence and its effect file.
int ryCompareSceneFxEmitterBuild(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i);
//! Emitter i's settings: selection mask, particle size and limit, blend, clip flags and rotation,
//! colour, gradients, then its effect.
int ryCompareSceneFxEmitterSettings(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc, int i);

#endif
