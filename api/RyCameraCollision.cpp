/*
 * Builds the camera's collision world lazily. ryGetCameraMetaSelector gives the camera node a meta
 * triangle selector on first need. rySetObjectCollisionOn gives each mesh object a selector of its
 * own and adds it to that meta selector. The collision-response animator that
 * ryAutomaticCameraCollisionOn puts on the camera reads the same meta selector to slide the camera
 * along those triangles.
 */
#include "RyCameraCollision.h"

#include "RyEngineContext.h"
#include "RyObjectApi.h"

#include <ICameraSceneNode.h>
#include <IMeshSceneNode.h>
#include <IMetaTriangleSelector.h>
#include <ISceneManager.h>
#include <ISceneNodeAnimatorCollisionResponse.h>

using namespace irr;

namespace
{
//! The camera's selector as the meta selector it always is here, without making one.
scene::IMetaTriangleSelector* existingMetaSelector()
{
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	// dynamic_cast answers null when the camera holds some other kind of selector, so callers then
	// see no world instead of a wrong cast.
	return camera ? dynamic_cast<scene::IMetaTriangleSelector*>(camera->getTriangleSelector()) : nullptr;
}
} // namespace

scene::IMetaTriangleSelector* ryGetCameraMetaSelector()
{
	SRyEngineContext* context = ryGetEngineContext();
	scene::ICameraSceneNode* camera = context->camera;
	if (!camera || !context->sceneManager)
		return nullptr;
	if (!camera->getTriangleSelector())
	{
		scene::IMetaTriangleSelector* meta = context->sceneManager->createMetaTriangleSelector();
		// setTriangleSelector takes its own reference, so the creation reference is dropped just
		// below and the camera node becomes the only holder.
		camera->setTriangleSelector(meta);
		if (meta)
			meta->drop();
	}
	return existingMetaSelector();
}

void ryAutomaticCameraCollisionOn(f32 radius, f32 gravity, f32 height)
{
	// Removing first means a repeated call replaces the response animator instead of stacking a
	// second one.
	ryAutomaticCameraCollisionOff();
	SRyEngineContext* context = ryGetEngineContext();
	scene::IMetaTriangleSelector* meta = ryGetCameraMetaSelector();
	if (!meta)
		return;
	// The ellipsoid has the same radius on every axis. Gravity is negated into a downward vector,
	// so gravity 9.8 gives (0, -9.8, 0), and height shifts the ellipsoid up from the node's
	// position.
	scene::ISceneNodeAnimatorCollisionResponse* animator = context->sceneManager->createCollisionResponseAnimator(
		meta, context->camera, core::vector3df(radius, radius, radius), core::vector3df(0.f, -gravity, 0.f),
		core::vector3df(0.f, height, 0.f), 0.0005f);
	if (!animator)
		return;
	context->camera->addAnimator(animator);
	// addAnimator keeps its own reference, so dropping the creation reference leaves the camera as
	// the animator's owner.
	animator->drop();
}

void ryAutomaticCameraCollisionOff()
{
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	if (!camera)
		return;
	scene::ISceneNodeAnimator* found = nullptr;
	// The loop keeps the last match, so when several response animators are present only the last
	// one is removed.
	for (scene::ISceneNodeAnimator* animator : camera->getAnimators())
		if (animator->getType() == scene::ESNAT_COLLISION_RESPONSE)
			found = animator;
	if (found)
		camera->removeAnimator(found);
}

void rySetObjectCollisionOn(int objectId)
{
	scene::IMeshSceneNode* node = static_cast<scene::IMeshSceneNode*>(ryGetObjectMeshNode(objectId));
	SRyEngineContext* context = ryGetEngineContext();
	// An object that already has a selector is left alone, which keeps a second call from adding
	// its triangles to the world twice.
	if (!node || node->getTriangleSelector() || !node->getMesh() || !context->sceneManager)
		return;
	scene::IMetaTriangleSelector* meta = ryGetCameraMetaSelector();
	if (!meta)
		return;
	scene::ITriangleSelector* selector = context->sceneManager->createTriangleSelector(node->getMesh(), node);
	if (!selector)
		return;
	node->setTriangleSelector(selector);
	meta->addTriangleSelector(selector);
	selector->drop();
}

void ryRemoveObjectCollision(int objectId)
{
	scene::ISceneNode* node = ryGetObjectMeshNode(objectId);
	// Uses the silent lookup so that removal never creates a meta selector just to find it empty.
	scene::IMetaTriangleSelector* meta = existingMetaSelector();
	if (node && meta && node->getTriangleSelector())
		meta->removeTriangleSelector(node->getTriangleSelector());
}
