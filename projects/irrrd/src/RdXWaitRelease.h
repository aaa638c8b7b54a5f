// Ends SDL's waits on a window that another program destroyed. SDL hides and shows a window by
// asking whether it is mapped, asking the server to unmap or map it, and then waiting for the
// server's UnmapNotify or MapNotify about it with no time limit. Once the window is gone the
// question fails (its answer is left unset, so either branch may be taken) and no such event
// will ever come: the wait would never end.
//
// A thread of its own, on a connection of its own, sends one UnmapNotify and one MapNotify naming
// the window to the engine's connection each time it is told the window is gone: by an X error
// about the window (every wait follows a question about the window, and its request fails too),
// and by the window's DestroyNotify on its own connection (a window manager that was asked to map
// the window and never could). The events go through a small unmapped window of the engine's
// connection: SDL's event pump takes them for that window's and passes over them, while a wait
// matches them by the window they name. A fork waits until the thread is out of Xlib: SDL's box
// is a child that uses Xlib without an exec, and must not inherit a lock the thread held.
#ifndef RD_X_WAIT_RELEASE_H_INCLUDED
#define RD_X_WAIT_RELEASE_H_INCLUDED

struct _XDisplay;

//! Starts the thread for the engine's display connection; false (and one log line) when it
//! cannot, the engine then goes without.
bool rdStartXWaitRelease(_XDisplay* engine);
//! Stops the thread and closes what it opened; the engine's connection stays.
void rdStopXWaitRelease();
//! Watches the window for its end.
void rdWatchXWindowEnd(unsigned long window);
//! Tells that the window is gone. Makes no X call and takes no lock: safe in an X error handler.
void rdReleaseXWaits(unsigned long window);
//! True for the thread's own connection: its errors are its own business.
bool rdIsXWaitReleaseDisplay(const _XDisplay* display);

#endif
