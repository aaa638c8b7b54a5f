#include "CRyRendererManager.h"

CRyRendererManager::CRyRendererManager(irr::IrrlichtDevice* device, IRyManager* manager)
	: Device(device), Manager(manager)
{
}
