// Effect-file syntax that the Direct3D compiler skips but glslang's HLSL parser refuses.
#ifndef RD_SHADER_SOURCE_STRIP_H_INCLUDED
#define RD_SHADER_SOURCE_STRIP_H_INCLUDED

#include <string>

namespace irr
{
namespace video
{

//! Blanks `technique`/`technique10`/`technique11` blocks, `= sampler_state { ... }`
//! initialisers and global `texture T ...;` declarations. Removed characters become spaces and
//! line breaks stay, so the compiler's line numbers still match the source. Comments, strings
//! and preprocessor lines are copied unchanged.
std::string rdStripEffectSyntax(const std::string& source);

} // namespace video
} // namespace irr

#endif
