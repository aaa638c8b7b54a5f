/*
 * Finds the engine's X11 window through SDL, reads where the X server has placed it, and picks the
 * RandR monitor it overlaps most as its display. coversItsDisplay stores both rectangles in
 * m_placed and m_display, and askAgain reuses them for its log line and, with no window manager,
 * as the area to cover, so it depends on a coversItsDisplay call before it. A window that is not
 * X11 falls back to SDL's input focus for isInFront and counts as covering its display.
 */
#include "RdFullscreenPlacement.h"

#include "RdWindowInFront.h"
#include "RyLog.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace
{
//! The window's X display and ID; false when it is no X11 window.
bool x11WindowOf(SDL_Window* window, Display*& display, Window& x11)
{
	SDL_SysWMinfo info;
	// SDL_GetWindowWMInfo requires the version field to be filled in before the call.
	SDL_VERSION(&info.version);
	if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.window)
		return false;
	display = info.info.x11.display;
	x11 = info.info.x11.window;
	return true;
}

//! The area of the monitor the rectangle overlaps most, the first one when it overlaps none; the
//! whole screen's where RandR tells of no monitors (before its version 1.5).
SDL_Rect monitorUnder(Display* display, const SDL_Rect& rectangle)
{
	const Window root = DefaultRootWindow(display);
	const int screen = DefaultScreen(display);
	// The whole default screen is the answer when RandR is missing or too old to list monitors.
	SDL_Rect best = { 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen) };
	int event = 0, error = 0, major = 0, minor = 0;
	// Only RandR 1.5 and later provide XRRGetMonitors.
	if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor)
		|| (major == 1 && minor < 5))
		return best;
	int count = 0;
	XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
	// Starting at -1 lets the first monitor win even with no overlap; ties keep the earlier one.
	// Example: a 1920x1080 window at 0,0 over monitors 1920x1080+0+0 and 1280x1024+1920+0 overlaps
	// 2073600 and 0 pixels, so the first is taken.
	long bestOverlap = -1;
	for (int i = 0; i < count; ++i)
	{
		const SDL_Rect monitor = { monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height };
		SDL_Rect overlap;
		// The product is formed in long to keep large monitor areas from overflowing int.
		const long area = SDL_IntersectRect(&rectangle, &monitor, &overlap) ? long(overlap.w) * overlap.h : 0;
		if (area > bestOverlap)
		{
			best = monitor;
			bestOverlap = area;
		}
	}
	if (monitors)
		XRRFreeMonitors(monitors);
	return best;
}
} // namespace

bool rdCoverDisplayWithoutWindowManager(SDL_Window* window, const SDL_Rect& area)
{
	Display* display = nullptr;
	Window x11 = 0;
	if (!x11WindowOf(window, display, x11) || area.w <= 0 || area.h <= 0)
		return false;
	const bool covered = rdCoverAreaWhenInFront(display, x11, area.x, area.y, unsigned(area.w), unsigned(area.h));
	// XSync sends the move and waits for the server, so the placement is done before the caller
	// goes on.
	XSync(display, False);
	return covered;
}

bool CRdFullscreenWindow::isShownFullscreen()
{
	const Uint32 flags = SDL_GetWindowFlags(m_window);
	return (flags & SDL_WINDOW_FULLSCREEN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

bool CRdFullscreenWindow::isInFront()
{
	Display* display = nullptr;
	Window x11 = 0;
	if (!x11WindowOf(m_window, display, x11))
		return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
	return rdIsWindowInFront(display, x11);
}

bool CRdFullscreenWindow::coversItsDisplay()
{
	Display* display = nullptr;
	Window x11 = 0;
	if (!x11WindowOf(m_window, display, x11))
		return true;
	XWindowAttributes attributes = {};
	Window child = 0;
	// A window another program destroyed meanwhile is the error filter's news; it is left alone.
	if (!XGetWindowAttributes(display, x11, &attributes)
		|| !XTranslateCoordinates(display, x11, DefaultRootWindow(display), 0, 0, &m_placed.x, &m_placed.y, &child))
		return true;
	m_placed.w = attributes.width;
	m_placed.h = attributes.height;
	m_display = monitorUnder(display, m_placed);
	// True only when position and size both match exactly.
	return SDL_RectEquals(&m_placed, &m_display);
}

void CRdFullscreenWindow::askAgain()
{
	ryLog(RY_LOG_INFO, "DeviceManager: the full-screen window is at %dx%d+%d+%d, its display at %dx%d+%d+%d; asking for "
		"full screen again", m_placed.w, m_placed.h, m_placed.x, m_placed.y, m_display.w, m_display.h, m_display.x,
		m_display.y);
	Display* display = nullptr;
	Window x11 = 0;
	if (x11WindowOf(m_window, display, x11) && !rdWindowManagerRuns(display))
	{
		rdCoverAreaWhenInFront(display, x11, m_display.x, m_display.y, unsigned(m_display.w), unsigned(m_display.h));
		XSync(display, False);
		return;
	}
	// Masking with the desktop flag keeps whichever kind of full screen was set, exclusive or
	// desktop, for the second call.
	const Uint32 fullscreen = SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
	SDL_SetWindowFullscreen(m_window, 0);
	SDL_SetWindowFullscreen(m_window, fullscreen);
}
