// The built player full screen at a mode of its own (1280x720 on the virtual server's 1920x1080
// desktop), with no window manager: the desktop gets its mode back however the player ends (a
// clean end, SIGKILL, its X connection killed), the watcher that gives it back never outlives
// that, a mode the user sets is kept as the desktop's, a next player is never taken for a killed
// one, and the full-screen window covers the screen from its corner, also where a window manager
// that died left its mark behind. Several such players at once, with no window manager, openbox
// and metacity: the one in front plays at its mode (with no window manager, the one whose window
// is topmost, also once the one above it ended), the others never take it, and the desktop's comes
// back once all ended, in any order.
#include <gtest/gtest.h>

#include "RdDesktopModeRecord.h"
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

//! The topmost window shown on the screen, of the kind a window manager manages (neither input-only
//! nor override-redirect); 0 for none.
Window topmostShown(Display* display)
{
	Window root = 0, parent = 0;
	Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
		return 0;
	Window topmost = 0;
	for (unsigned i = count; i-- > 0 && !topmost;)
	{
		XWindowAttributes attributes = {};
		if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
			&& attributes.c_class == InputOutput && !attributes.override_redirect)
			topmost = children[i];
	}
	if (children)
		XFree(children);
	return topmost;
}

//! True when the window covers width x height from the screen's top-left corner.
bool coversFromCorner(Display* display, Window window, int width, int height)
{
	XWindowAttributes attributes = {};
	Window child = 0;
	int x = -1, y = -1;
	return XGetWindowAttributes(display, window, &attributes)
		&& XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) && x == 0 && y == 0
		&& attributes.width == width && attributes.height == height;
}

//! The players' shared record of the desktop's mode, from the root window; false when there is none.
bool readDesktopModeRecord(Display* display, SRdDesktopModeRecord& record)
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	const bool read = XGetWindowProperty(display, DefaultRootWindow(display),
						  XInternAtom(display, RD_DESKTOP_MODE_PROPERTY, False), 0, 65536, False, XA_CARDINAL, &type,
						  &format, &count, &after, &data)
			== Success
		&& data && format == 32 && rdDecodeDesktopModeRecord(reinterpret_cast<const long*>(data), count, record);
	if (data)
		XFree(data);
	return read;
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

// As above, with a window of another program on top of both when the second gives the desktop its
// mode back: the first, below that window, is not in front and must leave the desktop's mode, and
// take its own once that window goes and it is on top.
TEST_F(DisplayModeTest, PlayerBelowAnotherWindowTakesItsModeOnlyOnceOnTop)
{
	setenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0", 1);
	const Window first = startFullScreen();
	unsetenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
	ASSERT_NE(0u, first);
	TempDir other;
	pid_t second = 0;
	const SKilledAtTheEnd secondKilled{ second };
	ASSERT_NE(0u, startFullScreen(other, second, 1024, 768));
	const Window cover = XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 1920, 1080, 0, 0, 0);
	XMapRaised(observer, cover);
	XSync(observer, False);
	ASSERT_EQ(cover, topmostShown(observer));
	std::ofstream(other.path / "hide").close();
	EXPECT_TRUE(waitForFile(other, "hidden"));
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1920, 1080); }, ModePatience))
		<< "the hidden player kept its mode";
	EXPECT_TRUE(stayedAt(observer, 1920, 1080, std::chrono::seconds(2)))
		<< "the player below another window took its mode\n" << textOf(folder.path / "output.txt");
	XUnmapWindow(observer, cover);
	XSync(observer, False);
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1280, 720) && coversFromCorner(observer, first, 1280, 720); },
		std::chrono::seconds(3)))
		<< "the player on top once the window went is not at its mode over the display\n"
		<< textOf(folder.path / "output.txt");
	XDestroyWindow(observer, cover);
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
	//! X gave the dead watcher's holder window ID to another window, which carries a holder mark
	//! of its own: the record names a live window that is not the dead holder
	bool holderIdReused = false;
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
	// As X does when it hands the dead holder's ID to a new client's window: a window of the
	// test's takes the dead holder's place in the record, marked as a holder of another start.
	Window reused = 0;
	if (c.holderIdReused)
	{
		SRdDesktopModeRecord record;
		ASSERT_TRUE(readDesktopModeRecord(observer, record)) << "no record of the killed player";
		ASSERT_EQ(1u, record.holders.size());
		reused = XCreateWindow(observer, DefaultRootWindow(observer), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
			nullptr);
		const uint64_t otherMark = record.holders[0].mark + 1;
		const long mark[2] = { long(otherMark >> 32), long(otherMark & 0xffffffffU) };
		XChangeProperty(observer, reused, XInternAtom(observer, RD_MODE_HOLDER_PROPERTY, False), XA_CARDINAL, 32,
			PropModeReplace, reinterpret_cast<const unsigned char*>(mark), 2);
		record.holders[0].window = reused;
		const std::vector<long> items = rdEncodeDesktopModeRecord(record);
		XChangeProperty(observer, DefaultRootWindow(observer), XInternAtom(observer, RD_DESKTOP_MODE_PROPERTY, False),
			XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
		XSync(observer, False);
	}

	TempDir next;
	ASSERT_NE(0u, startFullScreen(next, player, c.width, c.height));
	EXPECT_TRUE(outputModeIs(observer, c.width, c.height)) << "the next player is not at its mode";
	std::ofstream(next.path / "stop").close();
	EXPECT_NE(-1, waitStatusOf(player, EndPatience));
	player = 0;
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, c.desktopWidth, c.desktopHeight); }, ModePatience))
		<< "the next player did not give the desktop its own mode back\n" << textOf(next.path / "output.txt");
	// The record goes with the last player: a dead holder is never taken for a live one.
	SRdDesktopModeRecord left;
	EXPECT_FALSE(readDesktopModeRecord(observer, left)) << "the record outlived the last player";
	if (reused)
		XDestroyWindow(observer, reused);
	XDeleteProperty(observer, DefaultRootWindow(observer), XInternAtom(observer, RD_DESKTOP_MODE_PROPERTY, False));
	XSync(observer, False);
}

INSTANTIATE_TEST_SUITE_P(Kills, AfterKillTest,
	::testing::Values(SAfterKillCase{ "SameMode", nullptr, 1280, 720, 1920, 1080 },
		SAfterKillCase{ "AnotherMode", nullptr, 1024, 768, 1920, 1080 },
		SAfterKillCase{ "UsersModeAfterTheKill", "ryno1600x900", 1280, 720, 1600, 900 },
		SAfterKillCase{ "DeadHoldersIdReused", nullptr, 1280, 720, 1920, 1080, true }),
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
	//! The second closed, then the first; with no window manager the first, on top then, plays at
	//! its mode over the whole display in between
	SecondClosedFirst,
	FirstKilled, //!< SIGKILL while the second plays, then the second closed
	SecondKilled, //!< SIGKILL while it plays on top; then as SecondClosedFirst
	//! The second starts as soon as the first's window shows, and stays on top at its mode while the
	//! first, still starting then, plays on below it
	SecondStaysOnTop,
	//! With no minimising on a focus loss: the first and the second play, the first is hidden and
	//! shown again (on top), a third plays on top and is hidden: the first takes its mode, never the
	//! second below it
	ThirdHiddenOverTheFirstShownAgain,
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
	int firstWidth = 1280, firstHeight = 720;
	int secondWidth = 1280, secondHeight = 720;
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
	bool startShown(const TempDir& in, pid_t& pid, int width = 1280, int height = 720)
	{
		pid = startPlayer(in, fullScreenScript(width, height));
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
	//! With no window manager, the first player, on top once the second ended, plays at its mode
	//! over the whole display within moments.
	void expectFirstBackAtItsMode(Window first);
	void hideAndShowUnderAThird();
	void secondOnTopOfAFirstStillStarting();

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
	case ETwoEnd::ThirdHiddenOverTheFirstShownAgain:
		hideAndShowUnderAThird();
		break;
	case ETwoEnd::SecondStaysOnTop:
		secondOnTopOfAFirstStillStarting();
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
	const STwoPlayersCase& c = GetParam();
	const Window first = startFullScreen(folder, player, c.firstWidth, c.firstHeight);
	ASSERT_NE(0u, first);
	ASSERT_TRUE(outputModeIs(observer, c.firstWidth, c.firstHeight)) << "the first player is not at its own mode";
	const Window secondWindow = startFullScreen(secondFolder, second, c.secondWidth, c.secondHeight);
	ASSERT_NE(0u, secondWindow);
	std::this_thread::sleep_for(FocusLossSettle);
	EXPECT_TRUE(outputModeIs(observer, c.secondWidth, c.secondHeight)) << "the second player does not play at its mode\n"
																	   << textOf(folder.path / "output.txt");
	switch (c.end)
	{
	case ETwoEnd::FirstClosedFirst:
		close(folder, player);
		std::this_thread::sleep_for(FocusLossSettle);
		EXPECT_TRUE(outputModeIs(observer, c.secondWidth, c.secondHeight)) << "the first player's end took the second's mode";
		close(secondFolder, second);
		break;
	case ETwoEnd::SecondClosedFirst:
		close(secondFolder, second);
		expectFirstBackAtItsMode(first);
		close(folder, player);
		break;
	case ETwoEnd::FirstKilled:
		kill(player, SIGKILL);
		EXPECT_NE(-1, waitStatusOf(player, EndPatience));
		player = 0;
		std::this_thread::sleep_for(FocusLossSettle);
		EXPECT_TRUE(outputModeIs(observer, c.secondWidth, c.secondHeight)) << "the first player's death took the second's mode";
		close(secondFolder, second);
		break;
	case ETwoEnd::SecondKilled:
		kill(second, SIGKILL);
		EXPECT_NE(-1, waitStatusOf(second, EndPatience));
		second = 0;
		expectFirstBackAtItsMode(first);
		close(folder, player);
		break;
	default:
		break;
	}
}

void TwoPlayersTest::expectFirstBackAtItsMode(Window first)
{
	const STwoPlayersCase& c = GetParam();
	// Under a window manager the first went to the background (minimised) when it lost the focus.
	if (*c.windowManager)
		return;
	EXPECT_TRUE(waitFor([&] {
		return outputModeIs(observer, c.firstWidth, c.firstHeight)
			&& coversFromCorner(observer, first, c.firstWidth, c.firstHeight);
	}, std::chrono::seconds(3)))
		<< "the first player, on top now, is not at its mode over the display\n" << textOf(folder.path / "output.txt");
}

void TwoPlayersTest::secondOnTopOfAFirstStillStarting()
{
	const STwoPlayersCase& c = GetParam();
	ASSERT_TRUE(startShown(folder, player, c.firstWidth, c.firstHeight));
	const Window secondWindow = startFullScreen(secondFolder, second, c.secondWidth, c.secondHeight);
	ASSERT_NE(0u, secondWindow);
	// The first, below, never places or raises its window over the second's, nor takes the mode.
	for (const int after : { 3, 6 })
	{
		std::this_thread::sleep_for(std::chrono::seconds(3));
		EXPECT_EQ(secondWindow, topmostShown(observer)) << after << " s after the second plays, it is not on top";
		EXPECT_TRUE(outputModeIs(observer, c.secondWidth, c.secondHeight))
			<< after << " s after the second plays, the display is not at its mode\n" << textOf(folder.path / "output.txt");
	}
	close(secondFolder, second);
	close(folder, player);
}

void TwoPlayersTest::hideAndShowUnderAThird()
{
	setenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0", 1);
	const Window first = startFullScreen(folder, player, 1280, 720);
	const Window secondWindow = first ? startFullScreen(secondFolder, second, 1024, 768) : 0;
	unsetenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
	ASSERT_NE(0u, secondWindow);
	std::ofstream(folder.path / "hide").close();
	ASSERT_TRUE(waitForFile(folder, "hidden"));
	std::ofstream(folder.path / "show").close();
	ASSERT_TRUE(waitForFile(folder, "shown"));
	setenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0", 1);
	const Window thirdWindow = startFullScreen(thirdFolder, third, 1600, 900);
	unsetenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
	ASSERT_NE(0u, thirdWindow);
	std::ofstream(thirdFolder.path / "hide").close();
	ASSERT_TRUE(waitForFile(thirdFolder, "hidden"));
	EXPECT_TRUE(waitFor([&] { return outputModeIs(observer, 1280, 720); }, std::chrono::seconds(3))
		&& stayedAt(observer, 1280, 720, FocusLossSettle))
		<< "the player shown again on top does not keep its mode\n" << textOf(folder.path / "output.txt");
	EXPECT_EQ(first, topmostShown(observer));
	close(thirdFolder, third);
	close(secondFolder, second);
	close(folder, player);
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
			ETwoEnd::BackgroundClosedWhileThirdInFront },
		STwoPlayersCase{ "SecondKilled", "", ETwoEnd::SecondKilled },
		STwoPlayersCase{ "SecondClosedFirstOtherModes", "", ETwoEnd::SecondClosedFirst, 1024, 768, 1280, 720 },
		STwoPlayersCase{ "LargerModeOnTop", "", ETwoEnd::SecondStaysOnTop, 1280, 720, 1600, 900 },
		STwoPlayersCase{ "SmallerModeOnTop", "", ETwoEnd::SecondStaysOnTop, 1600, 900, 1280, 720 },
		STwoPlayersCase{ "ThirdHiddenOverTheFirstShownAgain", "", ETwoEnd::ThirdHiddenOverTheFirstShownAgain }),
	[](const ::testing::TestParamInfo<STwoPlayersCase>& info) { return std::string(info.param.name); });
