// Shaders, samplers, input layouts, pipelines and draws.
#include "CVkKit.h"

namespace rdkit
{

// Reports the call through the device's error channel and returns null, so a caller must check for
// a null shader; the sampler and input-layout calls below behave the same way.
IShader* CVkDevice::createShader(const SShaderDesc&, const void*, size_t)
{
	error(__FILE__, __LINE__, "createShader: shaders are not available yet");
	return nullptr;
}

ISampler* CVkDevice::createSampler(const SSamplerDesc&)
{
	error(__FILE__, __LINE__, "createSampler: samplers are not available yet");
	return nullptr;
}

IInputLayout* CVkDevice::createInputLayout(const SVertexAttributeDesc*, uint32_t)
{
	error(__FILE__, __LINE__, "createInputLayout: input layouts are not available yet");
	return nullptr;
}

// Both draw calls only report an error; nothing is drawn and no GPU work is recorded.
void CVkDevice::draw(const SDrawState&, const SDrawArguments&)
{
	error(__FILE__, __LINE__, "draw: drawing is not available yet");
}

void CVkDevice::drawIndexed(const SDrawState&, const SDrawArguments&)
{
	error(__FILE__, __LINE__, "drawIndexed: drawing is not available yet");
}

} // namespace rdkit
