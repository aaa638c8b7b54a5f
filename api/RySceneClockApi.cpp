/*
 * Thin forwarders that set the engine scene manager's frame rate, start time and current time, and
 * flag a camera transition on the renderer manager's last-frame info. Each call does nothing when
 * the manager it needs is absent.
 */
#include "RySceneClockApi.h"

#include "IRyLastFrameInfo.h"
#include "IRyManager.h"
#include "IRyRendererManager.h"
#include "IRySceneManager.h"
#include "RyApiServices.h"
#include "RyEngineContext.h"

namespace
{
IRySceneManager* engineScene()
{
	return ryApiSceneManager();
}
} // namespace

void rySetSceneFrameRate(irr::f32 framesPerSecond)
{
	if (IRySceneManager* scene = engineScene())
		scene->setFrameRate(framesPerSecond);
}

void rySetSceneStartTime(irr::u32 ms)
{
	if (IRySceneManager* scene = engineScene())
		scene->setSceneStartTime(ms);
}

void rySetSceneTime(irr::u32 ms)
{
	if (IRySceneManager* scene = engineScene())
		scene->setSceneTime(ms);
}

void ryMarkCameraTransition()
{
	IRyManager* manager = ryGetManager();
	IRyRendererManager* renderers = manager ? manager->getRendererManager() : nullptr;
	if (renderers)
		renderers->getLastFrameInfo()->setCameraTransition();
}
