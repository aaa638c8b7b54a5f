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

#endif
