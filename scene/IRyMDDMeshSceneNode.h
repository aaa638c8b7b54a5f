// A node drawing a point-cache mesh ('mddm'); the frame reaches the mesh once per animation step
// when it changed.
#ifndef I_RY_MDD_MESH_SCENE_NODE_H_INCLUDED
#define I_RY_MDD_MESH_SCENE_NODE_H_INCLUDED

#include <ISceneNode.h>

class IRyMDDMesh;

const irr::scene::ESCENE_NODE_TYPE RY_ESNT_MDD_MESH = irr::scene::ESCENE_NODE_TYPE(MAKE_IRR_ID('m', 'd', 'd', 'm'));

class IRyMDDMeshSceneNode : public irr::scene::ISceneNode
{
public:
	using irr::scene::ISceneNode::ISceneNode;
	virtual void setFrame(irr::f32 frame) = 0;
	//! A null mesh is ignored.
	virtual void setMDDMesh(IRyMDDMesh* mesh) = 0;
	virtual IRyMDDMesh* getMDDMesh() = 0;
};

#endif
