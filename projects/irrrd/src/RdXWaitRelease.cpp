#include "RdXWaitRelease.h"

#include "RyLog.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <X11/Xlib.h>

namespace
{
enum class EMessage : unsigned long
{
	Watch,
	Gone,
};

struct SMessage
{
	EMessage kind;
	unsigned long window;
};

Display* Engine = nullptr;
Display* Own = nullptr;
//! Unmapped, on the engine's connection, which takes its structure events.
Window Relay = 0;
//! Messages to the thread; closing the write end stops it.
int Pipe[2] = { -1, -1 };
// Never destroyed at exit: Xlib ends the process from its handler of a lost connection while the
// thread runs, and the destructor of a thread not joined would abort the process on its way out.
std::thread* Thread = nullptr;

// Held by the thread while it is inside Xlib, and by a fork from its start to its end: a child
// forked without exec that uses Xlib (SDL's box) never inherits a lock the thread held.
std::mutex InXlib;

void holdXlibForFork()
{
	InXlib.lock();
}

void releaseXlibAfterFork()
{
	InXlib.unlock();
}

void post(EMessage kind, unsigned long window)
{
	if (Pipe[1] < 0 || !window)
		return;
	const SMessage message = { kind, window };
	// Whole or not at all, this small; the write end never blocks, and a full pipe already holds
	// news enough for every wait.
	while (write(Pipe[1], &message, sizeof(message)) < 0 && errno == EINTR)
		;
}

void announce(Display* own, Window relay, Window gone)
{
	XEvent unmap = {};
	unmap.xunmap.type = UnmapNotify;
	unmap.xunmap.event = relay;
	unmap.xunmap.window = gone;
	XEvent map = {};
	map.xmap.type = MapNotify;
	map.xmap.event = relay;
	map.xmap.window = gone;
	XSendEvent(own, relay, False, StructureNotifyMask, &unmap);
	XSendEvent(own, relay, False, StructureNotifyMask, &map);
	XFlush(own);
}

void run(Display* own, Window relay, int messages)
{
	for (;;)
	{
		{
			const std::lock_guard<std::mutex> inXlib(InXlib);
			while (XPending(own) > 0)
			{
				XEvent event;
				XNextEvent(own, &event);
				if (event.type == DestroyNotify)
					announce(own, relay, event.xdestroywindow.window);
			}
		}
		pollfd ready[2] = { { messages, POLLIN, 0 }, { ConnectionNumber(own), POLLIN, 0 } };
		if (poll(ready, 2, -1) < 0)
		{
			if (errno == EINTR)
				continue;
			return;
		}
		if (!(ready[0].revents & (POLLIN | POLLHUP)))
			continue;
		SMessage message;
		const ssize_t got = read(messages, &message, sizeof(message));
		if (got == 0 || (got < 0 && errno != EINTR))
			return;
		if (got != sizeof(message))
			continue;
		const std::lock_guard<std::mutex> inXlib(InXlib);
		if (message.kind == EMessage::Watch)
		{
			XSelectInput(own, message.window, StructureNotifyMask);
			XFlush(own);
		}
		else
			announce(own, relay, message.window);
	}
}
} // namespace

bool rdStartXWaitRelease(Display* engine)
{
	if (Engine)
		return Engine == engine;
	Display* own = XOpenDisplay(DisplayString(engine));
	if (!own || pipe2(Pipe, O_CLOEXEC) != 0)
	{
		ryLog(RY_LOG_WARN, "X wait release: no connection of its own; a wait on a destroyed window may not end");
		if (own)
			XCloseDisplay(own);
		Pipe[0] = Pipe[1] = -1;
		return false;
	}
	fcntl(Pipe[1], F_SETFL, O_NONBLOCK);
	static const bool forkGuarded =
		pthread_atfork(&holdXlibForFork, &releaseXlibAfterFork, &releaseXlibAfterFork) == 0;
	static_cast<void>(forkGuarded);
	XSetWindowAttributes attributes = {};
	attributes.event_mask = StructureNotifyMask;
	attributes.override_redirect = True;
	Relay = XCreateWindow(engine, DefaultRootWindow(engine), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
		CWEventMask | CWOverrideRedirect, &attributes);
	// The relay exists before anything is sent to it from the other connection.
	XSync(engine, False);
	Engine = engine;
	Own = own;
	Thread = new std::thread(run, own, Relay, Pipe[0]);
	return true;
}

void rdStopXWaitRelease()
{
	if (!Engine)
		return;
	close(Pipe[1]);
	Pipe[1] = -1;
	Thread->join();
	delete Thread;
	Thread = nullptr;
	close(Pipe[0]);
	Pipe[0] = -1;
	XCloseDisplay(Own);
	Own = nullptr;
	XDestroyWindow(Engine, Relay);
	Relay = 0;
	Engine = nullptr;
}

void rdWatchXWindowEnd(unsigned long window)
{
	post(EMessage::Watch, window);
}

void rdReleaseXWaits(unsigned long window)
{
	post(EMessage::Gone, window);
}

bool rdIsXWaitReleaseDisplay(const Display* display)
{
	return display && display == Own;
}
