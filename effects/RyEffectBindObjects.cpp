/*
 * Counts the scene root's visible mesh-like direct children in child order, mapping an index to a
 * node and a node back to its index. Both walks apply the same ryIsCountedObject test, so for
 * counted nodes the two stay each other's inverse.
 */
#include "RyEffectBindObjects.h"

#include <ISceneManager.h>

using namespace irr;

bool ryIsCountedObject(scene::ISceneNode* node)
{
	const scene::ESCENE_NODE_TYPE type = node->getType();
	// Hidden nodes are never counted, whatever their type.
	return node->isVisible() && (type == scene::ESNT_MESH || type == scene::ESNT_ANIMATED_MESH ||
		type == scene::ESCENE_NODE_TYPE(MAKE_IRR_ID('m', 'd', 'd', 'm')) ||
		type == scene::ESCENE_NODE_TYPE(MAKE_IRR_ID('m', 'o', 'r', 'p')));
}

scene::ISceneNode* ryFindRootObject(scene::ISceneManager* scene, s64 index)
{
	if (!scene || index < 0)
		return nullptr;
	s64 counted = 0;
	for (scene::ISceneNode* child : scene->getRootSceneNode()->getChildren())
		if (ryIsCountedObject(child) && counted++ == index)
			return child;
	return nullptr;
}

u32 ryRootObjectIndex(scene::ISceneManager* scene, scene::ISceneNode* node)
{
	if (!scene)
		return 0;
	u32 counted = 0;
	for (scene::ISceneNode* child : scene->getRootSceneNode()->getChildren())
	{
		if (!ryIsCountedObject(child))
			continue;
		if (child == node)
			return counted;
		++counted;
	}
	// A node not among the counted objects gets 0, as the first counted object does.
	return 0;
}
