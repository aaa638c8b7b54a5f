#include "RyFrameCycleHooks.h"

#include "Ry2DQueue.h"
#include "RyActiveCameraEffects.h"
#include "RyEngineContext.h"
#include "RyFrameCycle.h"
#include "RyScreenCommands.h"

namespace
{
// Each reader fetches the context again on every call, so the frame cycle sees its current values.
const SRyEngineRenderSettings* contextRenderSettings()
{
	return &ryGetEngineContext()->renderSettings;
}

bool contextLightPrePass()
{
	return ryGetEngineContext()->lightPrePass != 0;
}

bool contextAntialias()
{
	return ryGetEngineContext()->antialias != 0;
}
} // namespace

void ryInstallFrameCycleHooks()
{
	// The initializers are positional, so their order must match the fields of SRyFrameCycleHooks.
	const SRyFrameCycleHooks hooks = { contextRenderSettings, contextLightPrePass, contextAntialias,
		ryGetBackdropColor, ryDraw2DQueue, ryClear2DQueue, ryGetActiveCameraEffects };
	rySetFrameCycleHooks(&hooks);
}
