// The channels of the LightWave surface of the node being drawn ("LW_" semantics), and the
// particle surface's settings ("LWHV_" semantics). In transparent passes both set the alpha of
// the separate blend colour from the surface.
#ifndef C_RY_EFFECT_BIND_LIGHTWAVE_H_INCLUDED
#define C_RY_EFFECT_BIND_LIGHTWAVE_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; }
class IRyVideoDriverExt;
class IRySurface;
class IRySurfaceLightwave;
struct SRyLightwaveHVSettings;

//! The name of channel 0..38, or "" for any other index.
const irr::c8* ryGetLightwaveChannelName(irr::u32 channel);
//! The channel whose "LW_" name the text is, or -1.
irr::s32 ryGetLightwaveChannelIndex(const irr::c8* text);

class CRyEffectBindLightwave : public IRyEffectBind
{
public:
	//! Nothing is held.
	CRyEffectBindLightwave(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	void setInt(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setFloat(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setColour(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setRoughness(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setReflectionMaxMip(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	IRyVideoDriverExt* Ext;
	//! The surface of the draw; null after a failed onSetMaterial. Not held.
	IRySurfaceLightwave* Surface;
};

class CRyEffectBindLightwaveHV : public IRyEffectBind
{
public:
	//! Nothing is held.
	CRyEffectBindLightwaveHV(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	void setColour(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setSize(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setRotation(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setColourKeyCount(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setColourKeyParams(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setColourKeyValues(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setSizeKeyCount(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setSizeKeyParams(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setSizeKeyValues(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	IRyVideoDriverExt* Ext;
	//! The settings of the draw; null after a failed onSetMaterial. Not held.
	SRyLightwaveHVSettings* Settings;
	//! Nine values each, one at the start of every four-float slot as a constant buffer lays
	//! out an array of nine floats.
	irr::f32 ColourKeyParams[33];
	irr::f32 SizeKeyParams[33];
	irr::f32 SizeKeyValues[33];
};

#endif
