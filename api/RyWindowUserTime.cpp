#include "RyWindowUserTime.h"

#include "RyLog.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
struct SStamp
{
	Window window;
	Atom property;
	Time time; //!< 0 until the server's word of the change is found
};

// Notes the time of the stamp's PropertyNotify and takes no event out of the queue: SDL's pump
// reads them all.
Bool noteStamp(Display*, XEvent* event, XPointer arg)
{
	SStamp* stamp = reinterpret_cast<SStamp*>(arg);
	if (event->type == PropertyNotify && event->xproperty.window == stamp->window
		&& event->xproperty.atom == stamp->property)
		stamp->time = event->xproperty.time;
	return False;
}
} // namespace

bool rySetWindowUserTimeNow(SDL_Window* window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return false;
	Display* display = info.info.x11.display;
	SStamp stamp = { info.info.x11.window, XInternAtom(display, "_RYNO_TIMESTAMP", False), 0 };
	// The server's time comes only with its events. An empty append changes nothing, yet the
	// window's PropertyNotify (SDL listens for them on its connection) carries the time; the round
	// trip puts it in the queue.
	XChangeProperty(display, stamp.window, stamp.property, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
	XSync(display, False);
	XEvent unused;
	XCheckIfEvent(display, &unused, &noteStamp, reinterpret_cast<XPointer>(&stamp));
	if (!stamp.time)
	{
		ryLog(RY_LOG_WARN, "The window's user time is left as it is: the X server sent no time");
		return false;
	}
	const Atom userTime = XInternAtom(display, "_NET_WM_USER_TIME", False);
	const unsigned long time = stamp.time; // format 32 goes as longs
	XChangeProperty(display, stamp.window, userTime, XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<const unsigned char*>(&time), 1);
	XFlush(display);
	return true;
}
