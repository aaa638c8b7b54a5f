// The engine's built-in utility effects (cube map to lat-long, reflection-map filters,
// spherical-harmonics probes, probe rendering) and the one place the start-up builds, loads,
// saves and frees the process-wide curl-noise field.
#ifndef I_RY_RESOURCE_MANAGER_H_INCLUDED
#define I_RY_RESOURCE_MANAGER_H_INCLUDED

#include <irrString.h>
#include <path.h>

class IRyResourceManager
{
public:
	virtual ~IRyResourceManager() = default;
	//! The curl-noise operations answer what the field's own operations answer.
	virtual bool createCurlNoiseFromImage(const irr::io::path& imagePath) = 0;
	virtual bool createCurlNoise() = 0;
	virtual bool loadCurlNoise(const irr::io::path& cachePath) = 0;
	virtual bool saveCurlNoise(const irr::io::path& cachePath) = 0;
	virtual void freeCurlNoise() = 0;
	//! Each init replaces the effects it made before only once the new ones loaded.
	virtual bool initEffectCubeMapToLatLong(const irr::core::stringc& path) = 0;
	virtual bool initEffectReflectionMapFilter(const irr::core::stringc& path) = 0;
	virtual bool initRenderProbes(const irr::core::stringc& uvWritePath, const irr::core::stringc& copyPath) = 0;
	virtual bool initEffectSphericalHarmonicsProbes(const irr::core::stringc& path) = 0;
};

#endif
