// Compiling HLSL in shader tests and checking the SPIR-V that comes out.
#ifndef SHADER_TEST_SUPPORT_H_INCLUDED
#define SHADER_TEST_SUPPORT_H_INCLUDED

#include "RdShaderCompiler.h"

#include <spirv-tools/libspirv.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace shadertest
{

//! The module's words, empty on failure (the message goes to error).
inline std::vector<uint32_t> compile(const std::string& source, irr::video::ERdShaderStage stage,
	const char* entry = "main", const SRyEffectMacro* macros = nullptr, IRyIncludeCallback* include = nullptr,
	std::string* error = nullptr)
{
	irr::video::SRdShaderBlob blob;
	std::string message;
	std::vector<uint32_t> words;
	if (irr::video::rdCompileShader(source.c_str(), entry, stage, macros, include, blob, message) && blob.getSize() % 4 == 0)
	{
		words.resize(blob.getSize() / 4);
		std::memcpy(words.data(), blob.getCode(), blob.getSize());
	}
	if (error)
		*error = message;
	return words;
}

//! Empty when the module is valid for Vulkan 1.1, otherwise the validator's messages.
inline std::string validate(const std::vector<uint32_t>& words)
{
	spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_1);
	std::string messages;
	tools.SetMessageConsumer([&messages](spv_message_level_t, const char*, const spv_position_t&, const char* text) {
		messages += text;
		messages += '\n';
	});
	if (!tools.Validate(words))
		return messages.empty() ? std::string("invalid") : messages;
	return std::string();
}

inline std::string disassemble(const std::vector<uint32_t>& words)
{
	spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_1);
	std::string text;
	tools.Disassemble(words, &text, SPV_BINARY_TO_TEXT_OPTION_FRIENDLY_NAMES);
	return text;
}

} // namespace shadertest

#endif
