/*
 * Flat API over the probes registry. Each caller-chosen ID maps to a heap-allocated SRyProbesEntry
 * whose IRyProbes is created by the engine scene manager. ryMakeProbes must come first;
 * ryInitProbes then sizes the textures, rySetProbe places single probes, ryRenderProbes renders
 * the set through the active renderer, and rySelectProbes hands it to the scene. Calls that must
 * report a free ID go through probesOf, while ryProbesExist, rySelectProbes and ryDeleteProbes use
 * the silent findEntry. ryDeleteProbes is also the teardown the registries call at engine stop.
 */
#include "RyProbesApi.h"

#include "IRyProbes.h"
#include "IRySceneManager.h"
#include "RyApiServices.h"
#include "RyEngineContext.h"
#include "RyFrameCycle.h"
#include "RyIdTable.h"
#include "RyLog.h"
#include "RyRegistries.h"
#include "RyRegistry.h"

using namespace irr;

namespace
{
const char* const Family = "Probes";

SRyIdTable* table()
{
	return ryGetEngineContext()->probes;
}

SRyProbesEntry* findEntry(int id)
{
	return static_cast<SRyProbesEntry*>(ryRegistryFind(table(), id));
}

//! The probe set of a used ID, or null with the "does not exist" error stored.
IRyProbes* probesOf(int id)
{
	SRyProbesEntry* entry = static_cast<SRyProbesEntry*>(ryRegistryGet(table(), id, Family));
	if (!entry)
		return nullptr;
	return entry->probes;
}

IRySceneManager* engineScene()
{
	return ryApiSceneManager();
}
} // namespace

void ryMakeProbes(int id, const char* name)
{
	SRyProbesEntry* entry = new SRyProbesEntry{nullptr};
	// Registering before the probe set exists reserves the ID; on refusal the caller still owns
	// the entry, so it is freed here.
	if (!ryRegistryAdd(table(), id, entry, Family, 1))
	{
		delete entry;
		return;
	}
	ryRegisterRegistryTeardown(RY_REGISTRY_PROBES, [](int entryId) { ryDeleteProbes(entryId); return 0; }, nullptr);
	IRySceneManager* scene = engineScene();
	entry->probes = scene && name ? scene->createProbes(name) : nullptr;
	if (!entry->probes)
	{
		// Undoing the registration leaves the ID free after a failed make.
		ryRegistryRemove(table(), id);
		delete entry;
		rySetLastError(-1, "Failed to create probes");
	}
}

int ryInitProbes(int id, u32 faceSize, u32 count)
{
	IRyProbes* probes = probesOf(id);
	if (!probes)
		return -1;
	if (!probes->create(faceSize, count))
	{
		rySetLastError(-1, "Failed to init probes textures");
		return -1;
	}
	return 0;
}

void rySetProbe(int id, u32 index, f32 x, f32 y, f32 z, f32 radius)
{
	if (IRyProbes* probes = probesOf(id))
		probes->setProbe(index, core::vector3df(x, y, z), radius);
}

void ryRenderProbes(int id, bool forced)
{
	IRyProbes* probes = probesOf(id);
	if (probes && renderProbesWithActiveRenderer(probes, forced) != 0)
		rySetLastError(-1, "Failed to render probes");
}

bool ryProbesRendered(int id)
{
	IRyProbes* probes = probesOf(id);
	return probes && probes->isRendered();
}

bool ryProbesExist(int id)
{
	return findEntry(id) != nullptr;
}

void rySelectProbes(int id)
{
	IRySceneManager* scene = engineScene();
	if (!scene)
		return;
	// A negative ID skips the look-up; a missing entry passes null to the scene, which clears its
	// set.
	SRyProbesEntry* entry = id >= 0 ? findEntry(id) : nullptr;
	scene->setProbes(entry ? entry->probes : nullptr);
}

void ryDeleteProbes(int id)
{
	SRyProbesEntry* entry = findEntry(id);
	if (!entry)
		return;
	// The scene keeps its own reference while the set is selected.
	entry->probes->drop();
	ryRegistryRemove(table(), id);
	delete entry;
}
