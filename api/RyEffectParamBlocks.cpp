// Evaluated parameter blocks of scenes applied to run-time effects: values by parameter name,
// textures by file or procedural name, and the loading of a block's effect.
#include "RyEffectApi.h"

#include "IRyEffect.h"
#include "IRyTextureManager.h"
#include "RyApiServices.h"
#include "RyEffectMacros.h"
#include "RyEngineContext.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RyRegistry.h"
#include "RySceneDesc.h"

using namespace irr;

namespace
{
// Only the value pass reads this. The texture pass skips names the effect lacks and never reports
// them.
bool ReportMissingParameters = true;

//! The block's values, never more than its array holds.
s32 valueCount(const SRyEffectParamBlock* block)
{
	// A negative count gives zero values, and a count above the array's size is clipped to it.
	if (!block || block->count < 0)
		return 0;
	return block->count < RY_SCENE_MAX_EVALUATED_PARAMS ? block->count : RY_SCENE_MAX_EVALUATED_PARAMS;
}

const char* text(const char* value)
{
	return value ? value : "";
}
} // namespace

void rySetEffectParamErrorReports(bool on)
{
	ReportMissingParameters = on;
}

bool ryGetEffectParamErrorReports()
{
	return ReportMissingParameters;
}

bool ryApplyEffectParamValues(IRyEffect* effect, const SRyEffectParamBlock* block)
{
	// A null effect or block counts as a failure, so the caller issues its summary report.
	if (!effect || !block)
		return true;
	bool failed = false;
	for (s32 i = 0; i < valueCount(block); ++i)
	{
		const SRyEffectParamValue& value = block->params[i];
		const SParameter* parameter = value.name ? effect->getParameterByName(nullptr, value.name) : nullptr;
		if (!parameter)
		{
			if (ReportMissingParameters)
			{
				rySetLastError(-1, "%s: no effect param with name '%s'", text(block->filename), text(value.name));
				failed = true;
			}
			continue;
		}
		// The setters' answers are not read: a value the effect refuses leaves its old one.
		switch (value.kind)
		{
		case RY_PARAM_FLOAT3:
			effect->setParameterFloatArray(parameter, value.float3, 3);
			break;
		case RY_PARAM_FLOAT:
			effect->setParameterFloat(parameter, value.value);
			break;
		case RY_PARAM_WORD:
			effect->setParameterInt(parameter, s32(value.word));
			break;
		// Textures are left to ryApplyEffectParamTextures. The update path can then change values
		// without reloading textures.
		case RY_PARAM_TEXTURE:
			break;
		// An unknown kind is reported and the loop goes on to the next value.
		default:
			rySetLastError(-1, "%s: shader param '%s' unknown type %d", text(block->filename), text(value.name),
				int(value.kind));
			failed = true;
			break;
		}
	}
	return failed;
}

bool ryApplyEffectParamTextures(IRyEffect* effect, const SRyEffectParamBlock* block)
{
	if (!effect || !block)
		return true;
	bool failed = false;
	IRyTextureManager* textures = ryApiTextureManager();
	for (s32 i = 0; i < valueCount(block); ++i)
	{
		const SRyEffectParamValue& value = block->params[i];
		// Non-texture values and unnamed texture values are skipped without a report.
		if (value.kind != RY_PARAM_TEXTURE || !value.name)
			continue;
		const SParameter* parameter = effect->getParameterByName(nullptr, value.name);
		if (!parameter)
			continue;
		SRyParameterDesc desc{};
		effect->getParameterDesc(parameter, &desc);
		video::ITexture* texture = nullptr;
		// A null or empty text leaves the texture null, so the parameter is cleared. That alone is
		// not a failure; only a refused set is.
		if (value.text && value.text[0])
		{
			// imgReference names a procedural texture; otherwise the text is a file resolved
			// through the known locations and loaded for the sampler's type.
			if (value.imgReference)
			{
				texture = textures ? textures->getProceduralTexture(value.text) : nullptr;
				if (!texture)
					rySetLastError(-1, "%s: failed to find texture '%s' of shader param %s", text(block->filename),
						value.text, value.name);
			}
			else
			{
				texture = textures ? textures->getTextureByType(ryFilePathKnownLocation(value.text), s32(desc.Type))
									: nullptr;
				if (!texture)
					rySetLastError(-1, "%s: failed to load texture '%s' of shader param %s", text(block->filename),
						value.text, value.name);
			}
			// A failed lookup still falls through to the set below with null, so the parameter is
			// cleared rather than keeping its old texture.
			failed = failed || !texture;
		}
		if (!effect->setParameterTexture(parameter, texture, value.imgColorspace == 1))
		{
			rySetLastError(-1, "%s: failed to set texture '%s' of shader param %s", text(block->filename),
				text(value.text), value.name);
			failed = true;
		}
	}
	return failed;
}

int ryApplyEffectParameters(int effectId, const SRyEffectParamBlock* block)
{
	if (!block)
	{
		rySetLastError(-1, "Effect ID %d: no parameters to apply", effectId);
		return -1;
	}
	char flags[RY_EFFECT_FLAGS_SIZE];
	// Zeroed, so the first record already closes the list the parser appends to. flags has to
	// outlive the load, because the macros point into it.
	SRyEffectMacro macros[RY_EFFECT_MACRO_RECORDS] = {};
	ryParseEffectMacros(block->cflags, flags, sizeof(flags), macros, RY_EFFECT_MACRO_RECORDS);
	// A failed load leaves the ID free and its own error pending.
	if (ryLoadEffectFile(ryFilePathKnownLocation(text(block->filename)), effectId, -1, macros) != 0)
		return -1;
	IRyEffect* effect = ryGetEffect(effectId);
	// Textures go first, then values. Each failure's detailed -1 report is overwritten by a code 2
	// summary, yet the call still answers 0.
	if (ryApplyEffectParamTextures(effect, block))
		rySetLastError(2, "Effect ID %d: failed to set textures of shader '%s'", effectId, text(block->filename));
	if (ryApplyEffectParamValues(effect, block))
		rySetLastError(2, "Effect ID %d: failed to set parameters of shader '%s'", effectId, text(block->filename));
	return 0;
}

void ryUpdateEffectParameters(int effectId, const SRyEffectParamBlock* block, bool withTextures)
{
	// The same lookup as the effect API's: a free ID is reported with code 1.
	SRyEffectEntry* entry =
		static_cast<SRyEffectEntry*>(ryRegistryGet(ryGetEngineContext()->effects, effectId, "Effect", 1));
	if (!entry || !entry->Effect || !block)
		return;
	// Nothing is reloaded. When withTextures is false the texture pass is skipped and only values
	// change.
	if (withTextures && ryApplyEffectParamTextures(entry->Effect, block))
		rySetLastError(2, "Effect ID %d: failed to set textures of shader '%s'", effectId, text(block->filename));
	if (ryApplyEffectParamValues(entry->Effect, block))
		rySetLastError(2, "Effect ID %d: failed to set parameters of shader '%s'", effectId, text(block->filename));
}
