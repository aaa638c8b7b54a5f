/*
 * Holds cube maps in the context's cubeMaps registry, one SRyCubeMapEntry per ID owning one
 * IRyCubeMap reference. Render, clear and the rendered query look up IDs with error reports.
 * ryGetCubeMap, the exist check and delete look up silently. Delete unbinds the map from objects
 * before dropping it.
 */
#include "RyCubeMapApi.h"

#include "IRyCubeMap.h"
#include "IRySceneManager.h"
#include "RyApiServices.h"
#include "RyApiTeardown.h"
#include "RyEngineContext.h"
#include "RyFrameCycle.h"
#include "RyLog.h"
#include "RyObjectApi.h"
#include "RyRegistry.h"

using namespace irr;

namespace
{
SRyIdTable* cubeMaps()
{
	return ryGetEngineContext()->cubeMaps;
}

IRyCubeMap* getCubeMap(int cubeMapId)
{
	SRyCubeMapEntry* entry = static_cast<SRyCubeMapEntry*>(ryRegistryGet(cubeMaps(), cubeMapId, "CubeMap", 1));
	return entry ? entry->CubeMap : nullptr;
}
} // namespace

int ryMakeCubeMap(int cubeMapId, int size, bool realTime, bool latLong, const char* name)
{
	ryRegisterFlatApiTeardowns();
	SRyCubeMapEntry* entry = new SRyCubeMapEntry{ nullptr };
	// The entry is added empty first, so a taken ID returns -1 before any cube map is made.
	if (!ryRegistryAdd(cubeMaps(), cubeMapId, entry, "CubeMap", 1))
	{
		delete entry;
		return -1;
	}
	// Real-time cube maps are rendered every frame, which a filtered one cannot afford.
	const bool filtered = !realTime && ryGetEngineContext()->reflectionFilter;
	IRySceneManager* sceneManager = ryApiSceneManager();
	// A size of zero or less, or no scene manager, leaves CubeMap null and takes the failure path,
	// which removes the entry again.
	if (sceneManager && size > 0)
		entry->CubeMap = sceneManager->createCubeMap(name ? name : "CubeMapNoName", u32(size),
			video::ECOLOR_FORMAT(getRenderTargetColorFormat()), filtered, latLong);
	if (!entry->CubeMap)
	{
		rySetLastError(-1, "Failed to create cube map");
		ryRegistryRemove(cubeMaps(), cubeMapId);
		delete entry;
		return -1;
	}
	return 0;
}

void ryRenderCubeMap(int cubeMapId, f32 x, f32 y, f32 z, u32 forced)
{
	IRyCubeMap* cubeMap = getCubeMap(cubeMapId);
	if (!cubeMap)
		return;
	// A nonzero result from the renderer becomes error -1. Any nonzero forced value counts as
	// true.
	if (renderCubeMapWithActiveRenderer(cubeMap, core::vector3df(x, y, z), forced != 0) != 0)
		rySetLastError(-1, "Failed to render cube map");
}

void ryClearCubeMap(int cubeMapId)
{
	if (IRyCubeMap* cubeMap = getCubeMap(cubeMapId))
		cubeMap->clear();
}

bool ryCubeMapRendered(int cubeMapId)
{
	IRyCubeMap* cubeMap = getCubeMap(cubeMapId);
	return cubeMap && cubeMap->isRendered();
}

bool ryCubeMapExist(int cubeMapId)
{
	// The silent lookup, so a free ID answers false without an error; stored entries always carry
	// a map, since failed creations are removed.
	return ryGetCubeMap(cubeMapId) != nullptr;
}

IRyCubeMap* ryGetCubeMap(int cubeMapId)
{
	SRyCubeMapEntry* entry = static_cast<SRyCubeMapEntry*>(ryRegistryFind(cubeMaps(), cubeMapId));
	return entry ? entry->CubeMap : nullptr;
}

void ryDeleteCubeMap(int cubeMapId)
{
	SRyCubeMapEntry* entry = static_cast<SRyCubeMapEntry*>(ryRegistryFind(cubeMaps(), cubeMapId));
	if (!entry)
		return;
	// Objects are unbound while the map is still held, before the drop below releases the entry's
	// reference.
	ryUnbindCubeMapFromObjects(entry->CubeMap);
	if (entry->CubeMap)
		entry->CubeMap->drop();
	ryRegistryRemove(cubeMaps(), cubeMapId);
	delete entry;
}

