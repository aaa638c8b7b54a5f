// What the morph and point-cache nodes share: a material copy per mesh buffer, registration in
// the solid and transparent passes, drawing, and handing changes to the mesh once per step.
#ifndef C_RY_DEFORM_MESH_SCENE_NODE_H_INCLUDED
#define C_RY_DEFORM_MESH_SCENE_NODE_H_INCLUDED

#include <IMaterialRenderer.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <irrArray.h>

template <class TInterface, class TMesh>
class CRyDeformMeshSceneNode : public TInterface
{
public:
	CRyDeformMeshSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, irr::s32 id,
		const irr::core::vector3df& position, const irr::core::vector3df& rotation, const irr::core::vector3df& scale) :
		TInterface(parent, manager, id, position, rotation, scale), Box(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f), Mesh(nullptr),
		PassCount(0)
	{
	}
	~CRyDeformMeshSceneNode() override
	{
		if (Mesh)
			Mesh->drop();
	}

	const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return Box; }
	irr::video::SMaterial& getMaterial(irr::u32 i) override
	{
		return i < Materials.size() ? Materials[i] : irr::scene::ISceneNode::getMaterial(i);
	}
	irr::u32 getMaterialCount() const override { return Materials.size(); }

	void OnAnimate(irr::u32 timeMs) override
	{
		if (Changed && Mesh)
		{
			pushToMesh();
			// Culling asks for the box before anything draws: it must already be this step's.
			Box = Mesh->getBoundingBox();
		}
		Changed = false;
		if (this->IsVisible)
			irr::scene::ISceneNode::OnAnimate(timeMs);
	}

	void OnRegisterSceneNode() override
	{
		if (!this->IsVisible)
			return;
		bool solid = false;
		bool transparent = false;
		for (irr::u32 i = 0; i < Materials.size() && !(solid && transparent); ++i)
			(isTransparent(Materials[i]) ? transparent : solid) = true;
		if (solid)
			this->SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_SOLID);
		if (transparent)
			this->SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_TRANSPARENT);
		PassCount = 0;
		irr::scene::ISceneNode::OnRegisterSceneNode();
	}

	void render() override
	{
		irr::video::IVideoDriver* driver = this->SceneManager->getVideoDriver();
		if (!Mesh || !driver)
			return;
		const bool transparentPass = this->SceneManager->getSceneNodeRenderPass() == irr::scene::ESNRP_TRANSPARENT;
		++PassCount;
		driver->setTransform(irr::video::ETS_WORLD, this->AbsoluteTransformation);
		Box = Mesh->getBoundingBox();
		for (irr::u32 i = 0; i < Mesh->getMeshBufferCount(); ++i)
		{
			irr::scene::IMeshBuffer* buffer = Mesh->getMeshBuffer(i);
			// The mesh may show more buffers than the node copied materials of.
			if (!buffer || i >= Materials.size())
				continue;
			if (isTransparent(Materials[i]) != transparentPass)
				continue;
			driver->setMaterial(Materials[i]);
			driver->drawMeshBuffer(buffer);
		}
		driver->setTransform(irr::video::ETS_WORLD, this->AbsoluteTransformation);
	}

protected:
	//! Hands the frame (and weights) to the mesh.
	virtual void pushToMesh() = 0;

	//! Takes the mesh and copies its buffers' materials; false for a null mesh.
	bool takeMesh(TMesh* mesh)
	{
		if (!mesh)
			return false;
		mesh->grab();
		if (Mesh)
			Mesh->drop();
		Mesh = mesh;
		Box = mesh->getBoundingBox();
		Materials.set_used(0);
		for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
		{
			irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
			Materials.push_back(buffer ? buffer->getMaterial() : irr::video::SMaterial());
		}
		return true;
	}

	bool isTransparent(const irr::video::SMaterial& material) const
	{
		irr::video::IMaterialRenderer* renderer =
			this->SceneManager->getVideoDriver()->getMaterialRenderer(material.MaterialType);
		return renderer && renderer->isTransparent();
	}

	irr::core::array<irr::video::SMaterial> Materials;
	irr::core::aabbox3d<irr::f32> Box;
	TMesh* Mesh;
	irr::s32 PassCount;
	bool Changed = false;
};

#endif
