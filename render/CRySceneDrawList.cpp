/*
 * Keeps the light-node list and hands out a copy; the device is only stored.
 */
#include "CRySceneDrawList.h"

CRySceneDrawList::CRySceneDrawList(irr::IrrlichtDevice* device) : Device(device)
{
}

void CRySceneDrawList::getLightNodes(irr::core::array<irr::scene::ISceneNode*>& lights)
{
	lights = Lights;
}
