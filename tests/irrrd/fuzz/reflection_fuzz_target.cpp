// Fuzz target for reflection of compiled code, as it arrives from a shader cache: the input is
// taken as SPIR-V words; what reflects is looked up by every name it gave.
#include "RdShaderReflection.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace irr::video;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// Code is kept in 32-bit words; a cache hands over a word-aligned copy.
	std::vector<uint32_t> words((size + 3) / 4);
	if (size)
		std::memcpy(words.data(), data, size);
	std::string error;
	std::unique_ptr<SRdShaderReflection> reflection(rdReflectShader(words.data(), size, nullptr, error));
	if (!reflection)
		return 0;
	for (const SShaderVariable& variable : reflection->variables)
		reflection->findVariable(variable.name.c_str());
	for (const SShaderTexture& texture : reflection->textures)
		reflection->findTexture(texture.name.c_str());
	for (const SShaderSampler& sampler : reflection->samplers)
		reflection->findSampler(sampler.name.c_str());
	return 0;
}
