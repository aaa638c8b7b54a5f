// The one implementation of IRyEffectDef; its two kinds differ only in how they are filled.
#ifndef C_RY_EFFECT_DEF_H_INCLUDED
#define C_RY_EFFECT_DEF_H_INCLUDED

#include "IRyEffectDef.h"

namespace irr { namespace io { class IFileSystem; } }

// Keeps the parsed records and answers the interface from them; a subclass fills Effect during its
// own constructor, after this base has set FileName and the OpenGL flag.
class CRyEffectDef : public IRyEffectDef
{
public:
	//! Sets the error text to "Error"; the kind's constructor clears it on success.
	CRyEffectDef(irr::io::IFileSystem* fileSystem, const irr::io::path& fileName, bool openGL,
		const irr::c8** errorText);

	// The absolute path when the constructor had a file system, otherwise the name as it was
	// given.
	irr::io::path getFileName() const override;
	bool getEffectDesc(SRyEffectDesc* desc) const override;
	irr::s32 getTechniqueIndex(const irr::c8* name) const override;
	const STechnique* getTechnique(irr::u32 index) const override;
	bool getTechniqueDesc(const STechnique* technique, SRyTechniqueDesc* desc) const override;
	const SPass* getPass(const STechnique* technique, irr::u32 index) const override;
	bool getPassDesc(const SPass* pass, SRyPassDesc* desc) const override;
	const SState* getPassState(const SPass* pass, irr::u32 index) const override;
	const SState* getPassStateByName(const SPass* pass, const irr::c8* name) const override;
	const SEvaluate* getPassEvaluate(const SPass* pass, irr::u32 index) const override;
	// The parameter lookups accept a scope for the interface's sake; only getParameter reacts to
	// it, answering null for any non-null scope.
	const SParameter* getParameter(const SRyEffectRecord* scope, irr::u32 index) const override;
	const SParameter* getParameterBySemantic(const SRyEffectRecord* scope, const irr::c8* semantic) const override;
	const SParameter* getParameterByName(const SRyEffectRecord* scope, const irr::c8* name) const override;
	const SParameter* getParameterByAnnotation(const SRyEffectRecord* scope, const irr::c8* annotation) const override;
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
	// The value getters parse the Value text on each call. They return false for null arguments,
	// and the array and matrix readers also return false when the numbers run short.
	bool getValueFloat(const SParameter* parameter, irr::f32* value) const override;
	bool getValueFloatArray(const SParameter* parameter, irr::f32* values, irr::u32 count) const override;
	bool getValueBool(const SParameter* parameter, bool* value) const override;
	bool getValueInt(const SParameter* parameter, irr::s32* value) const override;
	bool getValueIntArray(const SParameter* parameter, irr::s32* values, irr::u32 count) const override;
	bool getValueMatrix(const SParameter* parameter, irr::core::matrix4* matrix) const override;
	bool getObjectName(const SParameter* parameter, const irr::c8** name) const override;
	bool getValueString(const SParameter* parameter, const irr::c8** value) const override;
	bool getSamplerDesc(const SParameter* parameter, SRySamplerDesc* desc) const override;
	bool getStateDesc(const SState* state, SRyStateDesc* desc) const override;
	const SParameter* getStateParameter(const SState* state) const override;
	bool getEvaluateDesc(const SEvaluate* evaluate, SRyEvaluateDesc* desc) const override;
	const SParameter* getEvaluateParameter(const SEvaluate* evaluate) const override;
	bool needsTangents() const override;
	bool isRenderFx() const override;

	//! The records as read, for the writer.
	const SEffect& getEffect() const { return Effect; }
	// Nonzero when the definition is read for OpenGL, which makes the COLLADA reader take the GLSL
	// profile and attach program-level uniform binds.
	bool isOpenGL() const { return OpenGL; }

protected:
	// Picks the annotation list that a record owns; a null record stands for the effect's own
	// list.
	const irr::core::array<SParameter>* annotationsOf(const SRyEffectRecord* record) const;

	// Filled by the subclass; every record pointer the getters return points into it.
	SEffect Effect;
	irr::io::path FileName;
	// Stored as 0 or 1.
	irr::u8 OpenGL;
	//! -1 not yet computed, 0 no, 1 yes.
	mutable irr::s32 RenderFx;
};

//! ASCII case folding: A to Z only, equal lengths required. Null counts as "".
bool ryEffectEqualsNoCase(const irr::core::stringc& a, const irr::c8* b);
// The compare that does the work, on raw strings; the stringc form forwards to it.
bool ryEffectTextEqualsNoCase(const irr::c8* a, const irr::c8* b);

//! Reads count numbers from a value text as the definition's value getters do. False when the
//! text ran out before count numbers (missing ones are 0). Exposed for the builder's tests.
bool ryReadEffectFloats(const irr::c8* text, irr::f32* values, irr::u32 count);

#endif
