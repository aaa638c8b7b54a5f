/*
 * Forwards curl-noise requests to the scene layer's service table and loads the utility effects
 * that the render services draw with. Each init method creates its effect through the effect
 * manager, puts it in a member slot that keeps one reference, and then passes the new pointer to
 * the matching render-services setter. A failed load leaves the render services as they were. The
 * curl-noise methods return false whenever the table or its free entry is missing, so they can be
 * called before the scene layer exists.
 */
#include "CRyResourceManager.h"

#include "CRyRenderServices.h"
#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "RyLog.h"
#include "RySceneServices.h"

#include <IrrlichtDevice.h>

using namespace irr;

namespace
{
//! The curl-noise field lives in the scene layer; without its table nothing can be built.
const SRySceneServices* curlNoise()
{
	const SRySceneServices* services = ryGetSceneServices();
	// The free entry stands for the whole table: a table without it counts as absent, and every
	// curl-noise method then fails or does nothing.
	return services && services->curlNoiseFree ? services : nullptr;
}

// Takes the slot by reference so the caller's pointer is cleared after the drop; a second call on
// the same slot finds null and does nothing.
void dropEffect(IRyEffect*& effect)
{
	if (effect)
		effect->drop();
	effect = nullptr;
}
} // namespace

CRyResourceManager::CRyResourceManager(IrrlichtDevice* device, IRyEffectManager* effects,
	CRyRenderServices* renderServices)
	: Device(device), Effects(effects), RenderServices(renderServices), CubeMapToLatLong(nullptr),
	  FilterLatLong(nullptr), FilterCube(nullptr), FilterSeamlessCube(nullptr), SphericalHarmonics(nullptr)
{
}

CRyResourceManager::~CRyResourceManager()
{
	freeCurlNoise();
	dropEffect(CubeMapToLatLong);
	dropEffect(FilterLatLong);
	dropEffect(FilterCube);
	dropEffect(FilterSeamlessCube);
	dropEffect(SphericalHarmonics);
}

bool CRyResourceManager::createCurlNoiseFromImage(const io::path& imagePath)
{
	const SRySceneServices* field = curlNoise();
	return field && field->curlNoiseFromImage(Device, imagePath.c_str());
}

bool CRyResourceManager::createCurlNoise()
{
	const SRySceneServices* field = curlNoise();
	return field && field->curlNoiseGenerate();
}

bool CRyResourceManager::loadCurlNoise(const io::path& cachePath)
{
	const SRySceneServices* field = curlNoise();
	return field && field->curlNoiseLoad(Device, cachePath.c_str());
}

bool CRyResourceManager::saveCurlNoise(const io::path& cachePath)
{
	const SRySceneServices* field = curlNoise();
	return field && field->curlNoiseSave(Device, cachePath.c_str());
}

void CRyResourceManager::freeCurlNoise()
{
	if (const SRySceneServices* field = curlNoise())
		field->curlNoiseFree();
}

bool CRyResourceManager::replaceEffect(IRyEffect** slot, const core::stringc& path, const char* who)
{
	// The -1 and the two nulls are the same arguments every plain load in this manager passes.
	IRyEffect* effect = Effects->createEffect(path.c_str(), -1, nullptr, nullptr);
	if (!effect)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyResourceManager::%s failed to load %s ", who, path.c_str());
		return false;
	}
	// The old effect is dropped only after the new one has loaded, so a failed reload keeps the
	// previous effect in the slot.
	dropEffect(*slot);
	*slot = effect;
	return true;
}

bool CRyResourceManager::initEffectCubeMapToLatLong(const core::stringc& path)
{
	if (!replaceEffect(&CubeMapToLatLong, path, "initEffectCubeMapToLatLong"))
		return false;
	RenderServices->setEffectCubeMapToLatLong(CubeMapToLatLong);
	return true;
}

bool CRyResourceManager::initEffectReflectionMapFilter(const core::stringc& path)
{
	static const SRyEffectMacro cube[] = { { "USE_REFLECCUBE", nullptr }, { nullptr, nullptr } };
	static const SRyEffectMacro seamless[] = { { "USE_REFLECCUBE", nullptr }, { "USE_SEAMLESS", nullptr },
		{ nullptr, nullptr } };
	// Index i pairs a macro list with a slot: 0 is lat-long with no macros, 1 is cube, and 2 is
	// seamless cube. Each list ends with a null pair.
	const SRyEffectMacro* variants[3] = { nullptr, cube, seamless };
	IRyEffect** slots[3] = { &FilterLatLong, &FilterCube, &FilterSeamlessCube };
	for (u32 i = 0; i < 3; ++i)
	{
		IRyEffect* effect = Effects->createEffect(path.c_str(), -1, variants[i], nullptr);
		if (!effect)
		{
			ryEngineLog(RY_LOG_ERROR, "CRyResourceManager::initEffectReflectionMapFilter failed to load %s ",
				path.c_str());
			// Returns at the first variant that fails. Slots filled earlier in the loop keep their
			// new effects, but the render services are told only once all three have loaded.
			return false;
		}
		dropEffect(*slots[i]);
		*slots[i] = effect;
	}
	RenderServices->setEffectsReflectionMapFilter(FilterLatLong, FilterCube, FilterSeamlessCube);
	return true;
}

bool CRyResourceManager::initRenderProbes(const core::stringc& uvWritePath, const core::stringc& copyPath)
{
	return RenderServices->initRenderProbes(Effects, uvWritePath.c_str(), copyPath.c_str());
}

bool CRyResourceManager::initEffectSphericalHarmonicsProbes(const core::stringc& path)
{
	if (!replaceEffect(&SphericalHarmonics, path, "initEffectSphericalHarmonicsProbes"))
		return false;
	RenderServices->setEffectSphericalHarmonicsProbes(SphericalHarmonics);
	return true;
}
