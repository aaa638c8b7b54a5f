// X errors about windows that are already gone. A window manager destroys the frame it put round
// the engine's window when the window leaves full screen or is withdrawn, while SDL's event pump
// may still ask the server about that frame; Xlib's default handler would end the process on the
// BadWindow that comes back, without any clean-up. Those errors are passed over; every other
// one goes to the handler that was installed before.
#ifndef RD_X_ERROR_FILTER_H_INCLUDED
#define RD_X_ERROR_FILTER_H_INCLUDED

struct SDL_Window;

//! Puts the filter in front of the process's X error handler, for errors on the window's display
//! connection; false (and nothing done) when the window is not an X11 one. Call after SDL's video
//! subsystem started: SDL installs its own handler then and puts back the one before it when it
//! stops, which would drop a filter installed earlier. Installs nest.
bool rdInstallXErrorFilter(SDL_Window* window);
//! Undoes one install that returned true. The last one first waits for the server's answers to
//! every request sent, so that errors about them still meet the filter, then puts the handler
//! before it back. Call before SDL's video subsystem stops.
void rdRemoveXErrorFilter();

#endif
