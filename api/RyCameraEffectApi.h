// Camera effects by ID: full-screen post effects that the frame's render step runs, in
// ascending ID order, while they are shown. A free ID reports
// "Camera Effect ID %d does not exist. %s" (code 1).
#ifndef RY_CAMERA_EFFECT_API_H_INCLUDED
#define RY_CAMERA_EFFECT_API_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>

class IRyEffect;
struct SRyEffectParamBlock;

struct SRyCameraEffectEntry
{
	//! One reference held.
	IRyEffect* Effect;
	irr::u32 Active;
	//! Stored for scripts; the running order is by ID alone.
	irr::s32 Priority;
};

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
//! Every camera effect deleted (the engine stops); the active list is then empty.
void ryDeleteAllCameraEffects();
void rySetCameraEffectPriority(int cameraEffectId, irr::s32 priority);
//! The effects of the shown camera effects in ascending ID order (the array is emptied first).
void ryGetActiveCameraEffects(irr::core::array<IRyEffect*>& effects);
//! The IDs of the shown camera effects, as the list holds them.
const irr::core::array<irr::s32>& ryGetActiveCameraEffectIds();
void ryAddActiveCameraEffect(int cameraEffectId);
//! Takes the ID out of the list; an ID the list lacks is logged as an error with a message box.
void ryRemoveActiveCameraEffect(int cameraEffectId);

#endif
