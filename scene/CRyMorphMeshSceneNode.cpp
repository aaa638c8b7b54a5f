/*
 * Holds the node's frame range, current frame and morph weights, and hands them to its morph mesh
 * in one call through pushToMesh. setFrame and setMorphWeights return early when nothing changes
 * and otherwise set Changed. setMorphMesh resets the frame range to the mesh's frames. clone tries
 * to give the copy a cloned mesh of its own while keeping the source's materials and frames.
 */
#include "CRyMorphMeshSceneNode.h"

#include "CRySceneNodeExt.h"

using namespace irr;

CRyMorphMeshSceneNode::CRyMorphMeshSceneNode(IRyMorphMesh* mesh, scene::ISceneNode* parent,
	scene::ISceneManager* manager, s32 id, const core::vector3df& position, const core::vector3df& rotation,
	const core::vector3df& scale) :
	CRyDeformMeshSceneNode(parent, manager, id, position, rotation, scale)
{
	if (mesh)
		setMorphMesh(mesh);
}

void CRyMorphMeshSceneNode::setMorphMesh(IRyMorphMesh* mesh)
{
	if (!takeMesh(mesh))
		return;
	// The end passes the frame count, and setFrameLoop clamps it to the last frame: 10 frames give
	// 0 to 9.
	setFrameLoop(0, s32(mesh->getFrameCount()));
	Changed = true;
}

void CRyMorphMeshSceneNode::setFrame(f32 frame)
{
	// The comparison comes before the clamp, so asking again for the current frame changes
	// nothing.
	if (frame == Frame)
		return;
	Frame = core::clamp(frame, f32(StartFrame), f32(EndFrame));
	Changed = true;
}

bool CRyMorphMeshSceneNode::setFrameLoop(s32 begin, s32 end)
{
	// A mesh without frames has the single frame 0.
	const s32 last = Mesh && Mesh->getFrameCount() > 0 ? s32(Mesh->getFrameCount()) - 1 : 0;
	// Swapped bounds are accepted. With 5 frames, (8, 3) gives low 3 and high 8, then StartFrame 3
	// and EndFrame 4, and the frame moves to 3.
	const s32 low = core::min_(begin, end);
	const s32 high = core::max_(begin, end);
	StartFrame = core::clamp(low, 0, last);
	EndFrame = core::clamp(high, StartFrame, last);
	setFrame(f32(StartFrame));
	return true;
}

void CRyMorphMeshSceneNode::setMorphWeights(u32 count, const u32* indices, const f32* weights)
{
	if (count > 0 && (!indices || !weights))
		return;
	// An identical list leaves Changed alone: same indices and weights in the same order, compared
	// exactly.
	if (count == MorphCount)
	{
		bool same = true;
		for (u32 i = 0; i < count && same; ++i)
			same = MorphIndices[i] == indices[i] && MorphWeights[i] == weights[i];
		if (same)
			return;
	}
	MorphCount = count;
	MorphIndices.set_used(0);
	MorphWeights.set_used(0);
	for (u32 i = 0; i < count; ++i)
	{
		MorphIndices.push_back(indices[i]);
		MorphWeights.push_back(weights[i]);
	}
	Changed = true;
}

void CRyMorphMeshSceneNode::pushToMesh()
{
	Mesh->setMorphWeights(MorphCount, MorphIndices.const_pointer(), MorphWeights.const_pointer(), Frame);
}

scene::ISceneNode* CRyMorphMeshSceneNode::clone(scene::ISceneNode* newParent, scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CRyMorphMeshSceneNode* copy = new CRyMorphMeshSceneNode(Mesh, newParent, newManager, ID, RelativeTranslation,
		RelativeRotation, RelativeScale);
	copy->cloneMembers(this, newManager);
	copy->Materials = Materials;
	copy->StartFrame = StartFrame;
	copy->EndFrame = EndFrame;
	copy->Frame = Frame;
	if (Mesh)
	{
		// The clone deforms a mesh of its own.
		IRyMorphMesh* own = Mesh->clone();
		if (own)
		{
			// setMorphMesh resets the frame range and may replace the materials, so both are saved
			// around it and put back.
			core::array<video::SMaterial> materials = copy->Materials;
			copy->setMorphMesh(own);
			own->drop();
			copy->Materials = materials;
			copy->StartFrame = StartFrame;
			copy->EndFrame = EndFrame;
			copy->Frame = Frame;
		}
	}
	// The copied materials lose their MaterialExt links. If the copy has an extension, it points
	// them at its own records.
	for (u32 i = 0; i < copy->Materials.size(); ++i)
		copy->Materials[i].MaterialExt = nullptr;
	if (CRySceneNodeExt* ext = dynamic_cast<CRySceneNodeExt*>(ryFindSceneNodeExt(copy)))
		ext->pointMaterialsAtRecords();
	// With a parent, the parent holds the copy and the creator reference goes; without one, the
	// caller gets that reference.
	if (newParent)
		copy->drop();
	return copy;
}
