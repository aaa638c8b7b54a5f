// The registry of run-time effects by caller-chosen ID: the engine context's effects table,
// whose used slots each hold one entry.
#ifndef RY_EFFECT_REGISTRY_H_INCLUDED
#define RY_EFFECT_REGISTRY_H_INCLUDED

#include <irrTypes.h>

class IRyEffect;

struct SRyEffectEntry
{
	irr::u32 ID;
	//! One reference held by the entry; null until the effect is loaded.
	IRyEffect* Effect;
};

//! The run-time effect of the ID, or null for a free ID or while the engine is down (no error).
IRyEffect* ryGetEffect(int effectId);

#endif
