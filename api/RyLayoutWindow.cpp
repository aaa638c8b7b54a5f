#include "RyLayoutWindow.h"
#include "RyWindowCommands.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const size_t LayoutTitleLength = 80;

// The window's title: the window manager's UTF-8 name when set, else the plain one.
std::string windowTitle(Display* display, Window window)
{
	std::string title;
	Atom type = None;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
	const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
	if (XGetWindowProperty(display, window, netName, 0, LayoutTitleLength, False, utf8, &type, &format, &count,
			&after, &data) == Success && data && type == utf8 && format == 8)
		title.assign(reinterpret_cast<const char*>(data), count);
	if (data)
		XFree(data);
	if (!title.empty())
		return title;
	char* name = nullptr;
	if (XFetchName(display, window, &name) && name)
	{
		title = name;
		XFree(name);
	}
	return title;
}

// The top-level windows: the window manager's client list when it keeps one, else the root's
// children (no window manager).
std::vector<Window> topLevelWindows(Display* display)
{
	std::vector<Window> windows;
	const Window root = DefaultRootWindow(display);
	Atom type = None;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
	if (XGetWindowProperty(display, root, clientList, 0, 1 << 16, False, XA_WINDOW, &type, &format, &count, &after,
			&data) == Success && data && type == XA_WINDOW && format == 32)
	{
		// Format 32 properties come back as longs.
		const unsigned long* ids = reinterpret_cast<const unsigned long*>(data);
		windows.assign(ids, ids + count);
	}
	if (data)
		XFree(data);
	if (!windows.empty())
		return windows;
	Window rootReturn = 0, parent = 0;
	Window* children = nullptr;
	unsigned int childCount = 0;
	if (XQueryTree(display, root, &rootReturn, &parent, &children, &childCount) && children)
	{
		windows.assign(children, children + childCount);
		XFree(children);
	}
	return windows;
}
} // namespace

bool ryIsLayoutWindowTitle(const char* title)
{
	if (!title)
		return false;
	const std::string read(title, strnlen(title, LayoutTitleLength));
	auto has = [&](const char* word) { return read.find(word) != std::string::npos; };
	return has("LightWave") && has("NewTek") && has("Layout") && !has(".exe");
}

int ryAttachToLayoutWindow()
{
	SDL_Window* window = static_cast<SDL_Window*>(ryGetEngineWindow());
	if (!window)
		return -1;
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return -1;
	Display* display = info.info.x11.display;
	const Window engine = info.info.x11.window;
	for (Window candidate : topLevelWindows(display))
	{
		if (candidate == engine || !ryIsLayoutWindowTitle(windowTitle(display, candidate).c_str()))
			continue;
		XSetTransientForHint(display, engine, candidate);
		// Done when the server has it: a flush only sends it, and the server may still answer
		// other clients (the window manager, Layout) from the window's hint of before.
		XSync(display, False);
		return 0;
	}
	return -1;
}
