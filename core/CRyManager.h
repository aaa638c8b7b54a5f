// The engine manager. Services are created once, in a fixed order (each may use those before
// it), and destroyed in the exact reverse order; the device is neither held nor touched.
#ifndef C_RY_MANAGER_H_INCLUDED
#define C_RY_MANAGER_H_INCLUDED

#include "IRyManager.h"

namespace irr { class ILogger; }
class CRyEffectTechLookup;
class CRyGPUProgrammingServices;
class CRyRenderServices;
class CRyResourceManager;
class CRyTextureManager;
struct SRyManagerFactories;

class CRyManager : public IRyManager
{
public:
	//! success is false when the render services or an image loader could not be made.
	CRyManager(irr::IrrlichtDevice* device, bool* success);
	~CRyManager() override;

	IRyGPUProgrammingServices* getGPUProgrammingServices() override;
	IRyEffectManager* getEffectManager() override { return EffectManager; }
	IRySceneManager* getSceneManager() override { return SceneManager; }
	IRyTextureManager* getTextureManager() override;
	IRySurfaceManager* getSurfaceManager() override { return SurfaceManager; }
	IRyRendererManager* getRendererManager() override { return RendererManager; }
	IRyRenderServices* getRenderServices() override;
	IRyVideoDriverExt* getVideoDriverExt() override { return VideoDriverExt; }
	IRyResourceManager* getResourceManager() override;
	IRySceneDrawList* getSceneDrawList() override { return SceneDrawList; }
	SRyEventReceiver* getEventReceiver() override { return EventReceiver; }
	irr::video::E_DRIVER_TYPE getVideoDriverType() override;

private:
	//! Not held.
	irr::IrrlichtDevice* Device;
	//! The logger the engine layer was given, forgotten again at destruction.
	irr::ILogger* Logger;
	const SRyManagerFactories* Factories;
	SRyEventReceiver* EventReceiver;
	CRyGPUProgrammingServices* GPUProgrammingServices;
	IRyEffectManager* EffectManager;
	//! One reference.
	CRyEffectTechLookup* TechniqueLookup;
	IRySceneManager* SceneManager;
	CRyTextureManager* TextureManager;
	IRySurfaceManager* SurfaceManager;
	IRyRendererManager* RendererManager;
	CRyRenderServices* RenderServices;
	IRyVideoDriverExt* VideoDriverExt;
	CRyResourceManager* ResourceManager;
	IRySceneDrawList* SceneDrawList;
};

#endif
