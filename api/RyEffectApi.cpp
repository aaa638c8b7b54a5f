/*
 * Flat API over the run-time effects kept in the engine context's effects table. Loading adds an
 * entry with no effect, then fills it in; a failed load removes the entry again, so the ID stays
 * free. Deleting drops the entry's one reference and frees the entry. Each setter finds the effect
 * by ID and then the parameter by name before it hands over the value. Each lookup failure is
 * reported through rySetLastError and ends the call, and a value or texture the effect refuses is
 * reported with code 2.
 */
#include "RyEffectApi.h"

#include "RyApiTeardown.h"
#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRySceneNodeExt.h"
#include "IRySurface.h"
#include "IRyTextureManager.h"
#include "RyApiServices.h"
#include "RyEffectMacros.h"
#include "RyEngineContext.h"
#include "RyImageApi.h"
#include "RyLog.h"
#include "RyObjectApi.h"
#include "RyRegistry.h"

#include <ILogger.h>
#include <IrrlichtDevice.h>

using namespace irr;

namespace
{
const char* const Family = "Effect";

SRyIdTable* effects()
{
	return ryGetEngineContext()->effects;
}

IRyEffect* getEffect(int effectId)
{
	// A free ID is reported here with code 1, so every setter just returns after that report.
	SRyEffectEntry* entry = static_cast<SRyEffectEntry*>(ryRegistryGet(effects(), effectId, Family, 1));
	return entry ? entry->Effect : nullptr;
}

//! Raises the engine library's log threshold from NONE to ERROR for its lifetime, so compiler
//! errors reach the log.
class CCompileLogLevel
{
public:
	CCompileLogLevel()
	{
		IrrlichtDevice* device = ryGetEngineContext()->device;
		Logger = device ? device->getLogger() : nullptr;
		// Only a threshold above ERROR (ELL_NONE) is lowered. A logger already at ERROR or a more
		// verbose level is left as it is.
		if (Logger && Logger->getLogLevel() > ELL_ERROR)
		{
			Saved = Logger->getLogLevel();
			Logger->setLogLevel(ELL_ERROR);
			Raised = true;
		}
	}
	~CCompileLogLevel()
	{
		// Raised makes sure only a level this object changed is put back.
		if (Raised)
			Logger->setLogLevel(Saved);
	}

private:
	ILogger* Logger = nullptr;
	ELOG_LEVEL Saved = ELL_NONE;
	bool Raised = false;
};

//! The parameter's record, or null with "Unknown constant '%s'" or "Unknown texture '%s'"
//! (kind "constant" or "texture", code 2).
const SParameter* parameterOf(IRyEffect* effect, const char* name, const char* kind)
{
	// A null name skips the lookup and is reported as unknown with an empty name.
	const SParameter* parameter = name ? effect->getParameterByName(nullptr, name) : nullptr;
	if (!parameter)
		rySetLastError(2, "Unknown %s '%s'", kind, name ? name : "");
	return parameter;
}

void reportSetFailure(bool ok, const char* name)
{
	if (!ok)
		rySetLastError(2, "failed to set value for constant '%s'", name);
}

//! Sets the texture (null clears the parameter); "failed to set texture '%s'" (code 2) when refused.
void setTextureParameter(IRyEffect* effect, const SParameter* parameter, video::ITexture* texture, const char* name)
{
	if (!effect->setParameterTexture(parameter, texture, false))
		rySetLastError(2, "failed to set texture '%s'", name);
}
} // namespace

int ryLoadEffectFile(const char* file, int effectId, int baseMaterial, const SRyEffectMacro* macros)
{
	ryRegisterFlatApiTeardowns();
	SRyEffectEntry* entry = new SRyEffectEntry{ u32(effectId), nullptr };
	// When the table refuses the ID it reports "invalid effect ID" with code 2. The table then
	// does not hold the entry, so the entry is deleted here.
	if (!ryRegistryAdd(effects(), effectId, entry, "effect", 2))
	{
		delete entry;
		return -1;
	}
	IRyEffectManager* manager = ryApiEffectManager();
	if (manager && file)
	{
		// Scoped to this block, so the raised log level covers only the effect creation and is
		// restored before any error is reported.
		CCompileLogLevel compileLogLevel;
		entry->Effect = manager->createEffect(file, baseMaterial, macros, nullptr);
	}
	// Covers a null file, a missing manager and a failed compile alike; the manager's own error
	// text is used when there is a manager.
	if (!entry->Effect)
	{
		rySetLastError(1, "Failed to load effect '%s' : %s", file ? file : "",
			manager ? manager->getLastError() : "the engine is not set up");
		// The entry leaves the table before it is deleted, so the table never points at freed
		// memory.
		ryRegistryRemove(effects(), effectId);
		delete entry;
		return -1;
	}
	return 0;
}

int ryLoadEffect(const char* file, int effectId)
{
	// Base material -1 takes it from the effect's annotations; no macros are passed.
	return ryLoadEffectFile(file, effectId, -1, nullptr);
}

bool ryEffectExist(int effectId)
{
	// ryGetEffect reports nothing, so this existence test never sets an error for a free ID.
	return ryGetEffect(effectId) != nullptr;
}

void ryDeleteEffect(int effectId)
{
	// Find rather than Get, so deleting a free ID stays silent.
	SRyEffectEntry* entry = static_cast<SRyEffectEntry*>(ryRegistryFind(effects(), effectId));
	if (!entry)
		return;
	if (entry->Effect)
		entry->Effect->drop();
	ryRegistryRemove(effects(), effectId);
	delete entry;
}

void rySetEffectConstantBoolean(int effectId, const char* name, bool value)
{
	IRyEffect* effect = getEffect(effectId);
	const SParameter* parameter = effect ? parameterOf(effect, name, "constant") : nullptr;
	if (parameter)
		reportSetFailure(effect->setParameterBool(parameter, value), name);
}

void rySetEffectConstantInteger(int effectId, const char* name, int value)
{
	IRyEffect* effect = getEffect(effectId);
	const SParameter* parameter = effect ? parameterOf(effect, name, "constant") : nullptr;
	if (parameter)
		reportSetFailure(effect->setParameterInt(parameter, value), name);
}

void rySetEffectConstantFloat(int effectId, const char* name, f32 value)
{
	IRyEffect* effect = getEffect(effectId);
	const SParameter* parameter = effect ? parameterOf(effect, name, "constant") : nullptr;
	if (parameter)
		reportSetFailure(effect->setParameterFloat(parameter, value), name);
}

void rySetEffectConstantFloatN(int effectId, const char* name, const f32* values, u32 count)
{
	IRyEffect* effect = getEffect(effectId);
	const SParameter* parameter = effect ? parameterOf(effect, name, "constant") : nullptr;
	if (parameter)
		reportSetFailure(values && effect->setParameterFloatArray(parameter, values, count), name);
}

void rySetEffectTexture(int effectId, const char* name, const char* file)
{
	IRyEffect* effect = getEffect(effectId);
	const SParameter* parameter = effect ? parameterOf(effect, name, "texture") : nullptr;
	if (!parameter)
		return;
	// The parameter's type picks how the file is loaded, so a cube sampler gets a cube texture.
	SRyParameterDesc desc{};
	effect->getParameterDesc(parameter, &desc);
	IRyTextureManager* textures = ryApiTextureManager();
	video::ITexture* texture = textures && file ? textures->getTextureByType(file, s32(desc.Type)) : nullptr;
	if (!texture)
		rySetLastError(3, "failed to load texture '%s' ", file ? file : "");
	// This runs even after a failed load: the null texture clears the parameter, and a refused
	// clear adds a code 2 report after the code 3 one.
	setTextureParameter(effect, parameter, texture, name);
}

void rySetEffectTextureImage(int effectId, const char* name, int imageId)
{
	IRyEffect* effect = getEffect(effectId);
	const SParameter* parameter = effect ? parameterOf(effect, name, "texture") : nullptr;
	if (!parameter)
		return;
	video::ITexture* texture = ryGetImage(imageId);
	if (!texture)
		rySetLastError(3, "Image %d does not exist", imageId);
	// As with files, a free image clears the parameter rather than keeping its old texture.
	setTextureParameter(effect, parameter, texture, name);
}
