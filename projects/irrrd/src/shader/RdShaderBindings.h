// Where compiled shaders expect their resources: one descriptor set per stage, and inside it
// binding = class base + the HLSL register (tN, sN, bN). The kit binds by the same numbers.
#ifndef RD_SHADER_BINDINGS_H_INCLUDED
#define RD_SHADER_BINDINGS_H_INCLUDED

#include "RdShaderCompiler.h"

#include <cstdint>

namespace irr
{
namespace video
{

const uint32_t RdTextureBindingBase = 0;         //!< t0-t31, also DX9 combined samplers
const uint32_t RdSamplerBindingBase = 32;        //!< s0-s15
const uint32_t RdConstantBufferBindingBase = 48; //!< b0-b13

inline uint32_t rdDescriptorSetOfStage(ERdShaderStage stage)
{
	switch (stage)
	{
	case ERdShaderStage::Geometry:
		return 1;
	case ERdShaderStage::Pixel:
		return 2;
	default:
		return 0;
	}
}

} // namespace video
} // namespace irr

#endif
