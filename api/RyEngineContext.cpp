/*
 * Keeps the single engine context and the current manager as file statics, and hands the
 * foundation its hooks.
 */
#include "RyEngineContext.h"
#include "RyEngineHooks.h"
#include "RyWindowCommands.h"

static SRyEngineContext EngineContext;
static IRyManager* Manager = nullptr;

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
	// contextDevice reads the field on each call, so the hook sees a device made after it was
	// installed.
	const SRyEngineHooks hooks = { contextDevice, ryHideWindow, ryShowWindow };
	rySetEngineHooks(&hooks);
}

IRyManager* ryGetManager()
{
	return Manager;
}

void rySetManager(IRyManager* manager)
{
	Manager = manager;
}
