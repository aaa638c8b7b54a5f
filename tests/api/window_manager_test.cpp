// The engine window under a window manager (openbox, metacity and fluxbox, started by each case on
// the virtual X server the test runs on): a full-screen window at a display mode of its own hidden
// and shown again, a top-most window that stays top-most through a hide, a full-screen window that
// covers the display at its start and after a switch away and back, stays up through the window
// manager's reframing and goes down when another window takes the focus, and the focus back after
// a box. Then the X errors the engine's display connection passes over, and those it still reports.
#include "EngineTestSupport.h"
#include "RyWindowCommands.h"
#include "ScopedSetting.h"
#include "WaitFor.h"
#include "WindowManagerSupport.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Status) would otherwise rename what follows.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{
// A window manager answers in milliseconds; far past that it will not.
const auto Patience = std::chrono::seconds(20);
// Well past the engine's grace for a focus loss: a window that has not minimised itself by then
// does not.
const auto Settle = std::chrono::seconds(3);
// A player's start: setting the engine up and loading a scene before the first frame.
const auto LoadTime = std::chrono::seconds(1);
// The shortest time a person takes to read and answer a box.
const auto ReadTime = std::chrono::seconds(1);
// Well past the time a window manager takes to act on a request: a placement that held this long
// is the window manager's last word.
const auto Steady = std::chrono::seconds(1);

template <class Condition>
bool waitFor(Condition condition)
{
	return ::waitFor(condition, Patience, std::chrono::milliseconds(5));
}

//! As waitFor, with the engine's message pump turning meanwhile, as a script's run loop turns it.
template <class Condition>
bool pumpUntil(Condition condition)
{
	return waitFor([&] {
		ryRun();
		return condition();
	});
}

//! One frame drawn and shown, as a playing scene shows them.
void showFrame()
{
	irr::video::IVideoDriver* driver = ryGetEngineContext()->driver;
	if (driver && driver->beginScene(irr::video::ECBF_COLOR, irr::video::SColor(255, 0, 0, 64)))
		driver->endScene();
}

//! As pumpUntil, with a frame shown at each turn.
template <class Condition>
bool playUntil(Condition condition)
{
	return waitFor([&] {
		ryRun();
		showFrame();
		return condition();
	});
}

//! Frames shown and the pump turning for the settling time; false as soon as the condition fails.
template <class Condition>
bool playWhile(Condition condition, std::chrono::milliseconds settle = Settle)
{
	return !::waitFor([&] {
		ryRun();
		showFrame();
		return !condition();
	}, settle, std::chrono::milliseconds(5));
}

Window xWindowOf(SDL_Window* window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

// The engine on a display watched through a connection of the test's own, with the window
// manager named by the parameter managing its windows from the start to the end of the case.
class WindowManagerTest : public EngineFixture, public ::testing::WithParamInterface<std::string>
{
protected:
	void SetUp() override
	{
		if (DeviceManager::isHeadlessEnvironment())
			GTEST_SKIP() << "needs a display";
		if (!ryFindProgram(GetParam().c_str()))
			GTEST_SKIP() << GetParam() << " is not installed";
		observer = XOpenDisplay(nullptr);
		ASSERT_NE(nullptr, observer);
		windowManager = std::make_unique<CWindowManager>(observer);
		const std::string failure = windowManager->start(GetParam(), Patience);
		ASSERT_TRUE(failure.empty()) << failure;
	}
	void TearDown() override
	{
		EngineFixture::TearDown();
		windowManager.reset();
		if (observer)
			XCloseDisplay(observer);
	}

	//! The window manager took the engine window on: it gave the window its ICCCM state (normal
	//! or iconic; withdrawn, the window has none). metacity frames no full-screen window, so a
	//! frame is no sign.
	bool managed() { return managed(xWindowOf(window)); }
	bool managed(Window x)
	{
		const Atom wmState = XInternAtom(observer, "WM_STATE", False);
		Atom type = 0;
		int format = 0;
		unsigned long count = 0, after = 0;
		unsigned char* data = nullptr;
		bool found = false;
		if (XGetWindowProperty(observer, x, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data)
				== Success && data && format == 32 && count >= 1)
		{
			const long state = reinterpret_cast<const long*>(data)[0];
			found = state == NormalState || state == IconicState;
		}
		if (data)
			XFree(data);
		return found;
	}

	//! The window manager's state of the engine window holds the atom named.
	bool hasState(const char* name)
	{
		const Atom state = XInternAtom(observer, "_NET_WM_STATE", False);
		const Atom wanted = XInternAtom(observer, name, False);
		Atom type = 0;
		int format = 0;
		unsigned long count = 0, after = 0;
		unsigned char* data = nullptr;
		bool found = false;
		if (XGetWindowProperty(observer, xWindowOf(window), state, 0, 64, False, XA_ATOM, &type, &format, &count,
				&after, &data) == Success && data && format == 32)
		{
			const unsigned long* atoms = reinterpret_cast<const unsigned long*>(data);
			for (unsigned long i = 0; i < count; ++i)
				found = found || atoms[i] == wanted;
		}
		if (data)
			XFree(data);
		return found;
	}

	//! The engine window has the keyboard, as the server and as SDL see it.
	bool focused()
	{
		Window focus = 0;
		int revert = 0;
		XGetInputFocus(observer, &focus, &revert);
		return focus == xWindowOf(window) && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS);
	}

	bool minimized() { return (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) || hasState("_NET_WM_STATE_HIDDEN"); }

	//! The engine window's place on the screen as the server has it, as "WxH+X+Y".
	std::string placement()
	{
		XWindowAttributes attributes = {};
		int x = 0, y = 0;
		Window child = 0;
		const Window x11 = xWindowOf(window);
		if (!XGetWindowAttributes(observer, x11, &attributes)
			|| !XTranslateCoordinates(observer, x11, DefaultRootWindow(observer), 0, 0, &x, &y, &child))
			return "unknown";
		return std::to_string(attributes.width) + "x" + std::to_string(attributes.height) + "+" + std::to_string(x)
			+ "+" + std::to_string(y);
	}

	//! The engine window comes to the place ("WxH+X+Y") with frames shown meanwhile, and is still
	//! there once the window manager has had the time to act.
	bool steadilyAt(const std::string& place)
	{
		const auto there = [&] { return placement() == place; };
		return playUntil(there) && playWhile(there, Steady);
	}

	//! The display's current mode is width x height.
	//! As the X server has it: SDL's idea of the mode stays the desktop's.
	bool displayModeIs(int width, int height) { return outputModeIs(observer, width, height); }

	void start(irr::u32 width, irr::u32 height, bool fullscreen)
	{
		startEngine(width, height, -1, -1, fullscreen);
		window = static_cast<SDL_Window*>(ryGetEngineWindow());
		ASSERT_NE(nullptr, window);
		ASSERT_TRUE(pumpUntil([&] { return managed(); })) << "the window manager did not take the window on";
	}

	//! A window of the observer's, shown by the window manager and given the focus as a person
	//! clicking it would. The engine's pump does not turn meanwhile: a box comes up while the
	//! engine waits for it.
	Window showAndActivateOther()
	{
		const Window other = XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 200, 100, 0, 0, 0);
		XMapWindow(observer, other);
		XSync(observer, False);
		if (waitFor([&] { return managed(other); }))
			activate(other);
		return other;
	}

	//! The window manager asked to give the window the focus, as a pager asks for a person's
	//! click (a request no focus-stealing rule refuses). The request carries the server's time
	//! now: one without a time is given the time the window manager takes it, which may come
	//! after a later request's.
	void activate(Window x)
	{
		XEvent activate = {};
		activate.xclient.type = ClientMessage;
		activate.xclient.window = x;
		activate.xclient.message_type = XInternAtom(observer, "_NET_ACTIVE_WINDOW", False);
		activate.xclient.format = 32;
		activate.xclient.data.l[0] = 2; // a pager
		activate.xclient.data.l[1] = long(serverTime());
		XSendEvent(observer, DefaultRootWindow(observer), False, SubstructureRedirectMask | SubstructureNotifyMask,
			&activate);
		XSync(observer, False);
	}

	//! The X server's time now, from a property change of a window of the observer's.
	Time serverTime()
	{
		const Window x = XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 1, 1, 0, 0, 0);
		XSelectInput(observer, x, PropertyChangeMask);
		XChangeProperty(observer, x, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
		XEvent event = {};
		XWindowEvent(observer, x, PropertyChangeMask, &event);
		XDestroyWindow(observer, x);
		return event.xproperty.time;
	}

	//! A key pressed in the engine window now, as the person playing it presses one: SDL makes
	//! the time of it the window's user time.
	void pressKey()
	{
		XEvent key = {};
		key.xkey.type = KeyPress;
		key.xkey.display = observer;
		key.xkey.window = xWindowOf(window);
		key.xkey.root = DefaultRootWindow(observer);
		key.xkey.time = serverTime();
		key.xkey.keycode = XKeysymToKeycode(observer, XK_Shift_L);
		key.xkey.same_screen = True;
		XSendEvent(observer, key.xkey.window, False, KeyPressMask, &key);
		key.xkey.type = KeyRelease;
		XSendEvent(observer, key.xkey.window, False, KeyReleaseMask, &key);
		XSync(observer, False);
	}

	//! The window's _NET_WM_USER_TIME; 0 when it has none.
	unsigned long userTime()
	{
		const Atom userTimeAtom = XInternAtom(observer, "_NET_WM_USER_TIME", False);
		Atom type = 0;
		int format = 0;
		unsigned long count = 0, after = 0;
		unsigned char* data = nullptr;
		unsigned long time = 0;
		if (XGetWindowProperty(observer, xWindowOf(window), userTimeAtom, 0, 1, False, XA_CARDINAL, &type, &format,
				&count, &after, &data) == Success && data && format == 32 && count == 1)
			time = reinterpret_cast<const unsigned long*>(data)[0];
		if (data)
			XFree(data);
		return time;
	}

	Display* observer = nullptr;
	std::unique_ptr<CWindowManager> windowManager;
	SDL_Window* window = nullptr;
};

std::string windowManagerName(const ::testing::TestParamInfo<std::string>& info)
{
	return info.param;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowManagerTest, ::testing::Values("openbox", "metacity", "fluxbox"),
	windowManagerName);

// Leaving full screen, the window manager resizes the window and destroys its frame (openbox's)
// while the engine still pumps the messages about it; asked about that frame, the server answers
// BadWindow, which must not end the program. The mode is the display's own, added through
// RandR: the window switches the display to it.
TEST_P(WindowManagerTest, FullScreenWindowHiddenAndShownAgain)
{
	ASSERT_TRUE(addDisplayMode()) << "no RandR output named screen";
	start(1280, 720, true);
	EXPECT_TRUE(displayModeIs(1280, 720));
	ASSERT_TRUE(pumpUntil([&] { return hasState("_NET_WM_STATE_FULLSCREEN"); }));
	for (int i = 0; i < 6; ++i)
	{
		ryHideWindow();
		ASSERT_TRUE(pumpUntil([&] { return !managed(); })) << "hide " << i;
		ryShowWindow();
		ASSERT_TRUE(pumpUntil([&] { return managed() && hasState("_NET_WM_STATE_FULLSCREEN"); })) << "show " << i;
	}
	EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
}

// A window manager forgets the states of a window that is withdrawn; the engine window is shown
// again above the others all the same.
TEST_P(WindowManagerTest, TopMostAgainAfterHideAndShow)
{
	start(64, 48, false);
	rySetWindowTopMost();
	ASSERT_TRUE(pumpUntil([&] { return hasState("_NET_WM_STATE_ABOVE"); }));
	ryHideWindow();
	ASSERT_TRUE(pumpUntil([&] { return !managed() && !hasState("_NET_WM_STATE_ABOVE"); }));
	ryShowWindow();
	EXPECT_TRUE(pumpUntil([&] { return managed() && hasState("_NET_WM_STATE_ABOVE"); }));
	EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
}

// Reframing a window for full screen, metacity takes its focus away and gives it back at once; a
// full-screen window must not take that for a switch to another window and minimise itself. At
// the desktop's own mode and at one the window switches the display to.
TEST_P(WindowManagerTest, FullScreenStartStaysShownAndFocused)
{
	ASSERT_TRUE(addDisplayMode()) << "no RandR output named screen";
	const struct
	{
		int width, height;
	} modes[] = { { 1920, 1080 }, { 1280, 720 } };
	for (const auto& m : modes)
	{
		SCOPED_TRACE(std::to_string(m.width) + "x" + std::to_string(m.height));
		startEngine(irr::u32(m.width), irr::u32(m.height), -1, -1, true);
		window = static_cast<SDL_Window*>(ryGetEngineWindow());
		ASSERT_NE(nullptr, window);
		// A player loads its scene before its loop first turns the pump: by then SDL no longer
		// holds back focus changes, as it does for a moment after a display mode change.
		std::this_thread::sleep_for(LoadTime);
		ASSERT_TRUE(playUntil([&] { return minimized() || (focused() && hasState("_NET_WM_STATE_FULLSCREEN")); }))
			<< "the full-screen window never had the focus";
		EXPECT_TRUE(playWhile([&] { return !minimized(); })) << "minimised itself";
		EXPECT_TRUE(focused());
		EXPECT_TRUE(displayModeIs(m.width, m.height));
		stopEngine();
	}
}

// The full-screen window covers the display from its corner once the window manager has acted, at
// its start and when it is switched back to, at the desktop's own mode and at one the window
// switches the display to. Each is a window the size of the display that asks for full screen once
// the window manager has framed it: fluxbox then moves and sizes the frame over the screen with the
// window left under its title bar.
TEST_P(WindowManagerTest, FullScreenCoversTheDisplay)
{
	ASSERT_TRUE(addDisplayMode()) << "no RandR output named screen";
	const struct
	{
		int width, height;
	} modes[] = { { 1920, 1080 }, { 1280, 720 } };
	for (const auto& m : modes)
	{
		const std::string display = std::to_string(m.width) + "x" + std::to_string(m.height) + "+0+0";
		SCOPED_TRACE(display);
		start(irr::u32(m.width), irr::u32(m.height), true);
		EXPECT_TRUE(steadilyAt(display)) << "at the start the window is " << placement();
		const Window other = showAndActivateOther();
		ASSERT_TRUE(pumpUntil([&] { return !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) && minimized(); }))
			<< "the switch away did not take";
		activate(xWindowOf(window));
		ASSERT_TRUE(playUntil([&] { return focused() && !minimized(); })) << "the switch back did not take";
		EXPECT_TRUE(steadilyAt(display)) << "after the switch back the window is " << placement();
		XDestroyWindow(observer, other);
		XSync(observer, False);
		stopEngine();
	}
}

// A real switch to another window minimises a full-screen window and gives the desktop its mode
// back, unless the user's own setting in the environment says otherwise. A setting of 1 is SDL's
// own rule, which minimises the window at any focus loss: under metacity, the reframing as the
// window starts may minimise it, and the user brings it back first.
TEST_P(WindowManagerTest, SwitchToAnotherWindowMinimisesFullScreen)
{
	ASSERT_TRUE(addDisplayMode()) << "no RandR output named screen";
	const struct
	{
		const char* setting; // SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS, null for none
		bool minimises;
	} cases[] = { { nullptr, true }, { "0", false }, { "1", true } };
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.setting ? std::string("setting ") + c.setting : std::string("no setting"));
		SScopedSetting setting("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", c.setting);
		const bool sdlRule = c.setting && std::strcmp(c.setting, "1") == 0;
		start(1280, 720, true);
		const auto shownFullScreen = [&] { return focused() && !minimized() && hasState("_NET_WM_STATE_FULLSCREEN"); };
		ASSERT_TRUE(pumpUntil([&] { return shownFullScreen() || (sdlRule && minimized()); }));
		if (!shownFullScreen())
		{
			activate(xWindowOf(window));
			ASSERT_TRUE(pumpUntil(shownFullScreen)) << "not brought back after SDL's rule minimised it at the start";
		}
		const Window other = showAndActivateOther();
		ASSERT_TRUE(pumpUntil([&] { return !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS); }))
			<< "the other window did not take the focus";
		if (c.minimises)
		{
			EXPECT_TRUE(pumpUntil([&] { return minimized(); }));
			EXPECT_TRUE(pumpUntil([&] { return displayModeIs(1920, 1080); }));
		}
		else
		{
			EXPECT_TRUE(playWhile([&] { return !minimized(); })) << "minimised against the setting";
			EXPECT_TRUE(displayModeIs(1280, 720));
		}
		XDestroyWindow(observer, other);
		XSync(observer, False);
		stopEngine();
	}
}

// Around a box the engine hides its window, the box takes the focus and goes, and the window is
// shown again: it has the keyboard back, windowed and full screen. Also once the player was in
// use (a key pressed in it), switched away from and back to through the window manager: its user
// time then dates from before the switch, older than the user's last doings, and metacity gives
// the focus to no window mapped with such a time. A full-screen window the window manager gives
// no focus when it is shown again (it takes none from the window manager) stays shown: it lost
// the focus while hidden, which is no switch to another window.
TEST_P(WindowManagerTest, FocusBackAfterABox)
{
	enum EBefore
	{
		Started,
		SwitchedAwayAndBack,
		FocusRefused, // the window takes no focus from the window manager while hidden
	};
	const struct
	{
		const char* what;
		irr::u32 width, height;
		bool fullscreen;
		EBefore before;
	} cases[] = {
		{ "windowed", 64, 48, false, Started },
		{ "full screen", 1920, 1080, true, Started },
		{ "windowed, after a switch away and back", 64, 48, false, SwitchedAwayAndBack },
		{ "full screen, after a switch away and back", 1920, 1080, true, SwitchedAwayAndBack },
		{ "full screen, no focus given back", 1920, 1080, true, FocusRefused },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		start(c.width, c.height, c.fullscreen);
		ASSERT_TRUE(pumpUntil([&] { return focused(); })) << "the window never had the focus";
		Window other = 0;
		if (c.before == SwitchedAwayAndBack)
		{
			pressKey();
			ASSERT_TRUE(pumpUntil([&] { return userTime() != 0; })) << "the key press gave the window no user time";
			other = showAndActivateOther();
			ASSERT_TRUE(pumpUntil([&] {
				return !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) && (!c.fullscreen || minimized());
			})) << "the switch away did not take";
			activate(xWindowOf(window));
			ASSERT_TRUE(playUntil([&] { return focused() && !minimized(); })) << "the switch back did not take";
		}
		// As around a real box, the engine's pump does not turn until the window is shown again.
		ryHideWindow();
		ASSERT_TRUE(waitFor([&] { return !managed(); }));
		if (c.before == FocusRefused)
		{
			XWMHints hints = {};
			hints.flags = InputHint;
			hints.input = False;
			XSetWMHints(observer, xWindowOf(window), &hints);
		}
		const Window box = showAndActivateOther();
		ASSERT_TRUE(waitFor([&] {
			Window focus = 0;
			int revert = 0;
			XGetInputFocus(observer, &focus, &revert);
			return focus == box;
		})) << "the box did not take the focus";
		// A person reads the box before answering it. SDL holds back a focus change for a moment
		// after a display mode change (the hide gives the desktop its mode back); by the time a box
		// is answered, it tells of it at once.
		std::this_thread::sleep_for(ReadTime);
		XDestroyWindow(observer, box);
		XSync(observer, False);
		ryShowWindow();
		// The box came up while loading: the loading goes on before the pump turns again.
		std::this_thread::sleep_for(LoadTime);
		if (c.before == FocusRefused)
		{
			ASSERT_TRUE(playUntil([&] { return minimized() || managed(); })) << "the window was not shown again";
			EXPECT_TRUE(playWhile([&] { return !minimized(); })) << "minimised itself";
			EXPECT_FALSE(focused()) << "the window manager gave the focus all the same";
		}
		else
		{
			ASSERT_TRUE(playUntil([&] { return minimized() || (managed() && focused()); }))
				<< "the window did not get the focus back";
			EXPECT_TRUE(playWhile([&] { return !minimized(); })) << "minimised itself";
			EXPECT_TRUE(focused());
		}
		stopEngine();
		if (other)
			XDestroyWindow(observer, other);
		XSync(observer, False);
	}
}

namespace
{
// The handler SDL's own chains to when set before SDL's video subsystem starts: what reaches it
// is what would end the program.
std::vector<std::pair<Display*, int>> Reported;
int reportError(Display* display, XErrorEvent* error)
{
	Reported.emplace_back(display, int(error->error_code));
	return 0;
}

//! The event is a MapNotify or UnmapNotify, as wanted, about the window wanted names.
Bool isMappingWord(Display*, XEvent* event, XPointer wanted)
{
	const XEvent& like = *reinterpret_cast<const XEvent*>(wanted);
	if (event->type != like.type)
		return False;
	return (event->type == MapNotify ? event->xmap.window : event->xunmap.window) == like.xmap.window;
}

class XErrorFilterTest : public EngineFixture
{
protected:
	void SetUp() override
	{
		if (DeviceManager::isHeadlessEnvironment())
			GTEST_SKIP() << "needs a display";
		before = XSetErrorHandler(&reportError);
		Reported.clear();
		// SDL's video subsystem outlives the engine, as it does for a program that starts it again.
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
		videoHeld = true;
		startEngine(64, 48);
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(ryGetEngineWindow()), &info));
		engine = info.info.x11.display;
		other = XOpenDisplay(nullptr);
		ASSERT_NE(nullptr, other);
		// A window another client made and destroyed, as a window manager does with its frames.
		gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
		XDestroyWindow(other, gone);
		XSync(other, False);
	}
	void TearDown() override
	{
		EngineFixture::TearDown();
		if (other)
			XCloseDisplay(other);
		if (videoHeld)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		if (before)
			XSetErrorHandler(before);
	}

	//! Asks the display where the window is: a reply awaited, so its error is in when this
	//! returns.
	void askAbout(Display* display, Window window)
	{
		int x = 0, y = 0;
		Window child = 0;
		XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
	}

	Window engineXWindow() { return xWindowOf(static_cast<SDL_Window*>(ryGetEngineWindow())); }

	//! SDL took failed answers about the engine's window for a window still shown, and would wait
	//! on it for ever when it destroys it: the engine and SDL's video are left as they are.
	void abandonEngine()
	{
		std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext));
		device = nullptr;
		rd = nullptr;
		videoHeld = false;
	}

	XErrorHandler before = nullptr;
	bool videoHeld = false;
	Display* engine = nullptr;
	Display* other = nullptr;
	Window gone = 0;
};
} // namespace

TEST_F(XErrorFilterTest, WindowsGoneArePassedOverOtherErrorsReported)
{
	enum EAbout
	{
		AnotherWindowGone, // a window another client made and destroyed
		EngineWindowGone,  // the engine's own window, destroyed by another client
		NoSuchAtom,
	};
	const struct
	{
		const char* what;
		Display* display;
		EAbout about;
		int reported; // the error code the handler before gets, 0 for none
	} cases[] = {
		{ "window gone, engine's connection", engine, AnotherWindowGone, 0 },
		{ "no such atom, engine's connection", engine, NoSuchAtom, BadAtom },
		{ "window gone, another connection", other, AnotherWindowGone, BadWindow },
		// Last: the engine has no window after it. The error is its news that the window is gone;
		// the handler before (SDL's) would restore the display mode from inside it.
		{ "the engine's own window gone, engine's connection", engine, EngineWindowGone, 0 },
	};
	for (const auto& c : cases)
	{
		Reported.clear();
		if (c.about == AnotherWindowGone)
			askAbout(c.display, gone);
		else if (c.about == EngineWindowGone)
		{
			const Window own = engineXWindow();
			XDestroyWindow(other, own);
			XSync(other, False);
			askAbout(c.display, own);
		}
		else if (char* name = XGetAtomName(c.display, 0x1fffffff))
			XFree(name);
		if (c.reported)
		{
			ASSERT_EQ(1u, Reported.size()) << c.what;
			EXPECT_EQ(c.display, Reported[0].first) << c.what;
			EXPECT_EQ(c.reported, Reported[0].second) << c.what;
		}
		else
			EXPECT_TRUE(Reported.empty()) << c.what;
	}
	// The engine lets its window go before it stops, as it does when another program destroys it.
	ASSERT_TRUE(pumpUntil([] { return ryGetEngineWindow() == nullptr; }));
	EXPECT_TRUE(rd->getDeviceManager()->isWindowGone());

	// The filter goes with the engine's window; SDL's connection stays, and reports again.
	stopEngine();
	Reported.clear();
	askAbout(engine, gone);
	ASSERT_EQ(1u, Reported.size());
	EXPECT_EQ(BadWindow, Reported[0].second);
}

// SDL waits without end for the server's word that a window it maps or unmaps is so. Once another
// program destroyed the engine's window (withdrawn: its end brings no word of an unmapping), a
// failed request about it brings word of both, naming the window, for such a wait to end on.
TEST_F(XErrorFilterTest, WaitsOnTheWindowGoneEnd)
{
	SDL_Window* window = static_cast<SDL_Window*>(ryGetEngineWindow());
	ryHideWindow();
	ASSERT_TRUE(pumpUntil([&] { return !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS); }));
	const Window own = engineXWindow();
	XDestroyWindow(other, own);
	XSync(other, False);
	askAbout(engine, own);
	for (const int type : { MapNotify, UnmapNotify })
	{
		SCOPED_TRACE(type == MapNotify ? "MapNotify" : "UnmapNotify");
		XEvent wanted = {};
		wanted.type = type;
		wanted.xmap.window = own;
		XEvent event;
		EXPECT_TRUE(waitFor([&] {
			return XCheckIfEvent(engine, &event, &isMappingWord, reinterpret_cast<XPointer>(&wanted)) == True;
		}));
	}
	EXPECT_TRUE(Reported.empty()) << "error " << Reported[0].second << " went on to the handler before";
	ASSERT_TRUE(pumpUntil([] { return ryGetEngineWindow() == nullptr; }));
}

// Another program destroys the engine's window: the engine learns it from the window's end, as
// SDL's pump passes it on, and ends its run loop as when the window is closed. A hide or a show
// (around a box) then waits on nothing, and destroying the window in turn reports nothing. A
// window withdrawn at the time (around a box) is asked nothing at all after its end.
TEST_F(XErrorFilterTest, WindowDestroyedByAnotherProgramIsLetGo)
{
	const struct
	{
		const char* what;
		bool withdrawn;
	} cases[] = { { "shown", false }, { "withdrawn", true } };
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		if (!device)
			startEngine(64, 48);
		SDL_Window* window = static_cast<SDL_Window*>(ryGetEngineWindow());
		ASSERT_NE(nullptr, window);
		if (c.withdrawn)
		{
			// A state kept on the window, as window managers keep theirs: the server tells of its
			// deletion with the window's end.
			const Atom state = XInternAtom(other, "_NET_WM_STATE", False);
			const Atom above = XInternAtom(other, "_NET_WM_STATE_ABOVE", False);
			XChangeProperty(other, engineXWindow(), state, XA_ATOM, 32, PropModeReplace,
				reinterpret_cast<const unsigned char*>(&above), 1);
			XSync(other, False);
			ryHideWindow();
			// The focus that goes with the window is taken before the window's end.
			ASSERT_TRUE(pumpUntil([&] { return !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS); }));
		}
		XDestroyWindow(other, engineXWindow());
		XSync(other, False);
		Reported.clear();
		ASSERT_TRUE(pumpUntil([] { return ryGetEngineWindow() == nullptr; })) << "the window's end went unseen";
		if (c.withdrawn && !Reported.empty())
		{
			abandonEngine();
			FAIL() << "asked about the window after its end (error " << Reported[0].second << ")";
		}
		EXPECT_TRUE(rd->getDeviceManager()->isWindowGone());
		EXPECT_EQ(0, ryRun());
		ryHideWindow();
		ryShowWindow();
		EXPECT_EQ(nullptr, ryGetEngineWindow());
		Reported.clear();
		stopEngine();
		EXPECT_TRUE(Reported.empty()) << "letting the window go reported error " << Reported[0].second;
	}
}
