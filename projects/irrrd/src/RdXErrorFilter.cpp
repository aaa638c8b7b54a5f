#include "RdXErrorFilter.h"

#include "RyLog.h"

#include <algorithm>
#include <vector>

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace
{
struct SOwnWindow
{
	unsigned long id;
	bool forgotten; //!< gone, and no longer used by the engine
};

XErrorHandler Previous = nullptr;
Display* EngineDisplay = nullptr;
std::vector<SOwnWindow> OwnWindows; // one per install
bool Reported = false;

const SOwnWindow* ownWindow(unsigned long id)
{
	for (const SOwnWindow& window : OwnWindows)
		if (window.id == id)
			return &window;
	return nullptr;
}

// Requests whose answer SDL reads. Failed, they leave it garbage to act on, and each of its waits
// on a window starts with one (whether the window is mapped): their errors are never passed over
// for the engine's own window.
bool isQuestion(int request)
{
	switch (request)
	{
	case X_GetWindowAttributes:
	case X_GetGeometry:
	case X_QueryTree:
	case X_GetProperty:
	case X_QueryPointer:
	case X_TranslateCoords:
		return true;
	default:
		return false;
	}
}

Bool isAboutWindow(Display*, XEvent* event, XPointer window)
{
	return event->type != GenericEvent && event->xany.window == *reinterpret_cast<const Window*>(window);
}

int filterError(Display* display, XErrorEvent* error)
{
	if (display == EngineDisplay && error->error_code == BadWindow)
	{
		const SOwnWindow* own = ownWindow(error->resourceid);
		// SDL letting go of a window another program destroyed (its grabs, its input context,
		// the window itself): nothing reads or waits on what such requests answer.
		if (own && own->forgotten && !isQuestion(error->request_code))
			return 0;
		// Another client's window (a frame) can go between two of our requests about it; nothing
		// the engine needs comes of such a request.
		if (!own)
		{
			// Once: a window manager's frames come and go with every hide and show.
			if (!Reported)
				ryLog(RY_LOG_DEBUG, "X error passed over: BadWindow 0x%lx (request %d), a window already destroyed",
					error->resourceid, int(error->request_code));
			Reported = true;
			return 0;
		}
	}
	return Previous(display, error);
}
} // namespace

unsigned long rdInstallXErrorFilter(SDL_Window* window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.window)
		return 0;
	if (OwnWindows.empty())
	{
		EngineDisplay = info.info.x11.display;
		// Xlib answers its own default handler when none was set, never null.
		Previous = XSetErrorHandler(&filterError);
	}
	OwnWindows.push_back({ info.info.x11.window, false });
	return info.info.x11.window;
}

void rdRemoveXErrorFilter(unsigned long window)
{
	const auto found = std::find_if(OwnWindows.begin(), OwnWindows.end(),
		[&](const SOwnWindow& own) { return own.id == window; });
	if (found == OwnWindows.end())
		return;
	XSync(EngineDisplay, False);
	OwnWindows.erase(found);
	if (!OwnWindows.empty())
		return;
	// Only while still in front: a handler installed after ours chains to it, and stays.
	const XErrorHandler current = XSetErrorHandler(Previous);
	if (current != &filterError)
		XSetErrorHandler(current);
	EngineDisplay = nullptr;
}

bool rdIsXWindowDestroyed(const SDL_Event& event, unsigned long window)
{
	if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11 || !window)
		return false;
	const XEvent& x = event.syswm.msg->msg.x11.event;
	return x.type == DestroyNotify && x.xdestroywindow.window == window;
}

void rdForgetXWindow(unsigned long window)
{
	for (SOwnWindow& own : OwnWindows)
		if (own.id == window)
			own.forgotten = true;
	if (!EngineDisplay || !ownWindow(window))
		return;
	// The server deletes a destroyed window's properties after telling of its end, and tells of
	// each deletion; SDL would ask about the window for each, and the error would end the
	// process. Nothing can be learnt about a window that is gone: its events still queued go.
	Window id = window;
	XEvent dropped;
	while (XCheckIfEvent(EngineDisplay, &dropped, &isAboutWindow, reinterpret_cast<XPointer>(&id)))
		;
}
