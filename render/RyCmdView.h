// The "View" parameter of commands that draw: 1 draws mirrored (view-space y negated), 2 draws
// from a light's shadow camera; either way the driver's matrices are put back after the draw.
#ifndef RY_CMD_VIEW_H_INCLUDED
#define RY_CMD_VIEW_H_INCLUDED

#include <matrix4.h>

namespace irr
{
namespace scene { class ILightSceneNode; class ISceneManager; }
namespace video { class IVideoDriver; }
}

struct SRyCmdSavedView
{
	bool Saved = false;
	//! View 1: light passes flip their culling.
	bool Mirrored = false;
	irr::core::matrix4 View;
	irr::core::matrix4 Projection;
};

//! The view matrix followed by the mirror: view-space y negated.
irr::core::matrix4 ryMirroredView(const irr::core::matrix4& view);

//! Applies view (0 and unknown values do nothing), remembering what it changes in saved.
void setupCommandView(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* scene, irr::s32 view,
	irr::scene::ILightSceneNode* viewNode, SRyCmdSavedView& saved);
//! Puts back what setupCommandView changed.
void restoreCommandView(irr::video::IVideoDriver* driver, SRyCmdSavedView& saved);

//! Keeps node (may be null) as a command's light view: grabs it and drops the one kept before.
//! The light can be deleted while the renderer lives, so a command never only borrows it.
void ryKeepCommandViewNode(irr::scene::ILightSceneNode*& kept, irr::scene::ILightSceneNode* node);
//! The kept light while it is in a scene. Once it has left (its light deleted, the scene cleared)
//! it is dropped with one log line naming the command, and the command draws as without a light.
irr::scene::ILightSceneNode* ryCommandViewNodeInScene(irr::scene::ILightSceneNode*& kept, const char* commandName);

#endif
