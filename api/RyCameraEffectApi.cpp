/*
 * Keeps camera effects in the context's cameraShaders registry, one heap SRyCameraEffectEntry per
 * ID, each holding one reference to its IRyEffect. Creation either grabs an effect that is already
 * loaded or compiles one from a file with optional macros, and any failure removes the half-made
 * entry. Show and hide keep the entry's Active flag in step with the active-ID list that the
 * render step reads. Delete hides the effect before releasing it, and the teardown registered on
 * add calls delete for entries still present at engine stop.
 */
#include "RyCameraEffectApi.h"

#include "RyApiTeardown.h"
#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "RyApiServices.h"
#include "RyEffectApi.h"
#include "RyEffectMacros.h"
#include "RyEngineContext.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RyRegistry.h"
#include "RySceneDesc.h"

using namespace irr;

namespace
{
const char* const Family = "Camera Effect";

SRyIdTable* cameraEffects()
{
	return ryGetEngineContext()->cameraShaders;
}

SRyCameraEffectEntry* getEntry(int cameraEffectId)
{
	// The reporting lookup (code 1 for a free ID); ryCameraEffectExist and ryDeleteCameraEffect
	// use ryRegistryFind instead and stay silent.
	return static_cast<SRyCameraEffectEntry*>(ryRegistryGet(cameraEffects(), cameraEffectId, Family, 1));
}

SRyCameraEffectEntry* addEntry(int cameraEffectId)
{
	// Registering on every add makes sure the engine stop releases this family; repeat calls do
	// nothing.
	ryRegisterFlatApiTeardowns();
	SRyCameraEffectEntry* entry = new SRyCameraEffectEntry{ nullptr, 0, 0 };
	// If the registry refuses the ID, the entry was never stored, so it is freed here and nothing
	// else changes.
	if (!ryRegistryAdd(cameraEffects(), cameraEffectId, entry, Family, 2))
	{
		delete entry;
		return nullptr;
	}
	return entry;
}

void dropEntry(int cameraEffectId, SRyCameraEffectEntry* entry)
{
	// The ID is freed in the registry before the release, while the caller still holds the entry
	// pointer it passed in.
	ryRegistryRemove(cameraEffects(), cameraEffectId);
	if (entry->Effect)
		entry->Effect->drop();
	delete entry;
}

void makeFromFile(int cameraEffectId, const char* file, const SRyEffectMacro* macros)
{
	SRyCameraEffectEntry* entry = addEntry(cameraEffectId);
	if (!entry)
		return;
	IRyEffectManager* manager = ryApiEffectManager();
	if (manager && file)
		entry->Effect = manager->createEffect(ryFilePathKnownLocation(file), -1, macros, nullptr);
	// Covers a missing manager, a null file and a compile failure alike, so every path that ends
	// without an effect leaves the ID free again.
	if (!entry->Effect)
	{
		rySetLastErrorBox(2, "Camera Effect ID %d : Failed to compile effect %s", cameraEffectId, file ? file : "");
		dropEntry(cameraEffectId, entry);
	}
}
} // namespace

void ryMakeCameraEffect(int cameraEffectId, int effectId)
{
	IRyEffect* effect = ryGetEffect(effectId);
	if (!effect)
	{
		// This repeats the lookup with ryRegistryGet only for its error report on the effects
		// table (code 2); no camera effect is made.
		ryRegistryGet(ryGetEngineContext()->effects, effectId, "Effect", 2);
		return;
	}
	SRyCameraEffectEntry* entry = addEntry(cameraEffectId);
	if (!entry)
		return;
	// The entry takes a reference of its own, which dropEntry later releases.
	effect->grab();
	entry->Effect = effect;
}

void ryMakeCameraEffectFromFile(int cameraEffectId, const char* file)
{
	// A single all-null record ends the macro list, so the compile gets no macros.
	const SRyEffectMacro none[1] = { { nullptr, nullptr } };
	makeFromFile(cameraEffectId, file, none);
}

void ryMakeCameraEffectFromScene(int cameraEffectId, const char* file, const char* flags)
{
	char copy[RY_EFFECT_FLAGS_SIZE];
	SRyEffectMacro macros[RY_EFFECT_MACRO_RECORDS] = {};
	// The macro records are filled from flags using the local copy buffer, and makeFromFile uses
	// them within this same call.
	ryParseEffectMacros(flags, copy, sizeof(copy), macros, RY_EFFECT_MACRO_RECORDS);
	makeFromFile(cameraEffectId, file, macros);
}

void ryApplyCameraEffectParameters(int cameraEffectId, const SRyEffectParamBlock* block, bool withTextures)
{
	SRyCameraEffectEntry* entry = getEntry(cameraEffectId);
	if (!entry || !block)
		return;
	const char* file = block->filename ? block->filename : "";
	// Textures go first when asked for. Each failure is recorded with code 2, but it does not stop
	// the values pass that follows.
	if (withTextures && ryApplyEffectParamTextures(entry->Effect, block))
		rySetLastError(2, "Camera Effect ID %d: failed to set textures of shader '%s'", cameraEffectId, file);
	if (ryApplyEffectParamValues(entry->Effect, block))
		rySetLastError(2, "Camera Effect ID %d: failed to set parameters of shader '%s'", cameraEffectId, file);
}

bool ryCameraEffectExist(int cameraEffectId)
{
	return ryRegistryFind(cameraEffects(), cameraEffectId) != nullptr;
}

void ryShowCameraEffect(int cameraEffectId)
{
	SRyCameraEffectEntry* entry = getEntry(cameraEffectId);
	// The Active check keeps the ID from being appended twice to a list that removes only the
	// first occurrence.
	if (!entry || entry->Active)
		return;
	entry->Active = 1;
	ryAddActiveCameraEffect(cameraEffectId);
}

void ryHideCameraEffect(int cameraEffectId)
{
	SRyCameraEffectEntry* entry = getEntry(cameraEffectId);
	if (!entry || !entry->Active)
		return;
	// Only an entry marked Active reaches ryRemoveActiveCameraEffect, which treats an ID missing
	// from the list as an error with a message box.
	entry->Active = 0;
	ryRemoveActiveCameraEffect(cameraEffectId);
}

void ryDeleteCameraEffect(int cameraEffectId)
{
	SRyCameraEffectEntry* entry = static_cast<SRyCameraEffectEntry*>(ryRegistryFind(cameraEffects(), cameraEffectId));
	if (!entry)
		return;
	// A shown effect leaves the active list first, so the list keeps no ID whose entry is gone.
	if (entry->Active)
	{
		entry->Active = 0;
		ryRemoveActiveCameraEffect(cameraEffectId);
	}
	dropEntry(cameraEffectId, entry);
}

void rySetCameraEffectPriority(int cameraEffectId, s32 priority)
{
	if (SRyCameraEffectEntry* entry = getEntry(cameraEffectId))
		entry->Priority = priority;
}
