/*
 * Each getter asks ryGetManager for the running manager and forwards to its matching accessor,
 * answering null rather than dereferencing when no manager is set; the accessor's own answer, null
 * included, passes through unchanged.
 */
#include "RyApiServices.h"

#include "IRyManager.h"
#include "RyEngineContext.h"

IRySceneManager* ryApiSceneManager()
{
	IRyManager* manager = ryGetManager();
	return manager ? manager->getSceneManager() : nullptr;
}

IRySurfaceManager* ryApiSurfaceManager()
{
	IRyManager* manager = ryGetManager();
	return manager ? manager->getSurfaceManager() : nullptr;
}

IRyTextureManager* ryApiTextureManager()
{
	IRyManager* manager = ryGetManager();
	return manager ? manager->getTextureManager() : nullptr;
}

IRyEffectManager* ryApiEffectManager()
{
	IRyManager* manager = ryGetManager();
	return manager ? manager->getEffectManager() : nullptr;
}
