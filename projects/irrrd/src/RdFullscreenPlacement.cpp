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
//! Whether the window, a child of the root window, is the topmost one shown there; nothing
//! when it is not the root's child.
enum class EOnTop
{
	Yes,
	No,
	NotAChildOfRoot,
};

EOnTop onTopOfRoot(Display* display, Window window)
{
	Window root = 0, parent = 0;
	Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
		return EOnTop::NotAChildOfRoot;
	// Windows that vanish in between answer with errors: only this question's come here.
	XSync(display, False);
	XErrorSeen = false;
	const XErrorHandler before = XSetErrorHandler(&noteXError);
	EOnTop onTop = EOnTop::NotAChildOfRoot;
	// Bottom to top: the first shown window from the top decides.
	for (unsigned i = count; i-- > 0 && onTop == EOnTop::NotAChildOfRoot;)
	{
		if (children[i] == window)
		{
			onTop = EOnTop::Yes;
			break;
		}
		XWindowAttributes attributes = {};
		XErrorSeen = false;
		if (XGetWindowAttributes(display, children[i], &attributes) && !XErrorSeen
			&& attributes.map_state == IsViewable && attributes.c_class == InputOutput)
			onTop = EOnTop::No;
	}
	XSync(display, False);
	XSetErrorHandler(before);
	if (children)
		XFree(children);
	return onTop;
}
} // namespace

bool rdIsWindowInFront(SDL_Window* window)
{
	if (!window)
		return false;
	const bool focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.window)
		return focused;
	Display* display = info.info.x11.display;
	if (windowManagerRuns(display))
		return focused;
	const EOnTop onTop = onTopOfRoot(display, info.info.x11.window);
	return onTop == EOnTop::NotAChildOfRoot ? focused : onTop == EOnTop::Yes;
}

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
