// What the scene items take from their curves at a slot's time, beyond plain sampling: the camera
// in use and its field of view, point-cache and mesh frames, the cube maps an object blends, an FX
// emitter's birth rate and a camera shader's frame window. Pure functions over the description.
#ifndef RY_SCENE_SAMPLING_H_INCLUDED
#define RY_SCENE_SAMPLING_H_INCLUDED

#include "RySceneDesc.h"

//! Point-cache end behaviours ("MDD" "endBehavior").
enum E_RY_POINT_CACHE_END
{
	RY_POINT_CACHE_CLAMP = 0,
	RY_POINT_CACHE_LOOP = 1,
	RY_POINT_CACHE_RESET = 2,
	RY_POINT_CACHE_PING_PONG = 3
};

//! Index of the camera in use: "renderCamera" sampled as a step curve at t (interpolated when
//! `interpolated` is set, as for single-object animation), truncated and clamped to the cameras.
//! 0 without the entry or without cameras; NaN gives camera 0.
int rySceneCameraIndex(const SRySceneDesc* desc, float t, int interpolated = 0);
//! Field of view in degrees: 2 x atan(width / (height x zoom)), zoom = "zoomFactor" at t and the
//! size from "resolution" (640 x 480 when absent or not positive).
float rySceneCameraFov(const SRySceneCamera* camera, float t);

//! A point-cache time w (seconds) brought into a cache of length `length` by the end behaviour.
//! A length that is not positive, or a w that is not finite, gives 0.
float ryScenePointCacheTime(float w, float length, int endBehavior);
//! The mesh frame of a point cache at time w: (frameCount - 1) x w / lastFrameTime, within
//! [0, frameCount - 1]; 0 for one frame or a last frame time that is not positive.
float ryScenePointCacheFrame(float w, int frameCount, float lastFrameTime);
//! The point-cache time of an object at t: "times" at t, brought into "mddTotalTime".
float rySceneObjectPointCacheTime(const SRySceneObject* object, float t);
//! The frame of an object without a point cache: f within [0, frameCount - 1].
float rySceneMeshFrame(float f, int frameCount);

//! The cube maps an object uses at a time: indices into its cube-map uses (-1 for none).
struct SRySceneCubeMapChoice
{
	s32 first;
	s32 second;
	f32 blend;
};
//! Among the uses with a known cube map, the two of highest "influence" at t (ties keep the earlier
//! use); blend = 1 - best / (best + second), 0 with one use or when |best + second| < 1e-6.
SRySceneCubeMapChoice rySceneChooseCubeMaps(const SRySceneObject* object, float t);
//! The use applied when the object is built: the first with a known cube map and both box entries,
//! else the first with a known cube map, else -1.
int rySceneInitialCubeMapUse(const SRySceneObject* object);
//! Whether a use with a known cube map has both box entries.
int rySceneObjectHasCubeMapBox(const SRySceneObject* object);
//! Whether a use names a cube map of the scene that is rendered as a lat-long map.
int rySceneObjectUsesLatLongCubeMap(const SRySceneObject* object, const SRySceneDesc* desc);

//! An emitter's entry by its key (one of RySceneFxEmitterKeys), or null.
const SRfNode* rySceneFxEmitterEntry(const SRySceneFxEmitter* emitter, const char* key);
//! "birthRate" at t, except 0 while f < "startFrame" when "fixed" is nonzero.
float rySceneFxEmitterBirthRate(const SRySceneFxEmitter* emitter, float t, float f);

//! Whether a camera shader shows at frame f: "useframe" 0 or absent, or "startframe" <= f < "endframe".
int rySceneCameraShaderVisible(const SRySceneCameraShader* shader, float f);
//! The camera shaders a slot handles: at most RY_SCENE_MAX_CAMERA_SHADERS.
int rySceneCameraShaderLimit(const SRySceneDesc* desc);

#endif
