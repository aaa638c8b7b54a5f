// The read-only interface of a parsed effect definition and the descriptor records it fills.
#ifndef I_RY_EFFECT_DEF_H_INCLUDED
#define I_RY_EFFECT_DEF_H_INCLUDED

#include <IReferenceCounted.h>
#include <matrix4.h>
#include <path.h>
#include "SRyEffectRecords.h"

// Descriptor texts point into the definition's own strings and live as long as it does.
struct SRyEffectDesc
{
	const irr::c8* Id;
	const irr::c8* EffectName;
	const irr::c8* Title;
	const irr::c8* Subject;
	const irr::c8* Comments;
	irr::u32 ParameterCount;
	irr::u32 TechniqueCount;
	irr::u32 AnnotationCount;
};

struct SRyTechniqueDesc
{
	const irr::c8* Name;
	irr::u32 PassCount;
	irr::u32 AnnotationCount;
};

struct SRyPassDesc
{
	const irr::c8* Name;
	irr::u32 ShaderCount;
	irr::u32 StateCount;
	irr::u32 EvaluateCount;
	irr::u32 AnnotationCount;
};

struct SRyShaderDesc
{
	irr::u32 Stage;
	const irr::c8* Entry;
	const irr::c8* File;
	irr::u32 SourceCount;
	irr::u32 Target;
	irr::u32 BindCount;
};

struct SRyParameterDesc
{
	const irr::c8* Name;
	const irr::c8* Semantic;
	irr::u32 Type;
	irr::u32 AnnotationCount;
};

struct SRySamplerDesc
{
	const irr::c8* Image;
	const irr::c8* WrapS;
	const irr::c8* WrapT;
	const irr::c8* WrapP;
	const irr::c8* MinFilter;
	const irr::c8* MagFilter;
	const irr::c8* MipFilter;
};

struct SRyStateDesc
{
	const irr::c8* Name;
	const irr::c8* Value;
	const irr::c8* Param;
	irr::s32 Index;
};

struct SRyEvaluateDesc
{
	const irr::c8* Name;
	irr::s32 Index;
	const irr::c8* Value;
	const irr::c8* Image;
};

//! A parsed effect definition. Built once by its loader, then only read; destroyed by dropping
//! the last reference. Records handed out stay valid as long as the definition lives.
//! The scope arguments name no scope: a definition has effect-level parameters only.
//! Null texts given to lookups count as the empty text; null records give null or false.
class IRyEffectDef : public virtual irr::IReferenceCounted
{
public:
	virtual irr::io::path getFileName() const = 0;
	virtual bool getEffectDesc(SRyEffectDesc* desc) const = 0;
	//! Exact comparison; -1 when none or when the name is null.
	virtual irr::s32 getTechniqueIndex(const irr::c8* name) const = 0;
	virtual const STechnique* getTechnique(irr::u32 index) const = 0;
	virtual bool getTechniqueDesc(const STechnique* technique, SRyTechniqueDesc* desc) const = 0;
	virtual const SPass* getPass(const STechnique* technique, irr::u32 index) const = 0;
	virtual bool getPassDesc(const SPass* pass, SRyPassDesc* desc) const = 0;
	virtual const SState* getPassState(const SPass* pass, irr::u32 index) const = 0;
	virtual const SState* getPassStateByName(const SPass* pass, const irr::c8* name) const = 0;
	virtual const SEvaluate* getPassEvaluate(const SPass* pass, irr::u32 index) const = 0;
	virtual const SParameter* getParameter(const SRyEffectRecord* scope, irr::u32 index) const = 0;
	virtual const SParameter* getParameterBySemantic(const SRyEffectRecord* scope, const irr::c8* semantic) const = 0;
	virtual const SParameter* getParameterByName(const SRyEffectRecord* scope, const irr::c8* name) const = 0;
	virtual const SParameter* getParameterByAnnotation(const SRyEffectRecord* scope, const irr::c8* annotation) const = 0;
	virtual irr::s32 getParameterIndex(const SParameter* parameter) const = 0;
	virtual void getParametersBySemantic(const SRyEffectRecord* scope, const irr::c8* semantic,
		irr::core::array<const SParameter*>& out) const = 0;
	virtual irr::s32 getSamplerIndexBySemantic(const SRyEffectRecord* scope, const irr::c8* semantic) const = 0;
	virtual const SShader* getShader(const SPass* pass, irr::u32 index) const = 0;
	virtual bool getShaderDesc(const SShader* shader, SRyShaderDesc* desc) const = 0;
	virtual bool getShaderSource(const SShader* shader, irr::u32 index, const irr::c8** text) const = 0;
	virtual const SParameter* getShaderBind(const SShader* shader, irr::u32 index) const = 0;
	virtual const SParameter* getBindParameter(const SParameter* bind) const = 0;
	virtual bool getParameterDesc(const SParameter* parameter, SRyParameterDesc* desc) const = 0;
	virtual irr::u32 getParameterType(const SParameter* parameter) const = 0;
	//! Annotations of a parameter, pass, technique or effect (null means the effect).
	virtual const SParameter* getAnnotation(const SRyEffectRecord* record, irr::u32 index) const = 0;
	virtual const SParameter* getAnnotationByName(const SRyEffectRecord* record, const irr::c8* name) const = 0;
	virtual bool getValueFloat(const SParameter* parameter, irr::f32* value) const = 0;
	//! Writes exactly count numbers; false when the text held fewer (the rest are 0).
	virtual bool getValueFloatArray(const SParameter* parameter, irr::f32* values, irr::u32 count) const = 0;
	virtual bool getValueBool(const SParameter* parameter, bool* value) const = 0;
	virtual bool getValueInt(const SParameter* parameter, irr::s32* value) const = 0;
	virtual bool getValueIntArray(const SParameter* parameter, irr::s32* values, irr::u32 count) const = 0;
	//! False, and the matrix untouched, when the text holds fewer than 16 numbers.
	virtual bool getValueMatrix(const SParameter* parameter, irr::core::matrix4* matrix) const = 0;
	virtual bool getObjectName(const SParameter* parameter, const irr::c8** name) const = 0;
	virtual bool getValueString(const SParameter* parameter, const irr::c8** value) const = 0;
	virtual bool getSamplerDesc(const SParameter* parameter, SRySamplerDesc* desc) const = 0;
	virtual bool getStateDesc(const SState* state, SRyStateDesc* desc) const = 0;
	virtual const SParameter* getStateParameter(const SState* state) const = 0;
	virtual bool getEvaluateDesc(const SEvaluate* evaluate, SRyEvaluateDesc* desc) const = 0;
	virtual const SParameter* getEvaluateParameter(const SEvaluate* evaluate) const = 0;
	virtual bool needsTangents() const = 0;
	virtual bool isRenderFx() const = 0;
};

#endif
