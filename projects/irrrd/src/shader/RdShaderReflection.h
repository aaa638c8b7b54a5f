// What the driver knows of one compiled stage, in the terms the engine's material code uses:
// constant buffers and their variables with HLSL packing (offsets, sizes, types and classes as
// the Direct3D reflection reports them), textures and samplers by register, and the output
// signature.
#ifndef RD_SHADER_REFLECTION_H_INCLUDED
#define RD_SHADER_REFLECTION_H_INCLUDED

#include "RdKit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace irr
{
namespace video
{

//! Direct3D shader variable types and classes, the codes the tables carry.
enum ERdShaderVariableType : uint32_t { ERSVT_BOOL = 1, ERSVT_INT = 2, ERSVT_FLOAT = 3, ERSVT_UINT = 19 };
enum ERdShaderVariableClass : uint32_t
{
	ERSVC_SCALAR = 0, ERSVC_VECTOR = 1, ERSVC_MATRIX_ROWS = 2, ERSVC_MATRIX_COLUMNS = 3, ERSVC_STRUCT = 5
};

struct SShaderBuffer
{
	SShaderBuffer() = default;
	SShaderBuffer(const SShaderBuffer&) = delete;
	SShaderBuffer& operator=(const SShaderBuffer&) = delete;
	~SShaderBuffer();

	std::string name;
	int32_t size = -1;        //!< bytes, rounded up to 16 as Direct3D does
	uint32_t registerIndex = 0; //!< bN
	uint8_t* data = nullptr;  //!< CPU copy, 16-byte aligned, zeroed at creation
	rdkit::IBuffer* buffer = nullptr; //!< the kit constant buffer (one reference); null without a kit
};

struct SShaderVariable
{
	SShaderBuffer* buffer = nullptr; //!< not owned
	std::string name;
	uint32_t hash = 0; //!< djb2 of the name
	uint32_t offset = 0;
	uint32_t size = 0;
	uint32_t type = 0;          //!< ERdShaderVariableType
	uint32_t variableClass = 0; //!< ERdShaderVariableClass
};

//! Texture view types a declaration asks for, so an unbound register can get a matching null view.
enum class ERdTextureViewType : uint8_t { Texture2D, Texture2DArray, TextureCube, Texture3D, Other };

struct SShaderTexture
{
	std::string name;
	int32_t registerIndex = 0;
	ERdTextureViewType viewType = ERdTextureViewType::Texture2D;
};

struct SShaderSampler
{
	std::string name;
	int32_t registerIndex = 0;
	bool comparison = false; //!< used for depth comparison (SampleCmp)
};

struct SShaderIOParam
{
	std::string semanticName;
	uint32_t semanticIndex = 0;
	uint32_t registerIndex = 0;
	uint8_t mask = 0;
};

struct SRdShaderReflection
{
	SRdShaderReflection() = default;
	SRdShaderReflection(const SRdShaderReflection&) = delete;
	SRdShaderReflection& operator=(const SRdShaderReflection&) = delete;
	~SRdShaderReflection();

	std::vector<SShaderBuffer*> buffers; //!< owned
	std::vector<SShaderVariable> variables; //!< by hash, then name
	std::vector<SShaderSampler> samplers;   //!< by name
	std::vector<SShaderTexture> textures;   //!< by name
	uint32_t samplerMask = 0; //!< registers 0-31
	uint32_t textureMask = 0;
	uint32_t comparisonSamplerMask = 0;
	int32_t textureSlots[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
	std::vector<SShaderIOParam> outputs; //!< position first, then by register
	//! Problems met while reflecting that do not stop it ("Unsupported Type=%d for shader struct
	//! member %s", "sampler/texture lookup error: ..."), for the driver to log as errors.
	std::vector<std::string> errors;

	//! Index of the variable, or -1.
	int32_t findVariable(const char* name) const;
	const SShaderTexture* findTexture(const char* name) const;
	const SShaderSampler* findSampler(const char* name) const;
};

uint32_t rdShaderNameHash(const char* name);

//! True when the bytes are a well-formed SPIR-V module for Vulkan 1.1. Code read back from a
//! cache should pass this before it reaches the kit; rdReflectShader checks it itself.
bool rdIsValidShaderCode(const void* code, size_t size);

//! Reflects SPIR-V code made by rdCompileShader. With a kit, every constant buffer gets its kit
//! buffer. Null (with the reason in errorText) when the code cannot be read.
SRdShaderReflection* rdReflectShader(const void* code, size_t size, rdkit::IDevice* kit, std::string& errorText);

//! Fills the texture slot table from samplers and textures of the same name (a sampler
//! register outside 0-7 or a negative texture register adds the lookup error to errors). Part
//! of rdReflectShader; the tables must be sorted by name.
void rdBuildTextureSlots(SRdShaderReflection& reflection);

//! One warning of the point-sprite generator, as the driver logs it.
typedef void (*RdShaderWarning)(const char* message, void* user);

//! The geometry shader that expands each point of a point list into a screen-aligned quad for
//! a vertex stage with these outputs. The key is the full signature (so two signatures never
//! share a shader); cacheable is false after any warning.
struct SRdPointShaderSource
{
	std::string source;
	std::string key;
	bool cacheable = true;
};
SRdPointShaderSource rdBuildPointGeometryShader(const SRdShaderReflection& vertexStage, RdShaderWarning warn, void* user);

} // namespace video
} // namespace irr

#endif
