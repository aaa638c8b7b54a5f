// Effect parameters, surfaces and morph weights of a scene description evaluated at a time, and the
// comparison of two descriptions' render-command parts.
#include "RySceneDesc.h"

#include <cstring>

namespace
{
// Word 0 of any non-text value node as raw 32 bits, so an "FP" value yields its float's bits.
// Gives 0 for null, non-value, empty or "STR" nodes.
uint32_t firstWord(const SRfNode* value)
{
	if (!value || value->kind != RF_KIND_VALUE || value->value.count == 0 || value->valueType == RF_TYPE_STR)
		return 0;
	return static_cast<const uint32_t*>(value->value.data)[0];
}

// Returns the node's own data pointer, so the text lives with the document rather than with the
// block.
const char* text(const SRfNode* value)
{
	if (!value || value->kind != RF_KIND_VALUE || value->valueType != RF_TYPE_STR)
		return nullptr;
	return static_cast<const char*>(value->value.data);
}

bool sameText(const char* a, const char* b)
{
	if (!a || !b)
		return a == b;
	return std::strcmp(a, b) == 0;
}

// Only the header is reset; the params array is left as it is, and count 0 marks it empty.
void clearHead(SRyEffectParamBlock* block)
{
	block->filename = nullptr;
	block->cflags = nullptr;
	block->count = 0;
}

// Compares only the payload that matches the kind; NONE and unknown kinds are equal once name and
// kind match. Floats use ordinary !=, so a NaN value always reports a difference.
bool commandParamsDiffer(const SRySceneCommandParam& a, const SRySceneCommandParam& b)
{
	if (!sameText(a.name, b.name) || a.kind != b.kind)
		return true;
	switch (a.kind)
	{
	case RY_COMMAND_PARAM_FLOAT:
		return a.value != b.value;
	case RY_COMMAND_PARAM_FLOAT3:
		return a.float3[0] != b.float3[0] || a.float3[1] != b.float3[1] || a.float3[2] != b.float3[2];
	case RY_COMMAND_PARAM_INT:
		return a.integer != b.integer;
	case RY_COMMAND_PARAM_STRING:
		return !sameText(a.text, b.text);
	case RY_COMMAND_PARAM_EFFECT:
	case RY_COMMAND_PARAM_LIGHT:
		return a.index != b.index;
	default:
		return false;
	}
}

bool commandsDiffer(const SRySceneRenderCommand& a, const SRySceneRenderCommand& b)
{
	// The counts are checked first, so the loops index both commands only within the shared
	// counts.
	if (!sameText(a.name, b.name) || !sameText(a.cmd, b.cmd) || a.inputCount != b.inputCount ||
	    a.outputCount != b.outputCount || a.paramCount != b.paramCount)
		return true;
	for (s32 i = 0; i < a.inputCount; ++i)
		if (!sameText(a.inputs[i].name, b.inputs[i].name) || !sameText(a.inputs[i].value, b.inputs[i].value))
			return true;
	for (s32 o = 0; o < a.outputCount; ++o)
		if (!sameText(a.outputs[o].name, b.outputs[o].name) || !sameText(a.outputs[o].value, b.outputs[o].value))
			return true;
	for (s32 p = 0; p < a.paramCount; ++p)
		if (commandParamsDiffer(a.params[p], b.params[p]))
			return true;
	return false;
}

// A structural comparison with no evaluation: filename, flags, count, kinds, and for textures the
// name, colour space and reference. Numeric values are ignored.
bool effectsDiffer(const SRySceneEffect& a, const SRySceneEffect& b)
{
	if (!sameText(a.filename, b.filename) || !sameText(a.cflags, b.cflags) || a.paramCount != b.paramCount)
		return true;
	for (s32 p = 0; p < a.paramCount; ++p)
	{
		const SRySceneEffectParam& pa = a.params[p];
		const SRySceneEffectParam& pb = b.params[p];
		if (pa.kind != pb.kind)
			return true;
		if (pa.kind == RY_PARAM_TEXTURE &&
		    (!sameText(text(pa.value), text(pb.value)) || pa.imgColorspace != pb.imgColorspace ||
		     pa.imgReference != pb.imgReference))
			return true;
	}
	return false;
}
} // namespace

void ryEvaluateEffectParameters(SRyEffectParamBlock* block, const SRySceneEffect* effect, float t)
{
	if (!block)
		return;
	if (!effect)
	{
		clearHead(block);
		return;
	}
	block->filename = effect->filename;
	block->cflags = effect->cflags;
	// Capped at RY_SCENE_MAX_EVALUATED_PARAMS, so an effect with 42 parameters evaluates only its
	// first 30.
	block->count = effect->paramCount < RY_SCENE_MAX_EVALUATED_PARAMS ? effect->paramCount : RY_SCENE_MAX_EVALUATED_PARAMS;
	for (s32 p = 0; p < block->count; ++p)
	{
		const SRySceneEffectParam& param = effect->params[p];
		SRyEffectParamValue& out = block->params[p];
		// Each slot is value-initialised first, so fields the kind does not use read as zero.
		out = SRyEffectParamValue();
		out.name = param.name;
		out.kind = param.kind;
		switch (param.kind)
		{
		case RY_PARAM_FLOAT3:
			RF_FP3_Lerp(param.value, t, out.float3);
			break;
		case RY_PARAM_FLOAT:
			out.value = RF_FP_Lerp(param.value, t);
			break;
		case RY_PARAM_WORD:
			out.word = firstWord(param.value);
			break;
		case RY_PARAM_TEXTURE:
			out.text = text(param.value);
			out.imgColorspace = param.imgColorspace;
			out.imgReference = param.imgReference;
			break;
		default:
			break;
		}
	}
}

void ryEvaluateRenderCommandEffect(SRyEffectParamBlock* block, const SRySceneDesc* desc, int n, float t)
{
	// A null desc or an out-of-range n is evaluated as no effect, which yields an empty header.
	const SRySceneEffect* effect = desc && n >= 0 && n < desc->effectCount ? desc->effects[n] : nullptr;
	ryEvaluateEffectParameters(block, effect, t);
}

int ryEvaluateSurfaces(SRySurfaceBlock* blocks, int capacity, const SRySceneMesh* mesh, float t)
{
	if (!mesh || !blocks || capacity <= 0)
		return 0;
	const SRySceneEffect* fallback = nullptr;
	const SRySceneEffect* overriding = nullptr;
	// Pre-pass: the last surface with applyToSurface 1 supplies the fallback effect, and the last
	// one with 2 supplies the overriding effect for all surfaces.
	for (s32 s = 0; s < mesh->surfaceCount; ++s)
	{
		const SRySceneSurface& surface = mesh->surfaces[s];
		if (surface.effect && surface.applyToSurface == 1)
			fallback = surface.effect;
		if (surface.effect && surface.applyToSurface == 2)
			overriding = surface.effect;
	}
	// At most capacity blocks are written; the return value tells the caller how many.
	const int count = mesh->surfaceCount < capacity ? mesh->surfaceCount : capacity;
	for (int s = 0; s < count; ++s)
	{
		const SRySceneSurface& surface = mesh->surfaces[s];
		SRySurfaceBlock& block = blocks[s];
		block.name = surface.name;
		for (int c = 0; c < RY_SCENE_SURFACE_CHANNELS; ++c)
		{
			const SRySceneSurfaceChannel& channel = surface.channels[c];
			SRySurfaceChannelValue& out = block.channels[c];
			out = SRySurfaceChannelValue();
			out.kind = channel.kind;
			if (channel.kind == RY_PARAM_FLOAT3)
			{
				// A FLOAT3 channel without a value stays at 0,0,0.
				if (channel.value)
					RF_FP3_Lerp(channel.value, t, out.value);
			}
			else if (channel.kind == RY_PARAM_FLOAT)
				out.value[0] = RF_FP_Lerp(channel.value, t);
			else if (channel.kind == RY_PARAM_WORD)
			{
				const uint32_t word = firstWord(channel.value);
				// The word's bits are stored in the float slot, and belowTwo in the comparison
				// reads them back the same way.
				std::memcpy(&out.value[0], &word, 4);
			}
			out.imgFilename = channel.imgFilename;
			out.imgColorspace = channel.imgColorspace;
			out.imgMipmap = channel.imgMipmap;
		}
		// An overriding effect wins unless this surface's applyToSurface is 3; otherwise the
		// surface's own effect is used, else the fallback. With an override present, a surface set
		// to 3 keeps its own effect or the fallback.
		const SRySceneEffect* effect = surface.applyToSurface != 3 && overriding ? overriding
		                               : surface.effect                          ? surface.effect
		                                                                         : fallback;
		block.hasEffect = effect ? 1 : 0;
		if (effect)
			ryEvaluateEffectParameters(&block.effect, effect, t);
		else
			clearHead(&block.effect);
	}
	return count;
}

// Only non-zero weights are kept, each with its morph number counted from 1. Weights 0, 0.5, 0, 1
// give numbers 2 and 4 with weights 0.5 and 1. The loop stops once capacity entries are filled.
int ryEvaluateMorphWeights(int capacity, int* numbers, float* weights, const SRySceneMorphs* morphs, float t)
{
	if (!morphs || capacity <= 0)
		return 0;
	int count = 0;
	for (s32 m = 0; m < morphs->count && count < capacity; ++m)
	{
		const float weight = RF_FP_Lerp(morphs->values[m], t);
		if (weight != 0.f)
		{
			numbers[count] = m + 1;
			weights[count] = weight;
			++count;
		}
	}
	return count;
}

const SRySceneRenderCommandList* ryGetSceneRenderCommands(const SRySceneDesc* desc)
{
	return desc && desc->hasRenderCommands ? &desc->renderCommands : nullptr;
}

int ryCompareSceneFiles(const SRySceneDesc* newDesc, const SRySceneDesc* oldDesc)
{
	// Only the render-command parts are compared. Presence must match, and two scenes without
	// commands are equal. Then the effect and command counts are compared, then each command, then
	// each effect structurally.
	const bool newHas = newDesc && newDesc->hasRenderCommands;
	const bool oldHas = oldDesc && oldDesc->hasRenderCommands;
	if (newHas != oldHas)
		return 1;
	if (!newHas)
		return 0;
	if (newDesc->effectCount != oldDesc->effectCount || newDesc->renderCommands.count != oldDesc->renderCommands.count)
		return 1;
	for (s32 c = 0; c < newDesc->renderCommands.count; ++c)
		if (commandsDiffer(newDesc->renderCommands.commands[c], oldDesc->renderCommands.commands[c]))
			return 1;
	for (s32 e = 0; e < newDesc->effectCount; ++e)
		if (effectsDiffer(*newDesc->effects[e], *oldDesc->effects[e]))
			return 1;
	return 0;
}
