// Sizes and mip counts of the drawn material's textures: "Texture[n].Size" and
// "Texture[n].NumMips", from the pixel layers for pixel constants and the vertex layers for
// vertex constants. An index outside the stage's layers is declined when the pass is built.
#ifndef C_RY_EFFECT_BIND_MATERIAL_H_INCLUDED
#define C_RY_EFFECT_BIND_MATERIAL_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; namespace video { class ITexture; } }

class CRyEffectBindMaterial : public IRyEffectBind
{
public:
	explicit CRyEffectBindMaterial(irr::IrrlichtDevice* device);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	void setSize(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setMipCount(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	irr::video::ITexture* texture(const SRyFxConstBind& constant, const irr::u8* bindData) const;

	irr::IrrlichtDevice* Device;
	//! The material of the draw; not held.
	const irr::video::SMaterial* Material;
};

#endif
