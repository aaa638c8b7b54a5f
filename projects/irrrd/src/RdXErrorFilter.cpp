#include "RdXErrorFilter.h"

#include "RyLog.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace
{
XErrorHandler Previous = nullptr;
Display* EngineDisplay = nullptr;
int Installs = 0;
bool Reported = false;

int filterError(Display* display, XErrorEvent* error)
{
	// Another client's window (a frame) can go between two of our requests about it; nothing
	// the engine needs comes of such a request.
	if (display == EngineDisplay && error->error_code == BadWindow)
	{
		// Once: a window manager's frames come and go with every hide and show.
		if (!Reported)
			ryLog(RY_LOG_DEBUG, "X error passed over: BadWindow 0x%lx (request %d), a window already destroyed",
				error->resourceid, int(error->request_code));
		Reported = true;
		return 0;
	}
	return Previous(display, error);
}
} // namespace

bool rdInstallXErrorFilter(SDL_Window* window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return false;
	if (Installs++ == 0)
	{
		EngineDisplay = info.info.x11.display;
		// Xlib answers its own default handler when none was set, never null.
		Previous = XSetErrorHandler(&filterError);
	}
	return true;
}

void rdRemoveXErrorFilter()
{
	if (Installs == 0 || --Installs > 0)
		return;
	XSync(EngineDisplay, False);
	// Only while still in front: a handler installed after ours chains to it, and stays.
	const XErrorHandler current = XSetErrorHandler(Previous);
	if (current != &filterError)
		XSetErrorHandler(current);
	EngineDisplay = nullptr;
}
