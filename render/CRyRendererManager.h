// The renderer manager as the engine manager creates it: it owns the last-frame information
// that the binds read.
#ifndef C_RY_RENDERER_MANAGER_H_INCLUDED
#define C_RY_RENDERER_MANAGER_H_INCLUDED

#include "CRyLastFrameInfo.h"
#include "IRyRendererManager.h"

namespace irr { class IrrlichtDevice; }
class IRyManager;

class CRyRendererManager : public IRyRendererManager
{
public:
	//! Neither is held: the engine manager owns this manager and outlives it, as does the device.
	CRyRendererManager(irr::IrrlichtDevice* device, IRyManager* manager);

	IRyLastFrameInfo* getLastFrameInfo() override { return &LastFrameInfo; }

private:
	irr::IrrlichtDevice* Device;
	IRyManager* Manager;
	CRyLastFrameInfo LastFrameInfo;
};

#endif
