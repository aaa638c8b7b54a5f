/*
 * Builds an effect's runtime tables from a parsed effect definition, all inside the constructor.
 * It fills the caller's Values with one entry per parameter. For each technique and pass it then
 * compiles the pass, binds each shader's constants and samplers, and reads texture and depth
 * states. Last, it loads the textures of bound samplers and copies sampler states onto the pass
 * materials. The steps run in this order because constants point into Values and texture loading
 * searches the finished techniques. The first failing step stops the build with ErrorText set,
 * using a stage fallback when the step wrote none.
 */
#include "CRyEffectBuilder.h"
#include "IRyEffectDef.h"
#include "IRyEffectTextureResolver.h"
#include "IRyGPUProgrammingServices.h"
#include "RyEffectPassCompile.h"
#include "RyLog.h"

#include <IFileSystem.h>

#include <cstring>
#include <strings.h>

using namespace irr;

namespace
{
// Floats per parameter type, the same counts the semantic map uses: 16 for FLOAT4X4 and 1 for any
// type not listed.
u32 componentsOf(u32 type)
{
	switch (type)
	{
	case ERY_PARAM_FLOAT2:
		return 2;
	case ERY_PARAM_FLOAT3:
		return 3;
	case ERY_PARAM_FLOAT4:
		return 4;
	case ERY_PARAM_FLOAT4X4:
		return 16;
	default:
		return 1;
	}
}

// Any type from ERY_PARAM_BOOL through ERY_PARAM_INT, in enum order, counts as a constant value;
// samplers are tested separately.
bool isValueType(u32 type)
{
	return type >= ERY_PARAM_BOOL && type <= ERY_PARAM_INT;
}

// Names of pass states that assign a texture to a sampler layer; a null name is never one of them.
bool isTextureState(const c8* name)
{
	return name && (!std::strcmp(name, "texture1D") || !std::strcmp(name, "texture2D") ||
		!std::strcmp(name, "texture3D") || !std::strcmp(name, "textureCUBE"));
}

const c8* orEmpty(const c8* text)
{
	return text ? text : "";
}
}

CRyEffectBuilder::CRyEffectBuilder(IRyGPUProgrammingServices* services, io::IFileSystem* fileSystem,
	const core::array<IRyEffectBind*>& binds, const core::array<IRyEffectTextureResolver*>& resolvers,
	const core::array<io::path>& includeFolders, const core::array<io::path>& textureFolders,
	const IRyEffectDef* definition, s32 baseMaterial, const SRyEffectMacro* macros,
	video::IShaderConstantSetCallBack* callback, core::array<SRyFxParameter>& values,
	core::array<SRyFxTechnique>& techniques) :
	Services(services), FileSystem(fileSystem), Binds(binds), Resolvers(resolvers), IncludeFolders(includeFolders),
	TextureFolders(textureFolders), Definition(definition), BaseMaterial(baseMaterial), Macros(macros),
	Callback(callback), Values(values), Techniques(techniques), Success(false)
{
	// Success is decided once, here; getResult only reports it, and a successful build clears any
	// text left by earlier steps.
	Success = build();
	if (Success)
		ErrorText = "";
}

bool CRyEffectBuilder::getResult(core::stringc& errorText) const
{
	errorText = ErrorText;
	return Success;
}

bool CRyEffectBuilder::build()
{
	if (!Definition)
	{
		ErrorText = "Unknown error";
		return false;
	}
	// Each stage sets the fallback message that is used when it fails without writing ErrorText.
	const c8* fallback = "Unknown error init parameters";
	bool done = initParameters();
	if (done)
	{
		fallback = "Unknown error init techniques";
		SRyEffectDesc desc;
		if (!Definition->getEffectDesc(&desc))
		{
			ErrorText = "Failed to get effect description";
			done = false;
		}
		else
		{
			// Reserves room for every technique; a failing technique stops the loop and is not
			// pushed, while earlier techniques stay in the caller's array.
			Techniques.reallocate(desc.TechniqueCount);
			for (u32 i = 0; i < desc.TechniqueCount && done; ++i)
			{
				SRyFxTechnique technique;
				done = initTechnique(Definition->getTechnique(i), technique);
				if (done)
					Techniques.push_back(technique);
			}
		}
	}
	if (done)
	{
		fallback = "Unknown error load textures";
		done = loadTextures();
	}
	if (done)
	{
		fallback = "Unknown error set Material Layers";
		done = setMaterialLayers();
	}
	if (!done && ErrorText.empty())
		ErrorText = fallback;
	return done;
}

bool CRyEffectBuilder::initParameters()
{
	SRyEffectDesc desc;
	if (!Definition->getEffectDesc(&desc))
	{
		ErrorText = "Failed to get effect description";
		return false;
	}
	// Values gets one entry per parameter, in definition order, so a parameter index from the
	// definition selects its entry; later steps rely on that.
	Values.reallocate(desc.ParameterCount);
	for (u32 i = 0; i < desc.ParameterCount; ++i)
	{
		const SParameter* parameter = Definition->getParameter(nullptr, i);
		SRyParameterDesc parameterDesc;
		if (!parameter || !Definition->getParameterDesc(parameter, &parameterDesc))
		{
			ErrorText = "Failed to get parameter from description";
			return false;
		}
		SRyFxParameter value;
		// Zeroed so that a type the switch does not read, and the unread tail of a short vector,
		// stay 0.
		std::memset(&value, 0, sizeof(value));
		switch (parameterDesc.Type)
		{
		case ERY_PARAM_BOOL:
		{
			bool flag = false;
			Definition->getValueBool(parameter, &flag);
			value.Bytes[0] = flag ? 1 : 0;
			break;
		}
		case ERY_PARAM_FLOAT:
			Definition->getValueFloat(parameter, &value.Floats[0]);
			break;
		case ERY_PARAM_FLOAT2:
		case ERY_PARAM_FLOAT3:
		case ERY_PARAM_FLOAT4:
		case ERY_PARAM_FLOAT4X4:
			// Reads the type's component count, for example 16 floats for FLOAT4X4.
			Definition->getValueFloatArray(parameter, value.Floats, componentsOf(parameterDesc.Type));
			break;
		case ERY_PARAM_INT:
			Definition->getValueInt(parameter, &value.Ints[0]);
			break;
		default:
			break;
		}
		// A sampler parameter uses the entry's sampler state instead of numbers; its texture is
		// filled in later by loadTextures.
		if (ryIsSamplerType(parameterDesc.Type))
		{
			SRySamplerDesc sampler;
			if (!Definition->getSamplerDesc(parameter, &sampler))
			{
				ErrorText = "Failed to get sampler info for parameter";
				return false;
			}
			SRyFxSamplerState& state = value.Sampler;
			state.Texture = nullptr;
			state.TextureWrapU = ryEffectTextureClamp(sampler.WrapS);
			state.TextureWrapV = ryEffectTextureClamp(sampler.WrapT);
			state.TextureWrapW = ryEffectTextureClamp(sampler.WrapP);
			// Bilinear starts on; the magnification text decides it when both filters are given.
			bool bilinear = true;
			bool trilinear = false;
			u8 anisotropic = 0;
			if (sampler.MinFilter)
			{
				if (!strcasecmp(sampler.MinFilter, "NEAREST"))
					bilinear = false;
				else if (!strcasecmp(sampler.MinFilter, "LINEAR"))
					bilinear = true;
				else if (!strcasecmp(sampler.MinFilter, "ANISOTROPIC"))
					anisotropic = 8;
			}
			// Example: a minification filter of ANISOTROPIC sets anisotropy 8 but keeps bilinear
			// on; if the magnification filter is NEAREST, bilinear ends off.
			if (sampler.MagFilter)
			{
				if (!strcasecmp(sampler.MagFilter, "NEAREST"))
					bilinear = false;
				else if (!strcasecmp(sampler.MagFilter, "LINEAR"))
					bilinear = true;
			}
			// Trilinear is on only for a mip filter of LINEAR, in any case.
			if (sampler.MipFilter && !strcasecmp(sampler.MipFilter, "LINEAR"))
				trilinear = true;
			state.BilinearFilter = bilinear;
			state.TrilinearFilter = trilinear;
			state.AnisotropicFilter = anisotropic;
			state.LODBias = 0;
			const SParameter* srgb = Definition->getAnnotationByName(parameter, "SRGB");
			const c8* text = nullptr;
			// sRGB is on only when an SRGB annotation holds the string "true", in any case; a
			// missing annotation or any other text leaves it 0.
			state.SRGB = (srgb && Definition->getValueString(srgb, &text) && text && !strcasecmp(text, "true")) ? 1 : 0;
		}
		Values.push_back(value);
	}
	return true;
}

bool CRyEffectBuilder::initTechnique(const STechnique* technique, SRyFxTechnique& out)
{
	SRyTechniqueDesc desc;
	if (!Definition->getTechniqueDesc(technique, &desc))
	{
		ErrorText = "Failed to get technique description";
		return false;
	}
	// A failing pass ends the technique at once, and the passes already built are dropped with
	// out.
	out.Passes.reallocate(desc.PassCount);
	for (u32 i = 0; i < desc.PassCount; ++i)
	{
		SRyFxPass pass;
		if (!initPass(Definition->getPass(technique, i), pass))
			return false;
		out.Passes.push_back(pass);
	}
	return true;
}

bool CRyEffectBuilder::initPass(const SPass* pass, SRyFxPass& out)
{
	// Filled by the pass compiler: the material type id used for the slot lookups below and the
	// parameter bits stored in the material.
	s32 materialType = -1;
	u32 parameterBits = 0;
	if (!ryCompileEffectPass(materialType, parameterBits, Services, FileSystem, IncludeFolders, Definition, pass,
			Callback, BaseMaterial, Macros, ErrorText))
		return false;

	SRyPassDesc desc;
	if (!Definition->getPassDesc(pass, &desc))
	{
		ErrorText = "Failed to get pass description";
		return false;
	}
	out.Shaders.reallocate(desc.ShaderCount);
	for (u32 i = 0; i < desc.ShaderCount; ++i)
	{
		SRyFxShader shader;
		if (!initTextureBind(Definition->getShader(pass, i), shader, materialType))
			return false;
		out.Shaders.push_back(shader);
	}
	// Runs after the shaders are built, because texture states attach to the first fragment shader
	// found.
	if (!initTextureStates(pass, out))
		return false;

	// Collects each bind object used by the pass's constants once, in order of first use; only
	// constants with a slot were pushed, so each one has a bind.
	for (u32 s = 0; s < out.Shaders.size(); ++s)
	{
		const core::array<SRyFxConstBind>& constants = out.Shaders[s].Constants;
		for (u32 c = 0; c < constants.size(); ++c)
			if (out.Binds.linear_search(constants[c].Bind) == -1)
				out.Binds.push_back(constants[c].Bind);
	}

	out.Material.MaterialType = video::E_MATERIAL_TYPE(materialType);
	// The bits go into the float field unchanged through core::FR, not converted as a number.
	out.Material.MaterialTypeParam = core::FR(parameterBits);
	out.Material.MaterialTypeParam2 = 0;
	// Depth states are read last and can still fail the pass.
	return initPassDepthStates(pass, out);
}

bool CRyEffectBuilder::initTextureBind(const SShader* shader, SRyFxShader& out, s32 materialType)
{
	SRyShaderDesc desc;
	if (!Definition->getShaderDesc(shader, &desc))
	{
		ErrorText = "Failed to get Shader Desc";
		return false;
	}
	out.Stage = desc.Stage;
	for (u32 i = 0; i < desc.BindCount; ++i)
	{
		const SParameter* bind = Definition->getShaderBind(shader, i);
		const c8* name = nullptr;
		if (!bind || !Definition->getObjectName(bind, &name) || !name)
		{
			ErrorText = "Failed to get Bind name";
			return false;
		}
		const SParameter* parameter = Definition->getBindParameter(bind);
		if (!parameter)
		{
			const c8* value = nullptr;
			ErrorText = "failed to get Param '";
			ErrorText += (Definition->getValueString(bind, &value) && value) ? value : "??";
			ErrorText += "' for the Bind '";
			ErrorText += name;
			ErrorText += "'";
			return false;
		}
		SRyParameterDesc parameterDesc;
		if (!Definition->getParameterDesc(parameter, &parameterDesc))
		{
			ErrorText = "Failed to get Parameter Desc";
			return false;
		}
		// Value parameters become constants and samplers become texture binds; any other type is
		// skipped without error.
		if (isValueType(parameterDesc.Type))
		{
			SRyFxConstBind constant;
			bool found = false;
			if (!initConstantBind(constant, found, bind, parameter, parameterDesc, desc.Stage, materialType))
				return false;
			// A constant that the compiled program has no slot for is skipped, not treated as an
			// error.
			if (found)
				out.Constants.push_back(constant);
		}
		else if (ryIsSamplerType(parameterDesc.Type))
		{
			SRyFxTextureBind texture;
			texture.Stage = desc.Stage;
			texture.ParameterType = parameterDesc.Type;
			texture.Name = name;
			texture.ParameterIndex = u32(Definition->getParameterIndex(parameter));
			texture.Layer = -1;
			bool found = false;
			// The services are asked for the sampler's slot; with no services, or no slot
			// reported, the sampler is not kept.
			if (desc.Stage == ERY_STAGE_VERTEX)
				found = Services && Services->getVertexShaderTextureSlot(materialType, name, &texture.Layer);
			else if (desc.Stage == ERY_STAGE_FRAGMENT)
				found = Services && Services->getPixelShaderTextureSlot(materialType, name, &texture.Layer);
			else
			{
				ErrorText = "initTextureBind: Unsupported shader stage";
				return false;
			}
			if (found)
				out.Textures.push_back(texture);
		}
	}
	// Without reflection the slots are unknown: samplers take the layers in their order.
	s32 next = 0;
	// Example: if the services report three samplers but set no slot for any of them, they take
	// layers 0, 1 and 2 in bind order.
	for (u32 i = 0; i < out.Textures.size(); ++i)
		if (out.Textures[i].Layer == -1)
			out.Textures[i].Layer = next++;
	return true;
}

bool CRyEffectBuilder::initConstantBind(SRyFxConstBind& out, bool& found, const SParameter* bind,
	const SParameter* parameter, const SRyParameterDesc& parameterDesc, u32 stage, s32 materialType)
{
	found = false;
	const c8* name = nullptr;
	if (!Definition->getObjectName(bind, &name) || !name)
	{
		ErrorText = "Failed to get Bind name";
		return false;
	}
	// The parameter's index must name an existing Values entry, since the constant keeps a pointer
	// to that entry.
	const s32 index = Definition->getParameterIndex(parameter);
	if (index < 0 || u32(index) >= Values.size())
	{
		ErrorText = "Failed to get Parameter Desc";
		return false;
	}
	std::memset(&out, 0, sizeof(out));
	out.Stage = stage;
	out.ParameterType = s32(parameterDesc.Type);
	out.Name = name;
	out.Semantic = parameterDesc.Semantic;
	// Points into Values; the pointer holds only while that array is not reallocated, which is why
	// all parameters are pushed before any pass is built.
	out.Value = &Values[u32(index)];
	out.Components = componentsOf(parameterDesc.Type);
	out.ConstantIndex = -1;
	out.ConstantSize = 0;
	// ConstantIndex stays -1 unless the services report a register; bind functions such as the
	// semantic map's send by name while it is -1.
	if (stage == ERY_STAGE_VERTEX)
		found = Services && Services->getVertexShaderConstantInfo(materialType, name, &out.ConstantIndex, &out.ConstantSize);
	else if (stage == ERY_STAGE_FRAGMENT)
		found = Services && Services->getPixelShaderConstantInfo(materialType, name, &out.ConstantIndex, &out.ConstantSize);
	else
	{
		ErrorText = "initConstantBind: Unsupported shader stage";
		return false;
	}
	if (!found)
		return true;

	// Binds are asked in order, and the first to return a function takes the constant; each bind
	// gets freshly zeroed bind data, so one that declines leaves no bytes for the next.
	for (u32 i = 0; i < Binds.size(); ++i)
	{
		std::memset(out.BindData, 0, sizeof(out.BindData));
		const RyEffectBindFunction function = Binds[i]->getBindFunction(out, out.BindData);
		if (!function)
			continue;
		out.Bind = Binds[i];
		out.Function = function;
		// When only the last bind accepts a constant that carries a semantic, the semantic counts
		// as unmatched and a warning names the effect file.
		if (i + 1 == Binds.size() && parameterDesc.Semantic && parameterDesc.Semantic[0])
		{
			const io::path file = Definition->getFileName();
			const io::path base = FileSystem ? FileSystem->getFileBasename(file, true) : file;
			ryEngineLog(RY_LOG_WARN, "Warning: %s: the Semantic '%s' has no corresponding binding", base.c_str(),
				parameterDesc.Semantic);
		}
		return true;
	}
	// A constant with a slot that no bind accepts fails the whole build.
	ErrorText = "failed to get a bind function for ";
	ErrorText += name;
	return false;
}

bool CRyEffectBuilder::initTextureStates(const SPass* pass, SRyFxPass& out)
{
	SRyPassDesc desc;
	if (!Definition->getPassDesc(pass, &desc))
	{
		ErrorText = "Failed to get pass description";
		return false;
	}
	// Texture states attach only to the first fragment shader; a pass without one ignores them.
	SRyFxShader* pixel = nullptr;
	for (u32 i = 0; i < out.Shaders.size() && !pixel; ++i)
		if (out.Shaders[i].Stage == ERY_STAGE_FRAGMENT)
			pixel = &out.Shaders[i];
	if (!pixel)
		return true;
	for (u32 i = 0; i < desc.StateCount; ++i)
	{
		SRyStateDesc state;
		if (!Definition->getStateDesc(Definition->getPassState(pass, i), &state))
			return false;
		if (!isTextureState(state.Name))
			continue;
		// The state's parameter is looked up by name at effect level.
		const SParameter* parameter = Definition->getParameterByName(nullptr, state.Param);
		SRyParameterDesc parameterDesc;
		if (!parameter || !Definition->getParameterDesc(parameter, &parameterDesc))
		{
			ErrorText = "failed to get Param '";
			ErrorText += orEmpty(state.Param);
			ErrorText += "' for the texture state'";
			ErrorText += orEmpty(state.Name);
			ErrorText += "'";
			return false;
		}
		SRyFxTextureBind texture;
		texture.Stage = ERY_STAGE_FRAGMENT;
		texture.ParameterType = parameterDesc.Type;
		// These binds have no sampler name, only the parameter index and the layer.
		texture.Name = nullptr;
		texture.ParameterIndex = u32(Definition->getParameterIndex(parameter));
		// The layer comes straight from the state, and setMaterialLayers checks its range.
		texture.Layer = state.Index;
		pixel->Textures.push_back(texture);
	}
	return true;
}

bool CRyEffectBuilder::initPassDepthStates(const SPass* pass, SRyFxPass& out)
{
	out.StateFlags = 0;
	SRyPassDesc desc;
	if (!Definition->getPassDesc(pass, &desc))
	{
		ErrorText = "Failed to get pass description";
		return false;
	}
	// Once depth testing is off, later depth_mask states no longer enable writes, and a depth_mask
	// seen earlier is overwritten with false, so either order ends with writes off.
	bool depthTestOff = false;
	for (u32 i = 0; i < desc.StateCount; ++i)
	{
		SRyStateDesc state;
		if (!Definition->getStateDesc(Definition->getPassState(pass, i), &state) || !state.Name)
			return false;
		// Only the exact lowercase text "true" counts as on.
		const bool isTrue = state.Value && !std::strcmp(state.Value, "true");
		if (!std::strcmp(state.Name, "depth_func"))
		{
			out.StateFlags |= ERY_FX_STATE_DEPTH_FUNC;
			// A result of -1 leaves ZBuffer unchanged, while the state flag is still recorded.
			const s32 function = ryEffectDepthFunction(state.Value);
			if (function != -1)
				out.Material.ZBuffer = u8(function);
		}
		else if (!std::strcmp(state.Name, "depth_mask"))
		{
			out.StateFlags |= ERY_FX_STATE_DEPTH_MASK;
			if (!depthTestOff)
				out.Material.ZWriteEnable = isTrue;
		}
		else if (!std::strcmp(state.Name, "depth_test_enable"))
		{
			out.StateFlags |= ERY_FX_STATE_DEPTH_TEST_ENABLE;
			if (!isTrue)
			{
				out.Material.ZWriteEnable = false;
				out.Material.ZBuffer = video::ECFN_DISABLED;
				depthTestOff = true;
			}
		}
		else if (!std::strcmp(state.Name, "point_size_enable"))
		{
			out.StateFlags |= ERY_FX_STATE_POINT_SIZE_ENABLE;
			out.Material.PointSizeEnable = isTrue;
		}
	}
	return true;
}

// Searches every texture bind of every pass of every technique, so its answer is complete only
// after all techniques are built.
bool CRyEffectBuilder::isSamplerBound(u32 parameterIndex) const
{
	for (u32 t = 0; t < Techniques.size(); ++t)
		for (u32 p = 0; p < Techniques[t].Passes.size(); ++p)
		{
			const SRyFxPass& pass = Techniques[t].Passes[p];
			for (u32 s = 0; s < pass.Shaders.size(); ++s)
				for (u32 i = 0; i < pass.Shaders[s].Textures.size(); ++i)
					if (pass.Shaders[s].Textures[i].ParameterIndex == parameterIndex)
						return true;
		}
	return false;
}

bool CRyEffectBuilder::loadTextures()
{
	SRyEffectDesc desc;
	if (!Definition->getEffectDesc(&desc))
	{
		ErrorText = "Failed to get effect description";
		return false;
	}
	// Index i is both the definition's parameter index and the Values entry, so both bounds are
	// checked.
	for (u32 i = 0; i < desc.ParameterCount && i < Values.size(); ++i)
	{
		const SParameter* parameter = Definition->getParameter(nullptr, i);
		SRyParameterDesc parameterDesc;
		if (!parameter || !Definition->getParameterDesc(parameter, &parameterDesc))
		{
			ErrorText = "Failed to get parameter from description";
			return false;
		}
		if (!ryIsSamplerType(parameterDesc.Type))
			continue;
		// Samplers that no shader uses keep a null texture and are only logged.
		if (!isSamplerBound(i))
		{
			ryEngineLog(RY_LOG_DEBUG,
				"CRyEffectBuilder::loadTextures : The Texture Parameter '%s' is not bound to any shader sampler, do not load texture.",
				orEmpty(parameterDesc.Name));
			continue;
		}
		if (!loadParameterTexture(parameter, Values[i], parameterDesc))
			return false;
	}
	return true;
}

bool CRyEffectBuilder::loadParameterTexture(const SParameter* parameter, SRyFxParameter& value,
	const SRyParameterDesc& desc)
{
	SRySamplerDesc sampler;
	if (!Definition->getSamplerDesc(parameter, &sampler))
	{
		ErrorText = "Failed to get sampler info for parameter";
		return false;
	}
	value.Sampler.Texture = nullptr;
	const c8* semantic = desc.Semantic;
	const c8* image = sampler.Image;
	// With neither a semantic nor an image there is nothing to resolve, and the texture stays
	// null.
	if ((!semantic || !*semantic) && (!image || !*image))
		return true;
	if (Resolvers.empty())
		return true;
	const io::path file = Definition->getFileName();
	const io::path folder = FileSystem ? FileSystem->getFileDir(file) : io::path(".");
	// Resolvers are tried in order. The first texture returned wins. A resolver that reports
	// failure ends the build with an error. One that returns null without failure passes on to the
	// next. If all of them pass, the sampler keeps no texture and loading still succeeds.
	for (u32 i = 0; i < Resolvers.size(); ++i)
	{
		bool failed = false;
		video::ITexture* texture =
			Resolvers[i]->resolveTexture(desc.Type, orEmpty(semantic), orEmpty(image), folder, TextureFolders, &failed);
		if (texture)
		{
			ryEngineLog(RY_LOG_DEBUG, "CRyEffectBuilder::loadParameterTexture : loaded Semantic='%s' Url='%s'",
				orEmpty(semantic), orEmpty(image));
			value.Sampler.Texture = texture;
			return true;
		}
		if (failed)
		{
			ErrorText = "Failed to get Texture ";
			ErrorText += "[ Semantic=";
			ErrorText += semantic ? semantic : "<null>";
			ErrorText += " ImageUrl=";
			ErrorText += image ? image : "<null>";
			ErrorText += " ] ";
			ErrorText += "of parameter ";
			ErrorText += desc.Name ? desc.Name : "<Unknown!>";
			return false;
		}
	}
	return true;
}

bool CRyEffectBuilder::setMaterialLayers()
{
	for (u32 t = 0; t < Techniques.size(); ++t)
		for (u32 p = 0; p < Techniques[t].Passes.size(); ++p)
		{
			SRyFxPass& pass = Techniques[t].Passes[p];
			const SRyFxShader* pixel = nullptr;
			const SRyFxShader* vertex = nullptr;
			// Only the first fragment shader and the first vertex shader of a pass supply layers.
			for (u32 s = 0; s < pass.Shaders.size(); ++s)
			{
				if (!pixel && pass.Shaders[s].Stage == ERY_STAGE_FRAGMENT)
					pixel = &pass.Shaders[s];
				if (!vertex && pass.Shaders[s].Stage == ERY_STAGE_VERTEX)
					vertex = &pass.Shaders[s];
			}
			// A layer from a texture state may be negative; one below 0 would write before the array.
			for (u32 i = 0; pixel && i < pixel->Textures.size(); ++i)
			{
				const SRyFxTextureBind& texture = pixel->Textures[i];
				// A parameter index past the end of Values also fails, with the same message.
				if (texture.Layer < 0 || u32(texture.Layer) >= video::MATERIAL_MAX_TEXTURES ||
					texture.ParameterIndex >= Values.size())
				{
					ErrorText = "Sampler illegal index > MATERIAL_MAX_TEXTURES";
					return false;
				}
				// Fragment samplers set the material's texture layers; the vertex samplers below
				// set the separate vertex layers, with their own limit.
				ryApplySamplerState(pass.Material.TextureLayer[texture.Layer], Values[texture.ParameterIndex].Sampler);
			}
			for (u32 i = 0; vertex && i < vertex->Textures.size(); ++i)
			{
				const SRyFxTextureBind& texture = vertex->Textures[i];
				if (texture.Layer < 0 || u32(texture.Layer) >= video::MATERIAL_MAX_TEXTURES_VERTEX ||
					texture.ParameterIndex >= Values.size())
				{
					ErrorText = "Sampler illegal index > MATERIAL_MAX_TEXTURES_VERTEX";
					return false;
				}
				ryApplySamplerState(pass.Material.TextureLayerVertex[texture.Layer],
					Values[texture.ParameterIndex].Sampler);
			}
		}
	return true;
}
