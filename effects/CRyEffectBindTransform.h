// The driver's view, world and projection matrices, their products and inverses, by semantic.
#ifndef C_RY_EFFECT_BIND_TRANSFORM_H_INCLUDED
#define C_RY_EFFECT_BIND_TRANSFORM_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; namespace video { class IVideoDriver; } }

class CRyEffectBindTransform : public IRyEffectBind
{
public:
	//! Not held; the video driver is taken from the device.
	explicit CRyEffectBindTransform(irr::IrrlichtDevice* device);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	//! The bind data holds the matrix's row in the semantic table and whether it is "…Transpose".
	void setMatrix(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
};

#endif
