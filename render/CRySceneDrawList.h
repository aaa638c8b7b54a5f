// The scene draw list as the engine manager creates it: the list of light nodes the render
// services ask for. It collects nothing until the frame cycle fills it.
#ifndef C_RY_SCENE_DRAW_LIST_H_INCLUDED
#define C_RY_SCENE_DRAW_LIST_H_INCLUDED

#include "IRySceneDrawList.h"

namespace irr { class IrrlichtDevice; }

class CRySceneDrawList : public IRySceneDrawList
{
public:
	//! The device is not held.
	explicit CRySceneDrawList(irr::IrrlichtDevice* device);

	void getLightNodes(irr::core::array<irr::scene::ISceneNode*>& lights) override;

private:
	irr::IrrlichtDevice* Device;
	irr::core::array<irr::scene::ISceneNode*> Lights;
};

#endif
