// X errors about windows that are already gone. A window manager destroys the frame it put round
// the engine's window when the window leaves full screen or is withdrawn, while SDL's event pump
// may still ask the server about that frame; Xlib's default handler would end the process on the
// BadWindow that comes back, without any clean-up. Those errors are passed over.
//
// Another program may destroy the engine's own window at any moment, and SDL learns it from an
// error before it reads the window's DestroyNotify, if at all. SDL's handler would restore the
// display mode from inside the error's delivery (X calls there never return) and then end the
// process. So an error saying the engine's window does not exist is the news that it is gone: the
// window is marked gone, the waits SDL may start on it are released (RdXWaitRelease.h), and the
// error goes no further. The engine ends as on a close and restores the display mode on its way
// out. Every other error goes to the handler that was installed before.
#ifndef RD_X_ERROR_FILTER_H_INCLUDED
#define RD_X_ERROR_FILTER_H_INCLUDED

struct SDL_Window;
union SDL_Event;

//! Puts the filter in front of the process's X error handler, for errors on the window's display
//! connection; the window's X ID, or 0 (and nothing done) when the window is not an X11 one.
//! Call after SDL's video subsystem started: SDL installs its own handler then and puts back the
//! one before it when it stops, which would drop a filter installed earlier. Installs nest.
unsigned long rdInstallXErrorFilter(SDL_Window* window);
//! Undoes the install that returned window. It first waits for the server's answers to every
//! request sent, so that errors about them still meet the filter; the last one then puts the
//! handler before it back. Call after destroying the window, before SDL's video subsystem stops.
void rdRemoveXErrorFilter(unsigned long window);

//! True when the event (an SDL_SYSWMEVENT; SDL sends them once enabled) is the X server's word
//! that the window was destroyed.
bool rdIsXWindowDestroyed(const SDL_Event& event, unsigned long window);
//! The engine learnt from the window's DestroyNotify that it is gone: it is marked gone, and its
//! events still queued are dropped.
void rdForgetXWindow(unsigned long window);
//! True once the window is known to be gone, from an error about it or its DestroyNotify.
bool rdIsXWindowGone(unsigned long window);

#endif
