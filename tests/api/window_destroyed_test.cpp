// The built player's window destroyed by another program (as `xdotool windowclose` does) while a
// script plays, on a virtual X server with no window manager, openbox or metacity: windowed and
// full screen; shown, minimised, withdrawn, and withdrawn around a box that ends after the window
// went; and a full-screen window moments after it appears, while the player still starts. The
// player ends within moments as when its window is closed, never waiting on the window that is
// gone, and the desktop has its display mode back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Status) would otherwise rename what follows.
#include "PlayerOnDisplay.h"
#include "WindowManagerSupport.h"
#include <X11/Xutil.h>

namespace
{
// Long enough for a start on a busy machine; a start past it has hung.
const auto StartPatience = std::chrono::seconds(120);
// A player that outlives its window by this long waits on it for ever.
const auto EndPatience = std::chrono::seconds(20);
// A window manager answers in milliseconds; far past that it will not.
const auto Patience = std::chrono::seconds(20);

enum class EState
{
	Shown,
	Minimized, //!< iconified by the window manager, as after a switch to another window
	Withdrawn, //!< hidden by the player itself, its loop going on
	Boxed,     //!< hidden around a box, destroyed while the box is up, shown again after it
	Appearing, //!< destroyed a moment after it first maps, the player still starting
};

struct SCase
{
	const char* windowManager; //!< "" for none
	bool windowed;
	EState state;
	int delayMs = 0; //!< Appearing: from the window's mapping to its destruction
};

std::string nameOf(const SCase& c)
{
	const char* states[] = { "Shown", "Minimized", "Withdrawn", "Boxed", "Appearing" };
	return std::string(*c.windowManager ? c.windowManager : "nowm") + (c.windowed ? "Windowed" : "FullScreen")
		+ states[int(c.state)] + (c.state == EState::Appearing ? std::to_string(c.delayMs) + "ms" : "");
}

std::string caseName(const ::testing::TestParamInfo<SCase>& info)
{
	return nameOf(info.param);
}

void PrintTo(const SCase& c, std::ostream* out)
{
	*out << nameOf(c);
}

class WindowDestroyedTest : public ::testing::TestWithParam<SCase>
{
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs a display";
		const std::string manager = GetParam().windowManager;
		if (!manager.empty() && !ryFindProgram(manager.c_str()))
			GTEST_SKIP() << manager << " is not installed";
		observer = XOpenDisplay(nullptr);
		ASSERT_NE(nullptr, observer);
		// The player's window goes at any moment; questions about it may fail.
		XSetErrorHandler(&ignoreXErrors);
		ASSERT_TRUE(addDisplayMode()) << "no RandR output named screen";
		ASSERT_TRUE(outputModeIs(observer, 1920, 1080)) << "the desktop is not at its own mode";
		if (!manager.empty())
		{
			windowManager = std::make_unique<CWindowManager>(observer);
			const std::string failure = windowManager->start(manager, Patience);
			ASSERT_TRUE(failure.empty()) << failure;
		}
	}
	void TearDown() override
	{
		if (player > 0)
		{
			kill(-player, SIGKILL);
			waitpid(player, nullptr, 0);
		}
		putDesktopModeBack(observer);
		windowManager.reset();
		if (observer)
			XCloseDisplay(observer);
	}

	bool inState(Window window, EState state)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(observer, window, &attributes))
			return false;
		const Atom wmState = XInternAtom(observer, "WM_STATE", False);
		const long managed = windowProperty(observer, window, "WM_STATE", wmState);
		const bool manager = *GetParam().windowManager;
		switch (state)
		{
		case EState::Shown:
		case EState::Appearing:
			return attributes.map_state == IsViewable && (!manager || managed == NormalState);
		case EState::Minimized:
			return managed == IconicState;
		case EState::Withdrawn:
		case EState::Boxed:
			return attributes.map_state == IsUnmapped && (managed == -1 || managed == WithdrawnState);
		}
		return false;
	}

	Display* observer = nullptr;
	std::unique_ptr<CWindowManager> windowManager;
	pid_t player = 0;
};
} // namespace

// The script marks when it plays, in the state the case asks for, and when its run loop ended
// (the window closed, for all it knows). Full screen is at a mode of its own. The box is a wait
// that turns no pump, as a box's is, until the test has destroyed the window. A window that is
// appearing is destroyed at its delay after it maps, whether or not the script plays yet.
TEST_P(WindowDestroyedTest, PlayerEndsWithoutWaitingOnTheWindow)
{
	const SCase& c = GetParam();
	const char* actions[] = { "", "ry.MinimizeWindow()", "ry.HideWindow()", "ry.HideWindow()", "" };
	const char* afterwards[] = { "", "", "",
		"while not io.open('destroyed') do ry.Sleep(10) end\n"
		"    ry.ShowWindow()",
		"" };
	const bool appearing = c.state == EState::Appearing;
	TempDir folder;
	player = startPlayer(folder, std::string("ry.Setup(1280, 720, 32, ") + (c.windowed ? "true" : "false") + ")\n"
		"local frames = 0\n"
		"while ry.Run() do\n"
		"  ry.Sync()\n"
		"  frames = frames + 1\n"
		"  if frames == 10 then\n"
		"    " + actions[int(c.state)] + "\n"
		"    assert(io.open('playing', 'w')):close()\n"
		"    " + afterwards[int(c.state)] + "\n"
		"  end\n"
		"end\n"
		"assert(io.open('ended', 'w')):close()\n");
	ASSERT_GT(player, 0);
	Window window = 0;
	const bool playing = waitFor([&] {
		if (waitpid(player, nullptr, WNOHANG) == player)
		{
			player = 0;
			return true;
		}
		window = appearing || std::filesystem::exists(folder.path / "playing")
			? windowOf(observer, player, DefaultRootWindow(observer)) : 0;
		return window && inState(window, c.state);
	}, StartPatience, std::chrono::milliseconds(appearing ? 2 : 20));
	ASSERT_TRUE(playing && player > 0) << "the player did not get to play\n" << textOf(folder.path / "output.txt");

	std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
	XDestroyWindow(observer, window);
	XSync(observer, False);
	std::ofstream(folder.path / "destroyed").close();
	const int status = waitStatusOf(player, EndPatience);
	player = 0;
	ASSERT_NE(-1, status) << "the player went on after its window was destroyed\n" << textOf(folder.path / "output.txt");
	ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << textOf(folder.path / "output.txt");
	// As on a close: the script went on past its run loop.
	EXPECT_EQ(0, WEXITSTATUS(status)) << textOf(folder.path / "output.txt");
	EXPECT_TRUE(std::filesystem::exists(folder.path / "ended")) << "the script did not go past its run loop\n"
		<< textOf(folder.path / "output.txt");
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1920, 1080); }, Patience)) << "the desktop's mode did not come back";
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowDestroyedTest,
	::testing::Values(SCase{ "", true, EState::Shown }, SCase{ "", false, EState::Shown },
		SCase{ "", false, EState::Withdrawn }, SCase{ "", true, EState::Boxed }, SCase{ "openbox", true, EState::Shown },
		SCase{ "openbox", false, EState::Shown }, SCase{ "openbox", false, EState::Minimized },
		SCase{ "openbox", false, EState::Withdrawn }, SCase{ "openbox", false, EState::Boxed },
		SCase{ "metacity", true, EState::Shown },
		SCase{ "metacity", false, EState::Shown }, SCase{ "metacity", false, EState::Minimized },
		SCase{ "metacity", false, EState::Withdrawn }, SCase{ "metacity", false, EState::Boxed }),
	caseName);

// From the window's mapping to the moments the player takes full screen at its own mode and
// makes its device.
static std::vector<SCase> appearingCases()
{
	std::vector<SCase> cases;
	for (const char* windowManager : { "", "openbox" })
		for (int delayMs : { 0, 20, 100, 250, 500 })
			cases.push_back({ windowManager, false, EState::Appearing, delayMs });
	return cases;
}

INSTANTIATE_TEST_SUITE_P(Early, WindowDestroyedTest, ::testing::ValuesIn(appearingCases()), caseName);
