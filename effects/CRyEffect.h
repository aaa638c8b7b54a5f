// The run-time effect: value slots and pass materials built from a definition, whose shader
// constants it sets through its binds when the driver draws one of its pass materials.
#ifndef C_RY_EFFECT_H_INCLUDED
#define C_RY_EFFECT_H_INCLUDED

#include "IRyEffect.h"
#include "SRyEffectMacro.h"
#include "SRyFxRecords.h"

#include <IAttributeExchangingObject.h>
#include <irrString.h>

namespace irr
{
namespace io { class IFileSystem; }
namespace video { class IShaderConstantSetCallBack; }
}
class CRyEffectTechLookup;
class IRyEffectTextureResolver;
class IRyGPUProgrammingServices;

// Each effect owns its values and built passes but shares its definition and binds with its
// clones, holding one reference on each.
class CRyEffect : public IRyEffect, public irr::io::IAttributeExchangingObject
{
public:
	//! Holds the definition, builds the effect and reports the builder's success and error text.
	//! On failure the caller drops the effect.
	CRyEffect(IRyGPUProgrammingServices* services, irr::io::IFileSystem* fileSystem,
		const irr::core::array<IRyEffectBind*>& binds, const irr::core::array<IRyEffectTextureResolver*>& resolvers,
		const irr::core::array<irr::io::path>& includeFolders, const irr::core::array<irr::io::path>& textureFolders,
		CRyEffectTechLookup* techniqueLookup, IRyEffectDef* definition, irr::s32 baseMaterial,
		const SRyEffectMacro* macros, irr::video::IShaderConstantSetCallBack* callback, bool* success,
		irr::core::stringc* errorText);
	// Drops the binds, then the definition.
	~CRyEffect() override;

	// The definition's questions, answered by the definition.
	irr::io::path getFileName() const override;
	// Clones share one definition, so an effect and its clones give the same answers to these.
	bool getEffectDesc(SRyEffectDesc* desc) const override;
	irr::s32 getTechniqueIndex(const irr::c8* name) const override;
	const STechnique* getTechnique(irr::u32 index) const override;
	bool getTechniqueDesc(const STechnique* technique, SRyTechniqueDesc* desc) const override;
	const SPass* getPass(const STechnique* technique, irr::u32 index) const override;
	bool getPassDesc(const SPass* pass, SRyPassDesc* desc) const override;
	const SState* getPassState(const SPass* pass, irr::u32 index) const override;
	const SState* getPassStateByName(const SPass* pass, const irr::c8* name) const override;
	const SEvaluate* getPassEvaluate(const SPass* pass, irr::u32 index) const override;
	const SParameter* getParameter(const SRyEffectRecord* scope, irr::u32 index) const override;
	const SParameter* getParameterBySemantic(const SRyEffectRecord* scope, const irr::c8* semantic) const override;
	const SParameter* getParameterByName(const SRyEffectRecord* scope, const irr::c8* name) const override;
	const SParameter* getParameterByAnnotation(const SRyEffectRecord* scope, const irr::c8* annotation) const override;
	// The index returned here is also the index of that parameter's slot in this effect's values.
	irr::s32 getParameterIndex(const SParameter* parameter) const override;
	void getParametersBySemantic(const SRyEffectRecord* scope, const irr::c8* semantic,
		irr::core::array<const SParameter*>& out) const override;
	irr::s32 getSamplerIndexBySemantic(const SRyEffectRecord* scope, const irr::c8* semantic) const override;
	const SShader* getShader(const SPass* pass, irr::u32 index) const override;
	bool getShaderDesc(const SShader* shader, SRyShaderDesc* desc) const override;
	bool getShaderSource(const SShader* shader, irr::u32 index, const irr::c8** text) const override;
	const SParameter* getShaderBind(const SShader* shader, irr::u32 index) const override;
	const SParameter* getBindParameter(const SParameter* bind) const override;
	bool getParameterDesc(const SParameter* parameter, SRyParameterDesc* desc) const override;
	irr::u32 getParameterType(const SParameter* parameter) const override;
	const SParameter* getAnnotation(const SRyEffectRecord* record, irr::u32 index) const override;
	const SParameter* getAnnotationByName(const SRyEffectRecord* record, const irr::c8* name) const override;
	bool getObjectName(const SParameter* parameter, const irr::c8** name) const override;
	bool getValueString(const SParameter* parameter, const irr::c8** value) const override;
	bool getSamplerDesc(const SParameter* parameter, SRySamplerDesc* desc) const override;
	bool getStateDesc(const SState* state, SRyStateDesc* desc) const override;
	const SParameter* getStateParameter(const SState* state) const override;
	bool getEvaluateDesc(const SEvaluate* evaluate, SRyEvaluateDesc* desc) const override;
	const SParameter* getEvaluateParameter(const SEvaluate* evaluate) const override;
	bool needsTangents() const override;
	bool isRenderFx() const override;

	// These read the effect's own values of the definition's parameters.
	bool getValueFloat(const SParameter* parameter, irr::f32* value) const override;
	// Copies min(count, 16) words; a null buffer is allowed only with count 0.
	bool getValueFloatArray(const SParameter* parameter, irr::f32* values, irr::u32 count) const override;
	bool getValueBool(const SParameter* parameter, bool* value) const override;
	// The int getters copy raw bits through the float getters, with no conversion.
	bool getValueInt(const SParameter* parameter, irr::s32* value) const override;
	bool getValueIntArray(const SParameter* parameter, irr::s32* values, irr::u32 count) const override;
	// Copies the slot's first 16 words as the matrix.
	bool getValueMatrix(const SParameter* parameter, irr::core::matrix4* matrix) const override;

	// Each by-name setter searches with a null scope and then calls the setter that takes the
	// parameter.
	bool setParameterFloatByName(const irr::c8* name, irr::f32 value) override;
	// The single-value setters write only the slot's first word, or its first byte for bools.
	bool setParameterFloat(const SParameter* parameter, irr::f32 value) override;
	bool setParameterFloatArrayByName(const irr::c8* name, const irr::f32* values, irr::u32 count) override;
	bool setParameterFloatArray(const SParameter* parameter, const irr::f32* values, irr::u32 count) override;
	bool setParameterBoolByName(const irr::c8* name, bool value) override;
	bool setParameterBool(const SParameter* parameter, bool value) override;
	bool setParameterIntByName(const irr::c8* name, irr::s32 value) override;
	bool setParameterInt(const SParameter* parameter, irr::s32 value) override;
	bool setParameterIntArrayByName(const irr::c8* name, const irr::s32* values, irr::u32 count) override;
	bool setParameterIntArray(const SParameter* parameter, const irr::s32* values, irr::u32 count) override;
	bool setParameterMatrixByName(const irr::c8* name, const irr::core::matrix4& matrix) override;
	bool setParameterMatrix(const SParameter* parameter, const irr::core::matrix4& matrix) override;
	// The three texture setters end in setParameterTextureByIndex.
	bool setParameterTextureByName(const irr::c8* name, irr::video::ITexture* texture, bool defaultSRGB) override;
	bool setParameterTexture(const SParameter* parameter, irr::video::ITexture* texture, bool defaultSRGB) override;
	// The index is the definition's parameter index; past the slots the call fails and changes
	// nothing. Otherwise the slot and the material of every pass get the texture.
	bool setParameterTextureByIndex(irr::u32 index, irr::video::ITexture* texture, bool defaultSRGB) override;
	// False for an out-of-range technique or pass. With depthDefault, a pass that sets no depth
	// state draws with no depth write and a test that always passes.
	bool getPassMaterial(irr::u32 technique, irr::u32 pass, irr::video::SMaterial& material,
		bool depthDefault) override;
	// Places the texture only in the caller's material, at the layers where that pass samples the
	// parameter.
	bool setMaterialTexture(irr::u32 technique, irr::u32 pass, const SParameter* parameter,
		irr::video::SMaterial& material, irr::video::ITexture* texture, bool defaultSRGB) override;
	// The extension's technique and pass must be indices into this effect; otherwise nothing is
	// set.
	void onSetShaderConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData,
		const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext) override;
	// The caller owns the single reference of the returned effect.
	IRyEffect* clone() override;
	// 0 for an out-of-range technique or pass.
	irr::u32 getPassStateFlags(irr::u32 technique, irr::u32 pass) override;
	// The technique index for a lookup id, or -1.
	irr::s32 getTechniqueById(irr::u32 id) override;
	// 1 when there is no parameter, and also when the value is negative or above 10000.
	irr::u32 getInstanceCount() override;

private:
	//! The copy behind clone().
	explicit CRyEffect(const CRyEffect& other);
	// Assignment is deleted; only the copy constructor repoints the constants' value pointers at
	// the new slots.
	CRyEffect& operator=(const CRyEffect&) = delete;

	//! The slot of one of the definition's parameters, or null.
	SRyFxParameter* slotOf(const SParameter* parameter);
	// Shares the non-const lookup, so both give the same slot.
	const SRyFxParameter* slotOf(const SParameter* parameter) const;
	// Null when either index is out of range; the per-pass methods use it to turn bad indices into
	// false, 0 or no action.
	const SRyFxPass* passAt(irr::u32 technique, irr::u32 pass) const;
	// The parameter's "SRGB" annotation if it has text, otherwise the default.
	bool isSRGB(irr::u32 index, bool defaultSRGB) const;
	//! Puts the texture into the material's layers at which the pass samples the parameter.
	static void placeTexture(const SRyFxPass& pass, irr::u32 index, irr::video::SMaterial& material,
		irr::video::ITexture* texture, irr::u8 srgb);

	// Grabbed, and shared with clones.
	IRyEffectDef* Definition;
	// One slot per definition parameter, indexed by parameter index; the constants point into it,
	// so it must not be reallocated after construction.
	irr::core::array<SRyFxParameter> Values;
	// The built passes, each with its material, state flags, binds and shaders, whose texture
	// binds and constants are read here.
	irr::core::array<SRyFxTechnique> Techniques;
	// Each distinct bind of any pass, grabbed once.
	irr::core::array<IRyEffectBind*> Binds;
	// Technique index by lookup id, -1 for none; a successful build leaves at least two entries.
	irr::core::array<irr::s32> TechniqueIds;
	// The parameter found by the "InstanceCount" annotation, or null.
	const SParameter* InstanceCountParameter;
};

#endif
