/*
 * Applies a command's "View" around its draw. setupCommandView saves the driver's view and
 * projection, then mirrors the view or installs a light's shadow matrices; restoreCommandView puts
 * them back once. The view light is held through reference counts, and ryCommandViewNodeInScene
 * lets it go once it has no parent.
 */
#include "RyCmdView.h"

#include "RyLightShadow.h"
#include "RyLog.h"

#include <ILightSceneNode.h>

#include <IVideoDriver.h>

using namespace irr;

core::matrix4 ryMirroredView(const core::matrix4& view)
{
	// The engine library's product applies its right factor first: view, then the flip.
	core::matrix4 flip;
	flip.setScale(core::vector3df(1.f, -1.f, 1.f));
	return flip * view;
}

void setupCommandView(video::IVideoDriver* driver, scene::ISceneManager* scene, s32 view,
	scene::ILightSceneNode* viewNode, SRyCmdSavedView& saved)
{
	// Both flags are reset on every call, so nothing carries over from an earlier command. For
	// view 0 or an unknown value, restore then has nothing to undo.
	saved.Saved = false;
	saved.Mirrored = false;
	if (view != 1 && view != 2)
		return;
	// View 2 with a null node still saves, so the later restore writes back the same matrices.
	saved.View = driver->getTransform(video::ETS_VIEW);
	saved.Projection = driver->getTransform(video::ETS_PROJECTION);
	saved.Saved = true;
	if (view == 1)
	{
		saved.Mirrored = true;
		driver->setTransform(video::ETS_VIEW, ryMirroredView(saved.View));
	}
	else if (viewNode)
	{
		core::matrix4 lightView, lightProjection;
		f32 position[3];
		f32 nearValue, farValue;
		ryGetLightShadowMatrices(viewNode, scene, lightView, lightProjection, position, nearValue, farValue);
		driver->setTransform(video::ETS_VIEW, lightView);
		driver->setTransform(video::ETS_PROJECTION, lightProjection);
	}
}

void restoreCommandView(video::IVideoDriver* driver, SRyCmdSavedView& saved)
{
	if (!saved.Saved)
		return;
	driver->setTransform(video::ETS_VIEW, saved.View);
	driver->setTransform(video::ETS_PROJECTION, saved.Projection);
	// Cleared so that a second restore changes nothing.
	saved.Saved = false;
}

void ryKeepCommandViewNode(scene::ILightSceneNode*& kept, scene::ILightSceneNode* node)
{
	// Grabbing before dropping keeps the count above zero when node is the one already kept.
	if (node)
		node->grab();
	if (kept)
		kept->drop();
	kept = node;
}

scene::ILightSceneNode* ryCommandViewNodeInScene(scene::ILightSceneNode*& kept, const char* commandName)
{
	// A light in a scene always has a parent (the scene's root at least); removing it clears that.
	if (kept && !kept->getParent())
	{
		ryLog(RY_LOG_WARN, "Command '%s': its view light has left the scene", commandName);
		ryKeepCommandViewNode(kept, nullptr);
	}
	return kept;
}
