/*
 * A scene node that shows a point-cache mesh, plus the factory that builds one from a mesh file
 * and its cache. setFrame only records the frame and sets Changed; pushToMesh applies the recorded
 * frame to the mesh. Clones get their own mesh clone, so blending one node leaves the other's
 * vertices alone.
 */
#include "CRyMDDMeshSceneNode.h"

#include "CRyMDDMesh.h"
#include "CRySceneNodeExt.h"

#include <IrrlichtDevice.h>

using namespace irr;

CRyMDDMeshSceneNode::CRyMDDMeshSceneNode(IRyMDDMesh* mesh, scene::ISceneNode* parent, scene::ISceneManager* manager,
	s32 id, const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale) :
	CRyDeformMeshSceneNode(parent, manager, id, position, rotation, scale)
{
	if (mesh)
		setMDDMesh(mesh);
}

void CRyMDDMeshSceneNode::setMDDMesh(IRyMDDMesh* mesh)
{
	if (takeMesh(mesh))
		Changed = true;
}

void CRyMDDMeshSceneNode::setFrame(f32 frame)
{
	// An unchanged frame sets no Changed flag, so the mesh is not blended again.
	if (frame == Frame)
		return;
	Frame = frame;
	Changed = true;
}

void CRyMDDMeshSceneNode::pushToMesh()
{
	Mesh->setFrame(Frame);
}

scene::ISceneNode* CRyMDDMeshSceneNode::clone(scene::ISceneNode* newParent, scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CRyMDDMeshSceneNode* copy = new CRyMDDMeshSceneNode(Mesh, newParent, newManager, ID, RelativeTranslation,
		RelativeRotation, RelativeScale);
	copy->cloneMembers(this, newManager);
	copy->Materials = Materials;
	copy->Frame = Frame;
	if (Mesh)
	{
		// The copy takes its own mesh clone instead of sharing this node's blended vertices. Its
		// materials are saved and put back, whatever taking the mesh does to them.
		IRyMDDMesh* own = Mesh->clone();
		if (own)
		{
			core::array<video::SMaterial> materials = copy->Materials;
			copy->setMDDMesh(own);
			own->drop();
			copy->Materials = materials;
		}
	}
	// Cleared so the copy's materials do not point at this node's records; the copy's extension,
	// if any, points them again.
	for (u32 i = 0; i < copy->Materials.size(); ++i)
		copy->Materials[i].MaterialExt = nullptr;
	if (CRySceneNodeExt* ext = dynamic_cast<CRySceneNodeExt*>(ryFindSceneNodeExt(copy)))
		ext->pointMaterialsAtRecords();
	// A parent holds its own reference, so the creator's reference is dropped. An unparented copy
	// is returned still holding it.
	if (newParent)
		copy->drop();
	return copy;
}

IRyMDDMesh* createMDDMesh(IrrlichtDevice* device, const io::path& meshFile, const io::path& cacheFile)
{
	if (!device)
		return nullptr;
	scene::IAnimatedMesh* mesh = device->getSceneManager()->getMesh(meshFile);
	if (!mesh)
		return nullptr;
	const s32 dot = meshFile.findLast('.');
	// The lookup file sits next to the mesh with its extension replaced: "a.x" gives "a.rpnts",
	// and a name with no dot gets ".rpnts" appended.
	const io::path lookup = (dot < 0 ? meshFile : meshFile.subString(0, dot)) + ".rpnts";
	CRyMDDMesh* mdd = new CRyMDDMesh(device->getSceneManager()->getMeshManipulator());
	if (!mdd->setup(mesh, device->getFileSystem(), lookup, cacheFile))
	{
		mdd->drop();
		return nullptr;
	}
	return mdd;
}
