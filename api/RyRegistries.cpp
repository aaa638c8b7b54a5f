/*
 * Keeps the teardown functions each flat-API family registers per registry, and uses them to empty
 * the nine ID tables of the engine context when the engine stops. Families holds process-wide
 * registrations, while slotOf maps each enumeration value to the table pointer held in the
 * context, so the tables come and go with the context. ryReleaseRegistryEntries must run before
 * ryFreeRegistries: the first deletes entries through their families and clears family state, and
 * the second destroys the tables.
 */
#include "RyRegistries.h"

#include "RyEngineContext.h"
#include "RyIdTable.h"
#include "RyLog.h"

namespace
{
struct SFamily
{
	RyRegistryDeleteEntry deleteEntry;
	RyRegistryClearFamily clearFamily;
};

SFamily Families[RY_REGISTRY_COUNT];

// Indexed by E_RY_REGISTRY, so this order must match the enumeration.
const char* const Names[RY_REGISTRY_COUNT] = { "image", "object", "light", "fxemitter", "camera shader", "effect",
	"cubemap", "renderer", "probes" };

bool known(E_RY_REGISTRY registry)
{
	return registry >= RY_REGISTRY_IMAGES && registry < RY_REGISTRY_COUNT;
}

SRyIdTable** slotOf(E_RY_REGISTRY registry)
{
	SRyEngineContext* context = ryGetEngineContext();
	switch (registry)
	{
	case RY_REGISTRY_IMAGES: return &context->images;
	case RY_REGISTRY_OBJECTS: return &context->objects;
	case RY_REGISTRY_LIGHTS: return &context->lights;
	case RY_REGISTRY_FX_EMITTERS: return &context->fxEmitters;
	case RY_REGISTRY_CAMERA_SHADERS: return &context->cameraShaders;
	case RY_REGISTRY_EFFECTS: return &context->effects;
	case RY_REGISTRY_CUBE_MAPS: return &context->cubeMaps;
	case RY_REGISTRY_RENDERERS: return &context->renderers;
	case RY_REGISTRY_PROBES: return &context->probes;
	default: return nullptr;
	}
}

void releaseEntries(E_RY_REGISTRY registry)
{
	SRyIdTable* table = ryGetRegistry(registry);
	if (!table)
		return;
	const SFamily& family = Families[registry];
	int left = 0;
	// Walks down from highestId, which may exceed capacity; the check below skips those IDs.
	for (int id = table->highestId; id >= 0; --id)
	{
		if (id >= table->capacity || !table->slots[id])
			continue;
		if (family.deleteEntry)
			family.deleteEntry(id);
		// The slot is read again after the delete; one that is still filled counts as left.
		if (table->slots[id])
		{
			// Not released: at least nothing keeps pointing at it once the driver is gone.
			table->slots[id] = nullptr;
			++left;
		}
	}
	if (left)
		ryLog(RY_LOG_WARN, "engine stop: %d %s entries were not released", left, Names[registry]);
}
} // namespace

void ryRegisterRegistryTeardown(E_RY_REGISTRY registry, RyRegistryDeleteEntry deleteEntry,
	RyRegistryClearFamily clearFamily)
{
	if (!known(registry))
		return;
	Families[registry].deleteEntry = deleteEntry;
	Families[registry].clearFamily = clearFamily;
}

SRyIdTable* ryGetRegistry(E_RY_REGISTRY registry)
{
	SRyIdTable** slot = known(registry) ? slotOf(registry) : nullptr;
	return slot ? *slot : nullptr;
}

const char* ryGetRegistryName(E_RY_REGISTRY registry)
{
	return known(registry) ? Names[registry] : "";
}

void ryReleaseRegistryEntries()
{
	// Runs in reverse enumeration order, so probes are released first and images last.
	for (int r = RY_REGISTRY_COUNT - 1; r >= 0; --r)
		releaseEntries(E_RY_REGISTRY(r));
	for (int r = RY_REGISTRY_COUNT - 1; r >= 0; --r)
		if (Families[r].clearFamily)
			Families[r].clearFamily();
}

void ryFreeRegistries()
{
	for (int r = 0; r < RY_REGISTRY_COUNT; ++r)
	{
		// Every value from 0 to COUNT-1 has a case in slotOf, so the pointer is dereferenced
		// without a check.
		SRyIdTable** slot = slotOf(E_RY_REGISTRY(r));
		if (*slot)
			ryIdTableDestroy(*slot);
		*slot = nullptr;
	}
}
