#include "CRyLightSceneNodeExt.h"

using namespace irr;

scene::ISceneNodeAnimator* CRyLightSceneNodeExt::createClone(scene::ISceneNode* node, scene::ISceneManager*)
{
	// Only a light node can carry a light extension.
	scene::ILightSceneNode* light = node && node->getType() == scene::ESNT_LIGHT
		? static_cast<scene::ILightSceneNode*>(node) : nullptr;
	CRyLightSceneNodeExt* copy = new CRyLightSceneNodeExt(light);
	copy->Settings = Settings;
	return copy;
}
