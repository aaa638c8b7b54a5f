/*
 * Keeps one copy of the installed hooks and forwards each call through it; a missing hook answers
 * null or does nothing.
 */
#include "RyEngineHooks.h"

namespace
{
SRyEngineHooks Hooks = { nullptr, nullptr, nullptr };
}

void rySetEngineHooks(const SRyEngineHooks* hooks)
{
	Hooks = hooks ? *hooks : SRyEngineHooks{ nullptr, nullptr, nullptr };
}

irr::IrrlichtDevice* ryEngineDevice()
{
	return Hooks.getDevice ? Hooks.getDevice() : nullptr;
}

void ryEngineHideWindow()
{
	if (Hooks.hideWindow)
		Hooks.hideWindow();
}

void ryEngineShowWindow()
{
	if (Hooks.showWindow)
		Hooks.showWindow();
}
