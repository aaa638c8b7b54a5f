// The resource manager: holds one reference on each utility effect it made and hands the
// effects to the render services, which hold their own.
#ifndef C_RY_RESOURCE_MANAGER_H_INCLUDED
#define C_RY_RESOURCE_MANAGER_H_INCLUDED

#include "IRyResourceManager.h"

namespace irr { class IrrlichtDevice; }
class CRyRenderServices;
class IRyEffect;
class IRyEffectManager;

class CRyResourceManager : public IRyResourceManager
{
public:
	//! None of the three is held; the engine manager keeps them alive longer than this manager.
	CRyResourceManager(irr::IrrlichtDevice* device, IRyEffectManager* effects, CRyRenderServices* renderServices);
	//! Frees the curl-noise field, then drops the effects.
	~CRyResourceManager() override;

	bool createCurlNoiseFromImage(const irr::io::path& imagePath) override;
	bool createCurlNoise() override;
	bool loadCurlNoise(const irr::io::path& cachePath) override;
	bool saveCurlNoise(const irr::io::path& cachePath) override;
	void freeCurlNoise() override;
	bool initEffectCubeMapToLatLong(const irr::core::stringc& path) override;
	bool initEffectReflectionMapFilter(const irr::core::stringc& path) override;
	bool initRenderProbes(const irr::core::stringc& uvWritePath, const irr::core::stringc& copyPath) override;
	bool initEffectSphericalHarmonicsProbes(const irr::core::stringc& path) override;

	IRyEffect* getEffectCubeMapToLatLong() const { return CubeMapToLatLong; }
	IRyEffect* getEffectSphericalHarmonicsProbes() const { return SphericalHarmonics; }

private:
	//! Creates the effect without macros and, on success, replaces *slot with it.
	bool replaceEffect(IRyEffect** slot, const irr::core::stringc& path, const char* who);

	irr::IrrlichtDevice* Device;
	IRyEffectManager* Effects;
	CRyRenderServices* RenderServices;
	IRyEffect* CubeMapToLatLong;
	IRyEffect* FilterLatLong;
	IRyEffect* FilterCube;
	IRyEffect* FilterSeamlessCube;
	IRyEffect* SphericalHarmonics;
};

#endif
