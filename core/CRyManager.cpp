/*
 * Builds and tears down the engine's managers around one Irrlicht device. The constructor makes
 * them in dependency order from the factory set installed beforehand with rySetManagerFactories,
 * reporting through its success flag and stopping at the first failure; createRyManager then
 * deletes the half-built manager, which works because every member starts null and deleting null
 * does nothing. The destructor deletes in roughly reverse order, so each manager goes before what
 * it was given. The getters hand out members without adding references.
 */
#include "CRyManager.h"

#include "CRyGPUProgrammingServices.h"
#include "CRyImageLoaderHDR.h"
#include "CRyImageLoaderPNG.h"
#include "CRyMeshManipulator.h"
#include "CRyNullVideoDriverExt.h"
#include "CRyRenderServices.h"
#include "CRyResourceManager.h"
#include "CRyTextureManager.h"
#include "IRyEffectManager.h"
#include "IRyRendererManager.h"
#include "IRySceneDrawList.h"
#include "IRySceneManager.h"
#include "IRySurfaceManager.h"
#include "RyEventReceiver.h"
#include "RyLog.h"
#include "RyManagerFactories.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

using namespace irr;

namespace
{
// Not owned; each manager copies this pointer at construction and uses it again in its destructor,
// so the set must outlive every manager made from it.
const SRyManagerFactories* InstalledFactories = nullptr;

//! Hands a new loader to the driver, which keeps its own reference.
bool addImageLoader(video::IVideoDriver* driver, video::IImageLoader* loader)
{
	if (!loader)
		return false;
	driver->addExternalImageLoader(loader);
	// The creator's reference is dropped once the driver holds one, so the driver decides the
	// loader's lifetime.
	loader->drop();
	return true;
}
} // namespace

void rySetManagerFactories(const SRyManagerFactories* factories)
{
	InstalledFactories = factories;
}

const SRyManagerFactories* ryGetManagerFactories()
{
	return InstalledFactories;
}

CRyManager::CRyManager(IrrlichtDevice* device, bool* success)
	: Device(nullptr), Logger(nullptr), Factories(InstalledFactories), EventReceiver(nullptr),
	  GPUProgrammingServices(nullptr), EffectManager(nullptr), TechniqueLookup(nullptr), SceneManager(nullptr),
	  TextureManager(nullptr), SurfaceManager(nullptr), RendererManager(nullptr), RenderServices(nullptr),
	  VideoDriverExt(nullptr), ResourceManager(nullptr), SceneDrawList(nullptr)
{
	*success = false;
	// The logger is attached before anything can fail so every error below is logged; the pointer
	// is kept so the destructor clears that same logger.
	ryAttachEngineLogger(device);
	Logger = ryEngineLogger;
	Device = device;
	if (!Factories)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyManager: the engine's services are not installed");
		return;
	}

	EventReceiver = new SRyEventReceiver();
	video::IVideoDriver* driver = device->getVideoDriver();
	// The engine's own driver reports type 0; a stock null driver reports 0 as well but is not
	// the engine's driver, which the extension maker tells apart and refuses.
	if (driver->getDriverType() == video::EDT_NULL)
		VideoDriverExt = Factories->createVideoDriverExt(device);
	// Either way the services below get a non-null extension: the null one is used when the driver
	// is not type 0 or the maker refuses it.
	if (!VideoDriverExt)
		VideoDriverExt = new CRyNullVideoDriverExt(device);
	GPUProgrammingServices = new CRyGPUProgrammingServices(device, VideoDriverExt);
	SceneManager = Factories->createSceneManager(device, this);
	SurfaceManager = Factories->createSurfaceManager(device);
	RendererManager = Factories->createRendererManager(device, this);
	TechniqueLookup = Factories->createTechniqueLookup();
	SceneDrawList = Factories->createSceneDrawList(device);
	bool servicesUp = false;
	RenderServices = new CRyRenderServices(device, VideoDriverExt, SceneDrawList, TechniqueLookup, &servicesUp);
	// A render-services failure leaves success false; whatever was made so far is freed by the
	// destructor.
	if (!servicesUp)
		return;

	TextureManager = new CRyTextureManager(device, VideoDriverExt, RenderServices);
	EffectManager = Factories->createEffectManager(device, VideoDriverExt, GPUProgrammingServices, TechniqueLookup,
		RendererManager, RenderServices, TextureManager, SceneManager, EventReceiver);
	ResourceManager = new CRyResourceManager(device, EffectManager, RenderServices);
	// Loader creation fails only when the maker returns null, and either failure leaves success
	// false.
	if (!addImageLoader(driver, createRyImageLoaderHDR(driver)))
		return;
	if (!addImageLoader(driver, createRyImageLoaderPNG(driver)))
		return;
	*success = true;
}

CRyManager::~CRyManager()
{
	delete ResourceManager;
	delete EffectManager;
	delete TextureManager;
	delete RenderServices;
	delete SceneDrawList;
	// The technique lookup goes back through the factory set that made it rather than being
	// deleted here.
	if (TechniqueLookup)
		Factories->dropTechniqueLookup(TechniqueLookup);
	delete RendererManager;
	delete SurfaceManager;
	delete SceneManager;
	delete GPUProgrammingServices;
	delete VideoDriverExt;
	delete EventReceiver;
	// Scratch is freed and the logger cleared last, so the deletions above can still log.
	CRyMeshManipulator::freeScratch();
	ryClearEngineLogger(Logger);
}

IRyGPUProgrammingServices* CRyManager::getGPUProgrammingServices()
{
	return GPUProgrammingServices;
}

IRyTextureManager* CRyManager::getTextureManager()
{
	return TextureManager;
}

IRyRenderServices* CRyManager::getRenderServices()
{
	return RenderServices;
}

IRyResourceManager* CRyManager::getResourceManager()
{
	return ResourceManager;
}

video::E_DRIVER_TYPE CRyManager::getVideoDriverType()
{
	return Device->getVideoDriver()->getDriverType();
}

IRyManager* createRyManager(IrrlichtDevice* device)
{
	bool success = false;
	CRyManager* manager = new CRyManager(device, &success);
	if (!success)
	{
		delete manager;
		return nullptr;
	}
	return manager;
}
