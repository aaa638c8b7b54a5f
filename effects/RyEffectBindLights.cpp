/*
 * Walks the scene root's direct children in child order and keeps only visible light nodes: the
 * find stops at the index-th match, the collector appends every match.
 */
#include "RyEffectBindLights.h"

#include <ISceneManager.h>

using namespace irr;

void ryCollectRootLights(scene::ISceneManager* scene, core::array<scene::ISceneNode*>& lights)
{
	if (!scene)
		return;
	for (scene::ISceneNode* child : scene->getRootSceneNode()->getChildren())
		if (child->isVisible() && child->getType() == scene::ESNT_LIGHT)
			lights.push_back(child);
}

scene::ILightSceneNode* ryFindRootLight(scene::ISceneManager* scene, s32 index)
{
	if (!scene || index < 0)
		return nullptr;
	s32 counted = 0;
	for (scene::ISceneNode* child : scene->getRootSceneNode()->getChildren())
		if (child->isVisible() && child->getType() == scene::ESNT_LIGHT && counted++ == index)
			return static_cast<scene::ILightSceneNode*>(child);
	return nullptr;
}
