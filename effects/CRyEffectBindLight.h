// Values of one light chosen by the index in the semantic: the ambient light, positions,
// directions and colours, the light record "Light[n].Params" and the light's shadow matrices.
#ifndef C_RY_EFFECT_BIND_LIGHT_H_INCLUDED
#define C_RY_EFFECT_BIND_LIGHT_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; namespace scene { class ILightSceneNode; } namespace video { class IVideoDriver; } }
class IRyRenderServices;

class CRyEffectBindLight : public IRyEffectBind
{
public:
	//! Nothing is held; the render services are not used.
	CRyEffectBindLight(irr::IrrlichtDevice* device, IRyRenderServices* services);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	//! The light the bind data's index names, or null after logging.
	irr::scene::ILightSceneNode* light(const irr::u8* bindData);
	void setAmbient(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setPosition(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setDirection(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setDiffuse(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setParams(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setLightView(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setViewConvert(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
};

#endif
