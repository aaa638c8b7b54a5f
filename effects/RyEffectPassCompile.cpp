/*
 * Turns one pass of an effect definition into an engine shader material. ryCompileEffectPass first
 * reads the vertex and pixel files, entries and targets, then a base material and parameter bits
 * from the blend states or the baseMaterial annotation. It then builds a null-terminated macro
 * list from the caller's macros merged with each shader's inline #define, resolves the files
 * beside the definition or in include folders, and hands everything to the GPU programming
 * services. Each step can fail with its reason in errorText, and later steps run only after
 * earlier ones succeed. The name tables map the effect text's state values to engine codes.
 */
#include "RyEffectPassCompile.h"
#include "IRyEffectDef.h"
#include "IRyGPUProgrammingServices.h"
#include "RyLog.h"

#include <IFileSystem.h>
#include <IGPUProgrammingServices.h>
#include <SMaterial.h>

#include <cstring>
#include <strings.h>

using namespace irr;

namespace
{
// A null on either side never matches, which is how every table below falls back on null input.
bool equalsNoCase(const c8* a, const c8* b)
{
	return a && b && !strcasecmp(a, b);
}

//! The text after the first "file://", or the whole text.
core::stringc afterFileScheme(const c8* text)
{
	if (!text)
		return core::stringc();
	const c8* scheme = std::strstr(text, "file://");
	return core::stringc(scheme ? scheme + 7 : text);
}

bool isBlank(c8 c)
{
	return c == ' ' || c == '\t';
}

// False when the pass has no such state or its description cannot be read; value is then left
// untouched.
bool passStateValue(const IRyEffectDef* definition, const SPass* pass, const c8* name, const c8** value)
{
	const SState* state = definition->getPassStateByName(pass, name);
	SRyStateDesc desc;
	if (!state || !definition->getStateDesc(state, &desc))
		return false;
	*value = desc.Value;
	return true;
}
}

u8 ryEffectTextureClamp(const c8* text)
{
	static const struct
	{
		const c8* Name;
		u8 Code;
	} rows[] = {
		{ "WRAP", video::ETC_REPEAT }, { "REPEAT", video::ETC_REPEAT }, { "CLAMP", 1 }, { "CLAMP_TO_EDGE", 2 },
		{ "CLAMP_TO_BORDER", 3 }, { "BORDER", 3 }, { "MIRROR", 4 }, { "MIRROR_CLAMP", 5 },
		{ "MIRROR_CLAMP_TO_EDGE", 6 }, { "MIRROR_CLAMP_TO_BORDER", 7 }, { "MIRROR_ONCE", 7 },
		{ "MIRRORED_REPEAT", 5 },
	};
	// The first matching row wins; several names share a code, such as WRAP and REPEAT.
	for (const auto& row : rows)
		if (equalsNoCase(text, row.Name))
			return row.Code;
	return video::ETC_REPEAT;
}

u32 ryEffectBlendFactor(const c8* text)
{
	static const c8* const names[] = { "ZERO", "ONE", "DEST_COLOR", "ONE_MINUS_DEST_COLOR", "SRC_COLOR",
		"ONE_MINUS_SRC_COLOR", "SRC_ALPHA", "ONE_MINUS_SRC_ALPHA", "DEST_ALPHA", "ONE_MINUS_DEST_ALPHA",
		"SRC_ALPHA_SATURATE" };
	// The factor is the name's index in the list, so reordering the names changes every code;
	// SRC_ALPHA at index 6 returns 6.
	for (u32 i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
		if (equalsNoCase(text, names[i]))
			return i;
	return video::EBF_ONE;
}

bool ryEffectBaseMaterial(const c8* text, s32* materialType, u32* parameterBits)
{
	static const struct
	{
		const c8* Name;
		s32 Type;
		u32 Bits;
	} rows[] = {
		{ "solid", video::EMT_SOLID, 0 },
		{ "transparent_add_color", video::EMT_TRANSPARENT_ADD_COLOR, 0 },
		{ "transparent_vertex_alpha", video::EMT_TRANSPARENT_VERTEX_ALPHA, 0 },
		{ "transparent", video::EMT_TRANSPARENT_ALPHA_CHANNEL, 0 },
		{ "transparent_alpha_channel", video::EMT_TRANSPARENT_ALPHA_CHANNEL, 0 },
		{ "transparent_alpha_channel_ref", video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF, 0 },
		// One-texture blend packings: (one, one) and (zero, one minus source colour), 1x, no alpha source.
		{ "transparent_one_one", video::EMT_ONETEXTURE_BLEND, 0x11111 },
		{ "transparent_sub_color", video::EMT_ONETEXTURE_BLEND, 0x10505 },
	};
	// On a match both outputs are written; on no match neither is touched.
	for (const auto& row : rows)
	{
		if (!equalsNoCase(text, row.Name))
			continue;
		*materialType = row.Type;
		*parameterBits = row.Bits;
		return true;
	}
	return false;
}

s32 ryEffectDepthFunction(const c8* text)
{
	static const struct
	{
		const c8* Name;
		s32 Function;
	} rows[] = {
		{ "NEVER", video::ECFN_NEVER }, { "LESS", video::ECFN_LESS }, { "LEQUAL", video::ECFN_LESSEQUAL },
		{ "EQUAL", video::ECFN_EQUAL }, { "GREATER", video::ECFN_GREATER }, { "NOTEQUAL", video::ECFN_NOTEQUAL },
		{ "GEQUAL", video::ECFN_GREATEREQUAL }, { "ALWAYS", video::ECFN_ALWAYS },
	};
	// Unlike the other tables, this match is case-sensitive, so "less" gives -1.
	if (!text)
		return -1;
	for (const auto& row : rows)
		if (!std::strcmp(text, row.Name))
			return row.Function;
	return -1;
}

bool ryGetEffectPassShaderFiles(const IRyEffectDef* definition, const SPass* pass, io::path& vertexFile,
	core::stringc& vertexEntry, u32& vertexTarget, io::path& pixelFile, core::stringc& pixelEntry, u32& pixelTarget,
	core::stringc& errorText)
{
	// Defaults are set first, so a stage the pass lacks comes back with target 0 as well.
	vertexFile = "";
	pixelFile = "";
	vertexEntry = "main";
	pixelEntry = "main";
	vertexTarget = 0;
	pixelTarget = 0;
	SRyPassDesc passDesc;
	if (!definition->getPassDesc(pass, &passDesc))
	{
		errorText = "Failed to get pass description";
		return false;
	}
	for (u32 i = 0; i < passDesc.ShaderCount; ++i)
	{
		SRyShaderDesc desc;
		if (!definition->getShaderDesc(definition->getShader(pass, i), &desc))
		{
			errorText = "Failed to get Shader Desc";
			return false;
		}
		// Shaders of any other stage are skipped without error.
		const bool vertex = desc.Stage == ERY_STAGE_VERTEX;
		if (!vertex && desc.Stage != ERY_STAGE_FRAGMENT)
			continue;
		const core::stringc file = afterFileScheme(desc.File);
		if (file.empty())
		{
			errorText = vertex ? "Inconsistent Vertex Shader Filename " : "Inconsistent Pixel Shader Filename ";
			errorText += desc.File ? desc.File : "";
			return false;
		}
		if (vertex)
		{
			static const u32 targets[] = { video::EVST_VS_1_1, video::EVST_VS_2_0, video::EVST_VS_3_0 };
			// The offset from the stage's first target indexes the three-entry table, so this
			// range check keeps the index in bounds; VS_2_0 picks the second entry.
			if (desc.Target < ERY_TARGET_VS_1_1 || desc.Target > ERY_TARGET_VS_3_0)
			{
				errorText = "Unsupported Vertex Compiler target";
				return false;
			}
			vertexFile = file;
			// A null entry becomes an empty text, not "main".
			vertexEntry = desc.Entry ? desc.Entry : "";
			vertexTarget = targets[desc.Target - ERY_TARGET_VS_1_1];
		}
		else
		{
			static const u32 targets[] = { video::EPST_PS_1_1, video::EPST_PS_2_0, video::EPST_PS_3_0 };
			if (desc.Target < ERY_TARGET_PS_1_1 || desc.Target > ERY_TARGET_PS_3_0)
			{
				errorText = "Unsupported Pixel Compiler target";
				return false;
			}
			pixelFile = file;
			pixelEntry = desc.Entry ? desc.Entry : "";
			pixelTarget = targets[desc.Target - ERY_TARGET_PS_1_1];
		}
	}
	return true;
}

bool ryGetEffectPassBlendState(const IRyEffectDef* definition, const SPass* pass, s32& baseMaterial,
	u32& parameterBits, core::stringc& errorText)
{
	parameterBits = 0;
	const c8* value = nullptr;
	// Blend state takes precedence over the annotation; any blend_enable value other than "true"
	// in some letter case falls through to the annotation.
	if (passStateValue(definition, pass, "blend_enable", &value) && equalsNoCase(value, "true"))
	{
		const c8* text = nullptr;
		// A missing src state defaults to one and a missing dest state to zero, which is plain
		// replacement.
		const u32 source = passStateValue(definition, pass, "blend_func src", &text) ? ryEffectBlendFactor(text) :
			u32(video::EBF_ONE);
		const u32 destination = passStateValue(definition, pass, "blend_func dest", &text) ?
			ryEffectBlendFactor(text) : u32(video::EBF_ZERO);
		// The separate one-texture packing with the same factors for colour and alpha, 1x
		// modulation and the texture as alpha source.
		baseMaterial = video::EMT_ONETEXTURE_BLEND;
		// Each factor fills one hex digit. For example, src SRC_ALPHA (6) and dest
		// ONE_MINUS_SRC_ALPHA (7) give 0x210000 + 0x6000 + 0x700 + 0x60 + 0x7 = 0x216767.
		parameterBits = 0x210000 + source * 0x1000 + destination * 0x100 + source * 0x10 + destination;
		return true;
	}
	const SParameter* annotation = definition->getAnnotationByName(pass, "baseMaterial");
	const c8* name = nullptr;
	// An annotation whose value cannot be read as a string counts as absent.
	if (annotation && definition->getValueString(annotation, &name))
	{
		if (ryEffectBaseMaterial(name, &baseMaterial, &parameterBits))
			return true;
		errorText = "Invalid base material annotation ";
		errorText += name ? name : "";
		return false;
	}
	// With neither a blend state nor an annotation, -1 leaves the choice to the caller.
	baseMaterial = -1;
	return true;
}

bool ryGetEffectShaderInlineMacros(const IRyEffectDef* definition, const SShader* shader,
	core::array<SShaderMacro>& macros, core::stringc& errorText)
{
	SRyShaderDesc desc;
	if (!definition->getShaderDesc(shader, &desc))
	{
		errorText = "Failed to get Shader Desc";
		return false;
	}
	// Each inline source must contain a #define; only its first one is read, and any text before
	// it is ignored.
	for (u32 i = 0; i < desc.SourceCount; ++i)
	{
		const c8* text = nullptr;
		if (!definition->getShaderSource(shader, i, &text) || !text)
		{
			errorText = "Failed to get source inline";
			return false;
		}
		const c8* at = std::strstr(text, "#define");
		if (!at)
		{
			errorText = "Invalid source inline : no #define";
			return false;
		}
		// Steps past the seven characters of "#define". The name runs to the next blank and the
		// value is everything after the blanks that follow it, so "#define LIGHTS 4" gives LIGHTS
		// and "4".
		at += 7;
		while (isBlank(*at))
			++at;
		// A #define with nothing after it fails.
		if (!*at)
		{
			errorText = "Invalid source inline : malformed after #define";
			return false;
		}
		const c8* nameEnd = at;
		while (*nameEnd && !isBlank(*nameEnd))
			++nameEnd;
		const c8* value = nameEnd;
		while (isBlank(*value))
			++value;
		SShaderMacro macro;
		macro.Name = core::stringc(at, u32(nameEnd - at));
		macro.Value = value;
		macros.push_back(macro);
	}
	return true;
}

void ryMergeShaderMacros(core::array<SShaderMacro>& destination, const core::array<SShaderMacro>& source)
{
	// The search is linear per source entry. The first entry of a name in destination is kept, so
	// the order of merging decides precedence.
	for (u32 i = 0; i < source.size(); ++i)
	{
		const SShaderMacro* kept = nullptr;
		for (u32 j = 0; j < destination.size() && !kept; ++j)
			if (destination[j].Name == source[i].Name)
				kept = &destination[j];
		if (!kept)
		{
			destination.push_back(source[i]);
			continue;
		}
		// A duplicate with an equal value is dropped silently.
		if (kept->Value != source[i].Value)
			ryEngineLog(RY_LOG_WARN, "Warning: when merging macros, duplicate %s with different definitions '%s' and '%s' ",
				kept->Name.c_str(), kept->Value.c_str(), source[i].Value.c_str());
	}
}

io::path ryResolveEffectShaderFile(io::IFileSystem* fileSystem, const IRyEffectDef* definition,
	const core::array<io::path>& includeFolders, const io::path& name)
{
	// An empty name (a stage the pass lacks) would find the folder itself.
	if (!fileSystem || name.empty())
		return name;
	// The definition's own folder is tried first. For example, effect folder "fx" and name "a.vsh"
	// try "fx/a.vsh", then each include folder in order.
	const io::path beside = fileSystem->getFileDir(definition->getFileName()) + "/" + name;
	if (fileSystem->existFile(beside))
		return beside;
	for (u32 i = 0; i < includeFolders.size(); ++i)
	{
		const io::path candidate = includeFolders[i] + "/" + name;
		if (fileSystem->existFile(candidate))
			return candidate;
	}
	// When no candidate exists, the name is returned unchanged.
	return name;
}

bool ryCompileEffectPass(s32& materialType, u32& parameterBits, IRyGPUProgrammingServices* services,
	io::IFileSystem* fileSystem, const core::array<io::path>& includeFolders, const IRyEffectDef* definition,
	const SPass* pass, video::IShaderConstantSetCallBack* callback, s32 baseMaterial, const SRyEffectMacro* macros,
	core::stringc& errorText)
{
	// Reset first, so every failure path below leaves materialType at -1.
	materialType = -1;
	parameterBits = 0;
	io::path vertexFile;
	io::path pixelFile;
	core::stringc vertexEntry;
	core::stringc pixelEntry;
	u32 vertexTarget = 0;
	u32 pixelTarget = 0;
	if (!ryGetEffectPassShaderFiles(definition, pass, vertexFile, vertexEntry, vertexTarget, pixelFile, pixelEntry,
			pixelTarget, errorText))
		return false;

	s32 passBase = -1;
	if (!ryGetEffectPassBlendState(definition, pass, passBase, parameterBits, errorText))
		return false;
	// Priority: the pass's own blend state or annotation, then the caller's baseMaterial, then
	// solid.
	if (passBase == -1)
		passBase = baseMaterial == -1 ? s32(video::EMT_SOLID) : baseMaterial;

	// The caller's macros come first, so they beat the shaders' inline ones; an earlier shader's
	// inline macro beats a later one's.
	core::array<SShaderMacro> merged;
	// The caller's array ends at the first entry with a null Name; a null Definition becomes an
	// empty value.
	for (const SRyEffectMacro* macro = macros; macro && macro->Name; ++macro)
	{
		SShaderMacro converted;
		converted.Name = macro->Name;
		converted.Value = macro->Definition ? macro->Definition : "";
		merged.push_back(converted);
	}
	SRyPassDesc passDesc;
	if (!definition->getPassDesc(pass, &passDesc))
	{
		errorText = "Failed to get pass description";
		return false;
	}
	core::array<SShaderMacro> inlineMacros;
	// A shader whose inline sources lack a #define fails the whole compile.
	for (u32 i = 0; i < passDesc.ShaderCount; ++i)
	{
		core::array<SShaderMacro> shaderMacros;
		if (!ryGetEffectShaderInlineMacros(definition, definition->getShader(pass, i), shaderMacros, errorText))
			return false;
		ryMergeShaderMacros(inlineMacros, shaderMacros);
	}
	ryMergeShaderMacros(merged, inlineMacros);

	// The entries point into merged's strings, so merged must outlive the services call below.
	// Empty values become null Definitions again, and nameless entries are dropped.
	core::array<SRyEffectMacro> list;
	for (u32 i = 0; i < merged.size(); ++i)
	{
		if (merged[i].Name.empty())
			continue;
		SRyEffectMacro macro;
		macro.Name = merged[i].Name.c_str();
		macro.Definition = merged[i].Value.empty() ? nullptr : merged[i].Value.c_str();
		list.push_back(macro);
	}
	// A terminator is added only when there is something to end; an empty list is passed as null.
	const SRyEffectMacro end = { nullptr, nullptr };
	if (!list.empty())
		list.push_back(end);

	const io::path vertexPath = ryResolveEffectShaderFile(fileSystem, definition, includeFolders, vertexFile);
	const io::path pixelPath = ryResolveEffectShaderFile(fileSystem, definition, includeFolders, pixelFile);
	// Checked only after the pass has been read, so errors in the effect text are reported before
	// a missing services pointer.
	if (!services)
	{
		errorText = "No GPU programming services";
		return false;
	}
	core::stringc compileError;
	materialType = services->getShaderMaterial(vertexPath, vertexEntry.c_str(), vertexTarget, pixelPath,
		pixelEntry.c_str(), pixelTarget, callback, passBase, 0, list.empty() ? nullptr : list.const_pointer(),
		&includeFolders, &compileError);
	// On failure the services' compile message becomes errorText.
	if (materialType == -1)
	{
		errorText = compileError;
		return false;
	}
	return true;
}
