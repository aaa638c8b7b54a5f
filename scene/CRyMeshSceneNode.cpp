/*
 * Draws a mesh as a scene node and sorts each buffer's material into the solid, transparent or
 * transparent-effect pass. By default the node keeps its own copies of the buffers' materials,
 * made by setMesh; with read-only materials it reads the buffers' materials directly.
 * OnRegisterSceneNode classifies the materials and registers the node once for each pass it finds.
 * The scene manager then calls render once per registered pass, and each call draws only the
 * buffers of that pass. The extension found on the node supplies per-material effects, and clone
 * points the copied materials at the clone's own extension records.
 */
#include "CRyMeshSceneNode.h"

#include "CRySceneNodeExt.h"
#include "IRyEffect.h"

#include <IMaterialRenderer.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

using namespace irr;

CRyMeshSceneNode::CRyMeshSceneNode(scene::IMesh* mesh, scene::ISceneNode* parent, scene::ISceneManager* manager, s32 id,
	const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale) :
	scene::IMeshSceneNode(parent, manager, id, position, rotation, scale), Box(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f),
	Mesh(nullptr), PassCount(0), ReadOnlyMaterials(false)
{
	setMesh(mesh);
}

CRyMeshSceneNode::~CRyMeshSceneNode()
{
	// The extension's records go with the animators after this; no material may point at them then.
	if (IRySceneNodeExt* ext = ryFindSceneNodeExt(this))
		removeAnimator(ext);
	// The animator holding the extension is removed first, so the mesh is dropped only after
	// nothing on the node refers to the extension's records.
	if (Mesh)
		Mesh->drop();
}

void CRyMeshSceneNode::setMesh(scene::IMesh* mesh)
{
	if (!mesh)
		return;
	// The new mesh is grabbed before the old one is dropped, so setting the same mesh again cannot
	// free it while it is still being assigned.
	mesh->grab();
	if (Mesh)
		Mesh->drop();
	Mesh = mesh;
	// Culling before the first draw already sees the mesh's extent.
	Box = mesh->getBoundingBox();
	// Rebuilt as one entry per buffer. A null buffer gets a default material, so entry i always
	// belongs to buffer i.
	Materials.set_used(0);
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
	{
		scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
		Materials.push_back(buffer ? buffer->getMaterial() : video::SMaterial());
	}
}

video::SMaterial& CRyMeshSceneNode::getMaterial(u32 i)
{
	if (ReadOnlyMaterials && Mesh)
	{
		if (i < Mesh->getMeshBufferCount() && Mesh->getMeshBuffer(i))
		{
			// The buffer's material is copied into ReadOnlyMaterial and that copy is returned.
			// Changes made through the reference never reach the buffer, and the next call
			// overwrites them.
			ReadOnlyMaterial = Mesh->getMeshBuffer(i)->getMaterial();
			return ReadOnlyMaterial;
		}
		return ISceneNode::getMaterial(i);
	}
	return i < Materials.size() ? Materials[i] : ISceneNode::getMaterial(i);
}

u32 CRyMeshSceneNode::getMaterialCount() const
{
	if (ReadOnlyMaterials && Mesh)
		return Mesh->getMeshBufferCount();
	return Materials.size();
}

scene::E_SCENE_NODE_RENDER_PASS CRyMeshSceneNode::classify(u32 index, const video::SMaterial& material) const
{
	IRySceneNodeExt* ext = ryFindSceneNodeExt(const_cast<CRyMeshSceneNode*>(this));
	IRyEffect* effect = ext ? ext->getMaterialEffect(index) : nullptr;
	// An effect rendered as a post effect takes priority over the renderer: a material with a
	// transparent renderer whose effect isRenderFx goes to ESNRP_TRANSPARENT_EFFECT.
	if (effect && effect->isRenderFx())
		return scene::ESNRP_TRANSPARENT_EFFECT;
	video::IMaterialRenderer* renderer = SceneManager->getVideoDriver()->getMaterialRenderer(material.MaterialType);
	return renderer && renderer->isTransparent() ? scene::ESNRP_TRANSPARENT : scene::ESNRP_SOLID;
}

void CRyMeshSceneNode::OnRegisterSceneNode()
{
	if (!IsVisible)
		return;
	const u32 count = ReadOnlyMaterials && Mesh ? Mesh->getMeshBufferCount() : Materials.size();
	u32 seen = 0;
	// The pass values are separate bits, so OR-ing the classifications collects the passes found,
	// and the loop stops once all three are seen. For example, two solid buffers and one
	// transparent buffer give SOLID|TRANSPARENT, so the node registers twice and render runs
	// twice.
	const u32 all = scene::ESNRP_SOLID | scene::ESNRP_TRANSPARENT | scene::ESNRP_TRANSPARENT_EFFECT;
	for (u32 i = 0; i < count && seen != all; ++i)
	{
		if (ReadOnlyMaterials && Mesh)
		{
			scene::IMeshBuffer* buffer = Mesh->getMeshBuffer(i);
			if (buffer)
				seen |= classify(i, buffer->getMaterial());
		}
		else
			seen |= classify(i, Materials[i]);
	}
	if (seen & scene::ESNRP_SOLID)
		SceneManager->registerNodeForRendering(this, scene::ESNRP_SOLID);
	if (seen & scene::ESNRP_TRANSPARENT)
		SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT);
	if (seen & scene::ESNRP_TRANSPARENT_EFFECT)
		SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT_EFFECT);
	// Counts the render calls made since this registration.
	PassCount = 0;
	ISceneNode::OnRegisterSceneNode();
}

void CRyMeshSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!Mesh || !driver)
		return;
	const scene::E_SCENE_NODE_RENDER_PASS pass = SceneManager->getSceneNodeRenderPass();
	++PassCount;
	driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
	// Refreshed from the mesh on every draw, so culling follows a mesh whose extent changes.
	Box = Mesh->getBoundingBox();
	for (u32 i = 0; i < Mesh->getMeshBufferCount(); ++i)
	{
		scene::IMeshBuffer* buffer = Mesh->getMeshBuffer(i);
		if (!buffer)
			continue;
		// The mesh may have gained buffers since the node copied its materials: such a buffer
		// has no material of the node to draw with.
		if (!ReadOnlyMaterials && i >= Materials.size())
			continue;
		const video::SMaterial& material = ReadOnlyMaterials ? buffer->getMaterial() : Materials[i];
		// A buffer is skipped unless its material belongs to the pass the scene manager is
		// rendering now.
		if (classify(i, material) != pass)
			continue;
		driver->setMaterial(material);
		driver->drawMeshBuffer(buffer);
	}
	driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
}

scene::IShadowVolumeSceneNode* CRyMeshSceneNode::addShadowVolumeSceneNode(const scene::IMesh*, s32, bool, f32)
{
	return nullptr;
}

scene::ISceneNode* CRyMeshSceneNode::clone(scene::ISceneNode* newParent, scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CRyMeshSceneNode* copy = new CRyMeshSceneNode(Mesh, newParent, newManager, ID, RelativeTranslation,
		RelativeRotation, RelativeScale);
	copy->cloneMembers(this, newManager);
	copy->ReadOnlyMaterials = ReadOnlyMaterials;
	copy->Materials = Materials;
	// The copied materials still point at this node's extension records; the clone's own
	// extension (made by the animator cloning) owns the records they must point at.
	IRySceneNodeExt* ext = ryFindSceneNodeExt(copy);
	for (u32 i = 0; i < copy->Materials.size(); ++i)
		copy->Materials[i].MaterialExt = nullptr;
	if (CRySceneNodeExt* own = dynamic_cast<CRySceneNodeExt*>(ext))
		own->pointMaterialsAtRecords();
	// The parent holds its own reference, so the reference from creation is dropped. Without a
	// parent, the caller keeps the only reference.
	if (newParent)
		copy->drop();
	return copy;
}
