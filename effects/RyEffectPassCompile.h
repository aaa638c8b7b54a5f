// Compiling one effect pass into a shader material: its shader files, its blend state or base
// material, its compile macros (the caller's merged with the shaders' inline #define lines),
// and the name tables the effect text's states are read through.
#ifndef RY_EFFECT_PASS_COMPILE_H_INCLUDED
#define RY_EFFECT_PASS_COMPILE_H_INCLUDED

#include "SRyEffectMacro.h"
#include "SShaderMacro.h"

#include <irrArray.h>
#include <irrString.h>
#include <path.h>

namespace irr
{
namespace io { class IFileSystem; }
namespace video { class IShaderConstantSetCallBack; }
}
class IRyEffectDef;
class IRyGPUProgrammingServices;
struct SPass;
struct SShader;

//! Sampler wrap text (any letter case) to a texture-clamp code; unknown or null: 0 (repeat).
irr::u8 ryEffectTextureClamp(const irr::c8* text);
//! "blend_func" text (any letter case) to a blend factor; unknown or null: 1 (one).
irr::u32 ryEffectBlendFactor(const irr::c8* text);
//! "baseMaterial" annotation text (any letter case) to a material type and parameter bits;
//! false for a text outside the table.
bool ryEffectBaseMaterial(const irr::c8* text, irr::s32* materialType, irr::u32* parameterBits);
//! "depth_func" text (exact) to a comparison function; -1 for any other text.
irr::s32 ryEffectDepthFunction(const irr::c8* text);

//! The pass's vertex and pixel shader: file, entry ("main" and an empty file for a stage the pass
//! lacks) and engine compile target. A later shader of a stage replaces an earlier one.
bool ryGetEffectPassShaderFiles(const IRyEffectDef* definition, const SPass* pass, irr::io::path& vertexFile,
	irr::core::stringc& vertexEntry, irr::u32& vertexTarget, irr::io::path& pixelFile,
	irr::core::stringc& pixelEntry, irr::u32& pixelTarget, irr::core::stringc& errorText);

//! The base material and parameter bits the pass's blend states or "baseMaterial" annotation
//! give; -1 when it names neither.
bool ryGetEffectPassBlendState(const IRyEffectDef* definition, const SPass* pass, irr::s32& baseMaterial,
	irr::u32& parameterBits, irr::core::stringc& errorText);

//! Appends the macro of each of the shader's inline sources: its first "#define NAME [value]".
bool ryGetEffectShaderInlineMacros(const IRyEffectDef* definition, const SShader* shader,
	irr::core::array<SShaderMacro>& macros, irr::core::stringc& errorText);

//! Appends the source macros the destination lacks; on a name it holds already the destination's
//! value stays (a differing value is warned about).
void ryMergeShaderMacros(irr::core::array<SShaderMacro>& destination, const irr::core::array<SShaderMacro>& source);

//! The shader file beside the definition's file, else in the first include folder holding it,
//! else the name as given.
irr::io::path ryResolveEffectShaderFile(irr::io::IFileSystem* fileSystem, const IRyEffectDef* definition,
	const irr::core::array<irr::io::path>& includeFolders, const irr::io::path& name);

//! Compiles the pass into a shader material: its type and its parameter bits (the pattern of
//! MaterialTypeParam). False with the reason in errorText.
bool ryCompileEffectPass(irr::s32& materialType, irr::u32& parameterBits, IRyGPUProgrammingServices* services,
	irr::io::IFileSystem* fileSystem, const irr::core::array<irr::io::path>& includeFolders,
	const IRyEffectDef* definition, const SPass* pass, irr::video::IShaderConstantSetCallBack* callback,
	irr::s32 baseMaterial, const SRyEffectMacro* macros, irr::core::stringc& errorText);

#endif
