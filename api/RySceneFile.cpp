// Loading a scene file into its description.
#include "RySceneDesc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Names of the surface channels, looked up inside each surface's "Parameters" node. Entry c names
// surface.channels[c], so changing the order or spelling changes which channel record a file value
// lands in.
const char* const RySceneSurfaceChannelNames[RY_SCENE_SURFACE_CHANNELS] = {
	"BaseColor", "Luminosity", "Diffuse", "Specularity", "Reflectivity", "Transparency", "Translucency", "IOR", "Bump",
	"Glossiness", "SpecialBuffer1", "SpecialBuffer2", "SpecialBuffer3", "SpecialBuffer4", "DiffuseSharpness",
	"BumpDropoff", "SmoothingAngle", "ReflectionSeamAngle", "RefractionSeamAngle", "ReflectionBlurring",
	"RefractionBlurring", "ColorFilter", "ColorHighlights", "AdditiveTransparency", "AlphaValue", "GlowValue",
	"LineColor", "LineSize", "AlphaOptions", "ReflectionOptions", "RefractionOptions", "Sidedness",
	"ExcludeFromVStack", "Glow", "RenderOutlines", "ReflectionImage", "RefractionImage", "VertexColoring",
	"VertexNormal"
};

// Keys read from the "RynoRenderSettings" node. desc->renderChannels[c] holds the entry for name
// c. Per-frame code finds a channel by scanning this table for its exact name, so a renamed entry
// makes that lookup fall back to its default.
const char* const RySceneRenderChannelNames[RY_SCENE_RENDER_CHANNELS] = {
	"CH_GLOW_ENABLE", "CH_GLOW_INTENSITY", "CH_GLOW_RADIUS", "CH_GLOW_SURFACE_INTENSITY", "CH_STREAK_ENABLE",
	"CH_STREAK_THRESHOLD", "CH_STREAK_INTENSITY", "CH_STREAK_TINT", "CH_STREAK_ATTENUATION", "CH_STREAK_ANGLE",
	"CH_BLOOM_ENABLE", "CH_BLOOM_THRESHOLD", "CH_BLOOM_INTENSITY", "CH_DOF_ADVANCED_ENABLE", "CH_DOF_MINFOCUSDIST",
	"CH_DOF_FOCUSEDDIST", "CH_DOF_MAXFOCUSDIST", "CH_DOF_RADIUSSCALE", "CH_SSAO_ENABLE", "CH_SSAO_DISTANCEREACH",
	"CH_SSAO_MAXDEPTHDECLINE", "CH_SSAO_DEPTHALIASINGEPSILON", "CH_SSAO_OUTPUTMULTIPLIER", "CH_SHADOW_ENABLE",
	"CH_SHADOW_EPSILON", "CH_CAMERARANGE_ENABLE", "CH_CAMERARANGE_MIN", "CH_CAMERARANGE_MAX", "CH_VELOCITY_SOLID",
	"CH_VELOCITY_TRANSPARENT", "CH_AA_JITTER", "CH_AA_LOCATION", "CH_AA_MODE", "CH_AA_BLENDING",
	"CH_AA_BLENDING_WEIGHT", "CH_AA_VLIMIT_ENABLE", "CH_AA_VLIMIT_VAL"
};

// Emitter keys fall into three groups. The first RY_SCENE_FX_EMITTER_OWN_KEYS are read from the
// emitter node itself, the next RY_SCENE_FX_EMITTER_HYPERVOXEL_KEYS from its "HyperVoxel" child,
// and the rest from "ParticleFx". parseFxEmitter picks the owner by position, so a key moved
// across a group boundary is searched under the wrong node.
const char* const RySceneFxEmitterKeys[RY_SCENE_FX_EMITTER_KEYS] = {
	"position", "rotation", "scale",
	// "HyperVoxel"
	"particleSize", "color", "luminosity", "opacity", "density", "clipFlags", "clipAlpha", "clipThreshold",
	"clipRotation", "clipFrameOffset", "clipFilename", "clipFileExt", "clipFrameRate", "gradientParticleSize",
	"gradientColor",
	// "ParticleFx"
	"generatorSize", "centerPosition", "particleLimit", "velocity", "parentMotion", "positionBlur", "gravity",
	"birthRate", "nozzle", "sizeEffect", "generateBy", "lifeTime", "lifeTime_pm", "explosion", "velocityP",
	"startFrame", "fixed", "weight", "weight_pm", "resistance", "resistance_pm", "vibration", "threshold", "size",
	"size_pm", "vibrationMin", "maxSpeed", "randomVelocity", "curlNoisePower", "curlNoiseFrequency"
};

namespace
{
// Keys inside a light's "Volumetric" node, stored in light.volumetric in this order. Per-light
// code reads slots by number: 0 is flags, 5 is base, 11 is density and 12 is color. Reordering
// this table changes what those reads get.
const char* const LightVolumetricKeys[RY_SCENE_LIGHT_VOLUMETRIC_KEYS] = {
	"flags", "sprite", "dissolve", "shadow", "radius", "base", "height", "luminosity", "opacity", "attenuation",
	"redShift", "density", "color", "jitteredSampling"
};

// Last error text, shared by every load. ryLoadSceneFile clears it first, and ryGetSceneFileError
// returns it.
char SceneFileError[256];

void setError(const char* text)
{
	// The text goes through "%s" rather than being used as the format. It is cut to fit the
	// buffer, at most 255 characters plus the terminator.
	std::snprintf(SceneFileError, sizeof(SceneFileError), "%s", text);
}

// Returns a zeroed array: unset pointers are null and counts are zero. A zero count still
// allocates one record, so a null return always means the allocation failed and never means an
// empty list.
template <typename T> T* allocRecords(size_t count)
{
	return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

// The children of a list node that are nodes themselves: the list's items, in order.
int itemCount(const SRfNode* list)
{
	int count = 0;
	// A null list or a value node counts as zero items. Every item() call below is therefore
	// reached only for a list that exists.
	if (list && list->kind == RF_KIND_NODE)
		for (uint32_t i = 0; i < list->childCount; ++i)
			if (list->children[i]->kind == RF_KIND_NODE)
				++count;
	return count;
}

// Walks the children and counts only node children until the index-th one. For example, children
// [value, A, value, B] with index 1 give B. Returns null when there are fewer items. The list is
// not checked for null: callers either loop below a positive itemCount or go through
// rySceneListItem.
const SRfNode* item(const SRfNode* list, int index)
{
	for (uint32_t i = 0; i < list->childCount; ++i)
		if (list->children[i]->kind == RF_KIND_NODE && index-- == 0)
			return list->children[i];
	return nullptr;
}

const char* valueString(const SRfNode* entry)
{
	// Only string values qualify; a missing entry, a container or a numeric value gives null. The
	// result is the node's own data pointer, and no copy is made here.
	if (!entry || entry->kind != RF_KIND_VALUE || entry->valueType != RF_TYPE_STR)
		return nullptr;
	return static_cast<const char*>(entry->value.data);
}

// Classifies a surface channel or effect parameter by its value node. Arrays are FLOAT3. A float
// value is FLOAT3 only with exactly three elements, so counts 1 and 4 both give FLOAT. FP_C is
// FLOAT, integers are WORD, and every other value type is TEXTURE. A missing value or another node
// kind is NONE.
int paramKind(const SRfNode* value)
{
	if (!value)
		return RY_PARAM_NONE;
	if (value->kind == RF_KIND_ARRAY)
		return RY_PARAM_FLOAT3;
	if (value->kind != RF_KIND_VALUE)
		return RY_PARAM_NONE;
	switch (value->valueType)
	{
	case RF_TYPE_FP:
		return value->value.count == 3 ? RY_PARAM_FLOAT3 : RY_PARAM_FLOAT;
	case RF_TYPE_FP_C:
		return RY_PARAM_FLOAT;
	case RF_TYPE_I4:
	case RF_TYPE_U4:
		return RY_PARAM_WORD;
	default:
		return RY_PARAM_TEXTURE;
	}
}

void freeVisibility(SRySceneVisibility& visibility)
{
	std::free(visibility.hide);
	std::free(visibility.show);
	// Resetting the struct nulls both pointers and zeroes the counts. A visibility already freed
	// by a failed build can therefore be freed again by ryFreeSceneFile without freeing memory
	// twice.
	visibility = SRySceneVisibility();
}

void freeMesh(SRySceneMesh& mesh)
{
	// parseMesh sets surfaceCount to 0 when the array could not be allocated, so this loop never
	// reads a null array. Surfaces not reached by a failed parse are still zeroed, and their null
	// effects go to ryFreeSceneEffect, which returns at once on null.
	for (s32 i = 0; i < mesh.surfaceCount; ++i)
		ryFreeSceneEffect(mesh.surfaces[i].effect);
	std::free(mesh.surfaces);
}

void parseCubeMap(SRySceneCubeMap& cube, const SRfNode* node)
{
	cube.name = rySceneString(node, "name");
	cube.renderType = rySceneInt(node, "renderType", 0);
	cube.textureSize = rySceneInt(node, "textureSize", 0);
	cube.renderTime = rySceneFloat(node, "renderTime", 0.f);
	cube.hideObject = rySceneInt(node, "hideObject", 0);
	// The hide and show sets are kept as raw lists here. They become object indices only in
	// ryBuildSceneVisibility, after all objects have names.
	cube.hideSet = RF_FindChild(node, "hideSet");
	cube.showSet = RF_FindChild(node, "showSet");
	cube.position = RF_FindChild(node, "position");
	cube.cameraOffset = RF_FindChild(node, "cameraOffset");
	cube.showVolumetric = rySceneInt(node, "showVolumetric", 0);
	cube.clampVolumetric = rySceneInt(node, "clampVolumetric", 0);
	cube.clampVolumetricMax = rySceneFloat(node, "clampVolumetricMax", 0.f);
	cube.useLatLong = rySceneInt(node, "useLatLong", 0);
}

void parseCamera(SRySceneCamera& camera, const SRfNode* node)
{
	// The camera keeps only entry nodes, with no values read. Every curve is sampled later at
	// frame time by the per-frame code.
	camera.position = RF_FindChild(node, "position");
	camera.rotation = RF_FindChild(node, "rotation");
	camera.focalDistance = RF_FindChild(node, "focalDistance");
	camera.fStop = RF_FindChild(node, "fStop");
	camera.zoomFactor = RF_FindChild(node, "zoomFactor");
	camera.flags = RF_FindChild(node, "flags");
	camera.resolution = RF_FindChild(node, "resolution");
	camera.separation = RF_FindChild(node, "separation");
	camera.convergencePoint = RF_FindChild(node, "convergencePoint");
	camera.usingConvergencePoint = RF_FindChild(node, "usingConvergencePoint");
}

void parseLight(SRySceneLight& light, const SRfNode* node)
{
	light.name = rySceneString(node, "name");
	light.position = RF_FindChild(node, "position");
	light.rotation = RF_FindChild(node, "rotation");
	light.type = RF_FindChild(node, "type");
	light.shadowType = RF_FindChild(node, "shadowType");
	light.coneAngles = RF_FindChild(node, "coneAngles");
	light.flags = RF_FindChild(node, "flags");
	light.range = RF_FindChild(node, "range");
	light.falloff = RF_FindChild(node, "falloff");
	light.shadMapSize = RF_FindChild(node, "shadMapSize");
	light.shadMapFuzz = RF_FindChild(node, "shadMapFuzz");
	light.color = RF_FindChild(node, "color");
	light.intensity = RF_FindChild(node, "intensity");
	light.shadowColor = RF_FindChild(node, "shadowColor");
	light.projImage = RF_FindChild(node, "projImage");
	light.distantShadowPositionOffset = RF_FindChild(node, "distantShadowPositionOffset");
	light.distantShadowDimWidth = RF_FindChild(node, "distantShadowDimWidth");
	light.distantShadowDimHeight = RF_FindChild(node, "distantShadowDimHeight");
	light.hide = RF_FindChild(node, "hide");
	// This is the one scalar read at key 0 for a light; the other light fields are kept as entry
	// nodes for later sampling.
	light.distantShadowPosition = rySceneInt(node, "distantShadowPosition", 0);
	const SRfNode* volumetric = RF_FindChild(node, "Volumetric");
	// Each volumetric entry is stored at the index of its key in LightVolumetricKeys. Later code
	// reads them by those indices.
	for (int i = 0; i < RY_SCENE_LIGHT_VOLUMETRIC_KEYS; ++i)
		light.volumetric[i] = RF_FindChild(volumetric, LightVolumetricKeys[i]);
	light.lux = rySceneInt(node, "lux", 0);
}

// Fills one lookup slot per emitter key from the node that owns it. Returns false only when a
// shader "Effect" node exists but its effect could not be allocated. A missing Shader or Effect
// leaves emitter.effect null and still succeeds.
bool parseFxEmitter(SRySceneFxEmitter& emitter, const SRfNode* node)
{
	const SRfNode* hyperVoxel = RF_FindChild(node, "HyperVoxel");
	const SRfNode* particleFx = RF_FindChild(node, "ParticleFx");
	for (int i = 0; i < RY_SCENE_FX_EMITTER_KEYS; ++i)
	{
		// Selects the owner by index range. Keys below OWN_KEYS come from the node, the next
		// HYPERVOXEL_KEYS from "HyperVoxel", and everything after from "ParticleFx".
		const SRfNode* owner = i < RY_SCENE_FX_EMITTER_OWN_KEYS ? node
		                       : i < RY_SCENE_FX_EMITTER_OWN_KEYS + RY_SCENE_FX_EMITTER_HYPERVOXEL_KEYS ? hyperVoxel
		                                                                                                : particleFx;
		emitter.entries[i] = RF_FindChild(owner, RySceneFxEmitterKeys[i]);
	}
	const SRfNode* effect = RF_FindChild(RF_FindChild(node, "Shader"), "Effect");
	if (effect)
	{
		emitter.effect = ryParseSceneEffect(effect);
		if (!emitter.effect)
			return false;
	}
	return true;
}

// Builds one surface record per item of the "Surfaces" list, with one channel record per name in
// RySceneSurfaceChannelNames. Returns false on an allocation failure. Effects of surfaces already
// parsed stay in place, so ryFreeSceneFile can release them.
bool parseMesh(SRySceneMesh& mesh, const SRfNode* node)
{
	mesh.filename = rySceneString(node, "filename");
	const SRfNode* surfaces = RF_FindChild(node, "Surfaces");
	mesh.surfaceCount = itemCount(surfaces);
	mesh.surfaces = allocRecords<SRySceneSurface>(size_t(mesh.surfaceCount));
	if (!mesh.surfaces)
	{
		mesh.surfaceCount = 0;
		return false;
	}
	for (s32 s = 0; s < mesh.surfaceCount; ++s)
	{
		SRySceneSurface& surface = mesh.surfaces[s];
		const SRfNode* surfaceNode = item(surfaces, s);
		surface.name = rySceneString(surfaceNode, "name");
		const SRfNode* parameters = RF_FindChild(surfaceNode, "Parameters");
		for (int c = 0; c < RY_SCENE_SURFACE_CHANNELS; ++c)
		{
			SRySceneSurfaceChannel& channel = surface.channels[c];
			const SRfNode* channelNode = RF_FindChild(parameters, RySceneSurfaceChannelNames[c]);
			// The default is set before the presence check. An absent channel therefore reports
			// mipmapping as 1 rather than the 0 left by calloc.
			channel.imgMipmap = 1;
			if (!channelNode)
				continue;
			channel.value = RF_FindChild(channelNode, "value");
			channel.kind = paramKind(channel.value);
			channel.imgFilename = rySceneString(channelNode, "img_filename");
			channel.imgColorspace = rySceneInt(channelNode, "img_colorspace", 0);
			channel.imgMipmap = rySceneInt(channelNode, "img_mipmap", 1);
		}
		const SRfNode* shader = RF_FindChild(surfaceNode, "Shader");
		surface.applyToSurface = rySceneInt(shader, "applyToSurface", 0);
		const SRfNode* effect = RF_FindChild(shader, "Effect");
		// The effect is assigned inside the test. A surface without an Effect keeps a null effect,
		// while one whose effect fails to allocate stops the mesh parse.
		if (effect && !(surface.effect = ryParseSceneEffect(effect)))
			return false;
	}
	return true;
}

// Must run after meshes and cube maps are parsed, because it matches both by name. It returns
// false only when a morph or cube-map-use array cannot be allocated.
bool parseObject(SRySceneObject& object, const SRfNode* node, SRySceneDesc* desc)
{
	object.position = RF_FindChild(node, "position");
	object.rotation = RF_FindChild(node, "rotation");
	object.scale = RF_FindChild(node, "scale");
	object.hide = RF_FindChild(node, "hide");
	object.name = rySceneString(node, "name");

	const SRfNode* morphs = RF_FindChild(node, "Morphs");
	object.morphs.count = itemCount(morphs);
	// Allocated even when there are no morphs, so the null check means out of memory and
	// ryFreeSceneFile always has a block to free.
	object.morphs.values = allocRecords<const SRfNode*>(size_t(object.morphs.count));
	if (!object.morphs.values)
		return false;
	for (s32 m = 0; m < object.morphs.count; ++m)
		object.morphs.values[m] = RF_FindChild(item(morphs, m), "value");

	const SRfNode* mdd = RF_FindChild(node, "MDD");
	object.hasMDD = mdd ? 1 : 0;
	object.applyCacheTo = rySceneInt(mdd, "applyCacheTo", 0);
	object.endBehavior = rySceneInt(mdd, "endBehavior", 0);
	object.mddTotalTime = rySceneFloat(mdd, "mddTotalTime", 0.f);
	object.times = RF_FindChild(mdd, "times");
	object.postBehavior = rySceneInt(mdd, "postBehavior", 0);

	const SRfNode* uses = RF_FindChild(node, "UseCubeMaps");
	object.cubeMapUseCount = itemCount(uses);
	object.cubeMapUses = allocRecords<SRySceneCubeMapUse>(size_t(object.cubeMapUseCount));
	if (!object.cubeMapUses)
		return false;
	for (s32 u = 0; u < object.cubeMapUseCount; ++u)
	{
		SRySceneCubeMapUse& use = object.cubeMapUses[u];
		const SRfNode* useNode = item(uses, u);
		use.renderCubeMap = rySceneString(useNode, "renderCubeMap");
		use.aabbPosition = RF_FindChild(useNode, "aabbPosition");
		use.aabbScale = RF_FindChild(useNode, "aabbScale");
		use.influence = RF_FindChild(useNode, "influence");
		// -1 marks a use whose renderCubeMap names no parsed cube map, or has no name. Names are
		// compared case-sensitively, and the first match wins.
		use.cubeMapIndex = -1;
		for (s32 c = 0; use.renderCubeMap && c < desc->cubeMapCount; ++c)
			if (desc->cubeMapRecords[c].name && std::strcmp(desc->cubeMapRecords[c].name, use.renderCubeMap) == 0)
			{
				use.cubeMapIndex = c;
				break;
			}
	}

	object.instanceCount = rySceneInt(node, "instanceCount", 0);
	object.instanceData = rySceneString(node, "instanceData");
	const char* filename = rySceneString(node, "filename");
	// There is no break here, so when several mesh records share the filename, the last one wins.
	// No match leaves object.mesh null from the zeroed record.
	for (s32 m = 0; filename && m < desc->meshCount; ++m)
		if (desc->meshRecords[m].filename && std::strcmp(desc->meshRecords[m].filename, filename) == 0)
			object.mesh = &desc->meshRecords[m];
	return true;
}

// A render-command parameter's value; 0, or -1 with the error set.
int parseCommandParam(SRySceneCommandParam& param, const SRfNode* node, SRySceneDesc* desc)
{
	// A parameter may carry a value, an Effect, or both. The Effect branch runs last, so a
	// parameter with both ends up with kind EFFECT.
	param.name = rySceneString(node, "name");
	const SRfNode* value = RF_FindChild(node, "value");
	if (value)
	{
		if (value->kind != RF_KIND_VALUE)
		{
			setError("Renderer: unknown param type");
			return -1;
		}
		const SRfElement& data = value->value;
		switch (value->valueType)
		{
		case RF_TYPE_I4:
		case RF_TYPE_U4:
			param.kind = RY_COMMAND_PARAM_INT;
			// Only the first integer is kept, and an empty array reads as 0.
			param.integer = data.count ? static_cast<const s32*>(data.data)[0] : 0;
			break;
		case RF_TYPE_FP:
			if (data.count == 3)
			{
				param.kind = RY_COMMAND_PARAM_FLOAT3;
				// Exactly three floats are copied, which the count check above guarantees are
				// present.
				std::memcpy(param.float3, data.data, sizeof(param.float3));
			}
			else
			{
				param.kind = RY_COMMAND_PARAM_FLOAT;
				param.value = data.count ? static_cast<const f32*>(data.data)[0] : 0.f;
			}
			break;
		case RF_TYPE_STR:
			param.kind = RY_COMMAND_PARAM_STRING;
			param.text = static_cast<const char*>(data.data);
			break;
		default:
			setError("Renderer: unknown param value type");
			return -1;
		}
	}
	const SRfNode* effect = RF_FindChild(node, "Effect");
	if (effect)
	{
		// Effects from command parameters are appended to desc->effects in parse order.
		// param.index records the slot, and ryFreeSceneFile later frees effects[0..effectCount).
		if (desc->effectCount >= RY_SCENE_MAX_EFFECTS)
		{
			setError("Renderer: too much shaders");
			return -1;
		}
		SRySceneEffect* parsed = ryParseSceneEffect(effect);
		if (!parsed)
		{
			setError("Renderer: failed to create effect");
			return -1;
		}
		param.kind = RY_COMMAND_PARAM_EFFECT;
		param.index = desc->effectCount;
		desc->effects[desc->effectCount++] = parsed;
	}
	return 0;
}

const SRySceneCommandParam* findParam(const SRySceneRenderCommand& command, const char* name)
{
	// Returns the first parameter with exactly this name, compared case-sensitively, or null.
	// Parameters without a name are skipped.
	for (s32 p = 0; p < command.paramCount; ++p)
		if (command.params[p].name && std::strcmp(command.params[p].name, name) == 0)
			return &command.params[p];
	return nullptr;
}

// Returns 0 and leaves hasRenderCommands at 0 when the scene has no "RynoRenderCommands/Commands"
// list. Returns -1 with the error set when a count exceeds its fixed limit, a parameter fails, or
// a Render Objects command names an unknown light.
int parseRenderCommands(SRySceneDesc* desc)
{
	const SRfNode* commands = RF_FindChild(RF_FindChild(desc->scene, "RynoRenderCommands"), "Commands");
	if (!commands)
		return 0;
	const int count = itemCount(commands);
	if (count > RY_SCENE_MAX_COMMANDS)
	{
		setError("Renderer: too much commands");
		return -1;
	}
	SRySceneRenderCommandList& list = desc->renderCommands;
	for (int c = 0; c < count; ++c)
	{
		SRySceneRenderCommand& command = list.commands[c];
		// The count is raised before each command is filled. On an early return, the list then
		// covers every command touched so far, including the one partly filled.
		list.count = c + 1;
		const SRfNode* node = item(commands, c);
		command.name = rySceneString(node, "name");
		command.cmd = rySceneString(node, "cmd");

		const SRfNode* inputs = RF_FindChild(node, "Inputs");
		// Each limit is checked before anything is written into the command's fixed-size input,
		// output and parameter arrays.
		if (itemCount(inputs) > RY_SCENE_MAX_COMMAND_INPUTS)
		{
			setError("Renderer: too much inputs");
			return -1;
		}
		command.inputCount = itemCount(inputs);
		for (s32 i = 0; i < command.inputCount; ++i)
			command.inputs[i] = { rySceneString(item(inputs, i), "name"), rySceneString(item(inputs, i), "value") };

		const SRfNode* outputs = RF_FindChild(node, "Outputs");
		if (itemCount(outputs) > RY_SCENE_MAX_COMMAND_OUTPUTS)
		{
			setError("Renderer: too much outputs");
			return -1;
		}
		command.outputCount = itemCount(outputs);
		for (s32 o = 0; o < command.outputCount; ++o)
			command.outputs[o] = { rySceneString(item(outputs, o), "name"), rySceneString(item(outputs, o), "value") };

		const SRfNode* parameters = RF_FindChild(node, "Parameters");
		if (itemCount(parameters) > RY_SCENE_MAX_COMMAND_PARAMS)
		{
			setError("Renderer: too much parameters");
			return -1;
		}
		const s32 paramCount = itemCount(parameters);
		for (s32 p = 0; p < paramCount; ++p)
		{
			// paramCount grows with each parameter tried, so a failure leaves it covering the
			// failed slot too. Effects registered before the failure stay in desc->effects for
			// teardown.
			command.paramCount = p + 1;
			if (parseCommandParam(command.params[p], item(parameters, p), desc) != 0)
				return -1;
		}

		// A Render Objects command with View equal to 2 and a ViewSelect other than "(none)" gets
		// an extra "ViewNode" parameter of kind LIGHT. It holds the matching light's record index;
		// for example, ViewSelect "Key" matching lightRecords[3] gives index 3. An unmatched name
		// fails the whole load.
		if (command.cmd && std::strcmp(command.cmd, "Render Objects") == 0)
		{
			const SRySceneCommandParam* view = findParam(command, "View");
			const SRySceneCommandParam* select = findParam(command, "ViewSelect");
			if (view && view->kind == RY_COMMAND_PARAM_INT && view->integer == 2 && select &&
			    select->kind == RY_COMMAND_PARAM_STRING && select->text && std::strcmp(select->text, "(none)") != 0)
			{
				int light = -1;
				for (s32 l = 0; l < desc->lightCount; ++l)
					if (desc->lightRecords[l].name && std::strcmp(desc->lightRecords[l].name, select->text) == 0)
					{
						light = l;
						break;
					}
				if (light < 0)
				{
					setError("Renderer: cannot find light for Render Objects");
					return -1;
				}
				// The synthetic parameter needs one free slot beyond those the file filled.
				if (command.paramCount >= RY_SCENE_MAX_COMMAND_PARAMS)
				{
					setError("Renderer: too much parameters to add extra");
					return -1;
				}
				SRySceneCommandParam& extra = command.params[command.paramCount++];
				extra.name = "ViewNode";
				extra.kind = RY_COMMAND_PARAM_LIGHT;
				extra.index = light;
			}
		}
	}
	desc->hasRenderCommands = 1;
	return 0;
}
} // namespace

int rySceneEntryInt(const SRfNode* entry, int fallback, uint32_t index)
{
	// Returns the fallback for a missing entry, a non-integer value, or an index past the element
	// count. For example, a two-element entry read at index 4 gives the fallback. U4 data is read
	// through the same signed pointer as I4.
	if (!entry || entry->kind != RF_KIND_VALUE || (entry->valueType != RF_TYPE_I4 && entry->valueType != RF_TYPE_U4) ||
	    index >= entry->value.count)
		return fallback;
	return static_cast<const s32*>(entry->value.data)[index];
}

const char* rySceneEntryString(const SRfNode* entry)
{
	return valueString(entry);
}

const SRfNode* rySceneListItem(const SRfNode* list, int index)
{
	// A null list, a value node or a negative index gives null. An index past the last item also
	// gives null, through item().
	if (!list || list->kind != RF_KIND_NODE || index < 0)
		return nullptr;
	return item(list, index);
}

int rySceneInt(const SRfNode* node, const char* key, int fallback)
{
	return rySceneEntryInt(RF_FindChild(node, key), fallback);
}

float rySceneFloat(const SRfNode* node, const char* key, float fallback)
{
	const SRfNode* value = RF_FindChild(node, key);
	// Any entry found is handed to RF_GetFloat at key 0 whatever its type. The fallback is used
	// only when the key is missing.
	return value ? RF_GetFloat(value, 0) : fallback;
}

const char* rySceneString(const SRfNode* node, const char* key)
{
	return valueString(RF_FindChild(node, key));
}

// The caller owns the result and releases it with ryFreeSceneEffect. Parameter names are the
// parameter nodes' own names, not a "name" child. An effect with no parameters still gets a
// one-record array.
SRySceneEffect* ryParseSceneEffect(const SRfNode* node)
{
	SRySceneEffect* effect = allocRecords<SRySceneEffect>(1);
	if (!effect)
		return nullptr;
	effect->filename = rySceneString(node, "filename");
	effect->cflags = rySceneString(node, "cflags");
	const SRfNode* parameters = RF_FindChild(node, "Parameters");
	effect->paramCount = itemCount(parameters);
	effect->params = allocRecords<SRySceneEffectParam>(size_t(effect->paramCount));
	if (!effect->params)
	{
		// The effect is released here so that a failed parse never hands back a half-built record.
		std::free(effect);
		return nullptr;
	}
	for (s32 p = 0; p < effect->paramCount; ++p)
	{
		const SRfNode* paramNode = item(parameters, p);
		SRySceneEffectParam& param = effect->params[p];
		param.name = paramNode->name;
		param.value = RF_FindChild(paramNode, "value");
		param.kind = paramKind(param.value);
		param.imgColorspace = rySceneInt(paramNode, "img_colorspace", 0);
		param.imgReference = rySceneInt(paramNode, "img_reference", 0);
	}
	return effect;
}

void ryFreeSceneEffect(SRySceneEffect* effect)
{
	if (!effect)
		return;
	std::free(effect->params);
	std::free(effect);
}

// Linear search with a case-sensitive compare that returns the first match. It returns -1 for a
// null desc, a null name, or no match, and objects without a name never match.
int ryFindSceneObjectIndex(const SRySceneDesc* desc, const char* name)
{
	if (!desc || !name)
		return -1;
	for (s32 i = 0; i < desc->objectCount; ++i)
		if (desc->objectRecords[i].name && std::strcmp(desc->objectRecords[i].name, name) == 0)
			return i;
	return -1;
}

// Turns a hide list, a show list and the optional owner object into arrays of object indices.
// Names that match no object are dropped, so hideCount and showCount can be below the list sizes.
// If either allocation fails, both arrays are freed and both counts are zero.
void ryBuildSceneVisibility(SRySceneVisibility* visibility, const SRfNode* hideSet, const SRfNode* showSet,
                            int hideObject, const char* ownName, const SRySceneDesc* desc)
{
	const uint32_t hideNames = hideSet && hideSet->kind == RF_KIND_NODE ? hideSet->childCount : 0;
	const uint32_t showNames = showSet && showSet->kind == RF_KIND_NODE ? showSet->childCount : 0;
	// The extra slot leaves room for the owner when hideObject is set. For example, two hide names
	// plus hideObject can fill three entries.
	visibility->hide = allocRecords<s32>(hideNames + 1);
	visibility->show = allocRecords<s32>(showNames);
	visibility->hideCount = visibility->showCount = 0;
	if (!visibility->hide || !visibility->show)
	{
		freeVisibility(*visibility);
		return;
	}
	for (uint32_t i = 0; i < hideNames; ++i)
	{
		// Every child is tried, not only string values. A non-string child gives a null name, the
		// lookup returns -1, and nothing is added.
		const int index = ryFindSceneObjectIndex(desc, valueString(hideSet->children[i]));
		if (index >= 0)
			visibility->hide[visibility->hideCount++] = index;
	}
	if (hideObject)
	{
		const int index = ryFindSceneObjectIndex(desc, ownName);
		if (index >= 0)
			visibility->hide[visibility->hideCount++] = index;
	}
	for (uint32_t i = 0; i < showNames; ++i)
	{
		const int index = ryFindSceneObjectIndex(desc, valueString(showSet->children[i]));
		if (index >= 0)
			visibility->show[visibility->showCount++] = index;
	}
}

// Fills desc from desc->scene, which must already be set. The order matters: counts and all record
// arrays come first, then cube maps, cameras, lights, emitters and meshes, then objects, which
// look up meshes and cube maps by name. Cube map visibility follows, since it needs object names,
// and render commands come last because they look up lights. On failure it returns -1 with the
// error set, leaving a partial desc for ryFreeSceneFile.
int ryParseSceneFile(SRySceneDesc* desc)
{
	const SRfNode* scene = desc->scene;
	const SRfNode* info = RF_FindChild(scene, "SceneInfo");
	desc->frameStart = rySceneInt(info, "frameStart", 0);
	desc->frameEnd = rySceneInt(info, "frameEnd", 0);
	desc->frameStep = rySceneInt(info, "frameStep", 0);
	desc->framesPerSecond = rySceneFloat(info, "framesPerSecond", 0.f);
	desc->renderCamera = RF_FindChild(info, "renderCamera");
	desc->loadAudio = RF_FindChild(info, "loadAudio");
	desc->audioStartTime = RF_FindChild(info, "audioStartTime");

	desc->objects = RF_FindChild(scene, "Objects");
	desc->cameras = RF_FindChild(scene, "Cameras");
	desc->lights = RF_FindChild(scene, "Lights");
	desc->fxEmitters = RF_FindChild(scene, "FxEmitters");
	desc->cameraShaders = RF_FindChild(scene, "RynoPostProcs");
	desc->meshes = RF_FindChild(scene, "SceneObjects");
	desc->cubeMaps = RF_FindChild(scene, "CubeMaps");
	desc->probes = RF_FindChild(scene, "Probes");
	desc->objectCount = itemCount(desc->objects);
	desc->cameraCount = itemCount(desc->cameras);
	desc->lightCount = itemCount(desc->lights);
	desc->fxEmitterCount = itemCount(desc->fxEmitters);
	desc->cameraShaderCount = itemCount(desc->cameraShaders);
	desc->meshCount = itemCount(desc->meshes);
	desc->cubeMapCount = itemCount(desc->cubeMaps);
	// Each count covers only node children of its list, and a missing list counts zero.
	desc->probeCount = itemCount(desc->probes);

	desc->backdropInfo = RF_FindChild(scene, "BackdropInfo");
	desc->ambient = RF_FindChild(RF_FindChild(scene, "LightInfo"), "ambient");
	const SRfNode* imageProcessing = RF_FindChild(scene, "ImageProcessing");
	desc->glowEffect = RF_FindChild(imageProcessing, "glowEffect");
	desc->glowIntensity = RF_FindChild(imageProcessing, "glowIntensity");
	desc->glowRadius = RF_FindChild(imageProcessing, "glowRadius");
	const SRfNode* settings = RF_FindChild(scene, "RynoRenderSettings");
	for (int c = 0; c < RY_SCENE_RENDER_CHANNELS; ++c)
		desc->renderChannels[c] = RF_FindChild(settings, RySceneRenderChannelNames[c]);

	// Every array is allocated before any parsing. Because zero counts still allocate one record,
	// each pointer is non-null on success, and a null one can only mean out of memory.
	desc->cubeMapRecords = allocRecords<SRySceneCubeMap>(size_t(desc->cubeMapCount));
	desc->cameraRecords = allocRecords<SRySceneCamera>(size_t(desc->cameraCount));
	desc->lightRecords = allocRecords<SRySceneLight>(size_t(desc->lightCount));
	desc->fxEmitterRecords = allocRecords<SRySceneFxEmitter>(size_t(desc->fxEmitterCount));
	desc->meshRecords = allocRecords<SRySceneMesh>(size_t(desc->meshCount));
	desc->objectRecords = allocRecords<SRySceneObject>(size_t(desc->objectCount));
	desc->probeRecords = allocRecords<SRySceneProbe>(size_t(desc->probeCount));
	desc->cameraShaderRecords = allocRecords<SRySceneCameraShader>(size_t(desc->cameraShaderCount));
	if (!desc->cubeMapRecords || !desc->cameraRecords || !desc->lightRecords || !desc->fxEmitterRecords ||
	    !desc->meshRecords || !desc->objectRecords || !desc->probeRecords || !desc->cameraShaderRecords)
	{
		setError("out of memory");
		return -1;
	}

	for (s32 i = 0; i < desc->cubeMapCount; ++i)
		parseCubeMap(desc->cubeMapRecords[i], item(desc->cubeMaps, i));
	for (s32 i = 0; i < desc->cameraCount; ++i)
		parseCamera(desc->cameraRecords[i], item(desc->cameras, i));
	for (s32 i = 0; i < desc->lightCount; ++i)
		parseLight(desc->lightRecords[i], item(desc->lights, i));
	for (s32 i = 0; i < desc->fxEmitterCount; ++i)
		if (!parseFxEmitter(desc->fxEmitterRecords[i], item(desc->fxEmitters, i)))
			return setError("out of memory"), -1;
	for (s32 i = 0; i < desc->meshCount; ++i)
		if (!parseMesh(desc->meshRecords[i], item(desc->meshes, i)))
			return setError("out of memory"), -1;
	for (s32 i = 0; i < desc->objectCount; ++i)
		if (!parseObject(desc->objectRecords[i], item(desc->objects, i), desc))
			return setError("out of memory"), -1;
	for (s32 i = 0; i < desc->cubeMapCount; ++i)
	{
		SRySceneCubeMap& cube = desc->cubeMapRecords[i];
		ryBuildSceneVisibility(&cube.visibility, cube.hideSet, cube.showSet, cube.hideObject, cube.name, desc);
	}

	const SRfNode* probesSettings = RF_FindChild(scene, "ProbesSettings");
	SRySceneProbesSettings& ps = desc->probesSettings;
	if (probesSettings)
	{
		ps.present = 1;
		ps.renderTime = rySceneFloat(probesSettings, "renderTime", 0.f);
		ps.textureName = rySceneString(probesSettings, "textureName");
		ps.textureSize = rySceneInt(probesSettings, "textureSize", 0);
		ps.hideSet = RF_FindChild(probesSettings, "hideSet");
		ps.showSet = RF_FindChild(probesSettings, "showSet");
		// The probes' visibility has no owner object, so hideObject is 0 and ownName is null.
		ryBuildSceneVisibility(&ps.visibility, ps.hideSet, ps.showSet, 0, nullptr, desc);
	}
	for (s32 i = 0; i < desc->probeCount; ++i)
	{
		const SRfNode* node = item(desc->probes, i);
		desc->probeRecords[i].name = rySceneString(node, "name");
		desc->probeRecords[i].position = RF_FindChild(node, "position");
		desc->probeRecords[i].radius = RF_FindChild(node, "radius");
	}
	// Probes are enabled only when the scene has at least one probe and a "ProbesSettings" node.
	desc->probesEnabled = desc->probeCount > 0 && ps.present ? 1 : 0;

	for (s32 i = 0; i < desc->cameraShaderCount; ++i)
	{
		const SRfNode* node = item(desc->cameraShaders, i);
		SRySceneCameraShader& shader = desc->cameraShaderRecords[i];
		shader.useframe = RF_FindChild(node, "useframe");
		shader.startframe = RF_FindChild(node, "startframe");
		shader.endframe = RF_FindChild(node, "endframe");
		const SRfNode* effect = RF_FindChild(node, "Effect");
		if (effect && !(shader.effect = ryParseSceneEffect(effect)))
			return setError("out of memory"), -1;
	}
	// Its result becomes the load result, so a render-command error fails the whole load.
	return parseRenderCommands(desc);
}

const char* ryGetSceneFileError()
{
	return SceneFileError;
}

// Returns null in three cases: the description cannot be allocated, the document has no "Scene"
// child, or parsing fails. Only the parse failure leaves text in the error buffer; the first two
// return with it empty. On success the caller releases the result with ryFreeSceneFile.
SRySceneDesc* ryLoadSceneFile(const char* path)
{
	SceneFileError[0] = 0;
	SRySceneDesc* desc = allocRecords<SRySceneDesc>(1);
	if (!desc)
		return nullptr;
	desc->document = RF_Load(path);
	desc->scene = RF_FindChild(RF_GetRoot(desc->document), "Scene");
	if (!desc->scene || ryParseSceneFile(desc) != 0)
	{
		ryFreeSceneFile(desc);
		return nullptr;
	}
	return desc;
}

// Accepts a partly parsed description: each loop is guarded by its array pointer, and zeroed
// records hold null effects and arrays. Nested allocations are freed before the record arrays that
// point to them. Command-parameter effects are reachable only through desc->effects, so that loop
// is what releases them.
void ryFreeSceneFile(SRySceneDesc* desc)
{
	if (!desc)
		return;
	for (s32 i = 0; desc->fxEmitterRecords && i < desc->fxEmitterCount; ++i)
		ryFreeSceneEffect(desc->fxEmitterRecords[i].effect);
	for (s32 i = 0; desc->meshRecords && i < desc->meshCount; ++i)
		freeMesh(desc->meshRecords[i]);
	for (s32 i = 0; desc->objectRecords && i < desc->objectCount; ++i)
	{
		std::free(desc->objectRecords[i].morphs.values);
		std::free(desc->objectRecords[i].cubeMapUses);
	}
	for (s32 i = 0; desc->cubeMapRecords && i < desc->cubeMapCount; ++i)
		freeVisibility(desc->cubeMapRecords[i].visibility);
	freeVisibility(desc->probesSettings.visibility);
	for (s32 i = 0; desc->cameraShaderRecords && i < desc->cameraShaderCount; ++i)
		ryFreeSceneEffect(desc->cameraShaderRecords[i].effect);
	for (s32 i = 0; i < desc->effectCount; ++i)
		ryFreeSceneEffect(desc->effects[i]);
	std::free(desc->cubeMapRecords);
	std::free(desc->cameraRecords);
	std::free(desc->lightRecords);
	std::free(desc->fxEmitterRecords);
	std::free(desc->meshRecords);
	std::free(desc->objectRecords);
	std::free(desc->probeRecords);
	std::free(desc->cameraShaderRecords);
	RF_Free(desc->document);
	std::free(desc);
}
