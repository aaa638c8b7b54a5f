// Positions, rotations, scales and transformations of the scene's objects, one by index
// ("ObjectPos2") or as arrays ("ObjectsTrans[4]", "ObjectsTrans[2-5]", at most 200).
#ifndef C_RY_EFFECT_BIND_OBJECT_H_INCLUDED
#define C_RY_EFFECT_BIND_OBJECT_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; namespace scene { class ISceneNode; } }
class IRyRenderServices;

//! The most objects an array constant receives.
const irr::u32 RY_BIND_MAX_OBJECTS = 200;

class CRyEffectBindObject : public IRyEffectBind
{
public:
	//! Nothing is held; the render services are not used.
	CRyEffectBindObject(irr::IrrlichtDevice* device, IRyRenderServices* services);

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
	void setTransformation(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setInverseTransformation(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setPositions(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setRotations(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setScales(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setTransformations(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setInverseTransformations(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	//! Fills floatsPerObject floats per object of the bind data's range and sends them; nothing
	//! when an object of the range is missing.
	void setArray(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData, irr::u32 kind);
	irr::scene::ISceneNode* object(irr::s64 index);

	irr::IrrlichtDevice* Device;
};

#endif
