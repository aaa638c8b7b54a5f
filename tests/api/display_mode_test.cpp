// The built player full screen at a mode of its own (1280x720 on the virtual server's 1920x1080
// desktop), with no window manager: the desktop gets its mode back however the player ends (a
// clean end, SIGKILL, its X connection killed), the watcher that gives it back never outlives
// that, a mode the user sets is kept as the desktop's, a next player is never taken for a killed
// one, and the full-screen window covers the screen from its corner, also where a window manager
// that died left its mark behind. Several such players at once, with no window manager, openbox
// and metacity: the one in front plays at its mode, and the desktop's comes back once all ended,
// in any order.
#include <gtest/gtest.h>

#include "RyRunProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Status) would otherwise rename what follows.
#include "PlayerOnDisplay.h"
#include "WindowManagerSupport.h"

namespace
{
// Long enough for a start on a busy machine; a start past it has hung.
const auto StartPatience = std::chrono::seconds(120);
const auto EndPatience = std::chrono::seconds(20);
// The mode comes back within moments of the player's end, or not at all.
const auto ModePatience = std::chrono::seconds(5);

// Full screen at width x height until the file "stop" appears, marking when it plays; the files
// "hide" and "show" hide and show its window (each taken once), marked by "hidden" and "shown".
std::string fullScreenScript(int width, int height)
{
	return "ry.Setup(" + std::to_string(width) + ", " + std::to_string(height) + ", 32, false)\n"
		   "local function mark(name) assert(io.open(name, 'w')):close() end\n"
		   "local function taken(name)\n"
		   "  local file = io.open(name)\n"
		   "  if file then file:close(); os.remove(name) end\n"
		   "  return file ~= nil\n"
		   "end\n"
		   "local frames = 0\n"
		   "while ry.Run() do\n"
		   "  ry.Sync()\n"
		   "  frames = frames + 1\n"
		   "  if frames == 10 then mark('playing') end\n"
		   "  if io.open('stop') then break end\n"
		   "  if taken('hide') then ry.HideWindow(); mark('hidden') end\n"
		   "  if taken('show') then ry.ShowWindow(); mark('shown') end\n"
		   "end\n";
}

//! The modes the tests ask for besides 1280x720, on the virtual screen's output.
bool addMoreDisplayModes()
{
	return addOutputMode("ryno1024x768", { "65.00", "1024", "1048", "1184", "1344", "768", "771", "777", "806" })
		&& addOutputMode("ryno1600x900", { "118.25", "1600", "1696", "1856", "2112", "900", "903", "908", "934" });
}

//! Sets the screen's output to the named mode, as a user does by hand.
bool setModeByHand(const char* name)
{
	return runProgram({ "xrandr", "--output", "screen", "--mode", name }) == 0;
}

//! Reaps the test's children that ended; true when none is left, running or not.
bool noChildLeft()
{
	for (;;)
	{
		const pid_t reaped = waitpid(-1, nullptr, WNOHANG);
		if (reaped > 0)
			continue;
		return reaped < 0 && errno == ECHILD;
	}
}

class DisplayModeTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs a display";
		observer = XOpenDisplay(nullptr);
		ASSERT_NE(nullptr, observer);
		XSetErrorHandler(&ignoreXErrors);
		ASSERT_TRUE(addDisplayMode() && addMoreDisplayModes()) << "no RandR output named screen";
		ASSERT_TRUE(outputModeIs(observer, 1920, 1080)) << "the desktop is not at its own mode";
		// What the player leaves running when it dies comes to the test, which can see it end.
		ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
	}
	void TearDown() override
	{
		if (player > 0)
		{
			kill(-player, SIGKILL);
			waitpid(player, nullptr, 0);
		}
		waitFor(&noChildLeft, ModePatience);
		prctl(PR_SET_CHILD_SUBREAPER, 0);
		putDesktopModeBack(observer);
		if (observer)
			XCloseDisplay(observer);
	}

	//! Starts the player full screen; its window once it plays, 0 (and the player's output in
	//! failure) when it does not get to play.
	Window startFullScreen() { return startFullScreen(folder, player); }

	//! As startFullScreen, for a player of its own in the folder, at a mode of its own.
	Window startFullScreen(const TempDir& in, pid_t& started, int width = 1280, int height = 720)
	{
		started = startPlayer(in, fullScreenScript(width, height));
		Window window = 0;
		int status = -1;
		const bool playing = started > 0 && waitFor([&] {
			if (waitpid(started, &status, WNOHANG) == started)
			{
				started = 0;
				return true;
			}
			if (std::filesystem::exists(in.path / "playing"))
				window = windowOf(observer, started, DefaultRootWindow(observer));
			return window != 0;
		}, StartPatience);
		if (!playing || started <= 0)
		{
			ADD_FAILURE() << "the player did not get to play (wait status " << status << ")\n"
						  << textOf(in.path / "output.txt");
			return 0;
		}
		return window;
	}

	Display* observer = nullptr;
	TempDir folder;
	pid_t player = 0;
};

enum class EEnd
{
	Clean,             //!< its script ends
	Killed,            //!< SIGKILL, where no handler runs
	ConnectionKilled,  //!< its X connection ended by another client (as xkill does)
	StoppedByName,     //!< SIGTERM to the player and its watcher at once, as pkill ryno sends it
};

//! The player's display mode watcher (its child named ryno-display); 0 for none.
pid_t watcherOf(pid_t player)
{
	for (const auto& entry : std::filesystem::directory_iterator("/proc"))
	{
		const std::string name = entry.path().filename().string();
		if (name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		std::ifstream stat(entry.path() / "stat");
		std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
		const size_t close = text.rfind(')');
		const size_t open = text.find('(');
		if (close == std::string::npos || open == std::string::npos)
			continue;
		int parent = 0;
		char state = 0;
		if (text.substr(open + 1, close - open - 1) == "ryno-display"
			&& std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == player)
			return pid_t(std::atoi(name.c_str()));
	}
	return 0;
}

struct SEndCase
{
	const char* name;
	EEnd end;
};

void PrintTo(const SEndCase& c, std::ostream* out)
{
	*out << c.name;
}

class PlayerEndTest : public DisplayModeTest, public ::testing::WithParamInterface<SEndCase>
{
};
} // namespace

TEST_P(PlayerEndTest, DesktopGetsItsModeBack)
{
	const Window window = startFullScreen();
	ASSERT_NE(0u, window);
	ASSERT_TRUE(outputModeIs(observer, 1280, 720)) << "the player is not at its own mode";
	switch (GetParam().end)
	{
	case EEnd::Clean:
		std::ofstream(folder.path / "stop").close();
		break;
	case EEnd::Killed:
		kill(player, SIGKILL);
		break;
	case EEnd::ConnectionKilled:
		XKillClient(observer, window);
		XSync(observer, False);
		break;
	case EEnd::StoppedByName:
	{
		const pid_t watcher = watcherOf(player);
		ASSERT_GT(watcher, 0) << "no watcher runs";
		kill(watcher, SIGTERM);
		kill(player, SIGTERM);
		break;
	}
	}
	const int status = waitStatusOf(player, EndPatience);
	player = 0;
	ASSERT_NE(-1, status) << "the player did not end\n" << textOf(folder.path / "output.txt");
	if (GetParam().end == EEnd::Clean)
	{
		// The player gives the mode back itself, and its watcher is gone with it.
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << textOf(folder.path / "output.txt");
		EXPECT_TRUE(outputModeIs(observer, 1920, 1080)) << "the player ended at its own mode";
		EXPECT_TRUE(noChildLeft()) << "the player left a process running";
		return;
	}
	// A lost connection ends the player as Xlib does, with status 1, not with a crash on its way out.
	if (GetParam().end == EEnd::ConnectionKilled)
	{
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
			<< (WIFSIGNALED(status) ? std::string("ended by ") + strsignal(WTERMSIG(status)) : "exit status "
				+ std::to_string(WEXITSTATUS(status))) << "\n" << textOf(folder.path / "output.txt");
	}
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1920, 1080); }, ModePatience))
		<< "the desktop's mode did not come back\n" << textOf(folder.path / "output.txt");
	EXPECT_TRUE(waitFor(&noChildLeft, ModePatience)) << "what gave the mode back went on running";
}

INSTANTIATE_TEST_SUITE_P(Ends, PlayerEndTest,
	::testing::Values(SEndCase{ "Clean", EEnd::Clean }, SEndCase{ "Killed", EEnd::Killed },
		SEndCase{ "ConnectionKilled", EEnd::ConnectionKilled }, SEndCase{ "StoppedByName", EEnd::StoppedByName }),
	[](const ::testing::TestParamInfo<SEndCase>& info) { return std::string(info.param.name); });

// Hidden, the player gave the desktop its mode back; another program then set a mode of the same
// size. The player's death must leave that program's mode alone: it is not the configuration the
// player set.
TEST_F(DisplayModeTest, DeathLeavesAModeAnotherProgramSetSince)
{
	player = startPlayer(folder, "ry.Setup(1280, 720, 32, false)\n"
								 "local frames = 0\n"
								 "while ry.Run() do\n"
								 "  ry.Sync()\n"
								 "  frames = frames + 1\n"
								 "  if frames == 10 then\n"
								 "    ry.HideWindow()\n"
								 "    assert(io.open('playing', 'w')):close()\n"
								 "  end\n"
								 "end\n");
	ASSERT_GT(player, 0);
	ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(folder.path / "playing"); }, StartPatience))
		<< textOf(folder.path / "output.txt");
	ASSERT_TRUE(waitFor([&] { return outputModeIs(observer, 1920, 1080); }, ModePatience))
		<< "the hidden player kept its mode";
	ASSERT_EQ(0, runProgram({ "xrandr", "--output", "screen", "--mode", "ryno1280x720" }));
	ASSERT_TRUE(outputModeIs(observer, 1280, 720));
	kill(player, SIGKILL);
	EXPECT_NE(-1, waitStatusOf(player, EndPatience));
	player = 0;
	// The watcher ends once it has looked.
	EXPECT_TRUE(waitFor(&noChildLeft, ModePatience)) << "the watcher went on running";
	EXPECT_TRUE(outputModeIs(observer, 1280, 720)) << "the player's watcher undid another program's mode";
}

//! Waits until the player's file appears; false (with the player's output) when it does not.
bool waitForFile(const TempDir& in, const char* name)
{
	const bool appeared = waitFor([&] { return std::filesystem::exists(in.path / name); }, StartPatience);
	if (!appeared)
		ADD_FAILURE() << "no file " << name << "\n" << textOf(in.path / "output.txt");
	return appeared;
}

//! A player of the test's own, killed with its group when the test ends before it did.
struct SKilledAtTheEnd
{
	pid_t& pid;
	~SKilledAtTheEnd()
	{
		if (pid > 0)
		{
			kill(-pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
	}
};

//! True when the display stays at width x height for the whole time, looked at every 50 ms.
bool stayedAt(Display* observer, int width, int height, std::chrono::milliseconds time)
{
	const auto end = std::chrono::steady_clock::now() + time;
	while (std::chrono::steady_clock::now() < end)
	{
		if (!outputModeIs(observer, width, height))
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return outputModeIs(observer, width, height);
}

// Another program (the user, with xrandr) changes the mode while the player plays at its own:
// the player's end must leave that mode, which is not the configuration the player set.
TEST_F(DisplayModeTest, DeathLeavesAModeSetWhileThePlayerWasInFront)
{
	ASSERT_NE(0u, startFullScreen());
	ASSERT_TRUE(outputModeIs(observer, 1280, 720));
	ASSERT_TRUE(setModeByHand("ryno1600x900"));
	kill(player, SIGKILL);
	EXPECT_NE(-1, waitStatusOf(player, EndPatience));
	player = 0;
	EXPECT_TRUE(waitFor(&noChildLeft, ModePatience)) << "the watcher went on running";
	EXPECT_TRUE(outputModeIs(observer, 1600, 900)) << "the player's watcher undid the user's mode";
}

// The user sets a mode while the player is hidden, at the desktop's mode: that mode is the
// desktop's from then on, and comes back once the player, shown again at its own, ends.
TEST_F(DisplayModeTest, ModeSetWhileThePlayerIsHiddenIsTheDesktops)
{
	ASSERT_NE(0u, startFullScreen());
	std::ofstream(folder.path / "hide").close();
	ASSERT_TRUE(waitForFile(folder, "hidden"));
	ASSERT_TRUE(waitFor([&] { return outputModeIs(observer, 1920, 1080); }, ModePatience)) << "the hidden player kept its mode";
	ASSERT_TRUE(setModeByHand("ryno1600x900"));
	std::ofstream(folder.path / "show").close();
	ASSERT_TRUE(waitForFile(folder, "shown"));
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1280, 720); }, ModePatience))
		<< "the player shown again is not at its mode";
	std::ofstream(folder.path / "stop").close();
	EXPECT_NE(-1, waitStatusOf(player, EndPatience));
	player = 0;
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1600, 900); }, ModePatience))
		<< "the user's mode did not come back\n" << textOf(folder.path / "output.txt");
}

// A player that stays in front (it never goes to the background on a focus loss, as the user's
// SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS=0 asks) while another plays at its own mode, which then hides
// its window and gives the desktop its mode back: the player in front takes its own mode again.
TEST_F(DisplayModeTest, PlayerInFrontTakesItsModeAgainWhenAnotherGivesTheDesktopItsOwn)
{
	setenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0", 1);
	const Window first = startFullScreen();
	unsetenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
	ASSERT_NE(0u, first);
	TempDir other;
	pid_t second = 0;
	const SKilledAtTheEnd secondKilled{ second };
	ASSERT_NE(0u, startFullScreen(other, second, 1024, 768));
	EXPECT_TRUE(outputModeIs(observer, 1024, 768)) << "the second player is not at its mode";
	std::ofstream(other.path / "hide").close();
	EXPECT_TRUE(waitForFile(other, "hidden"));
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1280, 720); }, ModePatience))
		<< "the player on top did not take its mode again\n" << textOf(folder.path / "output.txt");
	std::ofstream(other.path / "stop").close();
	EXPECT_NE(-1, waitStatusOf(second, EndPatience));
	second = 0;
	std::ofstream(folder.path / "stop").close();
	EXPECT_NE(-1, waitStatusOf(player, EndPatience));
	player = 0;
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1920, 1080); }, ModePatience));
}

namespace
{
//! After a player and its watcher were killed at once, leaving the display at the player's mode.
struct SAfterKillCase
{
	const char* name;
	const char* setByHand; //!< the mode the user sets after the kill, null for none
	int width, height; //!< the next player's mode
	int desktopWidth, desktopHeight; //!< the mode that must come back after the next player
};

void PrintTo(const SAfterKillCase& c, std::ostream* out)
{
	*out << c.name;
}

class AfterKillTest : public DisplayModeTest, public ::testing::WithParamInterface<SAfterKillCase>
{
};
} // namespace

// pkill -9 ryno kills the player and its watcher at once: the display stays at the player's mode,
// and the record of the desktop's mode stays with it. X hands the next clients the dead ones' IDs,
// so the next player's watcher may get the dead watcher's window ID: it must not be taken for the
// dead one. The next player plays at its own mode, and the desktop's own mode comes back at its
// end: the one recorded before the kill, or the one the user set since.
TEST_P(AfterKillTest, NextPlayerIsNotTakenForTheDeadOne)
{
	const SAfterKillCase& c = GetParam();
	ASSERT_NE(0u, startFullScreen());
	const pid_t watcher = watcherOf(player);
	ASSERT_GT(watcher, 0) << "no watcher runs";
	kill(watcher, SIGKILL);
	kill(player, SIGKILL);
	EXPECT_NE(-1, waitStatusOf(player, EndPatience));
	player = 0;
	ASSERT_TRUE(waitFor(&noChildLeft, ModePatience));
	ASSERT_TRUE(outputModeIs(observer, 1280, 720));
	if (c.setByHand)
	{
		ASSERT_TRUE(setModeByHand(c.setByHand));
	}

	TempDir next;
	ASSERT_NE(0u, startFullScreen(next, player, c.width, c.height));
	EXPECT_TRUE(outputModeIs(observer, c.width, c.height)) << "the next player is not at its mode";
	std::ofstream(next.path / "stop").close();
	EXPECT_NE(-1, waitStatusOf(player, EndPatience));
	player = 0;
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, c.desktopWidth, c.desktopHeight); }, ModePatience))
		<< "the next player did not give the desktop its own mode back\n" << textOf(next.path / "output.txt");
}

INSTANTIATE_TEST_SUITE_P(Kills, AfterKillTest,
	::testing::Values(SAfterKillCase{ "SameMode", nullptr, 1280, 720, 1920, 1080 },
		SAfterKillCase{ "AnotherMode", nullptr, 1024, 768, 1920, 1080 },
		SAfterKillCase{ "UsersModeAfterTheKill", "ryno1600x900", 1280, 720, 1600, 900 }),
	[](const ::testing::TestParamInfo<SAfterKillCase>& info) { return std::string(info.param.name); });

namespace
{
//! Whether a window manager ran before and died, leaving its mark on the root window (its
//! _NET_SUPPORTING_WM_CHECK) naming a window that went with it.
struct SPlacementCase
{
	const char* name;
	bool staleMark;
	int width, height; //!< the mode the player asks for
	int coveredWidth, coveredHeight; //!< the area its window must cover from the corner
};

void PrintTo(const SPlacementCase& c, std::ostream* out)
{
	*out << c.name;
}

class PlacementTest : public DisplayModeTest, public ::testing::WithParamInterface<SPlacementCase>
{
protected:
	void TearDown() override
	{
		if (observer)
			XDeleteProperty(observer, DefaultRootWindow(observer), checkAtom());
		DisplayModeTest::TearDown();
	}

	Atom checkAtom() { return XInternAtom(observer, "_NET_SUPPORTING_WM_CHECK", False); }

	//! The root window's mark names a window that names itself, and is gone.
	void leaveStaleMark()
	{
		const Window root = DefaultRootWindow(observer);
		Window gone = XCreateSimpleWindow(observer, root, 0, 0, 1, 1, 0, 0, 0);
		const auto mark = [&](Window on) {
			XChangeProperty(observer, on, checkAtom(), XA_WINDOW, 32, PropModeReplace,
				reinterpret_cast<const unsigned char*>(&gone), 1);
		};
		mark(root);
		mark(gone);
		XDestroyWindow(observer, gone);
		XSync(observer, False);
	}
};
} // namespace

// With no window manager nothing acts on SDL's request for full screen: the window must still
// cover the screen at the new mode, not stay centred where it was made.
TEST_P(PlacementTest, FullScreenCoversTheScreenWithoutWindowManager)
{
	XDeleteProperty(observer, DefaultRootWindow(observer), checkAtom());
	if (GetParam().staleMark)
		leaveStaleMark();
	const SPlacementCase& c = GetParam();
	const Window window = startFullScreen(folder, player, c.width, c.height);
	ASSERT_NE(0u, window);
	int x = -1, y = -1;
	XWindowAttributes attributes = {};
	const auto placed = [&] {
		Window child = 0;
		return XGetWindowAttributes(observer, window, &attributes)
			&& XTranslateCoordinates(observer, window, DefaultRootWindow(observer), 0, 0, &x, &y, &child) && x == 0
			&& y == 0 && attributes.width == c.coveredWidth && attributes.height == c.coveredHeight;
	};
	EXPECT_TRUE(waitFor(placed, ModePatience))
		<< "the window is " << attributes.width << "x" << attributes.height << "+" << x << "+" << y;
	EXPECT_TRUE(outputModeIs(observer, c.coveredWidth, c.coveredHeight));
	std::ofstream(folder.path / "stop").close();
	EXPECT_NE(-1, waitStatusOf(player, EndPatience));
	player = 0;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PlacementTest,
	::testing::Values(SPlacementCase{ "NeverOne", false, 1280, 720, 1280, 720 },
		SPlacementCase{ "OneThatDied", true, 1280, 720, 1280, 720 },
		// No mode is that large: full screen at the desktop's size, over the whole screen.
		SPlacementCase{ "NeverOneLargerThanAnyMode", false, 4000, 3000, 1920, 1080 }),
	[](const ::testing::TestParamInfo<SPlacementCase>& info) { return std::string(info.param.name); });

namespace
{
// Well past the grace after which a full-screen player that lost the focus minimises itself.
const auto FocusLossSettle = std::chrono::seconds(2);

enum class ETwoEnd
{
	FirstClosedFirst,
	SecondClosedFirst,
	FirstKilled, //!< SIGKILL while the second plays, then the second closed
	//! Three players, each started 0.3 s after the one before shows its window; the first two
	//! closed while the third is in front, then the third
	ThreeCloseTogether,
	//! Three players started 2 s apart; the first two closed while the third is in front
	BackgroundClosedWhileThirdInFront,
};

struct STwoPlayersCase
{
	const char* name;
	const char* windowManager; //!< "" for none
	ETwoEnd end;
};

void PrintTo(const STwoPlayersCase& c, std::ostream* out)
{
	*out << c.name;
}

class TwoPlayersTest : public DisplayModeTest, public ::testing::WithParamInterface<STwoPlayersCase>
{
protected:
	void SetUp() override
	{
		DisplayModeTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		const std::string manager = GetParam().windowManager;
		if (manager.empty())
			return;
		if (!ryFindProgram(manager.c_str()))
			GTEST_SKIP() << manager << " is not installed";
		windowManager = std::make_unique<CWindowManager>(observer);
		const std::string failure = windowManager->start(manager, StartPatience);
		ASSERT_TRUE(failure.empty()) << failure;
	}
	void TearDown() override
	{
		for (const pid_t pid : { second, third })
			if (pid > 0)
			{
				kill(-pid, SIGKILL);
				waitpid(pid, nullptr, 0);
			}
		windowManager.reset();
		DisplayModeTest::TearDown();
	}

	//! Asks the player in the folder to end, and waits for it.
	void close(const TempDir& in, pid_t& pid)
	{
		std::ofstream(in.path / "stop").close();
		EXPECT_NE(-1, waitStatusOf(pid, EndPatience)) << "the player did not end\n" << textOf(in.path / "output.txt");
		pid = 0;
	}

	//! Starts a full-screen player in the folder and waits only until its window is there.
	bool startShown(const TempDir& in, pid_t& pid)
	{
		pid = startPlayer(in, fullScreenScript(1280, 720));
		const bool shown
			= pid > 0 && waitFor([&] { return windowOf(observer, pid, DefaultRootWindow(observer)) != 0; }, StartPatience);
		if (!shown)
			ADD_FAILURE() << "no window\n" << textOf(in.path / "output.txt");
		return shown;
	}

	//! Three players at 1280x720, the first two closed while the third is in front: the display
	//! stays at its mode all along, and the desktop's comes back once the third ended.
	void closeBackgroundPlayersWhileThirdInFront()
	{
		EXPECT_TRUE(stayedAt(observer, 1280, 720, FocusLossSettle))
			<< "the third player does not keep its mode\n" << textOf(thirdFolder.path / "output.txt");
		close(folder, player);
		EXPECT_TRUE(stayedAt(observer, 1280, 720, FocusLossSettle)) << "the first player's end took the third's mode";
		close(secondFolder, second);
		EXPECT_TRUE(stayedAt(observer, 1280, 720, FocusLossSettle)) << "the second player's end took the third's mode";
		close(thirdFolder, third);
	}

	//! The two-player plans: the first plays, then the second, then they end as the plan says.
	void playTwo();

	std::unique_ptr<CWindowManager> windowManager;
	TempDir secondFolder, thirdFolder;
	pid_t second = 0, third = 0;
};
} // namespace

// The second player starts while the first plays: the first loses the focus and goes to the
// background, and the second must keep its mode; the first, ended or killed while the second
// plays, must not take it either; and the desktop's own mode, not the one the second found at its
// start, comes back once both ended.
TEST_P(TwoPlayersTest, OneDesktopModeWhateverTheOrder)
{
	switch (GetParam().end)
	{
	case ETwoEnd::ThreeCloseTogether:
		// A player still starting while the next one comes to the front must not take the mode
		// from it, on the window events of its own start.
		ASSERT_TRUE(startShown(folder, player));
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		ASSERT_TRUE(startShown(secondFolder, second));
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		ASSERT_NE(0u, startFullScreen(thirdFolder, third));
		std::this_thread::sleep_for(FocusLossSettle);
		closeBackgroundPlayersWhileThirdInFront();
		break;
	case ETwoEnd::BackgroundClosedWhileThirdInFront:
		ASSERT_NE(0u, startFullScreen());
		std::this_thread::sleep_for(FocusLossSettle);
		ASSERT_NE(0u, startFullScreen(secondFolder, second));
		std::this_thread::sleep_for(FocusLossSettle);
		ASSERT_NE(0u, startFullScreen(thirdFolder, third));
		closeBackgroundPlayersWhileThirdInFront();
		break;
	default:
		playTwo();
		break;
	}
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1920, 1080); }, ModePatience))
		<< "the desktop's mode did not come back\n" << textOf(secondFolder.path / "output.txt");
	// The window manager is a child of the test's too.
	windowManager.reset();
	EXPECT_TRUE(waitFor(&noChildLeft, ModePatience)) << "a watcher went on running";
}

void TwoPlayersTest::playTwo()
{
	ASSERT_NE(0u, startFullScreen());
	ASSERT_TRUE(outputModeIs(observer, 1280, 720)) << "the first player is not at its own mode";
	ASSERT_NE(0u, startFullScreen(secondFolder, second));
	std::this_thread::sleep_for(FocusLossSettle);
	EXPECT_TRUE(outputModeIs(observer, 1280, 720)) << "the second player does not play at its mode\n"
												   << textOf(folder.path / "output.txt");
	switch (GetParam().end)
	{
	case ETwoEnd::FirstClosedFirst:
		close(folder, player);
		std::this_thread::sleep_for(FocusLossSettle);
		EXPECT_TRUE(outputModeIs(observer, 1280, 720)) << "the first player's end took the second's mode";
		close(secondFolder, second);
		break;
	case ETwoEnd::SecondClosedFirst:
		close(secondFolder, second);
		close(folder, player);
		break;
	case ETwoEnd::FirstKilled:
		kill(player, SIGKILL);
		EXPECT_NE(-1, waitStatusOf(player, EndPatience));
		player = 0;
		std::this_thread::sleep_for(FocusLossSettle);
		EXPECT_TRUE(outputModeIs(observer, 1280, 720)) << "the first player's death took the second's mode";
		close(secondFolder, second);
		break;
	default:
		break;
	}
}

INSTANTIATE_TEST_SUITE_P(Ends, TwoPlayersTest,
	::testing::Values(STwoPlayersCase{ "FirstClosedFirst", "", ETwoEnd::FirstClosedFirst },
		STwoPlayersCase{ "SecondClosedFirst", "", ETwoEnd::SecondClosedFirst },
		STwoPlayersCase{ "FirstKilled", "", ETwoEnd::FirstKilled },
		STwoPlayersCase{ "FirstClosedFirstOpenbox", "openbox", ETwoEnd::FirstClosedFirst },
		STwoPlayersCase{ "SecondClosedFirstOpenbox", "openbox", ETwoEnd::SecondClosedFirst },
		STwoPlayersCase{ "FirstKilledOpenbox", "openbox", ETwoEnd::FirstKilled },
		STwoPlayersCase{ "ThreeCloseTogether", "", ETwoEnd::ThreeCloseTogether },
		STwoPlayersCase{ "ThreeCloseTogetherOpenbox", "openbox", ETwoEnd::ThreeCloseTogether },
		STwoPlayersCase{ "ThreeCloseTogetherMetacity", "metacity", ETwoEnd::ThreeCloseTogether },
		STwoPlayersCase{ "BackgroundClosedWhileThirdInFront", "", ETwoEnd::BackgroundClosedWhileThirdInFront },
		STwoPlayersCase{ "BackgroundClosedWhileThirdInFrontOpenbox", "openbox",
			ETwoEnd::BackgroundClosedWhileThirdInFront }),
	[](const ::testing::TestParamInfo<STwoPlayersCase>& info) { return std::string(info.param.name); });
