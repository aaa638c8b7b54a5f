#include "RdXErrorFilter.h"

#include "RdXWaitRelease.h"
#include "RyLog.h"

#include <algorithm>
#include <vector>

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace
{
struct SOwnWindow
{
	unsigned long id;
	bool gone; //!< an error said it does not exist, or its DestroyNotify came
};

XErrorHandler Previous = nullptr;
Display* EngineDisplay = nullptr;
std::vector<SOwnWindow> OwnWindows; // one per install
bool Reported = false;

SOwnWindow* ownWindow(unsigned long id)
{
	for (SOwnWindow& window : OwnWindows)
		if (window.id == id)
			return &window;
	return nullptr;
}

Bool isAboutWindow(Display*, XEvent* event, XPointer window)
{
	return event->type != GenericEvent && event->xany.window == *reinterpret_cast<const Window*>(window);
}

// No X call in here: the error may be delivered from inside any Xlib call, which would not return.
int filterError(Display* display, XErrorEvent* error)
{
	if (rdIsXWaitReleaseDisplay(display))
		return 0;
	const bool noSuchWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
	if (display == EngineDisplay && noSuchWindow)
	{
		// The engine's own window is gone: whatever SDL asked or waits for next about it must not
		// hang, and the engine takes the mark as the window's close.
		if (SOwnWindow* own = ownWindow(error->resourceid))
		{
			own->gone = true;
			rdReleaseXWaits(own->id);
			return 0;
		}
		// Another client's window (a frame) can go between two of our requests about it; nothing
		// the engine needs comes of such a request.
		if (error->error_code == BadWindow)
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
		rdStartXWaitRelease(EngineDisplay);
	}
	OwnWindows.push_back({ info.info.x11.window, false });
	rdWatchXWindowEnd(info.info.x11.window);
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
	rdStopXWaitRelease();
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
	SOwnWindow* own = ownWindow(window);
	if (!own)
		return;
	own->gone = true;
	// The server deletes a destroyed window's properties after telling of its end, and tells of
	// each deletion; SDL would ask about the window for each and act on answers that never came.
	// Nothing can be learnt about a window that is gone: its events still queued go.
	Window id = window;
	XEvent dropped;
	while (XCheckIfEvent(EngineDisplay, &dropped, &isAboutWindow, reinterpret_cast<XPointer>(&id)))
		;
}

bool rdIsXWindowGone(unsigned long window)
{
	const SOwnWindow* own = ownWindow(window);
	return own && own->gone;
}
