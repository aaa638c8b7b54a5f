#include "CRySceneManager.h"

CRySceneManager::CRySceneManager(irr::IrrlichtDevice* device, IRyManager* manager)
	: Device(device), Manager(manager), SceneTime(0), SceneStartTime(0)
{
}

void CRySceneManager::setSceneTime(irr::u32 sceneTime, irr::u32 startTime)
{
	SceneTime = sceneTime;
	SceneStartTime = startTime;
}
