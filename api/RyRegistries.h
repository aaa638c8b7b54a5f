// The nine ID registries of the running engine (images, objects, lights, FX emitters, camera
// shaders, effects, cube maps, renderers, probes) and how their entries are released when the
// engine stops.
//
// The registries only map IDs to records; each flat-API family owns its records and knows how to
// delete one. A family registers that delete once, with ryRegisterRegistryTeardown, and the
// engine's stop then deletes every entry still in the registry, before the engine manager and the
// device go (effects, cube maps, probes and renderers hold driver objects). A family whose state
// lists IDs beside its registry (the active camera-effect list) also registers a clear function,
// called once its entries are gone, so no dead ID survives a stop.
#ifndef RY_REGISTRIES_H_INCLUDED
#define RY_REGISTRIES_H_INCLUDED

struct SRyIdTable;

//! The registries in their creation order; the stop releases them in the reverse order.
enum E_RY_REGISTRY
{
	RY_REGISTRY_IMAGES = 0,
	RY_REGISTRY_OBJECTS,
	RY_REGISTRY_LIGHTS,
	RY_REGISTRY_FX_EMITTERS,
	RY_REGISTRY_CAMERA_SHADERS,
	RY_REGISTRY_EFFECTS,
	RY_REGISTRY_CUBE_MAPS,
	RY_REGISTRY_RENDERERS,
	RY_REGISTRY_PROBES,
	RY_REGISTRY_COUNT
};

//! Slots of each registry.
const int RY_REGISTRY_IDS = 1000;

//! A family's delete by ID (its flat-API delete, e.g. "int ryDeleteObject(int id)"): releases
//! what the entry holds and frees the ID. Its answer is not read.
typedef int (*RyRegistryDeleteEntry)(int id);
//! Clears a family's own state that refers to its IDs (e.g. the active camera-effect list).
typedef void (*RyRegistryClearFamily)();

//! Registers the family of a registry: deleteEntry is called for every ID that still holds an
//! entry when the engine stops, highest ID first; clearFamily (may be null) after that, also
//! when the registry was empty. Registering again replaces the earlier functions; null for both
//! removes the registration. Registrations are process-wide and outlive engine stops, so a family
//! may register at any time before the stop, e.g. when it creates its first entry. An entry left
//! in its slot after its delete (or of a family that did not register) is logged as a WARN and
//! its slot emptied, so nothing refers to it afterwards.
void ryRegisterRegistryTeardown(E_RY_REGISTRY registry, RyRegistryDeleteEntry deleteEntry,
	RyRegistryClearFamily clearFamily);

//! The registry in the engine context; null while the engine is down or for a value outside the
//! enumeration.
SRyIdTable* ryGetRegistry(E_RY_REGISTRY registry);
//! The name used in the engine's messages ("image", "object", ..., "probes").
const char* ryGetRegistryName(E_RY_REGISTRY registry);

//! Deletes every entry of the nine registries through their families, probes first and images
//! last, then calls each family's clear function. The tables themselves stay. The engine's stop
//! calls it while the engine manager and the device still exist.
void ryReleaseRegistryEntries();
//! Destroys the registries that exist and clears their pointers in the engine context. The
//! entries are not released here (ryReleaseRegistryEntries does that first).
void ryFreeRegistries();

#endif
