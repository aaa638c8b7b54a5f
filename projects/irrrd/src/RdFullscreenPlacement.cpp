#include "RdFullscreenPlacement.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
bool XErrorSeen = false;

int noteXError(Display*, XErrorEvent*)
{
	XErrorSeen = true;
	return 0;
}

//! The window the property names, 0 without one.
Window windowProperty(Display* display, Window window, Atom property)
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	Window value = 0;
	if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
			== Success
		&& data && type == XA_WINDOW && format == 32 && count == 1)
		value = Window(reinterpret_cast<const long*>(data)[0]);
	if (data)
		XFree(data);
	return value;
}

//! True when a window manager of today's kind runs: the root window names a window of its own
//! that names itself. The root's mark outlives a window manager that ended; its window does not.
bool windowManagerRuns(Display* display)
{
	const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
	const Window supporting = windowProperty(display, DefaultRootWindow(display), check);
	if (!supporting)
		return false;
	// Errors of earlier requests still go to the handler in place; only this question's come here.
	XSync(display, False);
	XErrorSeen = false;
	const XErrorHandler before = XSetErrorHandler(&noteXError);
	const Window self = windowProperty(display, supporting, check);
	XSync(display, False);
	XSetErrorHandler(before);
	return !XErrorSeen && self == supporting;
}
} // namespace

void rdCoverDisplayWithoutWindowManager(SDL_Window* window, const SDL_Rect& area)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.window)
		return;
	if (area.w <= 0 || area.h <= 0)
		return;
	Display* display = info.info.x11.display;
	if (windowManagerRuns(display))
		return;
	XMoveResizeWindow(display, info.info.x11.window, area.x, area.y, unsigned(area.w), unsigned(area.h));
	XRaiseWindow(display, info.info.x11.window);
	XSync(display, False);
}
