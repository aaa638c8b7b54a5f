/*
 * Sends transform and placement values of the scene node being drawn. onSetMaterial takes the node
 * from the material extension and logs and returns false when it is missing. The setters that
 * getBindFunction hands out by semantic read that node and send nothing while it is null.
 * Camera-based values use the scene manager's active camera and the driver's current view
 * transform.
 */
#include "CRyEffectBindNode.h"

#include "RyEffectBindObjects.h"
#include "RyEffectBindSend.h"
#include "RyLog.h"
#include "SRyNodeExtMaterial.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstring>

using namespace irr;

namespace
{
void sendVector(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, const core::vector3df& v)
{
	const f32 values[3] = { v.X, v.Y, v.Z };
	rySendByName(services, constant, constant.Name, values, 3);
}

void sendOne(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, f32 value)
{
	rySendByName(services, constant, constant.Name, &value, 1);
}
}

CRyEffectBindNode::CRyEffectBindNode(IrrlichtDevice* device, IRySceneManager*) : Device(device), Node(nullptr)
{
}

bool CRyEffectBindNode::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial* ext, s32)
{
	// Stored even when null, so the setters stay inert for this draw rather than reading the
	// previous node.
	Node = ext ? ext->Node : nullptr;
	if (!Node)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyEffectBindNode::onSetMaterial : Missing matExt->Node");
		return false;
	}
	return true;
}

RyEffectBindFunction CRyEffectBindNode::getBindFunction(const SRyFxConstBind& constant, u8*)
{
	if (!ryHasSemantic(constant))
		return nullptr;
	static const struct
	{
		const c8* Semantic;
		RyEffectBindFunction Setter;
	} rows[] = {
		{ "Position", ryBindFunction(&CRyEffectBindNode::setPosition) },
		{ "Rotation", ryBindFunction(&CRyEffectBindNode::setRotation) },
		{ "Scale", ryBindFunction(&CRyEffectBindNode::setScale) },
		{ "BoundingRadius", ryBindFunction(&CRyEffectBindNode::setBoundingRadius) },
		{ "IsCameraInside", ryBindFunction(&CRyEffectBindNode::setCameraInside) },
		{ "NodeIndex", ryBindFunction(&CRyEffectBindNode::setIndex) },
	};
	for (const auto& row : rows)
		if (!std::strcmp(row.Semantic, constant.Semantic))
			return row.Setter;
	return nullptr;
}

void CRyEffectBindNode::setPosition(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (Node)
		sendVector(services, constant, Node->getPosition());
}

void CRyEffectBindNode::setRotation(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (Node)
		sendVector(services, constant, Node->getRotation());
}

void CRyEffectBindNode::setScale(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (Node)
		sendVector(services, constant, Node->getScale());
}

void CRyEffectBindNode::setBoundingRadius(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (!Node)
		return;
	const core::aabbox3df& box = Node->getBoundingBox();
	// Half the box's diagonal, plus the distance of its centre from the origin, plus the camera's
	// near value. A box from -1 to 1 on each axis with near 1 gives 1.732 + 0 + 1 = 2.732.
	f32 radius = 0.5f * (box.MaxEdge - box.MinEdge).getLength() + ((box.MinEdge + box.MaxEdge) * 0.5f).getLength();
	scene::ICameraSceneNode* camera = Device->getSceneManager()->getActiveCamera();
	if (camera)
		radius += camera->getNearValue();
	sendOne(services, constant, radius);
}

void CRyEffectBindNode::setCameraInside(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (!Node)
		return;
	scene::ISceneManager* scene = Device->getSceneManager();
	scene::ICameraSceneNode* camera = scene->getActiveCamera();
	f32 inside = 0.0f;
	if (camera)
	{
		core::matrix4 inverse(core::matrix4::EM4CONST_NOTHING);
		// With the inverse zeroed first, the camera position reads as the origin if getInverse
		// leaves it unwritten.
		std::memset(inverse.pointer(), 0, 16 * sizeof(f32));
		scene->getVideoDriver()->getTransform(video::ETS_VIEW).getInverse(inverse);
		const core::vector3df position = inverse.getTranslation();
		core::aabbox3df box = Node->getTransformedBoundingBox();
		const f32 grow = camera->getNearValue();
		// The world-space box is widened by the near value on every side. A box 0..10 with near
		// 0.5 becomes -0.5..10.5, so a camera at x = 10.3 counts as inside.
		box.MinEdge -= core::vector3df(grow, grow, grow);
		box.MaxEdge += core::vector3df(grow, grow, grow);
		if (position.X >= box.MinEdge.X && position.X <= box.MaxEdge.X && position.Y >= box.MinEdge.Y &&
			position.Y <= box.MaxEdge.Y && position.Z >= box.MinEdge.Z && position.Z <= box.MaxEdge.Z)
			inside = 1.0f;
	}
	sendOne(services, constant, inside);
}

void CRyEffectBindNode::setIndex(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (Node)
		sendOne(services, constant, f32(ryRootObjectIndex(Device->getSceneManager(), Node)));
}
