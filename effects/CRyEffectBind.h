// The generic bind: gives any constant of a value type the effect's own parameter value. It
// answers everything it can, so the effect manager registers it last.
#ifndef C_RY_EFFECT_BIND_H_INCLUDED
#define C_RY_EFFECT_BIND_H_INCLUDED

#include "IRyEffectBind.h"

class CRyEffectBind : public IRyEffectBind
{
public:
	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	void setInteger(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setFloats(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setMatrix(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
};

#endif
