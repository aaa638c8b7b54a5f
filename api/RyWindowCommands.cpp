#include "RyWindowCommands.h"
#include "RyEngineContext.h"
#include "RyLog.h"
#include "RyStopSignal.h"
#include "RyWindowUserTime.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SDL.h>

void* ryGetDriverWindow(irr::video::IVideoDriver* driver)
{
	if (!driver)
		return 0;
	return driver->getExposedVideoData().D3D9.HWnd;
}

// A window handle only means an SDL window while SDL's video part runs; a driver without a
// window (the library's null driver) leaves the slot zero.
void* ryGetEngineWindow()
{
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		return 0;
	return ryGetDriverWindow(ryGetEngineContext()->driver);
}

static SDL_Window* engineWindow()
{
	return static_cast<SDL_Window*>(ryGetEngineWindow());
}

// For a hide or a show, which wait on the window: SDL reads the X events waiting first, and when
// another program destroyed the window the device learns it from them, and has none any more.
static SDL_Window* liveEngineWindow()
{
	if (engineWindow())
		SDL_PumpEvents();
	return engineWindow();
}

void ryHideWindow()
{
	if (SDL_Window* window = liveEngineWindow())
		SDL_HideWindow(window);
}

void ryShowWindow()
{
	if (SDL_Window* window = liveEngineWindow())
	{
		// Hidden around a box the user answered just now: mapped with the user time of its last
		// key press, the window would be refused the focus (metacity).
		if (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN)
			rySetWindowUserTimeNow(window);
		SDL_ShowWindow(window);
		SDL_RestoreWindow(window);
		// A window manager forgets a withdrawn window's states, top-most among them, while SDL
		// keeps its flag and only tells the window manager when the flag changes: ask again.
		if (SDL_GetWindowFlags(window) & SDL_WINDOW_ALWAYS_ON_TOP)
		{
			SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
			SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
		}
	}
}

void ryRestoreWindow()
{
	if (irr::IrrlichtDevice* device = ryGetEngineContext()->device)
		device->restoreWindow();
}

// The device's own maximise and minimise are stubs; the window is asked directly.
void ryMaximizeWindow()
{
	if (SDL_Window* window = engineWindow())
		SDL_MaximizeWindow(window);
}

void ryMinimizeWindow()
{
	if (SDL_Window* window = engineWindow())
		SDL_MinimizeWindow(window);
}

int ryIsWindowActive()
{
	irr::IrrlichtDevice* device = ryGetEngineContext()->device;
	return device && device->isWindowActive() ? 1 : 0;
}

int ryWindowMode()
{
	irr::IrrlichtDevice* device = ryGetEngineContext()->device;
	return device && device->isFullscreen() ? 1 : 0;
}

// Scripts and the viewers loop on this: a stop signal ends them as closing the window does.
int ryRun()
{
	irr::IrrlichtDevice* device = ryGetEngineContext()->device;
	return device && !ryStopRequested() && device->run() ? 1 : 0;
}

void rySetWindowTopMost()
{
	if (SDL_Window* window = engineWindow())
		SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
}

void ryPlaySyncMarker()
{
	ryOutputDebugString("PLAYSYNC");
}
