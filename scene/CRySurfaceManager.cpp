/*
 * Turns a surface name or type code into a new Lightwave or HyperVoxels surface; the caller gets
 * the new object, and unknown names, unknown codes and null names give null.
 */
#include "CRySurfaceManager.h"

#include "CRySurfaceLightwave.h"
#include "CRySurfaceLightwaveHV.h"

#include <cstring>

using namespace irr;

IRySurface* CRySurfaceManager::createSurfaceByName(const c8* name)
{
	if (!name)
		return nullptr;
	if (std::strcmp(name, "lightwave") == 0)
		return createSurface(ERYST_LIGHTWAVE);
	if (std::strcmp(name, "lightwave_hv") == 0)
		return createSurface(ERYST_LIGHTWAVEHV);
	return nullptr;
}

IRySurface* CRySurfaceManager::createSurface(u32 type)
{
	if (type == ERYST_LIGHTWAVE)
		return new CRySurfaceLightwave();
	if (type == ERYST_LIGHTWAVEHV)
		return new CRySurfaceLightwaveHV();
	return nullptr;
}
