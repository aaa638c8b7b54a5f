#include "RyCubeMapApi.h"

#include "IRyCubeMap.h"
#include "RyEngineContext.h"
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
	ryUnbindCubeMapFromObjects(entry->CubeMap);
	if (entry->CubeMap)
		entry->CubeMap->drop();
	ryRegistryRemove(cubeMaps(), cubeMapId);
	delete entry;
}

void ryDeleteAllCubeMaps()
{
	for (int id = ryRegistryHighestId(cubeMaps()); id >= 0; --id)
		ryDeleteCubeMap(id);
}
