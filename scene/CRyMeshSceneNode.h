// The engine's static mesh node ('mesh'). Besides solid and transparent materials it knows a
// third kind: materials whose effect renders as a post effect, drawn in the transparent-effect pass.
#ifndef C_RY_MESH_SCENE_NODE_H_INCLUDED
#define C_RY_MESH_SCENE_NODE_H_INCLUDED

#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <irrArray.h>

class CRyMeshSceneNode : public irr::scene::IMeshSceneNode
{
public:
	CRyMeshSceneNode(irr::scene::IMesh* mesh, irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager,
		irr::s32 id, const irr::core::vector3df& position = irr::core::vector3df(0, 0, 0),
		const irr::core::vector3df& rotation = irr::core::vector3df(0, 0, 0),
		const irr::core::vector3df& scale = irr::core::vector3df(1, 1, 1));
	~CRyMeshSceneNode() override;

	void OnRegisterSceneNode() override;
	void render() override;
	const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return Box; }
	irr::video::SMaterial& getMaterial(irr::u32 i) override;
	irr::u32 getMaterialCount() const override;
	irr::scene::ESCENE_NODE_TYPE getType() const override { return irr::scene::ESNT_MESH; }
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0, irr::scene::ISceneManager* newManager = 0) override;

	//! A null mesh is ignored; otherwise the node's materials become copies of the buffers'.
	void setMesh(irr::scene::IMesh* mesh) override;
	irr::scene::IMesh* getMesh() override { return Mesh; }
	//! The engine draws no shadow volumes: always null.
	irr::scene::IShadowVolumeSceneNode* addShadowVolumeSceneNode(const irr::scene::IMesh* shadowMesh = 0,
		irr::s32 id = -1, bool zfailmethod = true, irr::f32 infinity = 1000.0f) override;
	void setReadOnlyMaterials(bool readonly) override { ReadOnlyMaterials = readonly; }
	bool isReadOnlyMaterials() const override { return ReadOnlyMaterials; }

	//! The pass a material draws in: ESNRP_TRANSPARENT_EFFECT for an effect rendered as a post
	//! effect, ESNRP_TRANSPARENT for a transparent renderer, else ESNRP_SOLID.
	irr::scene::E_SCENE_NODE_RENDER_PASS classify(irr::u32 index, const irr::video::SMaterial& material) const;

private:
	irr::core::array<irr::video::SMaterial> Materials;
	irr::core::aabbox3d<irr::f32> Box;
	irr::video::SMaterial ReadOnlyMaterial;
	irr::scene::IMesh* Mesh;
	irr::s32 PassCount;
	bool ReadOnlyMaterials;
};

#endif
