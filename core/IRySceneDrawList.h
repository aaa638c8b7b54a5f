// The rendering pipeline's scene draw list: once per frame it gathers the nodes to draw, culls
// them and sorts them by pass. The render services read its light nodes.
#ifndef I_RY_SCENE_DRAW_LIST_H_INCLUDED
#define I_RY_SCENE_DRAW_LIST_H_INCLUDED

#include <ISceneNode.h>
#include <irrArray.h>

class IRySceneDrawList
{
public:
	virtual ~IRySceneDrawList() = default;
	//! Builds every list for the current frame.
	virtual void collect() = 0;
	//! Each getter empties the output, then fills it in list order.
	//! Lights of the last collect, nearest first.
	virtual void getLightNodes(irr::core::array<irr::scene::ISceneNode*>& lights) = 0;
	//! Solid nodes, those sharing a first texture next to each other.
	virtual void getSolidNodes(irr::core::array<irr::scene::ISceneNode*>& out) = 0;
	//! Transparent nodes, farthest first.
	virtual void getTransparentNodes(irr::core::array<irr::scene::ISceneNode*>& out) = 0;
	virtual void getTransparentEffectNodes(irr::core::array<irr::scene::ISceneNode*>& out) = 0;
	//! Every visible node but lights and cameras, read from the scene itself (no collect needed).
	virtual void getRenderableNodes(irr::core::array<irr::scene::ISceneNode*>& out) = 0;
	//! Every visible node whose extension casts shadows, read from the scene itself.
	virtual void getShadowCasterNodes(irr::core::array<irr::scene::ISceneNode*>& out) = 0;
	//! The nodes of the input whose extension casts shadows, in their order.
	virtual void filterNodesWithExt(irr::core::array<irr::scene::ISceneNode*>& out,
		const irr::core::array<irr::scene::ISceneNode*>& nodes) = 0;
};

#endif
