// The camera effects shown on screen: full-screen post effects the frame's render step runs in
// ascending ID order while they are active. The camera-effect registry (the engine context's
// cameraShaders table) holds one entry per ID; this list holds the IDs of the active ones.
#ifndef RY_ACTIVE_CAMERA_EFFECTS_H_INCLUDED
#define RY_ACTIVE_CAMERA_EFFECTS_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>

class IRyEffect;

//! One used slot of the camera-effect registry.
struct SRyCameraEffectEntry
{
	//! One reference held by the entry.
	IRyEffect* Effect;
	//! Nonzero while the ID is in the active list.
	irr::u32 Active;
	irr::s32 Priority;
};

//! Appends the ID to the active list (made on first use).
void ryAddActiveCameraEffect(int id);
//! Takes the first occurrence of the ID out of the list, keeping the order of the others; an
//! ID not in the list is an error (logged with a message box).
void ryRemoveActiveCameraEffect(int id);
//! Replaces the array's content with the effects of the active IDs in ascending ID order; IDs
//! whose registry entry is gone or has no effect are passed over.
void ryGetActiveCameraEffects(irr::core::array<IRyEffect*>& effects);
//! The active IDs in the order they were shown (sorted once the effects were asked for).
const irr::core::array<irr::s32>& ryGetActiveCameraEffectIds();
//! Empties the list (engine shutdown).
void ryClearActiveCameraEffects();

#endif
