// Makes the two kinds of surface.
#ifndef C_RY_SURFACE_MANAGER_H_INCLUDED
#define C_RY_SURFACE_MANAGER_H_INCLUDED

#include "IRySurfaceManager.h"

namespace irr { class IrrlichtDevice; }

class CRySurfaceManager : public IRySurfaceManager
{
public:
	//! The device is kept for the surfaces to come; not held.
	explicit CRySurfaceManager(irr::IrrlichtDevice* device) : Device(device) {}
	IRySurface* createSurfaceByName(const irr::c8* name) override;
	IRySurface* createSurface(irr::u32 type) override;

private:
	irr::IrrlichtDevice* Device;
};

#endif
