// Makes surfaces by type name or tag.
#ifndef I_RY_SURFACE_MANAGER_H_INCLUDED
#define I_RY_SURFACE_MANAGER_H_INCLUDED

#include <irrTypes.h>

class IRySurface;

class IRySurfaceManager
{
public:
	virtual ~IRySurfaceManager() = default;
	//! "lightwave" or "lightwave_hv" (exact); null for any other name. The caller owns the surface.
	virtual IRySurface* createSurfaceByName(const irr::c8* name) = 0;
	//! ERYST_LIGHTWAVE or ERYST_LIGHTWAVEHV; null for any other tag. The caller owns the surface.
	virtual IRySurface* createSurface(irr::u32 type) = 0;
};

#endif
