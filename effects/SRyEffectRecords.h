// The records of a parsed effect definition: parameters, shaders, states, evaluate entries,
// passes, techniques and the effect itself. Plain value types; the definition owns them.
#ifndef S_RY_EFFECT_RECORDS_H_INCLUDED
#define S_RY_EFFECT_RECORDS_H_INCLUDED

#include <irrTypes.h>
#include <irrString.h>
#include <irrArray.h>

//! Kind words: every record starts with one, so a record pointer tells what it points at.
enum E_RY_EFFECT_RECORD_KIND
{
	ERY_RECORD_PARAMETER = 1,
	ERY_RECORD_SHADER = 2,
	ERY_RECORD_STATE = 3,
	ERY_RECORD_EVALUATE = 4,
	ERY_RECORD_PASS = 5,
	ERY_RECORD_TECHNIQUE = 6,
	ERY_RECORD_EFFECT = 7
};

//! Parameter type codes.
enum E_RY_EFFECT_PARAMETER_TYPE
{
	ERY_PARAM_NONE = 0,
	ERY_PARAM_BOOL = 1,
	ERY_PARAM_FLOAT = 2,
	ERY_PARAM_FLOAT2 = 3,
	ERY_PARAM_FLOAT3 = 4,
	ERY_PARAM_FLOAT4 = 5,
	ERY_PARAM_FLOAT4X4 = 6,
	ERY_PARAM_INT = 7,
	ERY_PARAM_SAMPLER1D = 8,
	ERY_PARAM_SAMPLER2D = 9,
	ERY_PARAM_SAMPLER3D = 10,
	ERY_PARAM_SAMPLERRECT = 11,
	ERY_PARAM_SAMPLERCUBE = 12,
	ERY_PARAM_SAMPLERDEPTH = 13,
	ERY_PARAM_USERTYPE = 14
};

inline bool ryIsSamplerType(irr::u32 type)
{
	return type >= ERY_PARAM_SAMPLER1D && type <= ERY_PARAM_SAMPLERDEPTH;
}

//! Shader stage codes.
enum E_RY_EFFECT_SHADER_STAGE
{
	ERY_STAGE_NONE = 0,
	ERY_STAGE_TESSELATION = 1,
	ERY_STAGE_VERTEX = 2,
	ERY_STAGE_GEOMETRY = 3,
	ERY_STAGE_FRAGMENT = 4
};

//! Compiler target codes.
enum E_RY_EFFECT_SHADER_TARGET
{
	ERY_TARGET_NONE = 0,
	ERY_TARGET_VS_1_1 = 1,
	ERY_TARGET_VS_2_0 = 2,
	ERY_TARGET_VS_3_0 = 3,
	ERY_TARGET_PS_1_1 = 4,
	ERY_TARGET_PS_2_0 = 5,
	ERY_TARGET_PS_3_0 = 6
};

struct SRyEffectRecord
{
	explicit SRyEffectRecord(irr::u32 kind) : Kind(kind) {}
	irr::u32 Kind;
};

//! Sampler states as the readers found them; the builder gives the texts their meaning.
struct SSampler
{
	irr::core::stringc Image;
	irr::core::stringc WrapS;
	irr::core::stringc WrapT;
	irr::core::stringc WrapP;
	irr::core::stringc MinFilter;
	irr::core::stringc MagFilter;
	irr::core::stringc MipFilter;
};

//! An effect parameter, an annotation, or a uniform bind (Name = symbol, Value = parameter).
struct SParameter : SRyEffectRecord
{
	SParameter() : SRyEffectRecord(ERY_RECORD_PARAMETER), Type(ERY_PARAM_NONE) {}
	irr::core::stringc Name;
	irr::core::stringc Value;
	irr::core::stringc Semantic;
	irr::u32 Type;
	irr::core::array<SParameter> Annotations;
	//! Only the first element is read.
	irr::core::array<SSampler> Sampler;
};

struct SShader : SRyEffectRecord
{
	SShader() : SRyEffectRecord(ERY_RECORD_SHADER), Stage(ERY_STAGE_NONE), Target(ERY_TARGET_NONE) {}
	irr::u32 Stage;
	irr::core::stringc Entry;
	irr::core::stringc File;
	irr::core::array<irr::core::stringc> Sources;
	irr::u32 Target;
	irr::core::array<SParameter> Binds;
};

struct SState : SRyEffectRecord
{
	SState() : SRyEffectRecord(ERY_RECORD_STATE), Index(0) {}
	irr::core::stringc Name;
	irr::core::stringc Value;
	irr::core::stringc Param;
	irr::s32 Index;
};

struct SEvaluate : SRyEffectRecord
{
	SEvaluate() : SRyEffectRecord(ERY_RECORD_EVALUATE), Index(0) {}
	irr::core::stringc Name;
	irr::s32 Index;
	irr::core::stringc Value;
	irr::core::stringc Image;
};

struct SPass : SRyEffectRecord
{
	SPass() : SRyEffectRecord(ERY_RECORD_PASS) {}
	irr::core::stringc Name;
	irr::core::array<SShader> Shaders;
	irr::core::array<SState> States;
	irr::core::array<SEvaluate> Evaluates;
	irr::core::array<SParameter> Annotations;
};

struct STechnique : SRyEffectRecord
{
	STechnique() : SRyEffectRecord(ERY_RECORD_TECHNIQUE) {}
	irr::core::stringc Name;
	irr::core::array<SPass> Passes;
	irr::core::array<SParameter> Annotations;
};

struct SInclude
{
	irr::core::stringc Sid;
	irr::core::stringc Url;
};

struct SEffect : SRyEffectRecord
{
	SEffect() : SRyEffectRecord(ERY_RECORD_EFFECT) {}
	irr::core::stringc Id;
	irr::core::stringc EffectName;
	irr::core::stringc Title;
	irr::core::stringc Subject;
	irr::core::stringc Comments;
	irr::core::array<SParameter> Parameters;
	irr::core::array<SInclude> Includes;
	irr::core::array<STechnique> Techniques;
	irr::core::array<SParameter> Annotations;
};

#endif
