// The morph node ('morp').
#ifndef C_RY_MORPH_MESH_SCENE_NODE_H_INCLUDED
#define C_RY_MORPH_MESH_SCENE_NODE_H_INCLUDED

#include "CRyDeformMeshSceneNode.h"
#include "IRyMorphMesh.h"
#include "IRyMorphMeshSceneNode.h"

// A scene node on an IRyMorphMesh; it keeps the frame and weights here and pushes them to the
// mesh.
class CRyMorphMeshSceneNode : public CRyDeformMeshSceneNode<IRyMorphMeshSceneNode, IRyMorphMesh>
{
public:
	CRyMorphMeshSceneNode(IRyMorphMesh* mesh, irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager,
		irr::s32 id, const irr::core::vector3df& position = irr::core::vector3df(0, 0, 0),
		const irr::core::vector3df& rotation = irr::core::vector3df(0, 0, 0),
		const irr::core::vector3df& scale = irr::core::vector3df(1, 1, 1));

	irr::scene::ESCENE_NODE_TYPE getType() const override { return RY_ESNT_MORPH_MESH; }
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0, irr::scene::ISceneManager* newManager = 0) override;

	void setFrame(irr::f32 frame) override;
	bool setFrameLoop(irr::s32 begin, irr::s32 end) override;
	irr::s32 getStartFrame() const override { return StartFrame; }
	irr::s32 getEndFrame() const override { return EndFrame; }
	void setMorphWeights(irr::u32 count, const irr::u32* indices, const irr::f32* weights) override;
	void setMorphMesh(IRyMorphMesh* mesh) override;
	IRyMorphMesh* getMorphMesh() override { return Mesh; }

	// The current frame, possibly fractional, as last clamped by setFrame.
	irr::f32 getFrame() const { return Frame; }

protected:
	void pushToMesh() override;

private:
	// StartFrame and EndFrame form an inclusive range inside 0 to the mesh's last frame, with
	// StartFrame never above EndFrame; Frame stays inside that range.
	irr::s32 StartFrame = 0;
	irr::s32 EndFrame = 0;
	irr::f32 Frame = 0.f;
	// MorphCount is the length of both arrays; MorphIndices[i] names the morph that
	// MorphWeights[i] weights.
	irr::u32 MorphCount = 0;
	irr::core::array<irr::u32> MorphIndices;
	irr::core::array<irr::f32> MorphWeights;
};

#endif
