// The shader-constant callback of effect shader materials: when the driver draws a material whose
// MaterialExt names an effect, that effect sets the constants of the named pass.
#ifndef C_RY_EFFECT_CALLBACK_H_INCLUDED
#define C_RY_EFFECT_CALLBACK_H_INCLUDED

#include <IShaderConstantSetCallBack.h>

class CRyEffectCallback : public irr::video::IShaderConstantSetCallBack
{
public:
	CRyEffectCallback() : Material(nullptr) {}

	//! Remembers the material; the driver calls this before each OnSetConstants of a material.
	void OnSetMaterial(const irr::video::SMaterial& material) override;
	void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
	const irr::video::SMaterial* Material;
};

#endif
