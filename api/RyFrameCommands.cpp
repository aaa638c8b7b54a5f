/*
 * Passes each script frame command straight to its frame-cycle function.
 */
#include "RyFrameCommands.h"

#include "RyFrameCycle.h"

void rySync()
{
	syncFrame();
}

void ryRenderDummy()
{
	renderDummyFrame();
}

void ryRenderSetDebug(irr::s32 value)
{
	setRenderDebugMode(value);
}
