/*
 * Supplies the engine manager with makers for its upper services, then installs them together with
 * the scene services, the render-probe maker and the frame-cycle hooks. Each maker returns a new
 * object built with new. The technique lookup is released through its own drop hook rather than
 * deleted, so its reference count decides when it goes.
 */
#include "RyEngineServices.h"

#include "CRdD3D12Driver.h"
#include "CRyEffectManager.h"
#include "CRyEffectTechLookup.h"
#include "CRyRdVideoDriverExt.h"
#include "CRyRendererManager.h"
#include "CRySceneDrawList.h"
#include "CRySceneManager.h"
#include "CRySurfaceManager.h"
#include "IRyRenderProbes.h"
#include "RyFrameCycleHooks.h"
#include "RyManagerFactories.h"
#include "RySceneServicesInstall.h"

#include <IrrlichtDevice.h>

using namespace irr;

namespace
{
IRyVideoDriverExt* createVideoDriverExt(IrrlichtDevice* device)
{
	// A stock null driver reports the same driver type as the engine's own: only the engine's
	// driver gets its extension.
	if (!dynamic_cast<video::CRdD3D12Driver*>(device->getVideoDriver()))
		return nullptr;
	// The extension is built on the whole device, not just its driver.
	return new CRyRdVideoDriverExt(device);
}

IRySceneManager* createSceneManager(IrrlichtDevice* device, IRyManager* manager)
{
	return new CRySceneManager(device, manager);
}

IRySurfaceManager* createSurfaceManager(IrrlichtDevice* device)
{
	return new CRySurfaceManager(device);
}

IRyRendererManager* createRendererManager(IrrlichtDevice* device, IRyManager* manager)
{
	return new CRyRendererManager(device, manager);
}

CRyEffectTechLookup* createTechniqueLookup()
{
	return new CRyEffectTechLookup();
}

IRySceneDrawList* createSceneDrawList(IrrlichtDevice* device)
{
	return new CRySceneDrawList(device);
}

IRyEffectManager* createEffectManager(IrrlichtDevice* device, IRyVideoDriverExt* ext, IRyGPUProgrammingServices* services,
	CRyEffectTechLookup* lookup, IRyRendererManager* renderers, IRyRenderServices* renderServices,
	IRyTextureManager* textures, IRySceneManager* scene, SRyEventReceiver* receiver)
{
	// Every service the effect manager works with is passed in by the caller; this maker creates
	// none of them.
	return new CRyEffectManager(device, ext, services, lookup, renderers, renderServices, textures, scene, receiver);
}

void dropTechniqueLookup(CRyEffectTechLookup* lookup)
{
	// drop rather than delete, so a lookup still grabbed elsewhere survives.
	lookup->drop();
}

// Brace initialisation is positional, so this order has to match the members of
// SRyManagerFactories.
const SRyManagerFactories Factories = { createVideoDriverExt, createSceneManager, createSurfaceManager,
	createRendererManager, createTechniqueLookup, createSceneDrawList, createEffectManager, dropTechniqueLookup };
} // namespace

void ryInstallEngineServices()
{
	ryInstallSceneServices();
	rySetManagerFactories(&Factories);
	rySetRenderProbesMaker(ryMakeRenderProbes);
	ryInstallFrameCycleHooks();
}
