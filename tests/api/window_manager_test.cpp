// The engine window under a window manager (openbox, started by each case on the virtual X server
// the test runs on): a full-screen window at a display mode of its own hidden and shown again,
// and a top-most window that stays top-most through a hide. Then the X errors the engine's
// display connection passes over, and those it still reports.
#include "EngineTestSupport.h"
#include "RyWindowCommands.h"
#include "WaitFor.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Status) would otherwise rename what follows.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace
{
// A window manager answers in milliseconds; far past that it will not.
const auto Patience = std::chrono::seconds(20);

//! The program started with the arguments (looked up on PATH), its output dropped; 0 when it
//! could not be started.
pid_t startProgram(std::vector<std::string> args)
{
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(&arg[0]);
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t pid = 0;
	const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	return spawned == 0 ? pid : 0;
}

//! The program's exit status, -1 when it did not end normally or did not start.
int runProgram(std::vector<std::string> args)
{
	const pid_t pid = startProgram(std::move(args));
	int status = 0;
	if (pid <= 0 || waitpid(pid, &status, 0) != pid)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

Window xWindowOf(SDL_Window* window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

// The engine on a display watched through a connection of the test's own, with openbox managing
// its windows from the start to the end of the case.
class WindowManagerTest : public EngineFixture
{
protected:
	void SetUp() override
	{
		if (DeviceManager::isHeadlessEnvironment())
			GTEST_SKIP() << "needs a display";
		observer = XOpenDisplay(nullptr);
		ASSERT_NE(nullptr, observer);
		// openbox marks the root window once it handles requests (its own mark comes earlier, and
		// a window mapped in between is never taken on); a mark left by an earlier one must not
		// pass for the new one's.
		const char* const mark = "_RYNO_WINDOW_MANAGER_READY";
		const Atom ready = XInternAtom(observer, mark, False);
		XDeleteProperty(observer, DefaultRootWindow(observer), ready);
		XSync(observer, False);
		windowManager = startProgram({ "openbox", "--sm-disable", "--startup",
			std::string("xprop -root -f ") + mark + " 32c -set " + mark + " 1" });
		ASSERT_GT(windowManager, 0) << "openbox";
		ASSERT_TRUE(waitFor([&] { return rootHas(ready); })) << "openbox did not start managing";
	}
	void TearDown() override
	{
		EngineFixture::TearDown();
		if (windowManager > 0)
		{
			kill(windowManager, SIGTERM);
			waitpid(windowManager, nullptr, 0);
		}
		if (observer)
			XCloseDisplay(observer);
	}

	bool rootHas(Atom property)
	{
		int count = 0;
		Atom* atoms = XListProperties(observer, DefaultRootWindow(observer), &count);
		bool found = false;
		for (int i = 0; i < count; ++i)
			found = found || atoms[i] == property;
		if (atoms)
			XFree(atoms);
		return found;
	}

	//! The engine window has a frame of the window manager round it (the window manager took it
	//! on; withdrawn, it goes back to the root window).
	bool framed()
	{
		Window root = 0, parent = 0;
		Window* children = nullptr;
		unsigned count = 0;
		if (!XQueryTree(observer, xWindowOf(window), &root, &parent, &children, &count))
			return false;
		if (children)
			XFree(children);
		return parent != root;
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

	void start(irr::u32 width, irr::u32 height, bool fullscreen)
	{
		startEngine(width, height, -1, -1, fullscreen);
		window = static_cast<SDL_Window*>(ryGetEngineWindow());
		ASSERT_NE(nullptr, window);
		ASSERT_TRUE(pumpUntil([&] { return framed(); })) << "the window manager did not take the window on";
	}

	Display* observer = nullptr;
	pid_t windowManager = 0;
	SDL_Window* window = nullptr;
};
} // namespace

// Leaving full screen, the window manager resizes the window and destroys its frame while the
// engine still pumps the messages about it; asked about that frame, the server answers
// BadWindow, which must not end the program. The mode is the display's own, added through
// RandR: the window switches the display to it.
TEST_F(WindowManagerTest, FullScreenWindowHiddenAndShownAgain)
{
	// A second run on the same server finds the mode there already.
	runProgram({ "xrandr", "--newmode", "ryno1280x720", "74.48", "1280", "1336", "1472", "1664", "720", "721",
		"724", "746", "-hsync", "+vsync" });
	ASSERT_EQ(0, runProgram({ "xrandr", "--addmode", "screen", "ryno1280x720" }))
		<< "no RandR output named screen";
	start(1280, 720, true);
	SDL_DisplayMode mode;
	ASSERT_EQ(0, SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode)) << SDL_GetError();
	EXPECT_EQ(1280, mode.w);
	EXPECT_EQ(720, mode.h);
	ASSERT_TRUE(pumpUntil([&] { return hasState("_NET_WM_STATE_FULLSCREEN"); }));
	for (int i = 0; i < 6; ++i)
	{
		ryHideWindow();
		ASSERT_TRUE(pumpUntil([&] { return !framed(); })) << "hide " << i;
		ryShowWindow();
		ASSERT_TRUE(pumpUntil([&] { return framed() && hasState("_NET_WM_STATE_FULLSCREEN"); })) << "show " << i;
	}
	EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
}

// A window manager forgets the states of a window that is withdrawn; the engine window is shown
// again above the others all the same.
TEST_F(WindowManagerTest, TopMostAgainAfterHideAndShow)
{
	start(64, 48, false);
	rySetWindowTopMost();
	ASSERT_TRUE(pumpUntil([&] { return hasState("_NET_WM_STATE_ABOVE"); }));
	ryHideWindow();
	ASSERT_TRUE(pumpUntil([&] { return !framed() && !hasState("_NET_WM_STATE_ABOVE"); }));
	ryShowWindow();
	EXPECT_TRUE(pumpUntil([&] { return framed() && hasState("_NET_WM_STATE_ABOVE"); }));
	EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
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

	//! Asks the display where the window gone is: a reply awaited, so its error is in when this
	//! returns.
	void askAboutGone(Display* display)
	{
		int x = 0, y = 0;
		Window child = 0;
		XTranslateCoordinates(display, gone, DefaultRootWindow(display), 0, 0, &x, &y, &child);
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
	const struct
	{
		const char* what;
		Display* display;
		bool aboutGone; // else about an atom that does not exist
		int reported;   // the error code the handler before gets, 0 for none
	} cases[] = {
		{ "window gone, engine's connection", engine, true, 0 },
		{ "no such atom, engine's connection", engine, false, BadAtom },
		{ "window gone, another connection", other, true, BadWindow },
	};
	for (const auto& c : cases)
	{
		Reported.clear();
		if (c.aboutGone)
			askAboutGone(c.display);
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

	// The filter goes with the engine's window; SDL's connection stays, and reports again.
	stopEngine();
	Reported.clear();
	askAboutGone(engine);
	ASSERT_EQ(1u, Reported.size());
	EXPECT_EQ(BadWindow, Reported[0].second);
}
