/*
 * Flat API over the renderer registry, plus the conversion of a scene's render-command records
 * into the renderer manager's command descriptions. ryConvertRenderCommands copies each record's
 * strings, connections and parameters, clamps every count to its array size, and resolves effect
 * and light parameters as offsets from the caller's ID bases. ryMakeRenderer reserves the ID,
 * builds a description with the shader files resolved in the asset folders, and asks the renderer
 * manager for a command renderer. ryCreateRendererTextures builds a textures-only description that
 * keeps the bare shader names. Selection and deletion keep the active renderer, reached through
 * setActiveRenderer and getActiveRenderer, consistent with the registry.
 */
#include "RyRendererApi.h"

#include "IRyManager.h"
#include "IRyRenderer.h"
#include "IRyRendererManager.h"
#include "RyRegistries.h"
#include "RyRegistry.h"
#include "RyEffectRegistry.h"
#include "RyEngineContext.h"
#include "RyFileSystem.h"
#include "RyFrameCycle.h"
#include "RyIdTable.h"
#include "RyLightApi.h"
#include "RyLog.h"
#include "RySceneDesc.h"
#include "SRyRendererCmdsDesc.h"

using namespace irr;

const char* const RyRendererLppShader = "Lpp.hlsl";
const char* const RyRendererForwardShader = "Forward.hlsl";

namespace
{
const char* const Family = "Renderer";

SRyIdTable* table()
{
	return ryGetEngineContext()->renderers;
}

SRyRendererEntry* findEntry(int id)
{
	return static_cast<SRyRendererEntry*>(ryRegistryFind(table(), id));
}

//! Counts from a scene's records, kept inside their arrays.
s32 bounded(s32 count, s32 capacity)
{
	// For example, count 7 with capacity 4 gives 4, and -2 gives 0, so a bad record never reads
	// past its array.
	return count < 0 ? 0 : count > capacity ? capacity : count;
}

const char* text(const char* value)
{
	// Null strings become empty ones, so no converted field is built from a null pointer.
	return value ? value : "";
}

//! The parameter in the renderer's form; false when it is left out.
bool convertParameter(SRyCommandParameter& out, const SRySceneCommandParam& in, int firstEffectId, int firstLightId)
{
	// The name is set even for a parameter that ends up left out.
	out.Name = text(in.name);
	switch (in.kind)
	{
	case RY_COMMAND_PARAM_FLOAT:
		// Type codes 0 to 5 follow the order of the cases: float, float3, int, string, effect,
		// light.
		out.Type = 0;
		out.Float = in.value;
		return true;
	case RY_COMMAND_PARAM_FLOAT3:
		out.Type = 1;
		for (int c = 0; c < 3; ++c)
			out.Float3[c] = in.float3[c];
		return true;
	case RY_COMMAND_PARAM_INT:
		out.Type = 2;
		out.Int = in.integer;
		return true;
	case RY_COMMAND_PARAM_STRING:
		out.Type = 3;
		out.String = text(in.text);
		return true;
	case RY_COMMAND_PARAM_EFFECT:
		out.Type = 4;
		// in.index is relative to the scene's first effect; for example, base 40 and index 2 read
		// effect 42.
		out.Effect = ryGetEffect(firstEffectId + in.index);
		if (!out.Effect)
			ryLog(RY_LOG_WARN | RY_LOG_MESSAGE_BOX, "Renderer Command : missing effect for param '%s'", text(in.name));
		return out.Effect != nullptr;
	case RY_COMMAND_PARAM_LIGHT:
		out.Type = 5;
		out.Light = ryGetLight(firstLightId + in.index);
		if (!out.Light)
			ryLog(RY_LOG_WARN | RY_LOG_MESSAGE_BOX, "Renderer Command : missing light %d for param '%s'", in.index,
				text(in.name));
		return out.Light != nullptr;
	default:
		// An unknown kind is dropped silently, unlike a missing effect or light, which is logged.
		return false;
	}
}
//! The renderer's scene shaders, looked up in the asset folders or as they stand.
void setShaderNames(SRyRendererCmdsDesc& desc, bool resolved)
{
	desc.ShaderNames.LppShaderFile = resolved ? ryFilePathKnownLocation(RyRendererLppShader) : RyRendererLppShader;
	desc.ShaderNames.ForwardShaderFile =
		resolved ? ryFilePathKnownLocation(RyRendererForwardShader) : RyRendererForwardShader;
}
} // namespace

int ryConvertRenderCommands(core::array<SRyRenderCommand>& out, const SRySceneRenderCommandList* list,
	int firstEffectId, int firstLightId, bool texturesOnly)
{
	if (!list)
		return 0;
	const s32 count = bounded(list->count, RY_SCENE_MAX_COMMANDS);
	for (s32 c = 0; c < count; ++c)
	{
		const SRySceneRenderCommand& in = list->commands[c];
		// Matched by exact text, so a difference in case or spacing excludes the command.
		if (texturesOnly && core::stringc(text(in.cmd)) != "Create Texture")
			continue;
		SRyRenderCommand command;
		command.Name = text(in.name);
		command.Command = text(in.cmd);
		for (s32 i = 0; i < bounded(in.inputCount, RY_SCENE_MAX_COMMAND_INPUTS); ++i)
			command.Inputs.push_back(SRyCommandConnect{text(in.inputs[i].name), text(in.inputs[i].value)});
		for (s32 i = 0; i < bounded(in.outputCount, RY_SCENE_MAX_COMMAND_OUTPUTS); ++i)
			command.Outputs.push_back(SRyCommandConnect{text(in.outputs[i].name), text(in.outputs[i].value)});
		for (s32 p = 0; p < bounded(in.paramCount, RY_SCENE_MAX_COMMAND_PARAMS); ++p)
		{
			SRyCommandParameter parameter;
			if (convertParameter(parameter, in.params[p], firstEffectId, firstLightId))
				command.Parameters.push_back(parameter);
		}
		// Every command within the clamped count is appended, even when some of its parameters
		// were dropped.
		out.push_back(command);
	}
	return 0;
}

int ryMakeRenderer(int id, int firstEffectId, int firstLightId, const SRySceneRenderCommandList* list)
{
	SRyRendererEntry* entry = new SRyRendererEntry{nullptr};
	if (!ryRegistryAdd(table(), id, entry, Family, 1))
	{
		delete entry;
		return -1;
	}
	ryRegisterRegistryTeardown(RY_REGISTRY_RENDERERS, [](int entryId) { ryDeleteRenderer(entryId); return 0; }, nullptr);
	SRyRendererCmdsDesc desc;
	setShaderNames(desc, true);
	// The answer is not read because the conversion always returns 0.
	ryConvertRenderCommands(desc.Commands, list, firstEffectId, firstLightId, false);
	IRyRendererCtxAdv* context = getAdvancedRendererCtx();
	IRyManager* manager = ryGetManager();
	IRyRendererManager* renderers = manager ? manager->getRendererManager() : nullptr;
	// Both failure branches leave renderer null, so the single cleanup below undoes the
	// registration for either.
	if (!context || !renderers)
		rySetLastError(-1, "Failed to create renderer, context not avaiable");
	else if (!(entry->renderer = renderers->createRendererCmds(context, desc)))
		rySetLastError(-1, "Failed to create renderer");
	if (!entry->renderer)
	{
		ryRegistryRemove(table(), id);
		delete entry;
		return -1;
	}
	return 0;
}

int ryCreateRendererTextures(const SRySceneRenderCommandList* list)
{
	IRyManager* manager = ryGetManager();
	IRyRendererManager* renderers = manager ? manager->getRendererManager() : nullptr;
	if (!renderers)
		return -1;
	SRyRendererCmdsDesc desc;
	setShaderNames(desc, false);
	ryConvertRenderCommands(desc.Commands, list, -1, -1, true);
	return renderers->createRendererTextures(desc) ? 0 : -1;
}

void rySelectRenderer(int id)
{
	if (SRyRendererEntry* entry = findEntry(id))
		setActiveRenderer(entry->renderer);
}

void ryUseDefaultRenderer()
{
	setActiveRenderer(nullptr);
}

void ryDeleteRenderer(int id)
{
	SRyRendererEntry* entry = findEntry(id);
	if (!entry)
		return;
	// The default renderer is made active first, so the active renderer is not left on the object
	// dropped below.
	if (getActiveRenderer() == entry->renderer)
		setActiveRenderer(nullptr);
	entry->renderer->drop();
	ryRegistryRemove(table(), id);
	delete entry;
}

void rySetVelocityOptions(bool solid, bool transparent)
{
	setVelocityOutput(solid, transparent);
}
