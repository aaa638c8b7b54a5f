// The surface manager as the engine manager creates it; the surfaces it will keep come with
// the scene loader.
#ifndef C_RY_SURFACE_MANAGER_H_INCLUDED
#define C_RY_SURFACE_MANAGER_H_INCLUDED

#include "IRySurfaceManager.h"

namespace irr { class IrrlichtDevice; }

class CRySurfaceManager : public IRySurfaceManager
{
public:
	//! The device is not held.
	explicit CRySurfaceManager(irr::IrrlichtDevice* device) : Device(device) {}

private:
	irr::IrrlichtDevice* Device;
};

#endif
