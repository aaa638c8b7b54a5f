// Run-time HLSL compilation to SPIR-V that the kit and the reflection read: Direct3D constant
// packing, registers kept per resource class, semantics recorded on every stage input and
// output, and the Direct3D 9 forms (POSITION, VPOS, COLORn, PSIZE, DEPTH, sampler2D) mapped the
// way the Direct3D compiler's compatibility mode maps them.
#ifndef RD_SHADER_COMPILER_H_INCLUDED
#define RD_SHADER_COMPILER_H_INCLUDED

#include "IRyIncludeCallback.h"
#include "SRdShaderBlob.h"
#include "SRyEffectMacro.h"

#include <string>

namespace irr
{
namespace video
{

//! The digit the "SHADER_TYPE" macro takes.
enum class ERdShaderStage { Vertex = 0, Pixel = 1, Geometry = 2 };

//! The most caller macros one compilation accepts.
const unsigned RdMaxShaderMacros = 39;

//! Compiles source for the stage with the caller's macros (null-name ended list, or null) plus
//! "VPOS", "NO_HALFPIXEL" and "SHADER_TYPE", reading includes through the callback (may be
//! null). On failure false with the compiler's message in errorText ("Shader compilation
//! failed, too many defines" for more than RdMaxShaderMacros macros, "Shader compilation
//! failed, invalid define name '...'" for a name that is no identifier, "Shader compilation
//! failed" when the compiler says nothing); the blob is then left as it was. A later macro of
//! the same name wins, the fixed three last of all. Effect-file syntax (techniques,
//! sampler_state initialisers, DX9 `texture` declarations) is ignored. An empty or null entry
//! point means "main".
bool rdCompileShader(const char* source, const char* entryPoint, ERdShaderStage stage, const SRyEffectMacro* macros,
	IRyIncludeCallback* include, SRdShaderBlob& code, std::string& errorText);

} // namespace video
} // namespace irr

#endif
