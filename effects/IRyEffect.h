// A run-time effect: an effect definition turned into drawable form. It answers every question
// about the definition, holds its own parameter values, and hands out one material per pass
// whose shader constants it sets when the driver draws that material.
#ifndef I_RY_EFFECT_H_INCLUDED
#define I_RY_EFFECT_H_INCLUDED

#include "IRyEffectDef.h"

namespace irr { namespace video { class ITexture; class SMaterial; class IMaterialRendererServices; } }
struct SRyNodeExtMaterial;

class IRyEffect : public IRyEffectDef
{
public:
	//! The value setters write the effect's own value of a parameter of its definition. The ByName
	//! forms answer false for a name the definition does not know; the record forms answer false
	//! for a record that is not one of the definition's. Arrays hold at most 16 values (more are
	//! cut). No type test is made: the caller picks the form that fits the parameter.
	virtual bool setParameterFloatByName(const irr::c8* name, irr::f32 value) = 0;
	virtual bool setParameterFloat(const SParameter* parameter, irr::f32 value) = 0;
	virtual bool setParameterFloatArrayByName(const irr::c8* name, const irr::f32* values, irr::u32 count) = 0;
	virtual bool setParameterFloatArray(const SParameter* parameter, const irr::f32* values, irr::u32 count) = 0;
	virtual bool setParameterBoolByName(const irr::c8* name, bool value) = 0;
	virtual bool setParameterBool(const SParameter* parameter, bool value) = 0;
	virtual bool setParameterIntByName(const irr::c8* name, irr::s32 value) = 0;
	virtual bool setParameterInt(const SParameter* parameter, irr::s32 value) = 0;
	virtual bool setParameterIntArrayByName(const irr::c8* name, const irr::s32* values, irr::u32 count) = 0;
	virtual bool setParameterIntArray(const SParameter* parameter, const irr::s32* values, irr::u32 count) = 0;
	virtual bool setParameterMatrixByName(const irr::c8* name, const irr::core::matrix4& matrix) = 0;
	virtual bool setParameterMatrix(const SParameter* parameter, const irr::core::matrix4& matrix) = 0;
	//! A texture for a sampler parameter, put into every pass layer that samples it. The sRGB
	//! flag comes from the parameter's "SRGB" annotation, else from defaultSRGB.
	virtual bool setParameterTextureByName(const irr::c8* name, irr::video::ITexture* texture, bool defaultSRGB) = 0;
	virtual bool setParameterTexture(const SParameter* parameter, irr::video::ITexture* texture, bool defaultSRGB) = 0;
	virtual bool setParameterTextureByIndex(irr::u32 index, irr::video::ITexture* texture, bool defaultSRGB) = 0;
	//! Copies the pass's shader material, texture layers, depth and point-size states and the
	//! instance count into material; other members (MaterialExt among them) stay. With
	//! depthDefault and a pass that sets no depth state: no depth writes, an always-passing test.
	//! False, material untouched, for indices out of range.
	virtual bool getPassMaterial(irr::u32 technique, irr::u32 pass, irr::video::SMaterial& material,
		bool depthDefault) = 0;
	//! Puts a texture into the caller's material at the layers the pass samples the parameter
	//! from, leaving the effect's own value alone.
	virtual bool setMaterialTexture(irr::u32 technique, irr::u32 pass, const SParameter* parameter,
		irr::video::SMaterial& material, irr::video::ITexture* texture, bool defaultSRGB) = 0;
	//! Sets every shader constant of the record's pass: the pass's binds first, then each setter.
	virtual void onSetShaderConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData,
		const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext) = 0;
	//! A copy with its own values (reference count 1, owned by the caller).
	virtual IRyEffect* clone() = 0;
	//! Which depth and point-size states the pass sets itself; 0 out of range.
	virtual irr::u32 getPassStateFlags(irr::u32 technique, irr::u32 pass) = 0;
	//! The index of the technique carrying an engine-wide technique id, or -1.
	virtual irr::s32 getTechniqueById(irr::u32 id) = 0;
	//! The value of the parameter annotated "InstanceCount", 1 without one or when invalid.
	virtual irr::u32 getInstanceCount() = 0;
};

#endif
