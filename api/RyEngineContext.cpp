#include "RyEngineContext.h"
#include "RyEngineHooks.h"
#include "RyWindowCommands.h"

static SRyEngineContext EngineContext;

SRyEngineContext* ryGetEngineContext()
{
	return &EngineContext;
}

static irr::IrrlichtDevice* contextDevice()
{
	return EngineContext.device;
}

void ryInstallEngineHooks()
{
	const SRyEngineHooks hooks = { contextDevice, ryHideWindow, ryShowWindow };
	rySetEngineHooks(&hooks);
}
