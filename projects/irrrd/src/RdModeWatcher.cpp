#include "RdModeWatcher.h"

#include "RyLog.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace
{
struct SCrtcState
{
	RRCrtc crtc = 0;
	RRMode mode = 0;
	int x = 0, y = 0;
	unsigned width = 0, height = 0;
	Rotation rotation = RR_Rotate_0;
	std::vector<RROutput> outputs;
};

struct SScreenState
{
	int width = 0, height = 0, widthMm = 0, heightMm = 0;
	std::vector<SCrtcState> crtcs;
};

bool XErrorSeen = false;

int noteXError(Display*, XErrorEvent*)
{
	XErrorSeen = true;
	return 0;
}

//! The default screen's RandR state now; false when the server has no RandR.
bool readState(Display* display, SScreenState& state)
{
	int eventBase = 0, errorBase = 0;
	if (!XRRQueryExtension(display, &eventBase, &errorBase))
		return false;
	const int screen = DefaultScreen(display);
	XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, RootWindow(display, screen));
	if (!resources)
		return false;
	// The connection's own figures are the screen's at the time it was opened: each reading
	// opens one afresh.
	state.width = DisplayWidth(display, screen);
	state.height = DisplayHeight(display, screen);
	state.widthMm = DisplayWidthMM(display, screen);
	state.heightMm = DisplayHeightMM(display, screen);
	for (int i = 0; i < resources->ncrtc; ++i)
	{
		XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
		if (!info)
			continue;
		SCrtcState crtc;
		crtc.crtc = resources->crtcs[i];
		crtc.mode = info->mode;
		crtc.x = info->x;
		crtc.y = info->y;
		crtc.width = info->width;
		crtc.height = info->height;
		crtc.rotation = info->rotation;
		crtc.outputs.assign(info->outputs, info->outputs + info->noutput);
		state.crtcs.push_back(crtc);
		XRRFreeCrtcInfo(info);
	}
	XRRFreeScreenResources(resources);
	return true;
}

const SCrtcState* findCrtc(const SScreenState& state, RRCrtc crtc)
{
	for (const SCrtcState& each : state.crtcs)
		if (each.crtc == crtc)
			return &each;
	return nullptr;
}

//! Puts back the desktop's mode on each CRTC still at a mode of the player's size; the number
//! of CRTCs put back, -1 when the server refused.
int restore(Display* display, const SScreenState& desktop, unsigned playerWidth, unsigned playerHeight)
{
	SScreenState now;
	if (!readState(display, now))
		return 0;
	std::vector<const SCrtcState*> changed;
	for (const SCrtcState& before : desktop.crtcs)
	{
		const SCrtcState* current = findCrtc(now, before.crtc);
		if (current && current->mode != before.mode && current->mode != 0 && current->width == playerWidth
			&& current->height == playerHeight)
			changed.push_back(&before);
	}
	if (changed.empty())
		return 0;

	const Window root = DefaultRootWindow(display);
	XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
	if (!resources)
		return -1;
	XSetErrorHandler(&noteXError);
	// As SDL changes a mode: each CRTC off, the screen back at its size (which must hold every
	// CRTC on it), then each CRTC at its mode; nobody draws on the half-made screen in between.
	XGrabServer(display);
	bool refused = false;
	for (const SCrtcState* crtc : changed)
		refused = XRRSetCrtcConfig(display, resources, crtc->crtc, CurrentTime, 0, 0, 0, crtc->rotation, nullptr, 0)
				!= RRSetConfigSuccess
			|| refused;
	if (now.width != desktop.width || now.height != desktop.height)
		XRRSetScreenSize(display, root, desktop.width, desktop.height, desktop.widthMm, desktop.heightMm);
	for (const SCrtcState* crtc : changed)
	{
		std::vector<RROutput> outputs = crtc->outputs;
		refused = XRRSetCrtcConfig(display, resources, crtc->crtc, CurrentTime, crtc->x, crtc->y, crtc->mode,
					  crtc->rotation, outputs.data(), int(outputs.size()))
				!= RRSetConfigSuccess
			|| refused;
	}
	XUngrabServer(display);
	XSync(display, False);
	XRRFreeScreenResources(resources);
	return refused || XErrorSeen ? -1 : int(changed.size());
}

//! Waits until the player's end of standard input is closed.
void waitForPlayerEnd()
{
	char buffer[64];
	for (;;)
	{
		const ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
		if (got > 0 || (got < 0 && errno == EINTR))
			continue;
		return;
	}
}
} // namespace

bool rdIsModeWatcherRun(int argc, char** argv)
{
	return argc == 3 && std::strcmp(argv[0], RD_MODE_WATCHER_NAME) == 0
		&& std::strcmp(argv[1], RD_MODE_WATCHER_SWITCH) == 0;
}

int rdRunModeWatcher(int argc, char** argv)
{
	// Seen as what it is in ps, top and killall; the program it runs is the player's.
	prctl(PR_SET_NAME, RD_MODE_WATCHER_NAME);
	// The player may be gone before it reads the byte; a line to the terminal comes from a
	// process group of its own, which a terminal that stops background writers would stop.
	signal(SIGPIPE, SIG_IGN);
	signal(SIGTTOU, SIG_IGN);
	// Whatever else the player let its children have stays with the player.
	close_range(RD_MODE_WATCHER_READY_FD + 1, ~0u, 0);
	unsigned width = 0, height = 0;
	if (argc != 3 || std::sscanf(argv[2], "%ux%u", &width, &height) != 2)
		return 2;

	SScreenState desktop;
	Display* display = XOpenDisplay(nullptr);
	const bool read = display && readState(display, desktop);
	if (display)
		XCloseDisplay(display);
	if (!read)
	{
		ryLog(RY_LOG_WARN, "%s: cannot read the display's modes through RandR", RD_MODE_WATCHER_NAME);
		return 1;
	}
	const char ready = 1;
	const bool told = write(RD_MODE_WATCHER_READY_FD, &ready, 1) == 1;
	close(RD_MODE_WATCHER_READY_FD);
	if (!told)
		return 1;

	waitForPlayerEnd();
	// A display that ended with the player has no mode to give back.
	display = XOpenDisplay(nullptr);
	if (!display)
		return 0;
	const int restored = restore(display, desktop, width, height);
	XCloseDisplay(display);
	if (restored < 0)
	{
		ryLog(RY_LOG_WARN, "%s: the X server refused the desktop's display mode back", RD_MODE_WATCHER_NAME);
		return 1;
	}
	if (restored > 0)
		ryLog(RY_LOG_WARN, "%s: the player ended at its full-screen mode; the desktop has its mode back (%dx%d)",
			RD_MODE_WATCHER_NAME, desktop.width, desktop.height);
	return 0;
}
