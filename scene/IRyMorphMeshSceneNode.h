// A node drawing a morph mesh ('morp'): a frame range, the current frame and the morph weights,
// handed to the mesh once per animation step when they changed.
#ifndef I_RY_MORPH_MESH_SCENE_NODE_H_INCLUDED
#define I_RY_MORPH_MESH_SCENE_NODE_H_INCLUDED

#include <ISceneNode.h>

class IRyMorphMesh;

const irr::scene::ESCENE_NODE_TYPE RY_ESNT_MORPH_MESH = irr::scene::ESCENE_NODE_TYPE(MAKE_IRR_ID('m', 'o', 'r', 'p'));

class IRyMorphMeshSceneNode : public irr::scene::ISceneNode
{
public:
	using irr::scene::ISceneNode::ISceneNode;
	//! Clamped to the frame range.
	virtual void setFrame(irr::f32 frame) = 0;
	//! The range begin..end (either order) clamped to the mesh's frames; the frame goes to its start.
	virtual bool setFrameLoop(irr::s32 begin, irr::s32 end) = 0;
	virtual irr::s32 getStartFrame() const = 0;
	virtual irr::s32 getEndFrame() const = 0;
	//! count 1-based morph numbers and their weights; copied. Null arrays with a count are ignored.
	virtual void setMorphWeights(irr::u32 count, const irr::u32* indices, const irr::f32* weights) = 0;
	//! A null mesh is ignored.
	virtual void setMorphMesh(IRyMorphMesh* mesh) = 0;
	virtual IRyMorphMesh* getMorphMesh() = 0;
};

#endif
