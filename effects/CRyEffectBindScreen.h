// Render-target and screen sizes, and pixel sizes derived from them, by semantic.
#ifndef C_RY_EFFECT_BIND_SCREEN_H_INCLUDED
#define C_RY_EFFECT_BIND_SCREEN_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; namespace video { class IVideoDriver; } }

class CRyEffectBindScreen : public IRyEffectBind
{
public:
	//! Not held; the video driver is taken from the device.
	explicit CRyEffectBindScreen(irr::IrrlichtDevice* device);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

	//! The setters of the size tables; the bind data holds the row's divisor and fraction.
	void setTargetByName(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setTargetByRegister(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setScreenByName(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

private:
	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
};

#endif
