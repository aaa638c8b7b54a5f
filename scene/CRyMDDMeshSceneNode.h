// The point-cache node ('mddm').
#ifndef C_RY_MDD_MESH_SCENE_NODE_H_INCLUDED
#define C_RY_MDD_MESH_SCENE_NODE_H_INCLUDED

#include "CRyDeformMeshSceneNode.h"
#include "IRyMDDMesh.h"
#include "IRyMDDMeshSceneNode.h"

namespace irr { class IrrlichtDevice; }

class CRyMDDMeshSceneNode : public CRyDeformMeshSceneNode<IRyMDDMeshSceneNode, IRyMDDMesh>
{
public:
	CRyMDDMeshSceneNode(IRyMDDMesh* mesh, irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager,
		irr::s32 id, const irr::core::vector3df& position = irr::core::vector3df(0, 0, 0),
		const irr::core::vector3df& rotation = irr::core::vector3df(0, 0, 0),
		const irr::core::vector3df& scale = irr::core::vector3df(1, 1, 1));

	irr::scene::ESCENE_NODE_TYPE getType() const override { return RY_ESNT_MDD_MESH; }
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0, irr::scene::ISceneManager* newManager = 0) override;

	void setFrame(irr::f32 frame) override;
	void setMDDMesh(IRyMDDMesh* mesh) override;
	IRyMDDMesh* getMDDMesh() override { return Mesh; }

protected:
	void pushToMesh() override;

private:
	irr::f32 Frame = 0.f;
};

//! The point-cache mesh of a mesh file and a compressed point-cache file, with the point lookup
//! beside the mesh file (its name up to the last '.', then ".rpnts"); null on failure.
IRyMDDMesh* createMDDMesh(irr::IrrlichtDevice* device, const irr::io::path& meshFile, const irr::io::path& cacheFile);

#endif
