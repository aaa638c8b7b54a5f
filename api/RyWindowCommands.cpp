#include "RyWindowCommands.h"
#include "RyEngineContext.h"

#include <IVideoDriver.h>
#include <SDL.h>

void* ryGetDriverWindow(irr::video::IVideoDriver* driver)
{
	if (!driver)
		return 0;
	return driver->getExposedVideoData().D3D9.HWnd;
}

// A window handle only means an SDL window while SDL's video part runs; a driver without a
// window (the library's null driver) leaves the slot zero.
static SDL_Window* engineWindow()
{
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		return 0;
	return static_cast<SDL_Window*>(ryGetDriverWindow(ryGetEngineContext()->driver));
}

void ryHideWindow()
{
	if (SDL_Window* window = engineWindow())
		SDL_HideWindow(window);
}

void ryShowWindow()
{
	if (SDL_Window* window = engineWindow())
	{
		SDL_ShowWindow(window);
		SDL_RestoreWindow(window);
	}
}
