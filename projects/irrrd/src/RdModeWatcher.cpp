#include "RdModeWatcher.h"

#include "RdDesktopModeRecord.h"
#include "RdWindowInFront.h"
#include "RyLog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace
{
bool XErrorSeen = false;

int noteXError(Display*, XErrorEvent*)
{
	XErrorSeen = true;
	return 0;
}

//! True when a request since the last call failed.
bool failedSinceLastAsked(Display* display)
{
	XSync(display, False);
	const bool failed = XErrorSeen;
	XErrorSeen = false;
	return failed;
}

//! The CRTC's width and height on the screen: its mode's, turned with it.
void rotatedSize(const XRRModeInfo& mode, Rotation rotation, unsigned long& width, unsigned long& height)
{
	const bool turned = rotation & (RR_Rotate_90 | RR_Rotate_270);
	width = turned ? mode.height : mode.width;
	height = turned ? mode.width : mode.height;
}

const XRRModeInfo* findModeInfo(const XRRScreenResources* resources, RRMode mode)
{
	for (int i = 0; i < resources->nmode; ++i)
		if (resources->modes[i].id == mode)
			return &resources->modes[i];
	return nullptr;
}

//! A mark no other start of a watcher has: random, and never 0. Without the kernel's randomness,
//! the process's ID and the time of its start in nanoseconds, which no other start shares either.
uint64_t newHolderMark()
{
	uint64_t mark = 0;
	if (getrandom(&mark, sizeof(mark), GRND_NONBLOCK) != ssize_t(sizeof(mark)))
	{
		struct timespec now = {};
		clock_gettime(CLOCK_BOOTTIME, &now);
		mark = (uint64_t(getpid()) << 40) ^ (uint64_t(now.tv_sec) * 1000000000ULL + uint64_t(now.tv_nsec));
	}
	return mark ? mark : 1;
}

unsigned refreshOf(const XRRModeInfo& mode)
{
	const double dots = double(mode.hTotal) * double(mode.vTotal);
	return dots > 0 ? unsigned(double(mode.dotClock) / dots + 0.5) : 0;
}

class CModeWatcher
{
public:
	CModeWatcher(Display* display, const SRdWantedMode& wanted)
		: display(display), root(DefaultRootWindow(display)), wanted(wanted), player(Window(wanted.window))
	{
		recordAtom = XInternAtom(display, RD_DESKTOP_MODE_PROPERTY, False);
		holderAtom = XInternAtom(display, RD_MODE_HOLDER_PROPERTY, False);
		activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
	}

	//! Makes the holder window and enters it in the record, taking what the display shows as the
	//! desktop's mode unless it is at a configuration a player set; false when the server has no
	//! RandR.
	bool start()
	{
		int eventBase = 0, errorBase = 0;
		if (!XRRQueryExtension(display, &eventBase, &errorBase))
			return false;
		XSetWindowAttributes attributes = {};
		self.window = XCreateWindow(display, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
		self.mark = newHolderMark();
		const long mark[2] = { long(self.mark >> 32), long(self.mark & 0xffffffffU) };
		XChangeProperty(display, self.window, holderAtom, XA_CARDINAL, 32, PropModeReplace,
			reinterpret_cast<const unsigned char*>(mark), 2);
		// Every change of the record, of the active window and of the windows on the root comes
		// as an event: a player that gave the desktop its mode back while this one is in front,
		// and the player's window coming to the front, are seen at once.
		XSelectInput(display, root, PropertyChangeMask | SubstructureNotifyMask);
		if (failedSinceLastAsked(display))
			return false;
		// The player's window: its focus, and its end, after which X may give its ID to another's.
		if (player)
		{
			XSelectInput(display, player, FocusChangeMask | StructureNotifyMask);
			if (failedSinceLastAsked(display))
				player = 0;
		}
		SServerHold hold(display);
		SRdScreenConfig now;
		unsigned long time = 0;
		if (!readConfig(now, time))
			return false;
		// A record that cannot be read leaves a fresh one.
		SRdDesktopModeRecord record;
		if (readRecord(record))
			keepLiveHolders(record);
		followDesktop(record, now, time);
		record.holders.push_back(self);
		writeRecord(record);
		return true;
	}

	//! The player's window is shown full screen: its mode, at once when it is in front, else once
	//! it comes there.
	SRdModeAnswer onTake()
	{
		shownFullscreen = true;
		backgrounded = false;
		return reported(takeMode(true, false));
	}

	//! The player's window is hidden, minimised or gone: the desktop's mode back, and the player's
	//! not again before the next take.
	SRdModeAnswer onGiveBack()
	{
		shownFullscreen = false;
		return reported(giveBack(false));
	}

	//! The player let its window go behind another: the desktop's mode back, the player's again
	//! once the window has left the front and comes back to it.
	SRdModeAnswer onToBackground() { return reported(giveBack(true)); }

	//! Something that may change which window is in front, or the record (recordTouched),
	//! happened: the player's mode is set when its window came to the front, or when it is in front
	//! and another player gave the desktop its mode back since.
	void reconsider(bool recordTouched)
	{
		if (shownFullscreen && takeMode(false, recordTouched).changed)
			changedUnreported = true;
	}

	//! Sets the player's mode on its display when it is in front, unless the display is at the
	//! configuration this player set already. Asked (by the player), it is set whatever the display
	//! shows; else only when the window just came to the front, or while the display is at the
	//! desktop's mode as a player gave it back, nobody having changed it since (the user's own
	//! change stands). Only a change of the record can give the desktop its mode back.
	SRdModeAnswer takeMode(bool asked, bool recordTouched)
	{
		if (!asked && !mayTake(recordTouched))
			return SRdModeAnswer();
		SServerHold hold(display);
		const bool inFront = playerInFront();
		const bool cameToFront = inFront && !wasInFront;
		wasInFront = inFront;
		if (!inFront)
			backgrounded = false;
		if (!asked && (!inFront || backgrounded || (!cameToFront && !recordTouched)))
			return SRdModeAnswer();
		SRdScreenConfig now;
		unsigned long time = 0;
		if (!readConfig(now, time))
			return SRdModeAnswer();
		SRdDesktopModeRecord record;
		// Deleted by another client: what the display shows now is all there is to go by.
		if (!readRecord(record))
			record.holders.push_back(self);
		if (!asked && !cameToFront && !record.atGivenBackConfig(time))
			return SRdModeAnswer();
		followDesktop(record, now, time);
		const SRdCrtcConfig* crtc = playerCrtc(now);
		if (!crtc)
			return SRdModeAnswer();
		SRdScreenConfig target = now;
		if (!setMode(target, crtc->crtc))
		{
			ryLog(RY_LOG_WARN, "%s: the display has no mode of %ux%u", RD_MODE_WATCHER_NAME, wanted.width, wanted.height);
			return SRdModeAnswer();
		}
		// The mode is there, for when the player comes to the front.
		if (!inFront)
			return answerFor(*crtc, false);
		if (record.setter == self && record.atPlayerConfig(time))
		{
			coverDisplay(*crtc);
			return answerFor(*crtc, true);
		}
		if (!change(now, target))
		{
			ryLog(RY_LOG_WARN, "%s: the X server refused the display mode %ux%u", RD_MODE_WATCHER_NAME, wanted.width,
				wanted.height);
			return SRdModeAnswer();
		}
		SRdScreenConfig after;
		if (!readConfig(after, time))
			return SRdModeAnswer();
		record.playerTime = time;
		record.setter = self;
		record.givenBackTime = 0;
		writeRecord(record);
		const SRdCrtcConfig* set = after.find(crtc->crtc);
		if (set)
			coverDisplay(*set);
		SRdModeAnswer answer = set ? answerFor(*set, true) : SRdModeAnswer();
		answer.changed = !sameConfig(now, after);
		return answer;
	}

	//! Gives the desktop its mode back if the display is still at the configuration this player
	//! set. To the background, the player's mode is not set again while it stays in front.
	SRdModeAnswer giveBack(bool toBackground)
	{
		SServerHold hold(display);
		const bool inFront = playerInFront();
		wasInFront = inFront;
		backgrounded = toBackground && inFront;
		SRdScreenConfig now;
		unsigned long time = 0;
		SRdDesktopModeRecord record;
		if (!readConfig(now, time) || !readRecord(record))
			return SRdModeAnswer();
		const bool ours = record.setter == self && record.atPlayerConfig(time);
		if (ours)
		{
			if (!restore(now, record))
				return SRdModeAnswer();
			readConfig(now, time);
			markGivenBack(record, time);
			writeRecord(record);
		}
		const SRdCrtcConfig* crtc = playerCrtc(now);
		SRdModeAnswer answer = crtc ? answerFor(*crtc, inFront) : SRdModeAnswer();
		answer.done = 1;
		answer.changed = ours;
		answer.front = inFront;
		return answer;
	}

	//! The player is gone: the desktop gets its mode back when the display is still at the
	//! configuration the player set, or at that of a player gone before whose watcher went with
	//! it; the record goes with the last holder. True when the desktop's mode came back here.
	bool end(bool& refused)
	{
		refused = false;
		SServerHold hold(display);
		SRdScreenConfig now;
		unsigned long time = 0;
		SRdDesktopModeRecord record;
		if (!readConfig(now, time) || !readRecord(record))
			return false;
		record.holders.erase(std::remove(record.holders.begin(), record.holders.end(), self), record.holders.end());
		keepLiveHolders(record);
		const bool setterGone = record.setter == self
			|| std::find(record.holders.begin(), record.holders.end(), record.setter) == record.holders.end();
		bool restored = false;
		if (record.atPlayerConfig(time) && setterGone)
		{
			refused = !restore(now, record);
			restored = !refused;
			if (restored && readConfig(now, time))
				markGivenBack(record, time);
		}
		if (record.holders.empty())
			XDeleteProperty(display, root, recordAtom);
		else
			writeRecord(record);
		XDestroyWindow(display, self.window);
		self = SRdHolder();
		return restored;
	}

	//! Takes the X events that came, also those that come while it acts on them; a change of
	//! which window may be in front, or of the record, is followed.
	void followEvents()
	{
		while (XPending(display) > 0)
		{
			bool touched = false, recordTouched = false;
			while (XPending(display) > 0)
			{
				XEvent event;
				XNextEvent(display, &event);
				touched = concernsThePlayer(event) || touched;
				recordTouched = recordTouched
					|| (event.type == PropertyNotify && event.xproperty.window == root
						&& event.xproperty.atom == recordAtom);
			}
			if (touched)
				reconsider(recordTouched);
		}
	}

	int connection() const { return ConnectionNumber(display); }

	long desktopWidth() const { return lastDesktop.width; }
	long desktopHeight() const { return lastDesktop.height; }

private:
	//! Holds the X server from construction to destruction: no other client acts in between.
	struct SServerHold
	{
		explicit SServerHold(Display* display) : display(display) { XGrabServer(display); }
		~SServerHold()
		{
			XUngrabServer(display);
			XSync(display, False);
		}
		Display* display;
	};

	//! The default screen's configuration now, and RandR's time of its last change.
	bool readConfig(SRdScreenConfig& config, unsigned long& time)
	{
		XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
		if (!resources)
			return false;
		const int screen = DefaultScreen(display);
		config = SRdScreenConfig();
		// The connection's own figures are the screen's at the time it was opened.
		int minWidth = 0, minHeight = 0;
		XRRGetScreenSizeRange(display, root, &minWidth, &minHeight, &maxWidth, &maxHeight);
		Window rootBack = 0;
		int x = 0, y = 0;
		unsigned width = 0, height = 0, border = 0, depth = 0;
		XGetGeometry(display, root, &rootBack, &x, &y, &width, &height, &border, &depth);
		config.width = long(width);
		config.height = long(height);
		// Millimetres as the connection knew them, scaled to the size now: RandR gives no reading.
		const long openedWidth = DisplayWidth(display, screen), openedHeight = DisplayHeight(display, screen);
		config.widthMm = openedWidth > 0 ? DisplayWidthMM(display, screen) * config.width / openedWidth : 0;
		config.heightMm = openedHeight > 0 ? DisplayHeightMM(display, screen) * config.height / openedHeight : 0;
		for (int i = 0; i < resources->ncrtc; ++i)
		{
			XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
			if (!info)
				continue;
			SRdCrtcConfig crtc;
			crtc.crtc = resources->crtcs[i];
			crtc.mode = info->mode;
			crtc.x = info->x;
			crtc.y = info->y;
			crtc.width = info->width;
			crtc.height = info->height;
			crtc.rotation = info->rotation;
			crtc.outputs.assign(info->outputs, info->outputs + info->noutput);
			config.crtcs.push_back(crtc);
			XRRFreeCrtcInfo(info);
		}
		time = resources->timestamp;
		XRRFreeScreenResources(resources);
		return !failedSinceLastAsked(display);
	}

	bool readRecord(SRdDesktopModeRecord& record)
	{
		Atom type = 0;
		int format = 0;
		unsigned long count = 0, after = 0;
		unsigned char* data = nullptr;
		bool read = false;
		if (XGetWindowProperty(display, root, recordAtom, 0, 65536, False, XA_CARDINAL, &type, &format, &count,
				&after, &data) == Success
			&& data && type == XA_CARDINAL && format == 32 && after == 0)
			read = rdDecodeDesktopModeRecord(reinterpret_cast<const long*>(data), count, record);
		if (data)
			XFree(data);
		if (read)
			lastDesktop = record.desktop;
		return read;
	}

	void writeRecord(const SRdDesktopModeRecord& record)
	{
		const std::vector<long> items = rdEncodeDesktopModeRecord(record);
		XChangeProperty(display, root, recordAtom, XA_CARDINAL, 32, PropModeReplace,
			reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
		lastDesktop = record.desktop;
	}

	//! What the display shows while it is not at a configuration a player set is the desktop's
	//! own, whoever set it: the record follows it.
	static void followDesktop(SRdDesktopModeRecord& record, const SRdScreenConfig& now, unsigned long time)
	{
		if (record.atPlayerConfig(time))
			return;
		record.desktop = now;
		record.setter = SRdHolder();
		record.playerTime = 0;
	}

	//! The desktop has its mode back from a player, at the configuration time given.
	static void markGivenBack(SRdDesktopModeRecord& record, unsigned long time)
	{
		record.setter = SRdHolder();
		record.playerTime = 0;
		record.givenBackTime = time;
	}

	//! Leaves only the holders whose window is still there with their mark: a holder's window goes
	//! with its watcher's connection, and X may have given its ID to a window of another's since.
	void keepLiveHolders(SRdDesktopModeRecord& record)
	{
		std::vector<SRdHolder> live;
		for (const SRdHolder& each : record.holders)
			if (each == self || isLiveHolder(each))
				live.push_back(each);
		record.holders = live;
	}

	bool isLiveHolder(const SRdHolder& holder)
	{
		Atom type = 0;
		int format = 0;
		unsigned long count = 0, after = 0;
		unsigned char* data = nullptr;
		failedSinceLastAsked(display);
		const int got = XGetWindowProperty(display, Window(holder.window), holderAtom, 0, 2, False, XA_CARDINAL, &type,
			&format, &count, &after, &data);
		uint64_t mark = 0;
		if (got == Success && data && type == XA_CARDINAL && format == 32 && count == 2 && after == 0)
		{
			const long* halves = reinterpret_cast<const long*>(data);
			mark = (uint64_t(uint32_t(halves[0])) << 32) | uint64_t(uint32_t(halves[1]));
		}
		if (data)
			XFree(data);
		return !failedSinceLastAsked(display) && mark != 0 && mark == holder.mark;
	}

	//! True when the event may change which window is in front, or is a change of the record.
	//! The player's window destroyed is forgotten: X may give its ID to another window later.
	bool concernsThePlayer(const XEvent& event)
	{
		switch (event.type)
		{
		case PropertyNotify:
			return event.xproperty.window == root
				&& (event.xproperty.atom == recordAtom || event.xproperty.atom == activeAtom);
		case DestroyNotify:
			if (player && event.xdestroywindow.window == player)
			{
				player = 0;
				playerGone = true;
			}
			return true;
		case MapNotify:
		case UnmapNotify:
		case ConfigureNotify:
		case CirculateNotify:
		case ReparentNotify:
		case FocusIn:
		case FocusOut:
			return true;
		default:
			return false;
		}
	}

	//! Whether a change that is not the player's asking may set its mode, looked at without holding
	//! the server: most window events change nothing for a player, and a player behind others sees
	//! them all. Decided again while holding it.
	bool mayTake(bool recordTouched)
	{
		if (!playerInFront())
		{
			wasInFront = false;
			backgrounded = false;
			return false;
		}
		return !backgrounded && (recordTouched || !wasInFront);
	}

	//! Whether the player is in front, asked of the server now; without its window's ID, the
	//! player's own word (its last command) stands for it.
	bool playerInFront()
	{
		if (!player)
			return !playerGone && wanted.window == 0 && shownFullscreen;
		const bool inFront = rdIsWindowInFront(display, player);
		// An error about the player's window came here too: it is gone, which the answer says.
		failedSinceLastAsked(display);
		return inFront;
	}

	//! With no window manager, the player's window over the CRTC's area, when it is in front.
	void coverDisplay(const SRdCrtcConfig& crtc)
	{
		if (!player)
			return;
		rdCoverAreaWhenInFront(display, player, int(crtc.x), int(crtc.y), unsigned(crtc.width), unsigned(crtc.height));
		failedSinceLastAsked(display);
	}

	//! The answer carries what the watcher changed on its own since the last one.
	SRdModeAnswer reported(SRdModeAnswer answer)
	{
		answer.changed = answer.changed || changedUnreported;
		changedUnreported = false;
		return answer;
	}

	//! The active CRTC at the player's display's corner, else the first active one.
	const SRdCrtcConfig* playerCrtc(const SRdScreenConfig& config) const
	{
		const SRdCrtcConfig* first = nullptr;
		for (const SRdCrtcConfig& crtc : config.crtcs)
		{
			if (crtc.mode == 0 || crtc.outputs.empty())
				continue;
			if (crtc.x == wanted.x && crtc.y == wanted.y)
				return &crtc;
			if (!first)
				first = &crtc;
		}
		return first;
	}

	static bool sameConfig(const SRdScreenConfig& one, const SRdScreenConfig& other)
	{
		if (one.width != other.width || one.height != other.height || one.crtcs.size() != other.crtcs.size())
			return false;
		for (const SRdCrtcConfig& crtc : one.crtcs)
		{
			const SRdCrtcConfig* same = other.find(crtc.crtc);
			if (!same || !same->sameSetting(crtc))
				return false;
		}
		return true;
	}

	static SRdModeAnswer answerFor(const SRdCrtcConfig& crtc, bool inFront)
	{
		SRdModeAnswer answer;
		answer.done = 1;
		answer.front = inFront;
		answer.x = int32_t(crtc.x);
		answer.y = int32_t(crtc.y);
		answer.width = int32_t(crtc.width);
		answer.height = int32_t(crtc.height);
		return answer;
	}

	//! Puts the wanted mode on the CRTC in config, the screen's size made to hold every CRTC;
	//! false when the CRTC's output has no such mode.
	bool setMode(SRdScreenConfig& config, unsigned long crtcId)
	{
		SRdCrtcConfig* crtc = nullptr;
		for (SRdCrtcConfig& each : config.crtcs)
			if (each.crtc == crtcId)
				crtc = &each;
		if (!crtc)
			return false;
		XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
		if (!resources)
			return false;
		XRROutputInfo* output = XRRGetOutputInfo(display, resources, RROutput(crtc->outputs.front()));
		const XRRModeInfo* best = nullptr;
		for (int i = 0; output && i < output->nmode; ++i)
		{
			const XRRModeInfo* mode = findModeInfo(resources, output->modes[i]);
			unsigned long width = 0, height = 0;
			if (mode)
				rotatedSize(*mode, Rotation(crtc->rotation), width, height);
			if (!mode || width != wanted.width || height != wanted.height)
				continue;
			const auto distance = [&](const XRRModeInfo* m) { return std::abs(int(refreshOf(*m)) - int(wanted.refresh)); };
			if (!best || (wanted.refresh && distance(mode) < distance(best)))
				best = mode;
		}
		if (best)
		{
			crtc->mode = best->id;
			rotatedSize(*best, Rotation(crtc->rotation), crtc->width, crtc->height);
		}
		if (output)
			XRRFreeOutputInfo(output);
		XRRFreeScreenResources(resources);
		if (!best)
			return false;
		long width = 0, height = 0;
		growToHoldCrtcs(config, width, height);
		scaleMillimetres(config, width, height);
		return true;
	}

	//! Grows the size until it holds every CRTC that is on.
	static void growToHoldCrtcs(const SRdScreenConfig& config, long& width, long& height)
	{
		for (const SRdCrtcConfig& each : config.crtcs)
			if (each.mode != 0)
			{
				width = std::max(width, each.x + long(each.width));
				height = std::max(height, each.y + long(each.height));
			}
	}

	void scaleMillimetres(SRdScreenConfig& config, long width, long height) const
	{
		if (config.width > 0 && config.height > 0)
		{
			config.widthMm = config.widthMm * width / config.width;
			config.heightMm = config.heightMm * height / config.height;
		}
		config.width = width;
		config.height = height;
	}

	//! Gives every CRTC the record's desktop knows its desktop setting back, and the screen its
	//! size.
	bool restore(const SRdScreenConfig& now, const SRdDesktopModeRecord& record)
	{
		SRdScreenConfig target = now;
		for (SRdCrtcConfig& crtc : target.crtcs)
			if (const SRdCrtcConfig* desktop = record.desktop.find(crtc.crtc))
				crtc = *desktop;
		long width = record.desktop.width, height = record.desktop.height;
		growToHoldCrtcs(target, width, height);
		target.width = width;
		target.height = height;
		target.widthMm = record.desktop.widthMm;
		target.heightMm = record.desktop.heightMm;
		return change(now, target);
	}

	//! Changes the display from now to target; when the server refuses, puts it back as it was,
	//! since a CRTC may have been left off on the way.
	bool change(const SRdScreenConfig& now, const SRdScreenConfig& target)
	{
		if (apply(now, target))
			return true;
		SRdScreenConfig half;
		unsigned long time = 0;
		if (readConfig(half, time))
			apply(half, now);
		return false;
	}

	//! Changes the display from now to target: each CRTC that changes off, the screen at its new
	//! size (which must hold every CRTC on it), then each at its new setting. Called with the
	//! server held: nobody draws on the half-made screen in between.
	bool apply(const SRdScreenConfig& now, const SRdScreenConfig& target)
	{
		XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
		if (!resources)
			return false;
		std::vector<const SRdCrtcConfig*> changed;
		for (const SRdCrtcConfig& crtc : target.crtcs)
		{
			const SRdCrtcConfig* before = now.find(crtc.crtc);
			if (before && !before->sameSetting(crtc))
				changed.push_back(&crtc);
		}
		bool refused = false;
		for (const SRdCrtcConfig* crtc : changed)
			refused = XRRSetCrtcConfig(display, resources, RRCrtc(crtc->crtc), CurrentTime, 0, 0, 0,
						  Rotation(crtc->rotation), nullptr, 0)
					!= RRSetConfigSuccess
				|| refused;
		if ((target.width != now.width || target.height != now.height) && target.width >= 1 && target.height >= 1
			&& target.width <= maxWidth && target.height <= maxHeight)
			XRRSetScreenSize(display, root, int(target.width), int(target.height), int(target.widthMm),
				int(target.heightMm));
		for (const SRdCrtcConfig* crtc : changed)
		{
			if (crtc->mode == 0)
				continue;
			std::vector<RROutput> outputs(crtc->outputs.begin(), crtc->outputs.end());
			refused = XRRSetCrtcConfig(display, resources, RRCrtc(crtc->crtc), CurrentTime, int(crtc->x),
						  int(crtc->y), RRMode(crtc->mode), Rotation(crtc->rotation), outputs.data(),
						  int(outputs.size()))
					!= RRSetConfigSuccess
				|| refused;
		}
		XRRFreeScreenResources(resources);
		return !failedSinceLastAsked(display) && !refused;
	}

	Display* display;
	Window root;
	SRdWantedMode wanted;
	Atom recordAtom = 0, holderAtom = 0, activeAtom = 0;
	SRdHolder self; //!< this watcher's holder
	Window player; //!< the player's window; 0 when unknown or gone
	bool playerGone = false; //!< the player's window was destroyed
	bool shownFullscreen = false; //!< the player's last word: its window is shown full screen
	bool backgrounded = false; //!< it went to the background while in front, and is in front still
	bool wasInFront = false; //!< the player was in front when the watcher last looked
	bool changedUnreported = false; //!< the watcher changed the display on its own since its last answer
	int maxWidth = INT_MAX, maxHeight = INT_MAX;
	SRdScreenConfig lastDesktop;
};

bool answer(const SRdModeAnswer& answer)
{
	for (;;)
	{
		const ssize_t written = write(RD_MODE_WATCHER_ANSWER_FD, &answer, sizeof(answer));
		if (written == ssize_t(sizeof(answer)))
			return true;
		if (written < 0 && errno == EINTR)
			continue;
		return false;
	}
}

//! The player's next command; 0 once the player is gone (its end of standard input closed).
char nextCommand()
{
	for (;;)
	{
		char command = 0;
		const ssize_t got = read(STDIN_FILENO, &command, 1);
		if (got == 1)
			return command;
		if (got < 0 && errno == EINTR)
			continue;
		return 0;
	}
}
} // namespace

bool rdFormatWantedMode(const SRdWantedMode& wanted, char* text, unsigned size)
{
	const int written = std::snprintf(text, size, "%ux%u@%u%+d%+d:%lu", wanted.width, wanted.height, wanted.refresh,
		wanted.x, wanted.y, wanted.window);
	return written > 0 && unsigned(written) < size;
}

bool rdParseWantedMode(const char* text, SRdWantedMode& wanted)
{
	SRdWantedMode read;
	int end = 0;
	if (!text
		|| std::sscanf(text, "%ux%u@%u%d%d:%lu%n", &read.width, &read.height, &read.refresh, &read.x, &read.y,
			   &read.window, &end)
			!= 6
		|| text[end] != '\0' || read.width == 0 || read.height == 0)
		return false;
	wanted = read;
	return true;
}

bool rdIsModeWatcherRun(int argc, char** argv)
{
	return argc == 3 && std::strcmp(argv[0], RD_MODE_WATCHER_NAME) == 0
		&& std::strcmp(argv[1], RD_MODE_WATCHER_SWITCH) == 0;
}

int rdRunModeWatcher(int argc, char** argv)
{
	// Seen as what it is in ps, top and killall; the program it runs is the player's.
	prctl(PR_SET_NAME, RD_MODE_WATCHER_NAME);
	// The player may be gone before it reads an answer; a line to the terminal comes from a
	// process group of its own, which a terminal that stops background writers would stop.
	signal(SIGPIPE, SIG_IGN);
	signal(SIGTTOU, SIG_IGN);
	// It ends with the player, whatever ends that: a stop sent to every process of the player's
	// name (pkill ryno) must not take it first and leave the display at the player's mode.
	for (const int stop : {SIGINT, SIGTERM, SIGHUP})
		signal(stop, SIG_IGN);
	// Whatever else the player let its children have stays with the player.
	close_range(RD_MODE_WATCHER_ANSWER_FD + 1, ~0u, 0);
	SRdWantedMode wanted;
	if (argc != 3 || !rdParseWantedMode(argv[2], wanted))
		return 2;

	Display* display = XOpenDisplay(nullptr);
	if (!display)
	{
		ryLog(RY_LOG_WARN, "%s: cannot open the display", RD_MODE_WATCHER_NAME);
		return 1;
	}
	XSetErrorHandler(&noteXError);
	CModeWatcher watcher(display, wanted);
	if (!watcher.start())
	{
		ryLog(RY_LOG_WARN, "%s: cannot read the display's modes through RandR", RD_MODE_WATCHER_NAME);
		XCloseDisplay(display);
		return 1;
	}
	SRdModeAnswer ready;
	ready.done = 1;
	if (!answer(ready))
	{
		bool refused = false;
		watcher.end(refused);
		XCloseDisplay(display);
		return 1;
	}
	for (;;)
	{
		watcher.followEvents();
		struct pollfd ready[2] = { { STDIN_FILENO, POLLIN, 0 }, { watcher.connection(), POLLIN, 0 } };
		if (poll(ready, 2, -1) < 0)
		{
			if (errno == EINTR)
				continue;
			break;
		}
		if (!(ready[0].revents & (POLLIN | POLLHUP | POLLERR)))
			continue;
		const char command = nextCommand();
		if (!command)
			break;
		if (command == RD_MODE_TAKE)
			answer(watcher.onTake());
		else if (command == RD_MODE_GIVE_BACK)
			answer(watcher.onGiveBack());
		else if (command == RD_MODE_TO_BACKGROUND)
			answer(watcher.onToBackground());
		else
			answer(SRdModeAnswer());
	}
	bool refused = false;
	const bool restored = watcher.end(refused);
	const long width = watcher.desktopWidth(), height = watcher.desktopHeight();
	XCloseDisplay(display);
	if (refused)
	{
		ryLog(RY_LOG_WARN, "%s: the X server refused the desktop's display mode back", RD_MODE_WATCHER_NAME);
		return 1;
	}
	if (restored)
		ryLog(RY_LOG_WARN, "%s: the player ended at its full-screen mode; the desktop has its mode back (%ldx%ld)",
			RD_MODE_WATCHER_NAME, width, height);
	return 0;
}
