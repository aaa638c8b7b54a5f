// Scene slots: up to 60 scenes loaded side by side, each owning its description and the engine
// items built from it under ID ranges its caller chose. Slots are shown, hidden, parked, animated
// at a time, precalculated and updated live from a changed file. A scene-ID report names the ID
// through the pending last error ("Invalid Scene ID %d", "Scene ID %d does not exist").
#ifndef RY_SCENE_SLOTS_H_INCLUDED
#define RY_SCENE_SLOTS_H_INCLUDED

#include "RySceneDesc.h"

const int RY_SCENE_SLOT_COUNT = 60;
const int RY_SCENE_NAME_SIZE = 256;

//! The first IDs of a scene's items, chosen by the caller of the load.
struct SRySceneIdBases
{
	s32 object, light, fxEmitter, cubeMap, probes, cameraShader, renderer, effect;
	//! Objects may be cloned from slots of the same scene name.
	s32 reuseObjects;
	//! The slot holds an extra scene: it uses the main scene's camera, lights, camera shaders,
	//! renderer and render settings.
	s32 extra;
};

//! Render-setting switches a slot last set; -1 until set.
struct SRySceneSwitches
{
	s32 glow, streak, dof, advancedDof, bloom, ssao, shadow;
	s32 aaJitter, aaLocation, aaMode, aaBlending, aaBlendingWeight, aaVelocityLimit;
	f32 aaVelocityLimitValue;
};

struct SRySceneSlot
{
	s32 inUse;
	s32 extra;
	s32 objectBase, lightBase, fxEmitterBase, cubeMapBase, probesId, cameraShaderBase, rendererId, effectBase;
	SRySceneDesc* desc;
	char name[RY_SCENE_NAME_SIZE];
	s32 cameraShaderShown[20];
	SRySceneSwitches switches;
	//! Starts at -1, so that the first animation at 0 ms resets the FX emitters.
	s32 lastMs;
	s32 liveUpdated;
};

extern SRySceneSlot rySceneSlots[RY_SCENE_SLOT_COUNT];

//! Called with the load's percentage; nonzero aborts the load.
typedef int (*RySceneLoadHook)(int percent, void* user);
void rySetLoadSceneCallback(RySceneLoadHook hook, void* user);
//! Adds message boxes for items that cannot be created (off by default).
void rySetSceneLoadMessageBoxes(int on);
int ryGetSceneLoadMessageBoxes();

//! 0, 1 when the hook aborted, -1 when it failed.
int ryLoadScene(int id, const char* path, const char* name, const SRySceneIdBases* bases);
void ryDeleteScene(int id);
//! Deletes every slot in use (the engine's stop).
void ryDeleteAllScenes();
void ryShowScene(int id);
void ryHideScene(int id);
//! Moves every object to (0, 0, -1000000) and hides the emitters and camera effects.
void ryParkScene(int id);
void ryShowSceneFxEmitters(int id);
void ryAnimateScene(int id, int ms);
void ryAnimateSceneCameraShaders(int id, int ms);
void ryAnimateSceneProcessing(int id, int ms);
void ryAnimateSceneObject(int id, int ms, int objectId);
void ryPrepareSceneRender(int id);
void ryPrecalcSceneCubeMaps(int id, int force);
void ryPrecalcSceneProbes(int id, int force);
void ryUpdateSceneRealtimeCubeMaps(int id, int ms);
//! 0, or -1 when the file cannot be read (the slot is left as it was).
int ryUpdateScene(const char* path, int id, int noBake);

int rySceneExist(int id);
int rySceneFps(int id);
int rySceneFrameStart(int id);
int rySceneFrameEnd(int id);
int rySceneIsAnimated(int id);
int rySceneAnimTimeEnd(int id);
const char* rySceneMusicName(int id);
int rySceneMusicOffset(int id);
int rySceneTotalObjects(int id);
int rySceneTotalLights(int id);
int rySceneTotalFxEmitters(int id);
int rySceneTotalCameraShaders(int id);
int rySceneTotalCubeMaps(int id);
int rySceneTotalEffects(int id);
int rySceneHasProbes(int id);
int rySceneHasRenderCommands(int id);

//! The slot in use, or null with the report (code); `freeIsInvalid` reports a free slot as invalid.
SRySceneSlot* ryGetSceneSlot(int id, int code, int freeIsInvalid = 0);

#endif
