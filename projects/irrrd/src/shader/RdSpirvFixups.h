// Direct3D 9 semantics that glslang compiles as ordinary stage inputs and outputs, turned into
// what the Direct3D compiler's compatibility mode makes of them.
#ifndef RD_SPIRV_FIXUPS_H_INCLUDED
#define RD_SPIRV_FIXUPS_H_INCLUDED

#include "RdShaderCompiler.h"

#include <cstdint>
#include <vector>

namespace irr
{
namespace video
{

//! Vertex stage: output POSITION (float4) becomes BuiltIn Position, PSIZE BuiltIn PointSize.
//! Pixel stage: input POSITION (also VPOS, which the compiler defines as POSITION) becomes
//! BuiltIn FragCoord, output DEPTH BuiltIn FragDepth, and output COLORn takes Location n.
//! Nothing changes where the module already has the built-in. False when the words are not a
//! readable module.
bool rdApplyDx9Semantics(std::vector<uint32_t>& words, ERdShaderStage stage);

} // namespace video
} // namespace irr

#endif
