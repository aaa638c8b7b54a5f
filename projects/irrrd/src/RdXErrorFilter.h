// X errors about windows that are already gone. A window manager destroys the frame it put round
// the engine's window when the window leaves full screen or is withdrawn, while SDL's event pump
// may still ask the server about that frame; Xlib's default handler would end the process on the
// BadWindow that comes back, without any clean-up. Those errors are passed over; every other
// one goes to the handler that was installed before.
//
// An error about the engine's own window is not passed over: SDL waits on that window (a hide
// waits for its unmapping, a show for its mapping), and a wait on a window that is gone would
// never end. Each such wait starts with a question about the window, so the handler before (SDL's,
// then Xlib's, which ends the process) takes the error first. Another program may destroy the
// engine's window: the engine learns it from the window's DestroyNotify and stops using the
// window. What SDL still does to let go of it (its grabs, its input context, destroying it in
// turn) may then fail quietly; a question about it is still reported.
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
//! The engine knows the window is gone and no longer uses it: the errors of letting go of it are
//! passed over, and its events still queued are dropped.
void rdForgetXWindow(unsigned long window);

#endif
