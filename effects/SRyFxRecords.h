// The run-time records of an effect: one value slot per parameter, and per technique and pass
// the material, the shader stages with their constants and samplers, and the binds they use.
#ifndef S_RY_FX_RECORDS_H_INCLUDED
#define S_RY_FX_RECORDS_H_INCLUDED

#include "IRyEffectBind.h"

#include <SMaterial.h>
#include <irrArray.h>

namespace irr { namespace video { class ITexture; } }

//! The sampler form of a value slot: the first fields of a material texture layer, so that it is
//! copied into a layer field by field.
struct SRyFxSamplerState
{
	irr::video::ITexture* Texture;
	irr::u8 TextureWrapU : 4;
	irr::u8 TextureWrapV : 4;
	irr::u8 TextureWrapW : 4;
	bool BilinearFilter : 1;
	bool TrilinearFilter : 1;
	irr::u8 AnisotropicFilter;
	irr::s8 LODBias;
	irr::u8 SRGB;
};

//! One parameter's value: 64 bytes, zero where the value's form does not reach.
union SRyFxParameter
{
	irr::u32 Words[16];
	irr::f32 Floats[16];
	irr::s32 Ints[16];
	irr::u8 Bytes[64];
	SRyFxSamplerState Sampler;
};
static_assert(sizeof(SRyFxParameter) == 64, "a value slot is 64 bytes");

//! Sampler parameter values go into texture layers field by field.
inline void ryApplySamplerState(irr::video::SMaterialLayer& layer, const SRyFxSamplerState& state)
{
	layer.Texture = state.Texture;
	layer.TextureWrapU = state.TextureWrapU;
	layer.TextureWrapV = state.TextureWrapV;
	layer.TextureWrapW = state.TextureWrapW;
	layer.BilinearFilter = state.BilinearFilter;
	layer.TrilinearFilter = state.TrilinearFilter;
	layer.AnisotropicFilter = state.AnisotropicFilter;
	layer.LODBias = state.LODBias;
	layer.SRGB = state.SRGB;
}

//! One texture sampler of a shader stage.
struct SRyFxTextureBind
{
	irr::u32 Stage;
	irr::u32 ParameterType;
	//! The sampler's name in the definition; null for a binding made from a pass texture state.
	const irr::c8* Name;
	irr::u32 ParameterIndex;
	//! The texture layer of the stage's layer set; -1 until assigned.
	irr::s32 Layer;
};

//! One shader constant of a shader stage with the bind that feeds it. Copied bytewise.
struct SRyFxConstBind
{
	irr::u32 Stage;
	irr::s32 ParameterType;
	const irr::c8* Name;
	const irr::c8* Semantic;
	//! The parameter's value slot in the effect's own store.
	SRyFxParameter* Value;
	irr::u32 Components;
	//! The constant's index in the compiled shader, or -1 (then it is set by name).
	irr::s32 ConstantIndex;
	//! The constant's size in floats.
	irr::s32 ConstantSize;
	//! Not held.
	IRyEffectBind* Bind;
	RyEffectBindFunction Function;
	alignas(8) irr::u8 BindData[16];
};

struct SRyFxShader
{
	irr::u32 Stage;
	irr::core::array<SRyFxConstBind> Constants;
	irr::core::array<SRyFxTextureBind> Textures;
};

//! Which states a pass sets itself.
enum E_RY_FX_PASS_STATE_FLAG
{
	ERY_FX_STATE_DEPTH_FUNC = 0x2,
	ERY_FX_STATE_DEPTH_MASK = 0x4,
	ERY_FX_STATE_DEPTH_TEST_ENABLE = 0x8,
	ERY_FX_STATE_POINT_SIZE_ENABLE = 0x10
};

struct SRyFxPass
{
	SRyFxPass() : StateFlags(0) {}
	irr::video::SMaterial Material;
	irr::u32 StateFlags;
	irr::core::array<SRyFxShader> Shaders;
	//! The distinct binds of the pass's constants, in order of first use; not held.
	irr::core::array<IRyEffectBind*> Binds;
};

struct SRyFxTechnique
{
	irr::core::array<SRyFxPass> Passes;
};

#endif
