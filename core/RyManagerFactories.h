// The makers of the engine manager's services that live above the foundation (the D3D12
// driver extension, the scene and rendering pipeline services, the effect system). The layer
// that links them all installs the table at start-up, so the foundation never links upward.
#ifndef RY_MANAGER_FACTORIES_H_INCLUDED
#define RY_MANAGER_FACTORIES_H_INCLUDED

namespace irr { class IrrlichtDevice; }
class CRyEffectTechLookup;
class IRyEffectManager;
class IRyGPUProgrammingServices;
class IRyManager;
class IRyRenderServices;
class IRyRendererManager;
class IRySceneDrawList;
class IRySceneManager;
class IRySurfaceManager;
class IRyTextureManager;
class IRyVideoDriverExt;
struct SRyEventReceiver;

struct SRyManagerFactories
{
	//! The extension for the engine's own driver (driver type 0).
	IRyVideoDriverExt* (*createVideoDriverExt)(irr::IrrlichtDevice* device);
	IRySceneManager* (*createSceneManager)(irr::IrrlichtDevice* device, IRyManager* manager);
	IRySurfaceManager* (*createSurfaceManager)(irr::IrrlichtDevice* device);
	IRyRendererManager* (*createRendererManager)(irr::IrrlichtDevice* device, IRyManager* manager);
	//! One reference for the caller.
	CRyEffectTechLookup* (*createTechniqueLookup)();
	IRySceneDrawList* (*createSceneDrawList)(irr::IrrlichtDevice* device);
	IRyEffectManager* (*createEffectManager)(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext,
		IRyGPUProgrammingServices* services, CRyEffectTechLookup* lookup, IRyRendererManager* renderers,
		IRyRenderServices* renderServices, IRyTextureManager* textures, IRySceneManager* scene,
		SRyEventReceiver* receiver);
	//! Drops one reference of the technique lookup (its class lives with the effect system).
	void (*dropTechniqueLookup)(CRyEffectTechLookup* lookup);
};

//! The table stays the caller's and must outlive every engine manager; null removes it.
void rySetManagerFactories(const SRyManagerFactories* factories);
const SRyManagerFactories* ryGetManagerFactories();

#endif
