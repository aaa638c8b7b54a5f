#include "CRyRendererManager.h"

#include "IRyManager.h"

CRyRendererManager::CRyRendererManager(irr::IrrlichtDevice* device, IRyManager* manager)
	: Device(device), Manager(manager), LastFrameInfo(device, manager ? manager->getSceneManager() : nullptr)
{
}
