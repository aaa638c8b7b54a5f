// Shader compilation, the point-sprite shader cache, shader materials and their look-ups, and
// the driver's built-in shaders and material renderers.
#include "CRdD3D12Driver.h"

#include "CRdD3D12MaterialRenderer.h"
#include "shader/RdShaderCompiler.h"
#include "shader/RdShaderReflection.h"

#include <CNullDriverExt.h>
#include <EMaterialTypes.h>
#include <IFileSystem.h>
#include <IReadFile.h>

#include <map>
#include <string>
#include <vector>

namespace irr
{
namespace video
{
namespace
{
// The driver's own shaders. Positions are row vectors multiplied from the left with the
// library's matrices, which the built-in renderers store as they are in memory (row-major).
const char* const BaseVertexShaderSource = R"(
cbuffer GlobalConstants : register(b0)
{
	row_major float4x4 g_WorldViewProjMatrix;
	row_major float4x4 g_WorldMatrix;
};
struct VSIn
{
	float3 Position : POSITION;
	float3 Normal : NORMAL;
	float4 Color : COLOR;
	float2 TexCoord : TEXCOORD0;
};
struct VSOut
{
	float4 Position : SV_Position;
	float3 Normal : NORMAL;
	float4 Color : COLOR;
	float2 TexCoord : TEXCOORD0;
};
VSOut main(VSIn input)
{
	VSOut output;
	output.Position = mul(float4(input.Position, 1.0), g_WorldViewProjMatrix);
	output.Normal = mul(input.Normal, (float3x3)g_WorldMatrix);
	output.Color = input.Color;
	output.TexCoord = input.TexCoord;
	return output;
}
)";

// Samples the texture at register t0 through sampler s0 and multiplies the result by the
// interpolated vertex colour. Together with the base vertex shader it drives every built-in
// material renderer created in initShaders.
const char* const BasePixelShaderSource = R"(
Texture2D ColorTexture : register(t0);
SamplerState DefaultSampler : register(s0);
struct PSIn
{
	float4 Position : SV_Position;
	float4 Color : COLOR;
	float2 TexCoord : TEXCOORD0;
};
float4 main(PSIn input) : SV_Target
{
	return ColorTexture.Sample(DefaultSampler, input.TexCoord) * input.Color;
}
)";

// Builds a screen-covering quad from SV_VertexID alone, with no vertex buffer. Vertex 0 is at
// (1,-1) with texcoord (1,1), 1 at (-1,-1) with (0,1), 2 at (1,1) with (1,0) and 3 at (-1,1) with
// (0,0). The v flip puts texture row 0 at the top of the screen.
const char* const ScreenVertexShaderSource = R"(
struct VSOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};
VSOut main(uint id : SV_VertexID)
{
	VSOut output;
	float u = 1.0 - float(id & 1);
	float v = float((id >> 1) & 1);
	output.Position = float4(2.0 * u - 1.0, 2.0 * v - 1.0, 0.0, 1.0);
	output.TexCoord = float2(u, 1.0 - v);
	return output;
}
)";

// Loads the texel at the pixel's own integer position, so each target pixel copies the source
// texel with the same coordinates, with no sampler and no filtering.
const char* const CopyPixelShaderSource = R"(
Texture2D t_SourceTexture : register(t0);
float4 main(float4 position : SV_Position) : SV_Target
{
	return t_SourceTexture.Load(int3(position.xy, 0));
}
)";

// The nearest source texel of each destination pixel, as the 2-D image draw's point sampling.
const char* const ScaledCopyPixelShaderSource = R"(
Texture2D t_SourceTexture : register(t0);
float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
	uint width, height;
	t_SourceTexture.GetDimensions(width, height);
	int2 texel = min(int2(texCoord * float2(width, height)), int2(width, height) - 1);
	return t_SourceTexture.Load(int3(texel, 0));
}
)";

// Writes 0 to all four channels and reads no interpolated input.
const char* const SolidPixelShaderSource = R"(
float4 main() : SV_Target
{
	return float4(0.0, 0.0, 0.0, 0.0);
}
)";

// Matches the warning callback that rdBuildPointGeometryShader takes; its user pointer is ignored.
// The message goes through "%s", so percent signs in it are not read as format directives.
void logPointShaderWarning(const char* message, void*)
{
	CRdD3D12Driver::logMessage(ELL_WARNING, "%s", message);
}

//! The whole file as zero-terminated text, from its start; false when it cannot be read.
bool readWholeFile(io::IReadFile* file, std::vector<c8>& text)
{
	// Shader sources are small; a huge file is a mistake, not a program.
	const long limit = 64L * 1024 * 1024;
	// A negative size from getSize counts as an unreadable file, as does a failed seek back to the
	// start.
	const long size = file->getSize();
	if (size < 0 || size > limit || !file->seek(0))
		return false;
	// Allocates one more byte than the file, all zero, so the text stays terminated after a full
	// read.
	text.assign(size_t(size) + 1, 0);
	// An empty file succeeds with only the terminator. A short read makes the function fail.
	return size == 0 || file->read(text.data(), u32(size)) == size;
}
} // namespace

// Owned through a raw pointer in the driver's holder, created lazily and deleted in the holder's
// destructor. The RefPtr members keep each kit shader alive for as long as the state exists.
struct CRdD3D12Driver::SShaderState
{
	rdkit::RefPtr<rdkit::IShader> baseVertex;
	rdkit::RefPtr<rdkit::IShader> basePixel;
	rdkit::RefPtr<rdkit::IShader> screenVertex;
	rdkit::RefPtr<rdkit::IShader> copyPixel;
	rdkit::RefPtr<rdkit::IShader> scaledCopyPixel;
	rdkit::RefPtr<rdkit::IShader> solidPixel;
	//! Point-sprite geometry shaders by the full vertex output signature.
	std::map<std::string, rdkit::RefPtr<rdkit::IShader>> pointShaders;
};

// Releases every built-in and cached point shader together with the state. Deleting a null pointer
// does nothing, which covers a driver whose state was never created.
CRdD3D12Driver::SShaderStateHolder::~SShaderStateHolder()
{
	delete State;
}

// Each built-in shader is compiled with entry point "main" and no macros or include handler, then
// created through the kit. The first failure logs and returns false, and shaders created before it
// stay in the state. After that, one base material renderer is registered for each built-in
// material type.
bool CRdD3D12Driver::initShaders()
{
	// The state may already exist because getPointGeometryShader creates it on demand, so point
	// shaders cached before this call are kept.
	if (!Shaders.State)
		Shaders.State = new SShaderState();
	SShaderState& state = *Shaders.State;
	struct SBuiltIn
	{
		const char* source;
		ERdShaderStage stage;
		rdkit::ShaderType type;
		const char* name;
		// Slot in the shader state that receives the created shader, so one loop fills all six
		// members.
		rdkit::RefPtr<rdkit::IShader>* shader;
	};
	const SBuiltIn builtIns[] = {
		{ BaseVertexShaderSource, ERdShaderStage::Vertex, rdkit::ShaderType::Vertex, "BaseVertexShader", &state.baseVertex },
		{ BasePixelShaderSource, ERdShaderStage::Pixel, rdkit::ShaderType::Pixel, "BasePixelShader", &state.basePixel },
		{ ScreenVertexShaderSource, ERdShaderStage::Vertex, rdkit::ShaderType::Vertex, "ScreenVertexShader", &state.screenVertex },
		{ CopyPixelShaderSource, ERdShaderStage::Pixel, rdkit::ShaderType::Pixel, "CopyPixelShader", &state.copyPixel },
		{ ScaledCopyPixelShaderSource, ERdShaderStage::Pixel, rdkit::ShaderType::Pixel, "ScaledCopyPixelShader",
			&state.scaledCopyPixel },
		{ SolidPixelShaderSource, ERdShaderStage::Pixel, rdkit::ShaderType::Pixel, "SolidPixelShader", &state.solidPixel },
	};
	for (const SBuiltIn& builtIn : builtIns)
	{
		SRdShaderBlob code;
		std::string error;
		if (!rdCompileShader(builtIn.source, "main", builtIn.stage, nullptr, nullptr, code, error))
		{
			logMessage(ELL_ERROR, "CRdD3D12Driver::initShaders: %s does not compile:", builtIn.name);
			logMessage(ELL_ERROR, "%s", error.c_str());
			return false;
		}
		rdkit::SShaderDesc desc;
		desc.type = builtIn.type;
		desc.debugName = builtIn.name;
		*builtIn.shader = rdkit::RefPtr<rdkit::IShader>::adopt(Kit->createShader(desc, code.getCode(), code.getSize()));
		// adopt takes over the reference that createShader returned. A null result means the kit
		// refused the compiled code.
		if (!*builtIn.shader)
		{
			logMessage(ELL_ERROR, "CRdD3D12Driver::initShaders: %s could not be created", builtIn.name);
			return false;
		}
	}

	// Material types 0 to 23 are the built-in ones; shader materials follow them.
	BuiltInMaterialCount = 0;
	// Runs until the null entry that ends sBuiltInMaterialTypeNames, so type numbers are
	// registered in order. BuiltInMaterialCount ends equal to the number of names, and
	// getShaderMaterialRenderer uses it as the first type that can be a shader material.
	for (u32 type = 0; sBuiltInMaterialTypeNames[type]; ++type)
	{
		IMaterialRenderer* renderer = new CRdD3D12MaterialRenderer_BASE(this, E_MATERIAL_TYPE(type),
			state.baseVertex.get(), state.basePixel.get());
		Inner->addMaterialRenderer(renderer);
		// Releases this function's creation reference; the renderer list keeps the renderer alive
		// with its own.
		renderer->drop();
		++BuiltInMaterialCount;
	}
	return true;
}

// This and the three getters below return null until initShaders has created the state and filled
// the slot, so callers must check the result.
rdkit::IShader* CRdD3D12Driver::getScreenVertexShader() const
{
	return Shaders.State ? Shaders.State->screenVertex.get() : nullptr;
}

rdkit::IShader* CRdD3D12Driver::getCopyPixelShader() const
{
	return Shaders.State ? Shaders.State->copyPixel.get() : nullptr;
}

rdkit::IShader* CRdD3D12Driver::getScaledCopyPixelShader() const
{
	return Shaders.State ? Shaders.State->scaledCopyPixel.get() : nullptr;
}

rdkit::IShader* CRdD3D12Driver::getSolidPixelShader() const
{
	return Shaders.State ? Shaders.State->solidPixel.get() : nullptr;
}

// ---- compilation ----

bool CRdD3D12Driver::compileShaderStage(int stage, const c8* source, const c8* entryPoint,
	const SRyEffectMacro* macros, IRyIncludeCallback* include, SRdShaderBlob* code, core::stringc* errorText)
{
	// Receives the compiled code when the caller passes no blob and only wants to know whether
	// compilation succeeds.
	SRdShaderBlob scratch;
	std::string error;
	if (rdCompileShader(source, entryPoint ? entryPoint : "main", ERdShaderStage(stage), macros, include,
			code ? *code : scratch, error))
		return true;
	// Makes sure a failure always carries some message, even when the compiler reported none.
	if (error.empty())
		error = "Shader compilation failed";
	// With an output string the caller receives the message and nothing is logged; without one,
	// the message goes to the log.
	if (errorText)
		*errorText = error.c_str();
	else
	{
		logMessage(ELL_ERROR, "Compile shader compilation failed:");
		logMessage(ELL_ERROR, "%s", error.c_str());
	}
	return false;
}

bool CRdD3D12Driver::compileVertexShader(const c8* source, const c8* entryPoint, E_VERTEX_SHADER_TYPE target,
	const SRyEffectMacro* macros, IRyIncludeCallback* include, SRdShaderBlob* code, core::stringc* errorText)
{
	// A null source fails without any log entry.
	if (!source)
		return false;
	// The target is only range-checked and is never passed to the compiler, so every accepted
	// target compiles the same way. The u32 cast turns negative enum values into large ones, and
	// those are refused.
	if (u32(target) > 7)
	{
		logMessage(ELL_ERROR, "Invalid HLSL vertex shader compilation target");
		return false;
	}
	return compileShaderStage(int(ERdShaderStage::Vertex), source, entryPoint, macros, include, code, errorText);
}

bool CRdD3D12Driver::compilePixelShader(const c8* source, const c8* entryPoint, E_PIXEL_SHADER_TYPE target,
	const SRyEffectMacro* macros, IRyIncludeCallback* include, SRdShaderBlob* code, core::stringc* errorText)
{
	if (!source)
		return false;
	// As for vertex shaders, the target only gates acceptance and never changes the compiled code.
	if (u32(target) > 11)
	{
		logMessage(ELL_ERROR, "Invalid HLSL pixel shader compilation target");
		return false;
	}
	return compileShaderStage(int(ERdShaderStage::Pixel), source, entryPoint, macros, include, code, errorText);
}

bool CRdD3D12Driver::compileGeometryShader(const c8* source, const c8* entryPoint, u32 target,
	const SRyEffectMacro* macros, IRyIncludeCallback* include, SRdShaderBlob* code, core::stringc* errorText)
{
	if (!source)
		return false;
	// Geometry targets are checked against the same bound as pixel targets and are not passed on
	// either.
	if (target > 11)
	{
		logMessage(ELL_ERROR, "Invalid HLSL pixel shader compilation target");
		return false;
	}
	return compileShaderStage(int(ERdShaderStage::Geometry), source, entryPoint, macros, include, code, errorText);
}

// ---- shaders of a material ----

bool CRdD3D12Driver::createShaders(const void* vertexCode, u32 vertexSize, const void* pixelCode, u32 pixelSize,
	const void* geometryCode, u32 geometrySize, SMaterialShaders& shaders)
{
	// One row per stage, holding its code, its kit shader type, its two log messages and where its
	// shader and reflection are stored in the caller's record.
	struct SStage
	{
		const void* code;
		u32 size;
		rdkit::ShaderType type;
		const char* shaderError;
		const char* resourceError;
		rdkit::RefPtr<rdkit::IShader>* shader;
		std::unique_ptr<SRdShaderReflection>* reflection;
	};
	const SStage stages[] = {
		{ vertexCode, vertexSize, rdkit::ShaderType::Vertex, "createShaders: failed to create vertex shader",
			"createShaders: failed to create vettex shader resource", &shaders.vertex, &shaders.vertexReflection },
		{ pixelCode, pixelSize, rdkit::ShaderType::Pixel, "createShaders: failed to create pixel shader",
			"createShaders: failed to create pixel shader resource", &shaders.pixel, &shaders.pixelReflection },
		{ geometryCode, geometrySize, rdkit::ShaderType::Geometry, "createShaders: failed to create geometry shader",
			"createShaders: failed to create geometry shader resource", &shaders.geometry, &shaders.geometryReflection },
	};
	// Stages are processed in the order vertex, pixel, geometry. On any failure, what earlier
	// stages stored stays in the caller's record, and both callers discard that record.
	for (const SStage& stage : stages)
	{
		// Geometry code is optional, and without it the loop ends. Missing vertex or pixel code
		// reaches the null-shader branch below and fails.
		if (stage.type == rdkit::ShaderType::Geometry && !stage.code)
			break;
		// Code that is not a shader module (damaged cached code, say) never reaches the kit.
		rdkit::IShader* shader = nullptr;
		// A missing kit also ends in the failure branch.
		if (Kit && stage.code && rdIsValidShaderCode(stage.code, stage.size))
		{
			rdkit::SShaderDesc desc;
			desc.type = stage.type;
			shader = Kit->createShader(desc, stage.code, stage.size);
		}
		if (!shader)
		{
			logMessage(ELL_ERROR, "%s", stage.shaderError);
			return false;
		}
		*stage.shader = rdkit::RefPtr<rdkit::IShader>::adopt(shader);
		std::string error;
		// Reflection reads the same code the kit accepted; failing to reflect fails the whole
		// material even though the shader was created.
		stage.reflection->reset(rdReflectShader(stage.code, stage.size, Kit, error));
		if (!*stage.reflection)
		{
			logMessage(ELL_ERROR, "%s", stage.resourceError);
			if (!error.empty())
				logMessage(ELL_ERROR, "%s", error.c_str());
			return false;
		}
		// What the reflection could not describe is reported; the stage still works.
		for (const std::string& problem : (*stage.reflection)->errors)
			logMessage(ELL_ERROR, "%s", problem.c_str());
	}
	// A point-sprite geometry shader is always derived from the vertex stage's outputs, even when
	// geometry code was given. A null result is stored without making this function fail.
	shaders.pointGeometry = getPointGeometryShader(*shaders.vertexReflection);
	return true;
}

// Generates geometry-shader source that expands points from the vertex stage's output signature.
// It reuses a cached shader when the generated key matches and otherwise compiles and creates a
// new one. Failures return a null RefPtr.
rdkit::RefPtr<rdkit::IShader> CRdD3D12Driver::getPointGeometryShader(const SRdShaderReflection& vertexStage)
{
	if (!Shaders.State)
		Shaders.State = new SShaderState();
	const SRdPointShaderSource generated = rdBuildPointGeometryShader(vertexStage, &logPointShaderWarning, nullptr);
	// Only sources marked cacheable are looked up or stored; all others are compiled again on
	// every call.
	if (generated.cacheable)
	{
		auto found = Shaders.State->pointShaders.find(generated.key);
		if (found != Shaders.State->pointShaders.end())
			return found->second;
	}
	SRdShaderBlob code;
	core::stringc error;
	// Entry point "GSmain" and target 0 pass compileGeometryShader's target check. Passing an
	// error string keeps compileShaderStage from logging, so the full source can be logged here
	// next to the error.
	if (!compileGeometryShader(generated.source.c_str(), "GSmain", 0, nullptr, nullptr, &code, &error))
	{
		logMessage(ELL_ERROR, "failed to compile point geometry shader:\n%s\n", error.c_str());
		logMessage(ELL_ERROR, "Source code:\n%s\n", generated.source.c_str());
		return rdkit::RefPtr<rdkit::IShader>();
	}
	// Counts successful compilations, including ones whose kit shader creation fails just below.
	++PointShadersCompiled;
	rdkit::SShaderDesc desc;
	desc.type = rdkit::ShaderType::Geometry;
	desc.debugName = "PointSpriteShader";
	rdkit::RefPtr<rdkit::IShader> shader;
	if (Kit)
		shader = rdkit::RefPtr<rdkit::IShader>::adopt(Kit->createShader(desc, code.getCode(), code.getSize()));
	if (!shader)
	{
		logMessage(ELL_ERROR, "getPointGeometryShader: failed to create shader");
		return shader;
	}
	// Stored only after creation succeeds, so a failed shader is tried again on the next request
	// with the same key.
	if (generated.cacheable)
		Shaders.State->pointShaders[generated.key] = shader;
	return shader;
}

// ---- shader materials ----

s32 CRdD3D12Driver::addShaderMaterial(const void* vertexCode, u32 vertexSize, const void* pixelCode, u32 pixelSize,
	const void* geometryCode, u32 geometrySize, scene::E_PRIMITIVE_TYPE inType, scene::E_PRIMITIVE_TYPE outType,
	u32 verticesOut, IShaderConstantSetCallBack* callback, s32 baseMaterial, s32 userData)
{
	SMaterialShaders shaders;
	if (!Inner || !createShaders(vertexCode, vertexSize, pixelCode, pixelSize, geometryCode, geometrySize, shaders))
	{
		logMessage(ELL_ERROR, "addShaderMaterial : createShaders failed");
		return 0;
	}
	// A negative base material means no base renderer.
	IMaterialRenderer* base = baseMaterial >= 0 ? Inner->getMaterialRenderer(u32(baseMaterial)) : nullptr;
	// The new renderer takes the shaders by move; the drop after registration leaves the renderer
	// list as its only owner.
	CRdD3D12MaterialRenderer* renderer = new CRdD3D12MaterialRenderer(this, std::move(shaders), callback, base, userData);
	const s32 type = Inner->addMaterialRenderer(renderer);
	renderer->drop();
	return type;
}

// Types below BuiltInMaterialCount never match, and the dynamic_cast yields null for renderers of
// any other class. logError exists so that per-draw callers can ask quietly.
CRdD3D12MaterialRenderer* CRdD3D12Driver::getShaderMaterialRenderer(s32 materialType, bool logError) const
{
	CRdD3D12MaterialRenderer* renderer = nullptr;
	if (Inner && materialType >= s32(BuiltInMaterialCount))
		renderer = dynamic_cast<CRdD3D12MaterialRenderer*>(Inner->getMaterialRenderer(u32(materialType)));
	if (!renderer && logError)
		logMessage(ELL_ERROR, "Not a D3D12 material renderer");
	return renderer;
}

bool CRdD3D12Driver::updateShaderMaterial(s32 materialType, const void* vertexCode, u32 vertexSize,
	const void* pixelCode, u32 pixelSize, const void* geometryCode, u32 geometrySize)
{
	// A built-in type or a type without renderer has no shaders to swap.
	CRdD3D12MaterialRenderer* renderer = getShaderMaterialRenderer(materialType, true);
	if (!renderer)
		return false;
	SMaterialShaders shaders;
	// The complete new shader set is built before anything is swapped, so a failure leaves the
	// material's old shaders in place.
	if (!createShaders(vertexCode, vertexSize, pixelCode, pixelSize, geometryCode, geometrySize, shaders))
	{
		logMessage(ELL_ERROR, "updateShaderMaterial : createShaders failed");
		return false;
	}
	renderer->setShaders(std::move(shaders));
	return true;
}

namespace
{
// Looks a constant up by name in one stage's reflection. The index is the variable's position in
// that reflection, and the size is its byte size divided by 4, so a 64-byte float4x4 reports 16
// floats.
bool constantInfo(const SRdShaderReflection* stage, const c8* name, u32* index, s32* sizeInFloats)
{
	if (!stage || !name)
		return false;
	const s32 found = stage->findVariable(name);
	if (found < 0)
		return false;
	if (index)
		*index = u32(found);
	// Sizes that are not a multiple of 4 bytes are truncated by the integer division.
	if (sizeInFloats)
		*sizeInFloats = s32(stage->variables[found].size / 4);
	return true;
}

// Reports the register a named texture is bound at in that stage's reflection; an unknown name
// returns false and leaves the output untouched.
bool textureSlot(const SRdShaderReflection* stage, const c8* name, s32* textureRegister)
{
	if (!stage || !name)
		return false;
	const SShaderTexture* texture = stage->findTexture(name);
	if (!texture)
		return false;
	if (textureRegister)
		*textureRegister = texture->registerIndex;
	return true;
}
} // namespace

// This and the three look-ups below log an error and return false when the type is not a shader
// material of this driver.
bool CRdD3D12Driver::getVertexShaderConstantInfo(s32 materialType, const c8* name, u32* index, s32* sizeInFloats)
{
	const CRdD3D12MaterialRenderer* renderer = getShaderMaterialRenderer(materialType, true);
	return renderer && constantInfo(renderer->getReflection(ERdConstantStage::Vertex), name, index, sizeInFloats);
}

bool CRdD3D12Driver::getPixelShaderConstantInfo(s32 materialType, const c8* name, u32* index, s32* sizeInFloats)
{
	const CRdD3D12MaterialRenderer* renderer = getShaderMaterialRenderer(materialType, true);
	return renderer && constantInfo(renderer->getReflection(ERdConstantStage::Pixel), name, index, sizeInFloats);
}

bool CRdD3D12Driver::getVertexShaderTextureSlot(s32 materialType, const c8* name, s32* textureRegister)
{
	const CRdD3D12MaterialRenderer* renderer = getShaderMaterialRenderer(materialType, true);
	return renderer && textureSlot(renderer->getReflection(ERdConstantStage::Vertex), name, textureRegister);
}

bool CRdD3D12Driver::getPixelShaderTextureSlot(s32 materialType, const c8* name, s32* textureRegister)
{
	const CRdD3D12MaterialRenderer* renderer = getShaderMaterialRenderer(materialType, true);
	return renderer && textureSlot(renderer->getReflection(ERdConstantStage::Pixel), name, textureRegister);
}

// The two headers are always logged; a stage's constant list follows only when that stage has
// variables.
bool CRdD3D12Driver::printShaderConstants(s32 materialType)
{
	const CRdD3D12MaterialRenderer* renderer = getShaderMaterialRenderer(materialType, true);
	if (!renderer)
		return false;
	const SRdShaderReflection* vertex = renderer->getReflection(ERdConstantStage::Vertex);
	const SRdShaderReflection* pixel = renderer->getReflection(ERdConstantStage::Pixel);
	logMessageForced("Vertex Shader Constants\n");
	if (vertex && !vertex->variables.empty())
		logMessageForced("%s", CRdD3D12MaterialRenderer::listConstants(*vertex).c_str());
	logMessageForced("Pixel Shader Constants\n");
	if (pixel && !pixel->variables.empty())
		logMessageForced("%s", CRdD3D12MaterialRenderer::listConstants(*pixel).c_str());
	return true;
}

// Stage 0 reads the pixel reflection and any other stage the vertex reflection. Layers 0 to 7 of a
// shader material map through the reflection's texture slots. Everything else keeps its layer
// number, so layer 2 of a built-in material binds register 2. No error is logged because this runs
// for every bound slot on every draw.
s32 CRdD3D12Driver::getMaterialTextureSlot(s32 materialType, u32 stage, u32 layer) const
{
	const CRdD3D12MaterialRenderer* renderer = getShaderMaterialRenderer(materialType, false);
	const SRdShaderReflection* reflection = renderer ?
		renderer->getReflection(stage == 0 ? ERdConstantStage::Pixel : ERdConstantStage::Vertex) : nullptr;
	if (reflection && layer < 8)
		return reflection->textureSlots[layer];
	return s32(layer);
}

// ---- the library's programming services ----

s32 CRdD3D12Driver::addHighLevelShaderMaterial(const c8* vertexShaderProgram, const c8* vertexShaderEntryPointName,
	E_VERTEX_SHADER_TYPE vsCompileTarget, const c8* pixelShaderProgram, const c8* pixelShaderEntryPointName,
	E_PIXEL_SHADER_TYPE psCompileTarget, const c8* geometryShaderProgram, const c8* geometryShaderEntryPointName,
	E_GEOMETRY_SHADER_TYPE gsCompileTarget, scene::E_PRIMITIVE_TYPE inType, scene::E_PRIMITIVE_TYPE outType,
	u32 verticesOut, IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial, s32 userData,
	E_GPU_SHADING_LANGUAGE shadingLang)
{
	SRdShaderBlob vertexCode;
	core::stringc error;
	if (!compileVertexShader(vertexShaderProgram, vertexShaderEntryPointName, vsCompileTarget, nullptr, nullptr,
			&vertexCode, &error))
	{
		logMessage(ELL_ERROR, "failed to compile vertex shader:\n%s\n", error.c_str());
		// Returns -1 when a stage fails to compile, unlike the 0 that addShaderMaterial returns.
		return -1;
	}
	SRdShaderBlob pixelCode;
	// Clears the vertex stage's message so a pixel failure reports only its own text.
	error = "";
	if (!compilePixelShader(pixelShaderProgram, pixelShaderEntryPointName, psCompileTarget, nullptr, nullptr,
			&pixelCode, &error))
	{
		logMessage(ELL_ERROR, "failed to compile pixel shader:\n%s\n", error.c_str());
		return -1;
	}
	// The code pointers stay valid because both blobs live until this call returns. No geometry
	// code is passed, so the material gets only the generated point shader.
	return addShaderMaterial(vertexCode.getCode(), vertexCode.getSize(), pixelCode.getCode(), pixelCode.getSize(),
		nullptr, 0, inType, outType, verticesOut, callback, baseMaterial, userData);
}

s32 CRdD3D12Driver::addHighLevelShaderMaterialFromFiles(const io::path& vertexShaderProgramFileName,
	const c8* vertexShaderEntryPointName, E_VERTEX_SHADER_TYPE vsCompileTarget,
	const io::path& pixelShaderProgramFileName, const c8* pixelShaderEntryPointName,
	E_PIXEL_SHADER_TYPE psCompileTarget, const io::path& geometryShaderProgramFileName,
	const c8* geometryShaderEntryPointName, E_GEOMETRY_SHADER_TYPE gsCompileTarget,
	scene::E_PRIMITIVE_TYPE inType, scene::E_PRIMITIVE_TYPE outType, u32 verticesOut,
	IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial, s32 userData,
	E_GPU_SHADING_LANGUAGE shadingLang)
{
	// Empty names are skipped and leave their file null, so that program is absent.
	const io::path* names[3] = { &vertexShaderProgramFileName, &pixelShaderProgramFileName,
		&geometryShaderProgramFileName };
	const char* messages[3] = { "Could not open vertex shader program file %s",
		"Could not open pixel shader program file %s", "Could not open geometry shader program file %s" };
	io::IReadFile* files[3] = {};
	for (int i = 0; i < 3; ++i)
	{
		if (names[i]->size() == 0)
			continue;
		// A file that fails to open gives a warning but no early exit; the missing vertex or pixel
		// program then fails compilation and the call returns -1.
		files[i] = FileSystem ? FileSystem->createAndOpenFile(*names[i]) : nullptr;
		if (!files[i])
			logMessage(ELL_WARNING, messages[i], core::stringc(*names[i]).c_str());
	}
	const s32 type = addHighLevelShaderMaterialFromFiles(files[0], vertexShaderEntryPointName, vsCompileTarget,
		files[1], pixelShaderEntryPointName, psCompileTarget, files[2], geometryShaderEntryPointName,
		gsCompileTarget, inType, outType, verticesOut, callback, baseMaterial, userData, shadingLang);
	// Each file opened here is dropped after the call that reads it has returned.
	for (io::IReadFile* file : files)
		if (file)
			file->drop();
	return type;
}

s32 CRdD3D12Driver::addHighLevelShaderMaterialFromFiles(io::IReadFile* vertexShaderProgram,
	const c8* vertexShaderEntryPointName, E_VERTEX_SHADER_TYPE vsCompileTarget, io::IReadFile* pixelShaderProgram,
	const c8* pixelShaderEntryPointName, E_PIXEL_SHADER_TYPE psCompileTarget, io::IReadFile* geometryShaderProgram,
	const c8* geometryShaderEntryPointName, E_GEOMETRY_SHADER_TYPE gsCompileTarget, scene::E_PRIMITIVE_TYPE inType,
	scene::E_PRIMITIVE_TYPE outType, u32 verticesOut, IShaderConstantSetCallBack* callback,
	E_MATERIAL_TYPE baseMaterial, s32 userData, E_GPU_SHADING_LANGUAGE shadingLang)
{
	// Each text is read from the start, so one file may serve several programs.
	io::IReadFile* files[3] = { vertexShaderProgram, pixelShaderProgram, geometryShaderProgram };
	// Each buffer owns its program text and lives until this function returns, which outlasts the
	// compilation below.
	std::vector<c8> texts[3];
	const c8* programs[3] = {};
	for (int i = 0; i < 3; ++i)
	{
		if (!files[i])
			continue;
		// A read failure is logged, and that program stays null.
		if (!readWholeFile(files[i], texts[i]))
		{
			logMessage(ELL_ERROR, "CRdD3D12Driver::addHighLevelShaderMaterialFromFiles: could not read %s",
				core::stringc(files[i]->getFileName()).c_str());
			continue;
		}
		programs[i] = texts[i].data();
	}
	return addHighLevelShaderMaterial(programs[0], vertexShaderEntryPointName, vsCompileTarget, programs[1],
		pixelShaderEntryPointName, psCompileTarget, programs[2], geometryShaderEntryPointName, gsCompileTarget,
		inType, outType, verticesOut, callback, baseMaterial, userData, shadingLang);
}

s32 CRdD3D12Driver::addShaderMaterial(const c8* vertexShaderProgram, const c8* pixelShaderProgram,
	IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial, s32 userData)
{
	notImplemented("addShaderMaterial");
	return 0;
}

s32 CRdD3D12Driver::addShaderMaterialFromFiles(io::IReadFile* vertexShaderProgram, io::IReadFile* pixelShaderProgram,
	IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial, s32 userData)
{
	notImplemented("addShaderMaterialFromFiles");
	return 0;
}

s32 CRdD3D12Driver::addShaderMaterialFromFiles(const io::path& vertexShaderProgramFileName,
	const io::path& pixelShaderProgramFileName, IShaderConstantSetCallBack* callback, E_MATERIAL_TYPE baseMaterial,
	s32 userData)
{
	notImplemented("addShaderMaterialFromFiles");
	return 0;
}

} // namespace video
} // namespace irr
