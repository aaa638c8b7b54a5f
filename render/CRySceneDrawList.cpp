#include "CRySceneDrawList.h"

#include "IRySceneNodeExt.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <IMaterialRenderer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <ITimer.h>
#include <SViewFrustum.h>

using namespace irr;

namespace
{
//! Lights and cameras are not drawn; below the top level they hide their whole subtree.
bool isLightOrCamera(const scene::ISceneNode* node)
{
	return node->getType() == scene::ESNT_LIGHT || node->getType() == scene::ESNT_CAMERA;
}

bool castsShadows(scene::ISceneNode* node)
{
	IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
	return ext && ext->getCastShadows();
}

//! Source alpha, one minus source alpha, destination alpha, one minus destination alpha and
//! source alpha saturate blend with what is behind.
bool isAlphaFactor(video::E_BLEND_FACTOR factor)
{
	return factor >= video::EBF_SRC_ALPHA && factor <= video::EBF_SRC_ALPHA_SATURATE;
}

//! The box of the node's bounding box transformed by its absolute transformation.
core::aabbox3df transformedBox(const scene::ISceneNode* node)
{
	core::aabbox3df box = node->getBoundingBox();
	node->getAbsoluteTransformation().transformBoxEx(box);
	return box;
}
} // namespace

CRySceneDrawList::DefaultNodeEntry::DefaultNodeEntry(scene::ISceneNode* node) : Node(node), TextureKey(nullptr)
{
	if (node && node->getMaterialCount())
		TextureKey = node->getMaterial(0).getTexture(0);
}

CRySceneDrawList::TransparentNodeEntry::TransparentNodeEntry(scene::ISceneNode* node, const core::vector3df& camera)
	: Node(node), Distance(0.0)
{
	if (node)
		Distance = node->getAbsoluteTransformation().getTranslation().getDistanceFromSQ(camera);
}

CRySceneDrawList::DistanceNodeEntry::DistanceNodeEntry(scene::ISceneNode* node, const core::vector3df& camera)
	: Node(node), Distance(0.0)
{
	if (node)
	{
		const f32 toCamera = node->getAbsoluteTransformation().getTranslation().getDistanceFromSQ(camera);
		Distance = toCamera - 0.5 * node->getBoundingBox().getExtent().getLengthSQ();
	}
}

CRySceneDrawList::CRySceneDrawList(IrrlichtDevice* device)
	: ISceneNode(nullptr, nullptr, -1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(1, 1, 1)),
	  Device(device), Driver(device->getVideoDriver()), AmbientLight(0.0f, 0.0f, 0.0f, 1.0f),
	  Box(-1, -1, -1, 1, 1, 1)
{
	// Nodes moved under this one take the draw list as their scene manager.
	SceneManager = this;
}

CRySceneDrawList::~CRySceneDrawList()
{
	if (ActiveCamera)
		ActiveCamera->drop();
}

void CRySceneDrawList::setActiveCamera(scene::ICameraSceneNode* camera)
{
	if (camera)
		camera->grab();
	if (ActiveCamera)
		ActiveCamera->drop();
	ActiveCamera = camera;
}

void CRySceneDrawList::collect()
{
	scene::ISceneManager* scene = Device->getSceneManager();
	scene::ISceneNode* root = scene->getRootSceneNode();
	setActiveCamera(scene->getActiveCamera());

	// A clean driver state: nodes set what they need while registering and drawing.
	Driver->setMaterial(video::SMaterial());
	Driver->setTransform(video::ETS_PROJECTION, core::IdentityMatrix);
	Driver->setTransform(video::ETS_VIEW, core::IdentityMatrix);
	Driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	for (s32 i = video::ETS_TEXTURE_7; i >= video::ETS_TEXTURE_0; --i)
		Driver->setTransform(video::E_TRANSFORMATION_STATE(i), core::IdentityMatrix);

	Driver->setAllowZWriteOnTransparent(scene->getParameters()->getAttributeAsBool("Allow_ZWrite_On_Transparent"));

	const u32 now = Device->getTimer()->getTime();
	const core::list<scene::ISceneNode*>& topLevel = root->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = topLevel.begin(); it != topLevel.end(); ++it)
		(*it)->OnAnimate(now);

	CameraPosition.set(0, 0, 0);
	if (ActiveCamera)
	{
		ActiveCamera->render();
		CameraPosition = ActiveCamera->getAbsolutePosition();
	}

	// Moving the top-level nodes under this node makes the draw list the scene manager of every
	// node below them, so their registrations land here.
	MovedNodes.set_used(0);
	for (core::list<scene::ISceneNode*>::ConstIterator it = topLevel.begin(); it != topLevel.end(); ++it)
		MovedNodes.push_back(*it);
	for (u32 i = 0; i < MovedNodes.size(); ++i)
		MovedNodes[i]->setParent(this);

	Cameras.set_used(0);
	Lights.set_used(0);
	ShadowNodes.set_used(0);
	SkyBoxes.set_used(0);
	SolidNodes.set_used(0);
	TransparentNodes.set_used(0);
	TransparentEffectNodes.set_used(0);

	OnRegisterSceneNode();

	// Back under the real root in their former order, and under the real scene manager.
	for (u32 i = 0; i < MovedNodes.size(); ++i)
		MovedNodes[i]->setParent(root);
	MovedNodes.set_used(0);

	SolidNodes.sort();
	TransparentNodes.sort();
	TransparentEffectNodes.sort();
	sortLights();
}

void CRySceneDrawList::sortLights()
{
	if (Lights.size() < 2)
		return;
	core::array<DistanceNodeEntry> entries(Lights.size());
	for (u32 i = 0; i < Lights.size(); ++i)
		entries.push_back(DistanceNodeEntry(Lights[i], CameraPosition));
	entries.sort();
	for (u32 i = 0; i < entries.size(); ++i)
		Lights[i] = entries[i].Node;
}

u32 CRySceneDrawList::registerNodeForRendering(scene::ISceneNode* node, scene::E_SCENE_NODE_RENDER_PASS pass)
{
	switch (pass)
	{
	case scene::ESNRP_CAMERA:
		if (Cameras.linear_search(node) != -1)
			return 0;
		Cameras.push_back(node);
		return 1;
	case scene::ESNRP_LIGHT:
		Lights.push_back(node);
		return 1;
	case scene::ESNRP_SKY_BOX:
		SkyBoxes.push_back(node);
		return 1;
	case scene::ESNRP_SOLID:
		if (isCulled(node))
			return 0;
		SolidNodes.push_back(DefaultNodeEntry(node));
		return 1;
	case scene::ESNRP_TRANSPARENT:
		if (isCulled(node))
			return 0;
		TransparentNodes.push_back(TransparentNodeEntry(node, CameraPosition));
		return 1;
	case scene::ESNRP_AUTOMATIC:
		if (isCulled(node))
			return 0;
		if (hasTransparentMaterial(node))
			TransparentNodes.push_back(TransparentNodeEntry(node, CameraPosition));
		else
			SolidNodes.push_back(DefaultNodeEntry(node));
		return 1;
	case scene::ESNRP_TRANSPARENT_EFFECT:
		if (isCulled(node))
			return 0;
		TransparentEffectNodes.push_back(TransparentNodeEntry(node, CameraPosition));
		return 1;
	case scene::ESNRP_SHADOW:
		if (isCulled(node))
			return 0;
		ShadowNodes.push_back(node);
		return 1;
	default:
		return 0;
	}
}

bool CRySceneDrawList::hasTransparentMaterial(scene::ISceneNode* node) const
{
	for (u32 i = 0; i < node->getMaterialCount(); ++i)
	{
		const video::SMaterial& material = node->getMaterial(i);
		video::IMaterialRenderer* renderer = Driver->getMaterialRenderer(material.MaterialType);
		if (renderer && renderer->isTransparent())
			return true;
		switch (material.MaterialType)
		{
		case video::EMT_TRANSPARENT_ADD_COLOR:
		case video::EMT_TRANSPARENT_ALPHA_CHANNEL:
		case video::EMT_TRANSPARENT_VERTEX_ALPHA:
		case video::EMT_TRANSPARENT_REFLECTION_2_LAYER:
			return true;
		default:
			break;
		}
		if (material.BlendOperation != video::EBO_NONE && material.BlendFactor != 0.0f)
		{
			video::E_BLEND_FACTOR srcColour, dstColour, srcAlpha, dstAlpha;
			video::E_MODULATE_FUNC modulate;
			u32 alphaSource;
			video::unpack_textureBlendFuncSeparate(srcColour, dstColour, srcAlpha, dstAlpha, modulate, alphaSource,
				material.BlendFactor);
			if (isAlphaFactor(srcColour) || isAlphaFactor(dstColour) || isAlphaFactor(srcAlpha) ||
				isAlphaFactor(dstAlpha))
				return true;
		}
	}
	return false;
}

bool CRySceneDrawList::isCulled(const scene::ISceneNode* node) const
{
	const scene::ICameraSceneNode* camera = ActiveCamera;
	if (!camera)
		return false;
	const u32 culling = node->getAutomaticCulling();

	if ((culling & scene::EAC_OCC_QUERY) &&
		Driver->getOcclusionQueryResult(const_cast<scene::ISceneNode*>(node)) == 0)
		return true;

	if (culling & scene::EAC_BOX)
	{
		if (!transformedBox(node).intersectsWithBox(camera->getViewFrustum()->getBoundingBox()))
			return true;
	}

	if (culling & scene::EAC_FRUSTUM_SPHERE)
	{
		const core::aabbox3df box = transformedBox(node);
		const core::vector3df centre = box.getCenter();
		const f32 radius = box.getExtent().getLength() * 0.5f;
		const scene::SViewFrustum* frustum = camera->getViewFrustum();
		const f32 reach = radius + frustum->getBoundingRadius();
		if (centre.getDistanceFromSQ(frustum->getBoundingCenter()) > reach * reach)
			return true;
	}

	if (culling & scene::EAC_FRUSTUM_BOX)
	{
		scene::SViewFrustum frustum(*camera->getViewFrustum());
		// A transformation without inverse leaves the zero matrix: every plane degenerates and
		// the node stays.
		core::matrix4 inverse(core::matrix4::EM4CONST_NOTHING);
		if (!node->getAbsoluteTransformation().getInverse(inverse))
			for (u32 i = 0; i < 16; ++i)
				inverse[i] = 0.0f;
		frustum.transform(inverse);
		core::vector3df corners[8];
		node->getBoundingBox().getEdges(corners);
		for (s32 plane = 0; plane < scene::SViewFrustum::VF_PLANE_COUNT; ++plane)
		{
			bool allInFront = true;
			for (u32 j = 0; j < 8; ++j)
				if (frustum.planes[plane].classifyPointRelation(corners[j]) != core::ISREL3D_FRONT)
				{
					allInFront = false;
					break;
				}
			if (allInFront)
				return true;
		}
	}
	return false;
}

void CRySceneDrawList::clearAllRegisteredNodesForRendering()
{
	Cameras.clear();
	Lights.clear();
	ShadowNodes.clear();
	SkyBoxes.clear();
	SolidNodes.clear();
	TransparentNodes.clear();
	TransparentEffectNodes.clear();
}

void CRySceneDrawList::getLightNodes(core::array<scene::ISceneNode*>& out)
{
	out.set_used(0);
	out.reallocate(Lights.size(), false);
	for (u32 i = 0; i < Lights.size(); ++i)
		out.push_back(Lights[i]);
}

void CRySceneDrawList::getSolidNodes(core::array<scene::ISceneNode*>& out)
{
	out.set_used(0);
	out.reallocate(SolidNodes.size(), false);
	for (u32 i = 0; i < SolidNodes.size(); ++i)
		out.push_back(SolidNodes[i].Node);
}

void CRySceneDrawList::getTransparentNodes(core::array<scene::ISceneNode*>& out)
{
	out.set_used(0);
	out.reallocate(TransparentNodes.size(), false);
	for (u32 i = 0; i < TransparentNodes.size(); ++i)
		out.push_back(TransparentNodes[i].Node);
}

void CRySceneDrawList::getTransparentEffectNodes(core::array<scene::ISceneNode*>& out)
{
	out.set_used(0);
	out.reallocate(TransparentEffectNodes.size(), false);
	for (u32 i = 0; i < TransparentEffectNodes.size(); ++i)
		out.push_back(TransparentEffectNodes[i].Node);
}

void CRySceneDrawList::getRenderableNodes(core::array<scene::ISceneNode*>& out)
{
	out.set_used(0);
	const core::list<scene::ISceneNode*>& topLevel = Device->getSceneManager()->getRootSceneNode()->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = topLevel.begin(); it != topLevel.end(); ++it)
	{
		scene::ISceneNode* node = *it;
		if (!node->isVisible())
			continue;
		// A top-level light or camera is left out, but what hangs below it is still drawn.
		if (!isLightOrCamera(node))
			out.push_back(node);
		const core::list<scene::ISceneNode*>& children = node->getChildren();
		for (core::list<scene::ISceneNode*>::ConstIterator c = children.begin(); c != children.end(); ++c)
			appendRenderable(*c, out);
	}
}

void CRySceneDrawList::appendRenderable(scene::ISceneNode* node, core::array<scene::ISceneNode*>& out) const
{
	if (!node->isVisible() || isLightOrCamera(node))
		return;
	out.push_back(node);
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		appendRenderable(*it, out);
}

void CRySceneDrawList::getShadowCasterNodes(core::array<scene::ISceneNode*>& out)
{
	out.set_used(0);
	const core::list<scene::ISceneNode*>& topLevel = Device->getSceneManager()->getRootSceneNode()->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = topLevel.begin(); it != topLevel.end(); ++it)
		appendShadowCasters(*it, out);
}

void CRySceneDrawList::appendShadowCasters(scene::ISceneNode* node, core::array<scene::ISceneNode*>& out) const
{
	if (!node->isVisible())
		return;
	if (castsShadows(node))
		out.push_back(node);
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		if (!isLightOrCamera(*it))
			appendShadowCasters(*it, out);
}

void CRySceneDrawList::filterNodesWithExt(core::array<scene::ISceneNode*>& out,
	const core::array<scene::ISceneNode*>& nodes)
{
	out.set_used(0);
	for (u32 i = 0; i < nodes.size(); ++i)
		if (castsShadows(nodes[i]))
			out.push_back(nodes[i]);
}
