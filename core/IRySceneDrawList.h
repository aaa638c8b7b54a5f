// What the render services read of the rendering pipeline's scene draw list: the light nodes it
// collected.
#ifndef I_RY_SCENE_DRAW_LIST_H_INCLUDED
#define I_RY_SCENE_DRAW_LIST_H_INCLUDED

#include <ISceneNode.h>
#include <irrArray.h>

class IRySceneDrawList
{
public:
	virtual ~IRySceneDrawList() = default;
	virtual void getLightNodes(irr::core::array<irr::scene::ISceneNode*>& lights) = 0;
};

#endif
