// Which window is in front, as the X server has it at the moment of asking: under a window
// manager the window with the focus (the active window when the focus is on nothing in
// particular), with none (an X server started with xinit) the topmost window shown on the screen;
// override-redirect windows (menus, tooltips, notifications) do not count. At most one window is
// in front at a time, whichever client asks, so every full-screen player and its display mode
// watcher decide by the same test and never both believe they are in front.
//
// Works on any connection: the player's (SDL's) and its watcher's own.
#ifndef RD_WINDOW_IN_FRONT_H_INCLUDED
#define RD_WINDOW_IN_FRONT_H_INCLUDED

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <X11/Xlib.h>

//! True when a window manager of today's kind runs: the root window names a window of its own
//! that names itself. The root's mark outlives a window manager that ended; its window does not.
bool rdWindowManagerRuns(Display* display);

//! True when the window is the one in front; false also when it is gone or unknown (0).
bool rdIsWindowInFront(Display* display, Window window);

//! With no window manager, moves and sizes the window to the area (in the screen's pixels) when
//! it is the one in front, and never raises it: a window below another's stays where it is. True
//! when it covers the area now; false under a window manager or when the window is not in front.
bool rdCoverAreaWhenInFront(Display* display, Window window, int x, int y, unsigned width, unsigned height);

#endif
