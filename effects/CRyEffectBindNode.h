// The drawn node's own placement: position, rotation and scale relative to its parent, its
// bounding radius, whether the camera is inside its box, and its index among the objects.
#ifndef C_RY_EFFECT_BIND_NODE_H_INCLUDED
#define C_RY_EFFECT_BIND_NODE_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; namespace scene { class ISceneNode; } }
class IRySceneManager;

class CRyEffectBindNode : public IRyEffectBind
{
public:
	//! Nothing is held; the scene manager is not used.
	CRyEffectBindNode(irr::IrrlichtDevice* device, IRySceneManager* scene);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	void setPosition(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setRotation(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setScale(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setBoundingRadius(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setCameraInside(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setIndex(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	//! The node of the draw; null after a failed onSetMaterial.
	irr::scene::ISceneNode* Node;
};

#endif
