#include "RySystem.h"

#include "IRyEffectManager.h"
#include "IRyManager.h"
#include "IRyResourceManager.h"
#include "IRyVideoDriverExt.h"
#include "MyEventReceiver.h"
#include "RyEngineContext.h"
#include "RyEngineServices.h"
#include "RyEventReceiver.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RyFrameCycle.h"
#include "RyShaderFolders.h"

using namespace irr;

namespace
{
// The engine's own effects, each resolved through the asset folders; false with the text of the
// first that fails.
bool initUtilityEffects(IRyResourceManager* resources, const char** failure)
{
	auto resolved = [](const char* name) { return core::stringc(ryFilePathKnownLocation(name)); };
	if (!resources->initEffectCubeMapToLatLong(resolved("cubemaptolatlong.hlsl")))
		*failure = "fails to init cubemaptolatlong.hlsl";
	else if (!resources->initEffectReflectionMapFilter(resolved("ReflectionMapFilter.hlsl")))
		*failure = "fails to init ReflectionMapFilter.hlsl";
	else if (!resources->initRenderProbes(resolved("UVWrite.hlsl"), resolved("RenderProbesCopy.hlsl")))
		*failure = "fails to init RenderProbes";
	else if (!resources->initEffectSphericalHarmonicsProbes(resolved("Harmonics.hlsl")))
		*failure = "fails to init Harmonics.hlsl";
	else
		return true;
	return false;
}

// The field from its cache, or from the noise volume (cached when the files are our own).
bool initCurlNoise(IRyResourceManager* resources, const char** failure)
{
	// Under the data folder as every other engine file (an empty data folder means the current
	// folder, never the file-system root).
	const core::stringc cachePath = ryDataDirJoin("curlNoise3D.cache");
	if (ryFileExist(cachePath.c_str()))
	{
		if (resources->loadCurlNoise(cachePath))
			return true;
		*failure = "fails to init curl noise from file cache";
		return false;
	}
	if (!resources->createCurlNoiseFromImage(ryFilePathKnownLocation("NoiseVolume.dds")))
	{
		*failure = "fails to init curl noise";
		return false;
	}
	if (!ryIsFilesystemArchive() && !resources->saveCurlNoise(cachePath))
		ryLog(RY_LOG_ERROR, "failed to save %s", cachePath.c_str());
	return true;
}
} // namespace

int ryIrrlicht()
{
	IrrlichtDevice* device = ryGetEngineContext()->device;
	ryInstallEngineServices();
	IRyManager* manager = device ? createRyManager(device) : nullptr;
	if (!manager)
	{
		ryFormatStartupError("fails to createRyManager");
		return 1;
	}
	rySetManager(manager);

	ryStartShaderFolders(manager->getGPUProgrammingServices());
	IRyEffectManager* effects = manager->getEffectManager();
	effects->addTextureFolder(ryDataDirJoin("textures"));
	if (ryIsFilesystemArchive())
		effects->addIncludeFolder("");
	// Effects of a scene or of the script live in folders of their own, yet include the
	// renderer's shared headers ("RyPostQuad.fxh" and the surface headers).
	const core::array<io::path>& includes = ryGetShaderIncludeFolders();
	for (u32 i = 0; i < includes.size(); ++i)
		effects->addIncludeFolder(includes[i]);

	if (setupRenderers(device, manager) != 0)
	{
		ryFormatStartupError("fails to init render");
		ryShutdownManager();
		return 1;
	}

	const char* failure = nullptr;
	IRyVideoDriverExt* ext = manager->getVideoDriverExt();
	if (!ext || !ext->supportsFeature(ERDF_COMPILE_SHADER))
		ryLog(RY_LOG_WARN, "ryIrrlicht: Initialization of the effects/shaders for the engine disabled for this driver type");
	else if (!initUtilityEffects(manager->getResourceManager(), &failure))
	{
		ryFormatStartupError("%s", failure);
		ryShutdownManager();
		return 1;
	}
	if (!initCurlNoise(manager->getResourceManager(), &failure))
	{
		ryFormatStartupError("%s", failure);
		ryShutdownManager();
		return 1;
	}
	rySetChainedReceiver(manager->getEventReceiver());
	return 0;
}

void ryShutdownManager()
{
	IRyManager* manager = ryGetManager();
	if (!manager)
		return;
	releaseRenderers();
	rySetChainedReceiver(nullptr);
	ryStopShaderFolders();
	delete manager;
	rySetManager(nullptr);
}
