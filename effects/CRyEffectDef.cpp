/*
 * Answers the IRyEffectDef queries from an SEffect record tree that a subclass fills. Lookups walk
 * the record arrays linearly, and most name and semantic matches fold ASCII case. The value
 * getters parse a parameter's text each time they are called instead of storing numbers. Records
 * come back as pointers into the tree and strings as c_str pointers, so they stay valid only while
 * the definition lives and is not refilled. isRenderFx caches its answer after the first call.
 */
#include "CRyEffectDef.h"

#include <IFileSystem.h>
#include <fast_atof.h>
#include <climits>
#include <cmath>

using namespace irr;

namespace
{

// Only these four characters separate numbers in value text; unlike the skip in readDecimalInt,
// vertical tab and form feed do not count here.
bool isBlank(c8 c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(c8 c)
{
	return c >= '0' && c <= '9';
}

//! One number right at text, without skipping blanks. Answers the position after it, or text
//! itself (and 0) when no number starts there: the character is then not consumed.
const c8* readNumber(const c8* text, f32& value)
{
	// Zeroed first, so a caller sees 0 whenever no number starts at text.
	value = 0.f;
	const c8* p = text;
	if (*p == '-' || *p == '+')
		++p;
	// A number needs a digit after the optional sign, or a dot followed by a digit. "-.5" is
	// accepted, while "." or "-x" return text unchanged; parsing then restarts at text so the sign
	// is included.
	if (!isDigit(*p) && !(*p == '.' && isDigit(p[1])))
		return text;
	return core::fast_atof_move(text, value);
}

s32 truncateToInt(f32 value)
{
	// NaN becomes 0 and out-of-range values saturate, because casting such floats to s32 is
	// undefined. Inside the range the cast truncates toward zero, so -2.7 gives -2.
	if (std::isnan(value))
		return 0;
	if (value >= 2147483647.f)
		return INT_MAX;
	if (value <= -2147483648.f)
		return INT_MIN;
	return (s32)value;
}

//! A decimal integer: leading blanks skipped, optional sign, digits; saturates instead of
//! overflowing.
s32 readDecimalInt(const c8* text)
{
	const c8* p = text;
	// Skips the same six characters that the C locale's isspace accepts.
	while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
		++p;
	const bool negative = *p == '-';
	if (*p == '-' || *p == '+')
		++p;
	s64 value = 0;
	while (isDigit(*p))
	{
		// Digits are added only while the magnitude is at most INT_MAX + 1, so it stays below
		// about 2.2e10 and cannot overflow s64; later digits are consumed but ignored.
		// "99999999999" stops at 9999999999 and saturates to INT_MAX, while "-2147483648" reaches
		// 2147483648 and negates to exactly INT_MIN.
		if (value <= (s64)INT_MAX + 1)
			value = value * 10 + (*p - '0');
		++p;
	}
	if (negative)
		value = -value;
	if (value > INT_MAX)
		return INT_MAX;
	if (value < INT_MIN)
		return INT_MIN;
	return (s32)value;
}

const c8* orEmpty(const c8* text)
{
	return text ? text : "";
}

// Bounds-checked element access: an out-of-range index answers null instead of reading past the
// end.
template <class T>
const T* at(const core::array<T>& list, u32 index)
{
	return index < list.size() ? &list[index] : 0;
}

// Matches ignore ASCII case, and when names repeat the first one in list order wins.
const SParameter* findByName(const core::array<SParameter>& list, const c8* name)
{
	for (u32 i = 0; i < list.size(); ++i)
		if (ryEffectEqualsNoCase(list[i].Name, name))
			return &list[i];
	return 0;
}

} // namespace

bool ryEffectEqualsNoCase(const core::stringc& a, const c8* b)
{
	return ryEffectTextEqualsNoCase(a.c_str(), b);
}

bool ryEffectTextEqualsNoCase(const c8* a, const c8* b)
{
	// Both sides fall back to "", so a null compares equal to an empty string.
	b = orEmpty(b);
	const c8* p = orEmpty(a);
	// Walks both strings together and stops at the first difference or at a shared terminator;
	// "abc" against "ab" fails when 'c' meets the end.
	for (;; ++p, ++b)
	{
		c8 x = *p, y = *b;
		if (x >= 'A' && x <= 'Z')
			x = x - 'A' + 'a';
		if (y >= 'A' && y <= 'Z')
			y = y - 'A' + 'a';
		if (x != y)
			return false;
		if (!x)
			return true;
	}
}

bool ryReadEffectFloats(const c8* text, f32* values, u32 count)
{
	// Numbers may be separated by any run of blanks. Once the text ends, each remaining slot is
	// set to 0 and the result turns false: for "1 2" and count 3 the values are 1, 2, 0 and the
	// answer is false.
	const c8* p = orEmpty(text);
	bool complete = true;
	for (u32 i = 0; i < count; ++i)
	{
		while (isBlank(*p))
			++p;
		if (!*p)
		{
			values[i] = 0.f;
			complete = false;
			continue;
		}
		p = readNumber(p, values[i]);
	}
	return complete;
}

// The path is made absolute when a file system is given, so FileName is the name the subclass
// opens and the name its log messages show.
CRyEffectDef::CRyEffectDef(io::IFileSystem* fileSystem, const io::path& fileName, bool openGL,
	const c8** errorText)
	: FileName(fileSystem ? fileSystem->getAbsolutePath(fileName) : fileName),
	  OpenGL(openGL ? 1 : 0), RenderFx(-1)
{
	if (errorText)
		*errorText = "Error";
}

io::path CRyEffectDef::getFileName() const
{
	return FileName;
}

bool CRyEffectDef::getEffectDesc(SRyEffectDesc* desc) const
{
	if (!desc)
		return false;
	// The descriptor holds pointers into this definition's strings, not copies of them.
	desc->Id = Effect.Id.c_str();
	desc->EffectName = Effect.EffectName.c_str();
	desc->Title = Effect.Title.c_str();
	desc->Subject = Effect.Subject.c_str();
	desc->Comments = Effect.Comments.c_str();
	desc->ParameterCount = Effect.Parameters.size();
	desc->TechniqueCount = Effect.Techniques.size();
	desc->AnnotationCount = Effect.Annotations.size();
	return true;
}

s32 CRyEffectDef::getTechniqueIndex(const c8* name) const
{
	if (!name)
		return -1;
	// Unlike the parameter lookups, technique names compare case-sensitively.
	for (u32 i = 0; i < Effect.Techniques.size(); ++i)
		if (Effect.Techniques[i].Name == name)
			return (s32)i;
	return -1;
}

const STechnique* CRyEffectDef::getTechnique(u32 index) const
{
	return at(Effect.Techniques, index);
}

bool CRyEffectDef::getTechniqueDesc(const STechnique* technique, SRyTechniqueDesc* desc) const
{
	if (!technique || !desc)
		return false;
	desc->Name = technique->Name.c_str();
	desc->PassCount = technique->Passes.size();
	desc->AnnotationCount = technique->Annotations.size();
	return true;
}

const SPass* CRyEffectDef::getPass(const STechnique* technique, u32 index) const
{
	return technique ? at(technique->Passes, index) : 0;
}

bool CRyEffectDef::getPassDesc(const SPass* pass, SRyPassDesc* desc) const
{
	if (!pass || !desc)
		return false;
	desc->Name = pass->Name.c_str();
	desc->ShaderCount = pass->Shaders.size();
	desc->StateCount = pass->States.size();
	desc->EvaluateCount = pass->Evaluates.size();
	desc->AnnotationCount = pass->Annotations.size();
	return true;
}

const SState* CRyEffectDef::getPassState(const SPass* pass, u32 index) const
{
	return pass ? at(pass->States, index) : 0;
}

const SState* CRyEffectDef::getPassStateByName(const SPass* pass, const c8* name) const
{
	if (!pass)
		return 0;
	for (u32 i = 0; i < pass->States.size(); ++i)
		if (ryEffectEqualsNoCase(pass->States[i].Name, name))
			return &pass->States[i];
	return 0;
}

const SEvaluate* CRyEffectDef::getPassEvaluate(const SPass* pass, u32 index) const
{
	return pass ? at(pass->Evaluates, index) : 0;
}

// Only the effect scope has parameters, so any non-null scope yields null.
const SParameter* CRyEffectDef::getParameter(const SRyEffectRecord* scope, u32 index) const
{
	return scope ? 0 : at(Effect.Parameters, index);
}

// The scope is not consulted, and the first parameter in declaration order that has the semantic
// wins.
const SParameter* CRyEffectDef::getParameterBySemantic(const SRyEffectRecord*, const c8* semantic) const
{
	for (u32 i = 0; i < Effect.Parameters.size(); ++i)
		if (ryEffectEqualsNoCase(Effect.Parameters[i].Semantic, semantic))
			return &Effect.Parameters[i];
	return 0;
}

const SParameter* CRyEffectDef::getParameterByName(const SRyEffectRecord*, const c8* name) const
{
	return findByName(Effect.Parameters, name);
}

const SParameter* CRyEffectDef::getParameterByAnnotation(const SRyEffectRecord*, const c8* annotation) const
{
	for (u32 i = 0; i < Effect.Parameters.size(); ++i)
		if (findByName(Effect.Parameters[i].Annotations, annotation))
			return &Effect.Parameters[i];
	return 0;
}

// Identity is by address: only a pointer into this definition's own parameter array has an index.
s32 CRyEffectDef::getParameterIndex(const SParameter* parameter) const
{
	for (u32 i = 0; i < Effect.Parameters.size(); ++i)
		if (&Effect.Parameters[i] == parameter)
			return (s32)i;
	return -1;
}

void CRyEffectDef::getParametersBySemantic(const SRyEffectRecord*, const c8* semantic,
	core::array<const SParameter*>& out) const
{
	// Cleared first, so out holds only this call's matches, in declaration order.
	out.set_used(0);
	for (u32 i = 0; i < Effect.Parameters.size(); ++i)
		if (ryEffectEqualsNoCase(Effect.Parameters[i].Semantic, semantic))
			out.push_back(&Effect.Parameters[i]);
}

// Returns the parameter's index in the whole parameter list, not a count of samplers; a
// non-sampler parameter with the same semantic is passed over.
s32 CRyEffectDef::getSamplerIndexBySemantic(const SRyEffectRecord*, const c8* semantic) const
{
	for (u32 i = 0; i < Effect.Parameters.size(); ++i)
		if (ryIsSamplerType(Effect.Parameters[i].Type) &&
			ryEffectEqualsNoCase(Effect.Parameters[i].Semantic, semantic))
			return (s32)i;
	return -1;
}

const SShader* CRyEffectDef::getShader(const SPass* pass, u32 index) const
{
	return pass ? at(pass->Shaders, index) : 0;
}

bool CRyEffectDef::getShaderDesc(const SShader* shader, SRyShaderDesc* desc) const
{
	if (!shader || !desc)
		return false;
	desc->Stage = shader->Stage;
	desc->Entry = shader->Entry.c_str();
	desc->File = shader->File.c_str();
	desc->SourceCount = shader->Sources.size();
	desc->Target = shader->Target;
	desc->BindCount = shader->Binds.size();
	return true;
}

bool CRyEffectDef::getShaderSource(const SShader* shader, u32 index, const c8** text) const
{
	// A null shader or an out-of-range index leaves *text null and returns false.
	const core::stringc* source = shader ? at(shader->Sources, index) : 0;
	if (text)
		*text = source ? source->c_str() : 0;
	return source != 0;
}

const SParameter* CRyEffectDef::getShaderBind(const SShader* shader, u32 index) const
{
	return shader ? at(shader->Binds, index) : 0;
}

const SParameter* CRyEffectDef::getBindParameter(const SParameter* bind) const
{
	// A bind's Value holds the name of the parameter it refers to, and that name is matched
	// ignoring case.
	return bind ? findByName(Effect.Parameters, bind->Value.c_str()) : 0;
}

bool CRyEffectDef::getParameterDesc(const SParameter* parameter, SRyParameterDesc* desc) const
{
	if (!parameter || !desc)
		return false;
	desc->Name = parameter->Name.c_str();
	desc->Semantic = parameter->Semantic.c_str();
	desc->Type = parameter->Type;
	desc->AnnotationCount = parameter->Annotations.size();
	return true;
}

u32 CRyEffectDef::getParameterType(const SParameter* parameter) const
{
	return parameter ? parameter->Type : 0;
}

// A null record means the effect itself. Otherwise Kind chooses the static downcast, and an
// unknown kind has no annotation list.
const core::array<SParameter>* CRyEffectDef::annotationsOf(const SRyEffectRecord* record) const
{
	if (!record)
		return &Effect.Annotations;
	switch (record->Kind)
	{
	case ERY_RECORD_PARAMETER: return &static_cast<const SParameter*>(record)->Annotations;
	case ERY_RECORD_PASS: return &static_cast<const SPass*>(record)->Annotations;
	case ERY_RECORD_TECHNIQUE: return &static_cast<const STechnique*>(record)->Annotations;
	case ERY_RECORD_EFFECT: return &static_cast<const SEffect*>(record)->Annotations;
	default: return 0;
	}
}

const SParameter* CRyEffectDef::getAnnotation(const SRyEffectRecord* record, u32 index) const
{
	const core::array<SParameter>* list = annotationsOf(record);
	return list ? at(*list, index) : 0;
}

const SParameter* CRyEffectDef::getAnnotationByName(const SRyEffectRecord* record, const c8* name) const
{
	const core::array<SParameter>* list = annotationsOf(record);
	return list ? findByName(*list, name) : 0;
}

bool CRyEffectDef::getValueFloat(const SParameter* parameter, f32* value) const
{
	if (!parameter || !value)
		return false;
	// Text that does not start with a number leaves 0, and the call still returns true.
	readNumber(parameter->Value.c_str(), *value);
	return true;
}

bool CRyEffectDef::getValueFloatArray(const SParameter* parameter, f32* values, u32 count) const
{
	if (!parameter || (!values && count))
		return false;
	return ryReadEffectFloats(parameter->Value.c_str(), values, count);
}

bool CRyEffectDef::getValueBool(const SParameter* parameter, bool* value) const
{
	if (!parameter || !value)
		return false;
	*value = readDecimalInt(parameter->Value.c_str()) != 0;
	return true;
}

bool CRyEffectDef::getValueInt(const SParameter* parameter, s32* value) const
{
	if (!parameter || !value)
		return false;
	*value = readDecimalInt(parameter->Value.c_str());
	return true;
}

bool CRyEffectDef::getValueIntArray(const SParameter* parameter, s32* values, u32 count) const
{
	if (!parameter || (!values && count))
		return false;
	bool complete = true;
	f32 number = 0.f;
	const c8* p = parameter->Value.c_str();
	for (u32 i = 0; i < count; ++i)
	{
		// Same walk as the float reader, one number at a time, so no scratch array is needed.
		while (isBlank(*p))
			++p;
		if (!*p)
		{
			values[i] = 0;
			complete = false;
			continue;
		}
		p = readNumber(p, number);
		// Each number is read as a float and then truncated: "1.9 -2.5" gives 1 and -2.
		values[i] = truncateToInt(number);
	}
	return complete;
}

bool CRyEffectDef::getValueMatrix(const SParameter* parameter, core::matrix4* matrix) const
{
	if (!parameter || !matrix)
		return false;
	f32 numbers[16];
	// The matrix is left untouched unless all 16 numbers are present; they are stored in text
	// order into elements 0 to 15.
	if (!ryReadEffectFloats(parameter->Value.c_str(), numbers, 16))
		return false;
	for (u32 i = 0; i < 16; ++i)
		(*matrix)[i] = numbers[i];
	return true;
}

bool CRyEffectDef::getObjectName(const SParameter* parameter, const c8** name) const
{
	if (!parameter || !name)
		return false;
	*name = parameter->Name.c_str();
	return true;
}

bool CRyEffectDef::getValueString(const SParameter* parameter, const c8** value) const
{
	if (!parameter || !value)
		return false;
	*value = parameter->Value.c_str();
	return true;
}

bool CRyEffectDef::getSamplerDesc(const SParameter* parameter, SRySamplerDesc* desc) const
{
	if (!parameter || !desc)
		return false;
	// Only the first sampler record is described. A parameter without one reports every field as
	// "", not null.
	if (parameter->Sampler.empty())
	{
		desc->Image = desc->WrapS = desc->WrapT = desc->WrapP = "";
		desc->MinFilter = desc->MagFilter = desc->MipFilter = "";
		return true;
	}
	const SSampler& sampler = parameter->Sampler[0];
	desc->Image = sampler.Image.c_str();
	desc->WrapS = sampler.WrapS.c_str();
	desc->WrapT = sampler.WrapT.c_str();
	desc->WrapP = sampler.WrapP.c_str();
	desc->MinFilter = sampler.MinFilter.c_str();
	desc->MagFilter = sampler.MagFilter.c_str();
	desc->MipFilter = sampler.MipFilter.c_str();
	return true;
}

bool CRyEffectDef::getStateDesc(const SState* state, SRyStateDesc* desc) const
{
	if (!state || !desc)
		return false;
	desc->Name = state->Name.c_str();
	desc->Value = state->Value.c_str();
	desc->Param = state->Param.c_str();
	desc->Index = state->Index;
	return true;
}

const SParameter* CRyEffectDef::getStateParameter(const SState* state) const
{
	// An empty Param means the state names no parameter, so no lookup is made.
	if (!state || state->Param.empty())
		return 0;
	return findByName(Effect.Parameters, state->Param.c_str());
}

bool CRyEffectDef::getEvaluateDesc(const SEvaluate* evaluate, SRyEvaluateDesc* desc) const
{
	if (!evaluate || !desc)
		return false;
	desc->Name = evaluate->Name.c_str();
	desc->Index = evaluate->Index;
	desc->Value = evaluate->Value.c_str();
	desc->Image = evaluate->Image.c_str();
	return true;
}

const SParameter* CRyEffectDef::getEvaluateParameter(const SEvaluate* evaluate) const
{
	if (!evaluate || evaluate->Value.empty())
		return 0;
	return findByName(Effect.Parameters, evaluate->Value.c_str());
}

bool CRyEffectDef::needsTangents() const
{
	// Every technique is checked, so one technique whose tangents annotation is exactly "true"
	// (case-sensitive) is enough.
	bool needs = false;
	for (u32 i = 0; i < Effect.Techniques.size(); ++i)
	{
		const SParameter* tangents = findByName(Effect.Techniques[i].Annotations, "tangents");
		if (tangents && tangents->Value == "true")
			needs = true;
	}
	return needs;
}

bool CRyEffectDef::isRenderFx() const
{
	// Computed once and stored in the mutable field, so later const calls reuse it. The first
	// technique's "render" annotation is compared with "fx" ignoring case.
	if (RenderFx == -1)
	{
		RenderFx = 0;
		const STechnique* first = getTechnique(0);
		const SParameter* render = getAnnotationByName(first, "render");
		if (render && ryEffectEqualsNoCase(render->Value, "fx"))
			RenderFx = 1;
	}
	return RenderFx == 1;
}
