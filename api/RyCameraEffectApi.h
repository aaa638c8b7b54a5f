// Camera effects by ID: full-screen post effects that the frame's render step runs, in
// ascending ID order, while they are shown. A free ID reports
// "Camera Effect ID %d does not exist. %s" (code 1).
#ifndef RY_CAMERA_EFFECT_API_H_INCLUDED
#define RY_CAMERA_EFFECT_API_H_INCLUDED

#include "RyActiveCameraEffects.h"

#include <irrTypes.h>

struct SRyEffectParamBlock;

//! A camera effect over a loaded effect (a new reference to it); starts hidden.
void ryMakeCameraEffect(int cameraEffectId, int effectId);
//! A camera effect compiled from the file (found in the asset folders). A compile failure is
//! "Camera Effect ID %d : Failed to compile effect %s" (code 2, also in a message box).
void ryMakeCameraEffectFromFile(int cameraEffectId, const char* file);
//! As ryMakeCameraEffectFromFile, compiled with the macros of the flags text (null: none).
void ryMakeCameraEffectFromScene(int cameraEffectId, const char* file, const char* flags);
void ryApplyCameraEffectParameters(int cameraEffectId, const SRyEffectParamBlock* block, bool withTextures);
bool ryCameraEffectExist(int cameraEffectId);
void ryShowCameraEffect(int cameraEffectId);
void ryHideCameraEffect(int cameraEffectId);
//! Hides and releases it; silent for a free ID.
void ryDeleteCameraEffect(int cameraEffectId);
//! The priority is stored for scripts; the running order is by ID alone.
void rySetCameraEffectPriority(int cameraEffectId, irr::s32 priority);

#endif
