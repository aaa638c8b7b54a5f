// A scene's items made through the flat API under their slot's IDs, and animated from their curves
// at the slot's time. Items that cannot be made are left out with a message; engine calls on IDs
// that do not exist report through the API itself.
#ifndef RY_SCENE_ITEMS_H_INCLUDED
#define RY_SCENE_ITEMS_H_INCLUDED

#include "RySceneSlots.h"
#include "RySceneTime.h"

// Creation.
int ryBuildSceneObject(int id, const SRfNode* node, const SRySceneObject* object, SRySceneSlot* slot, int reuse,
                       int allowClone);
void rySetupSceneObject(int id, const SRfNode* node, const SRySceneObject* object, const SRySceneSlot* slot);
void ryApplySceneSurfaces(int id, const SRfNode* node, const SRySceneObject* object);
void ryApplySceneObjectCubeMaps(int id, const SRySceneObject* object, const SRySceneSlot* slot, float t, int first,
                                int second, float blend);
void ryBuildSceneLight(int id, const SRfNode* node, const SRySceneLight* light);
int ryBuildSceneFxEmitter(int id, const SRfNode* node, const SRySceneSlot* slot, int index);
void rySetupSceneFxEmitter(int id, const SRfNode* node, const SRySceneFxEmitter* emitter);
void ryLinkSceneFxEmitterParent(int id, const SRfNode* node, const SRySceneSlot* slot, int index);
int ryBuildSceneCameraShader(int id, const SRySceneCameraShader* shader);
void ryBuildSceneProbes(int probesId, int count, const SRySceneProbe* probes);
int ryBuildSceneRenderer(int rendererId, int effectBase, int lightBase, const SRySceneDesc* desc);
void ryApplySceneRenderSettings(const SRySceneDesc* desc);
//! The velocity options from "CH_VELOCITY_SOLID" and "CH_VELOCITY_TRANSPARENT".
void ryApplySceneVelocityOptions(const SRySceneDesc* desc);

// Animation at t and f.
void ryAnimateSlotProcessing(SRySceneSlot* slot, const SRySceneTime& time);
//! Sets the engine camera (main slots) and answers the camera position.
void ryAnimateSlotCamera(SRySceneSlot* slot, const SRySceneTime& time, float position[3], int interpolated = 0);
void ryAnimateSlotLight(SRySceneSlot* slot, const SRySceneTime& time, int i);
void ryAnimateSlotFxEmitter(SRySceneSlot* slot, const SRySceneTime& time, int i);
void ryAnimateSlotObject(SRySceneSlot* slot, const SRySceneTime& time, int i, const float cameraPosition[3]);
void ryAnimateSlotCameraShader(SRySceneSlot* slot, const SRySceneTime& time, int i);

//! Visibility of objects and volumetric lights while a cube map or the probes render.
void ryApplySceneVisibility(const SRySceneSlot* slot, const SRySceneVisibility* visibility, int showVolumetric,
                            int clampVolumetric, float clampMax, float t);
void ryRestoreSceneVisibility(const SRySceneSlot* slot, int showVolumetric, float t);

//! Whether the object's "hide" curve hides it at t.
int rySceneObjectHiddenAt(const SRySceneObject* object, float t);

#endif
