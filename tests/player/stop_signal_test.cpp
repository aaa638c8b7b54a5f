// The built program stopped by SIGINT and SIGTERM: a script's run loops end, a pending modal box
// goes with the stop, and the exit status tells the stop from a finished job. Headless on
// lavapipe; the box cases under a virtual X server.
#include "PlayerTestSupport.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <thread>

// Last: Xlib's macros (None, Status) would otherwise rename what follows.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{

// Long enough for a start on a busy machine under the sanitizers; a run past it has hung.
const auto Patience = std::chrono::seconds(120);

//! The program started in folder in a process group of its own, as a shell starts a job, with
//! the signal state prepare gives it (a shell's background job starts with SIGINT ignored);
//! prepare runs in folder. An empty file starts it with no argument. It never dumps core
//! (SIGQUIT's default would).
pid_t startProgram(const STempFolder& folder, const std::string& file, bool headless, const std::string& path = "",
                   void (*prepare)() = nullptr)
{
	const pid_t pid = fork();
	if (pid == 0)
	{
		setpgid(0, 0);
		const struct rlimit noCore = {0, 0};
		setrlimit(RLIMIT_CORE, &noCore);
		if (chdir(folder.path.c_str()) != 0)
			_exit(126);
		if (prepare)
			prepare();
		if (headless)
		{
			unsetenv("DISPLAY");
			unsetenv("WAYLAND_DISPLAY");
			setenv("RYNO_HEADLESS", "1", 1);
		}
		else
			setenv("RYNO_HEADLESS", "0", 1);
		if (!path.empty())
			setenv("PATH", path.c_str(), 1);
		if (file.empty())
			execl(RYNO_PROGRAM, RYNO_PROGRAM, static_cast<char*>(nullptr));
		else
			execl(RYNO_PROGRAM, RYNO_PROGRAM, file.c_str(), static_cast<char*>(nullptr));
		_exit(127);
	}
	if (pid > 0)
		setpgid(pid, pid);
	return pid;
}

template <class Condition>
bool waitFor(Condition condition)
{
	return ::waitFor(condition, Patience);
}

//! How the program ended, as waitpid tells it; -1 when it did not end in time (it is killed then).
int waitStatusOf(pid_t pid)
{
	int status = 0;
	if (!waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
	{
		kill(-pid, SIGKILL);
		waitpid(pid, &status, 0);
		return -1;
	}
	return status;
}

//! The exit status, or -1 when the program did not end in time (it is killed then) or did not
//! end normally.
int exitStatusOf(pid_t pid)
{
	const int status = waitStatusOf(pid);
	return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

//! Starts the script in folder and waits until it wrote the file started; the program's ID, or
//! -1 when the script did not get there.
pid_t startScript(const STempFolder& folder, const std::string& script)
{
	folder.write("script.lua", script);
	const pid_t pid = startProgram(folder, "script.lua", true);
	if (pid <= 0)
		return -1;
	const bool started = waitFor([&] {
		return std::filesystem::exists(folder.path / "started") || waitpid(pid, nullptr, WNOHANG) == pid;
	});
	if (!started || !std::filesystem::exists(folder.path / "started"))
	{
		kill(-pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		return -1;
	}
	return pid;
}

//! The parent process of pid, 0 when it is gone.
pid_t parentOf(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line))
		if (line.rfind("PPid:", 0) == 0)
			return pid_t(std::atoi(line.c_str() + 5));
	return 0;
}

bool alive(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line))
		if (line.rfind("State:", 0) == 0)
			return line.find('Z') == std::string::npos;
	return false;
}

} // namespace

// Both run loops of a script end on the stop, the script runs to its end, and the status is
// 128 + the signal's number. SIGINT goes to the whole group, as Ctrl+C in a terminal sends it.
TEST(StopSignalTest, ScriptRunLoopsEndOnTheStop)
{
	const struct
	{
		int signal;
		bool group;
	} cases[] = {{SIGTERM, false}, {SIGINT, true}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(strsignal(c.signal));
		STempFolder folder;
		folder.write("loops.lua", "ry.Setup(64, 64)\n"
		                          "assert(io.open('started', 'w')):close()\n"
		                          "while ry.Run() do ry.Sync() end\n"
		                          "assert(io.open('between', 'w')):close()\n"
		                          "while ry.Run() do ry.Sync() end\n"
		                          "assert(io.open('ended', 'w')):close()\n");
		const pid_t pid = startProgram(folder, "loops.lua", true);
		ASSERT_GT(pid, 0);
		const bool started = waitFor([&] {
			return std::filesystem::exists(folder.path / "started") || waitpid(pid, nullptr, WNOHANG) == pid;
		});
		ASSERT_TRUE(started && std::filesystem::exists(folder.path / "started")) << "the script did not start its loop";
		std::this_thread::sleep_for(std::chrono::milliseconds(100)); // well inside the loop
		kill(c.group ? -pid : pid, c.signal);
		EXPECT_EQ(128 + c.signal, exitStatusOf(pid));
		EXPECT_TRUE(std::filesystem::exists(folder.path / "between"));
		EXPECT_TRUE(std::filesystem::exists(folder.path / "ended"));
	}
}

// A shell starts a background job with SIGINT ignored, so that Ctrl+C in the terminal leaves it
// running: the program keeps it ignored. After SIGINT to its group the script's run loop still
// goes on (it answers a request the test makes after the signal); SIGTERM still stops it cleanly.
TEST(StopSignalTest, IgnoredInterruptStaysIgnored)
{
	STempFolder folder;
	folder.write("loop.lua", "ry.Setup(64, 64)\n"
	                         "assert(io.open('started', 'w')):close()\n"
	                         "while ry.Run() do\n"
	                         "  local asked = io.open('asked')\n"
	                         "  if asked then asked:close() assert(io.open('answered', 'w')):close() end\n"
	                         "  ry.Sync()\n"
	                         "end\n"
	                         "assert(io.open('ended', 'w')):close()\n");
	const pid_t pid = startProgram(folder, "loop.lua", true, "", [] { std::signal(SIGINT, SIG_IGN); });
	ASSERT_GT(pid, 0);
	const bool started = waitFor([&] {
		return std::filesystem::exists(folder.path / "started") || waitpid(pid, nullptr, WNOHANG) == pid;
	});
	ASSERT_TRUE(started && std::filesystem::exists(folder.path / "started")) << "the script did not start its loop";
	kill(-pid, SIGINT);
	folder.write("asked", "");
	int status = 0;
	pid_t ended = 0;
	const bool answered = waitFor([&] {
		ended = waitpid(pid, &status, WNOHANG);
		return std::filesystem::exists(folder.path / "answered") || ended == pid;
	});
	EXPECT_TRUE(answered && ended != pid) << "the program ended on SIGINT, status "
	                                      << (WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
	if (ended == pid)
		return;
	kill(pid, SIGTERM);
	EXPECT_EQ(128 + SIGTERM, exitStatusOf(pid));
	EXPECT_TRUE(std::filesystem::exists(folder.path / "ended"));
}

namespace
{

// The virtual X server's core font path for the box cases, set for the test and put back after
// it: built-ins only (SDL's own box finds no font that fits and cannot be drawn), or a core font
// of the test's own with them (it can), whatever fonts the machine has.
class SCoreFontPath
{
public:
	explicit SCoreFontPath(Display* display) : display(display)
	{
		saved = XGetFontPath(display, &savedCount);
	}
	~SCoreFontPath()
	{
		XSetFontPath(display, saved, savedCount);
		XSync(display, False);
		XFreeFontPath(saved);
	}
	void builtInsOnly() { set({"built-ins"}); }
	//! A medium upright font of 12 points in Latin-1 and in Unicode, the character sets a box
	//! asks for in the C and in a UTF-8 locale.
	void withOwnFont()
	{
		const std::string font = "-ryno-test-medium-r-normal--16-120-96-96-c-80-";
		fonts.write("latin1.bdf", bdfFont(font + "iso8859-1"));
		fonts.write("unicode.bdf", bdfFont(font + "iso10646-1"));
		fonts.write("fonts.dir", "2\nlatin1.bdf " + font + "iso8859-1\nunicode.bdf " + font + "iso10646-1\n");
		set({fonts.path.string(), "built-ins"});
	}

private:
	void set(const std::vector<std::string>& folders)
	{
		std::vector<char*> path;
		for (const std::string& folder : folders)
			path.push_back(const_cast<char*>(folder.c_str()));
		XSetFontPath(display, path.data(), int(path.size()));
		XSync(display, False);
	}
	//! Every printable ASCII character as an outlined box.
	static std::string bdfFont(const std::string& name)
	{
		std::string bdf = "STARTFONT 2.1\nFONT " + name + "\nSIZE 12 96 96\nFONTBOUNDINGBOX 8 16 0 -4\n"
		                  "STARTPROPERTIES 3\nFONT_ASCENT 12\nFONT_DESCENT 4\nDEFAULT_CHAR 32\nENDPROPERTIES\n"
		                  "CHARS 95\n";
		for (int c = 32; c < 127; ++c)
		{
			bdf += "STARTCHAR c" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
			       "\nSWIDTH 480 0\nDWIDTH 8 0\nBBX 8 16 0 -4\nBITMAP\n";
			for (int row = 0; row < 16; ++row)
				bdf += c == 32 ? "00\n" : row == 2 || row == 13 ? "7E\n" : row > 2 && row < 13 ? "42\n" : "00\n";
			bdf += "ENDCHAR\n";
		}
		return bdf + "ENDFONT\n";
	}

	Display* display;
	char** saved = nullptr;
	int savedCount = 0;
	STempFolder fonts;
};

//! The IDs of pid's child processes.
std::vector<pid_t> childrenOf(pid_t pid)
{
	std::vector<pid_t> children;
	for (const auto& entry : std::filesystem::directory_iterator("/proc"))
	{
		const std::string name = entry.path().filename().string();
		if (name.find_first_not_of("0123456789") == std::string::npos && parentOf(std::atoi(name.c_str())) == pid)
			children.push_back(std::atoi(name.c_str()));
	}
	return children;
}

//! pid and every process below it, as far down as it goes.
std::vector<pid_t> familyOf(pid_t pid)
{
	std::vector<pid_t> family = {pid};
	for (size_t i = 0; i < family.size(); ++i)
		for (const pid_t child : childrenOf(family[i]))
			family.push_back(child);
	return family;
}

//! The process's command line, its arguments joined by spaces, as pkill -f and ps see it.
std::string commandLineOf(pid_t pid)
{
	std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
	std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::replace(line.begin(), line.end(), '\0', ' ');
	return line;
}

//! A top-level window on the display, other than ignored, that is shown and is a dialog, as
//! SDL's box is; 0 for none.
Window shownDialog(Display* display, Window ignored = 0)
{
	const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
	const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
	Window root = 0, parent = 0, found = 0;
	Window* windows = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &windows, &count))
		return 0;
	for (unsigned int i = 0; i < count && !found; ++i)
	{
		XWindowAttributes attributes;
		Atom actual = None;
		int format = 0;
		unsigned long items = 0, after = 0;
		unsigned char* data = nullptr;
		// A window may go between the query and these questions: its errors are ignored.
		if (windows[i] == ignored || !XGetWindowAttributes(display, windows[i], &attributes) ||
		    attributes.map_state != IsViewable)
			continue;
		if (XGetWindowProperty(display, windows[i], type, 0, 1, False, XA_ATOM, &actual, &format, &items, &after,
		                       &data) == Success && data && items == 1 && *reinterpret_cast<Atom*>(data) == dialog)
			found = windows[i];
		if (data)
			XFree(data);
	}
	if (windows)
		XFree(windows);
	return found;
}

int ignoreXErrors(Display*, XErrorEvent*)
{
	return 0;
}

//! Which box the program can show: the desktop's dialog program (here a stand-in that writes its
//! process ID and waits until it is ended), SDL's own box, or none.
enum class EBox
{
	DialogProgram,
	Library,
	NoBox
};

struct SBoxCase
{
	const char* what;
	EBox box;
	const char* file; //!< the file given to the program
	bool toTheBox;    //!< the stop goes to the box alone, else to the program
	int status;
};

//! A stand-in "zenity" in the folder: it writes its process ID to box.pid there, then holds its
//! dialog until it is ended.
void writeStandInDialog(const STempFolder& dialogs)
{
	dialogs.write("zenity", "#!/bin/sh\n"
	                        "echo $$ > \"$(dirname \"$0\")/box.new\"\n"
	                        "mv \"$(dirname \"$0\")/box.new\" \"$(dirname \"$0\")/box.pid\"\n"
	                        "exec sleep 600\n");
	chmod(dialogs.file("zenity").c_str(), 0755);
}

//! The process ID the newest stand-in dialog wrote, 0 before one came up.
pid_t standInDialog(const STempFolder& dialogs)
{
	pid_t written = 0;
	if (std::filesystem::exists(dialogs.file("box.pid")))
		std::ifstream(dialogs.file("box.pid")) >> written;
	return written;
}

//! Runs the cases under the display's current font path. A box comes up in a child process (the
//! program's or SDL's); a stop signal to the program closes it and stops the program; a stop
//! signal to the box alone closes it, no other box takes its place, and the program goes on as
//! after a click. Where no box can be shown the program goes on at once.
void runBoxCases(Display* display, const std::vector<SBoxCase>& cases)
{
	STempFolder dialogs;
	writeStandInDialog(dialogs);
	STempFolder noDialogs; // a PATH on which no dialog program is found, whatever the machine has
	const std::string withDialogs =
		dialogs.path.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
	const auto standInBox = [&] { return standInDialog(dialogs); };
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::filesystem::remove(dialogs.file("box.pid"));
		STempFolder folder;
		folder.write("unplayable.txt", "not for the player\n");
		// A demo without parts says so in a box after the engine opened its window, and fails
		// with status 1 (a file the player does not play: 255).
		folder.write("empty.demo.ini", "[setup]\nmusicdirectory = music\n");
		folder.write("ryno-setup.ini", "[Setup]\ndisplay = 64 64 32\nwindowed = 1\n");
		const pid_t pid =
			startProgram(folder, c.file, false, c.box == EBox::DialogProgram ? withDialogs : noDialogs.path.string());
		ASSERT_GT(pid, 0);
		if (c.box == EBox::NoBox)
		{
			EXPECT_EQ(c.status, exitStatusOf(pid)) << "the program waited for a box nobody sees";
			continue;
		}
		pid_t box = 0;
		Window boxWindow = 0; // SDL's box's
		bool endedFirst = false;
		const bool shown = waitFor([&] {
			if (waitpid(pid, nullptr, WNOHANG) == pid)
				return endedFirst = true;
			if (c.box == EBox::DialogProgram)
			{
				box = standInBox();
				return box > 0 || shownDialog(display); // SDL's box in its place fails at once
			}
			const std::vector<pid_t> children = childrenOf(pid);
			boxWindow = shownDialog(display);
			box = children.size() == 1 && boxWindow ? children[0] : 0;
			return box > 0;
		});
		if (!shown || box <= 0)
		{
			if (!endedFirst)
			{
				kill(-pid, SIGKILL);
				waitpid(pid, nullptr, 0);
			}
			FAIL() << (endedFirst ? "the program ended without a box" : shown ? "another kind of box appeared" : "no box appeared");
		}
		// SDL's box is the program's own child; the dialog program's parent is the guard the
		// program started for it.
		EXPECT_EQ(pid, c.box == EBox::Library ? parentOf(box) : parentOf(parentOf(box)));
		kill(c.toTheBox ? box : pid, SIGTERM);
		// Until the program ends; a box that takes the closed one's place fails the case at once.
		// (Its other child processes are no sign: a sanitizer build starts some of its own.)
		int status = 0;
		bool ended = false, anotherBox = false;
		waitFor([&] {
			ended = waitpid(pid, &status, WNOHANG) == pid;
			const pid_t written = standInBox();
			anotherBox = anotherBox || (written != 0 && written != box) || shownDialog(display, boxWindow) != 0;
			return ended || anotherBox;
		});
		if (!ended)
		{
			kill(-pid, SIGKILL);
			waitpid(pid, &status, 0);
			ADD_FAILURE() << (anotherBox ? "another box came up" : "the program did not end");
		}
		else
			EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status)
				<< "status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
		EXPECT_FALSE(alive(box)) << "the box stayed";
		// The server closes a box's window when it sees its process's connection go.
		EXPECT_TRUE(waitFor([&] { return shownDialog(display) == 0; })) << "a box is still shown";
		if (alive(box))
			kill(box, SIGKILL);
	}
}

} // namespace

class StopSignalBoxTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs a display";
		display = XOpenDisplay(nullptr);
		ASSERT_NE(nullptr, display);
		XSetErrorHandler(ignoreXErrors);
		fontPath = std::make_unique<SCoreFontPath>(display);
	}
	void TearDown() override
	{
		fontPath.reset();
		if (display)
			XCloseDisplay(display);
	}

	Display* display = nullptr;
	std::unique_ptr<SCoreFontPath> fontPath;
};

// Built-in fonts only, as on a bare machine: the dialog program shows the box; without it no box
// can be shown, and the program goes on.
TEST_F(StopSignalBoxTest, BuiltInFontsOnly)
{
	fontPath->builtInsOnly();
	runBoxCases(display, {
		{"dialog program, before the engine, stop to the program", EBox::DialogProgram, "unplayable.txt", false, 128 + SIGTERM},
		{"dialog program, before the engine, stop to the box", EBox::DialogProgram, "unplayable.txt", true, 255},
		{"dialog program, engine window open, stop to the program", EBox::DialogProgram, "empty.demo.ini", false, 128 + SIGTERM},
		{"dialog program, engine window open, stop to the box", EBox::DialogProgram, "empty.demo.ini", true, 1},
		{"no box, before the engine", EBox::NoBox, "unplayable.txt", false, 255},
		{"no box, engine window open", EBox::NoBox, "empty.demo.ini", false, 1},
	});
}

// A core font on the server's path, as on a desktop: SDL can draw its own box, and shows it when
// no dialog program is installed; an installed one is still preferred.
TEST_F(StopSignalBoxTest, CoreFontsOnThePath)
{
	fontPath->withOwnFont();
	runBoxCases(display, {
		{"SDL's box, before the engine, stop to the program", EBox::Library, "unplayable.txt", false, 128 + SIGTERM},
		{"SDL's box, before the engine, stop to the box", EBox::Library, "unplayable.txt", true, 255},
		{"SDL's box, engine window open, stop to the program", EBox::Library, "empty.demo.ini", false, 128 + SIGTERM},
		{"SDL's box, engine window open, stop to the box", EBox::Library, "empty.demo.ini", true, 1},
		{"dialog program preferred, stop to the box", EBox::DialogProgram, "empty.demo.ini", true, 1},
	});
}

namespace
{
//! The status as a text: an exit status, or the signal that ended the process.
std::string statusText(int status)
{
	return WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
	                         : std::string("ended by ") + strsignal(WTERMSIG(status));
}

//! The program ended as the signal says it must: a stop signal (the terminal's hang-up among
//! them) cleanly with 128 + its number; SIGQUIT at its default action, and SIGKILL, by the signal.
::testing::AssertionResult endedAsTheSignalSays(int status, int signal)
{
	const bool clean = signal == SIGINT || signal == SIGTERM || signal == SIGHUP;
	if (clean ? WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal
	          : WIFSIGNALED(status) && WTERMSIG(status) == signal)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << statusText(status);
}

//! Expects the processes to end within the patience; those left are killed, for the next case.
void expectGone(const std::vector<pid_t>& processes, const char* failure)
{
	const auto gone = [&] {
		for (const pid_t process : processes)
			if (alive(process))
				return false;
		return true;
	};
	EXPECT_TRUE(waitFor(gone)) << failure;
	for (const pid_t process : processes)
		if (alive(process))
			kill(process, SIGKILL);
}

//! Ends the program with the signal while its dialog is up (the processes that hold it), and
//! checks that the program ended as the signal says and that the dialog went with it.
void endWithTheDialogUp(pid_t pid, int signal, bool dialogUp, const std::vector<pid_t>& dialog)
{
	if (!dialogUp)
	{
		kill(-pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		FAIL() << "no dialog came up";
	}
	kill(pid, signal);
	const int status = waitStatusOf(pid);
	ASSERT_NE(-1, status) << "the program waited on its dialog";
	EXPECT_TRUE(endedAsTheSignalSays(status, signal));
	expectGone(dialog, "the dialog outlived the program");
}

//! The signals that end the program however it is closed: a stop, the terminal going, the
//! terminal's quit key, and a kill no handler sees.
const int EndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGKILL};
} // namespace

// SDL's own box draws its text in the locale it takes from the environment; under C it would end
// the text at its first character that is not ASCII. The box is as wide under C as under a
// UTF-8 locale: the whole text is laid out.
TEST_F(StopSignalBoxTest, LibraryBoxShowsTheWholeTextInAnyLocale)
{
	fontPath->withOwnFont();
	STempFolder noDialogs;
	const std::string file = "caf\xc3\xa9 with a name long enough to make the box wider than its button.txt";
	std::vector<int> widths;
	for (const char* locale : {"C.UTF-8", "C"})
	{
		SCOPED_TRACE(locale);
		STempFolder folder;
		folder.write(file, "not for the player\n");
		setenv("LC_ALL", locale, 1);
		const pid_t pid = startProgram(folder, file, false, noDialogs.path.string());
		unsetenv("LC_ALL");
		ASSERT_GT(pid, 0);
		Window box = 0;
		waitFor([&] { return (box = shownDialog(display)) != 0 || waitpid(pid, nullptr, WNOHANG) == pid; });
		XWindowAttributes attributes = {};
		if (box && XGetWindowAttributes(display, box, &attributes))
			widths.push_back(attributes.width);
		kill(pid, SIGTERM);
		EXPECT_EQ(128 + SIGTERM, exitStatusOf(pid));
		ASSERT_NE(0u, box) << "no box came up";
		EXPECT_TRUE(waitFor([&] { return shownDialog(display) == 0; })) << "the box stayed";
	}
	ASSERT_EQ(2u, widths.size());
	EXPECT_EQ(widths[0], widths[1]) << "under C the box is narrower: its text was cut";
}

namespace
{
//! Asks the window to close, as a window manager's close button does.
void closeWindow(Display* display, Window window)
{
	XEvent close = {};
	close.xclient.type = ClientMessage;
	close.xclient.window = window;
	close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	close.xclient.format = 32;
	close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
	close.xclient.data.l[1] = CurrentTime;
	XSendEvent(display, window, False, NoEventMask, &close);
	XSync(display, False);
}

//! For prepare: the program's output, both streams, to the file "output" in its folder.
void outputToFile()
{
	const int file = open("output", O_WRONLY | O_CREAT | O_TRUNC, 0644);
	dup2(file, STDOUT_FILENO);
	dup2(file, STDERR_FILENO);
	close(file);
}
} // namespace

// SDL's box is a child that SDL waits for: a player started with SIGCHLD ignored still learns
// that its box was closed, and does not take it for a box nobody saw (a script's box would then
// say its text on the program's output).
TEST_F(StopSignalBoxTest, LibraryBoxClosedWhateverSIGCHLDTheStartHad)
{
	fontPath->withOwnFont();
	STempFolder noDialogs;
	const struct
	{
		const char* what;
		void (*prepare)();
	} starts[] = {
		{"SIGCHLD at its default", outputToFile},
		{"SIGCHLD ignored",
		 [] {
			 std::signal(SIGCHLD, SIG_IGN);
			 outputToFile();
		 }},
	};
	for (const auto& start : starts)
	{
		SCOPED_TRACE(start.what);
		STempFolder folder;
		folder.write("box.lua", "ry.MessageBox('seen in a box')\n");
		const pid_t pid = startProgram(folder, "box.lua", false, noDialogs.path.string(), start.prepare);
		ASSERT_GT(pid, 0);
		Window box = 0;
		waitFor([&] { return (box = shownDialog(display)) != 0 || !alive(pid); });
		if (box)
			closeWindow(display, box);
		EXPECT_EQ(0, exitStatusOf(pid));
		ASSERT_NE(0u, box) << "no box came up";
		std::ifstream file(folder.file("output"));
		const std::string output((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		EXPECT_EQ(std::string::npos, output.find("seen in a box")) << "the closed box was taken for none: " << output;
	}
}

// A dialog program that is a wrapper script (no exec) holds the box in a process of its own:
// whatever ends the program ends the wrapper and the real dialog with it. The real dialog
// program when the machine has it, else a stand-in that holds the box's output.
TEST_F(StopSignalBoxTest, EveryEndOfTheProgramEndsAWrappedDialogProgram)
{
	STempFolder dialogs;
	const bool real = access("/usr/bin/zenity", X_OK) == 0;
	if (!real)
	{
		dialogs.write("box", "#!/bin/sh\nexec sleep 600\n");
		chmod(dialogs.file("box").c_str(), 0755);
	}
	dialogs.write("zenity", "#!/bin/sh\n"
	                        "echo $$ > \"$(dirname \"$0\")/wrapper.new\"\n"
	                        "mv \"$(dirname \"$0\")/wrapper.new\" \"$(dirname \"$0\")/wrapper.pid\"\n" +
	                            std::string(real ? "/usr/bin/zenity" : "\"$(dirname \"$0\")/box\"") + " \"$@\"\n");
	chmod(dialogs.file("zenity").c_str(), 0755);
	for (const int signal : EndingSignals)
	{
		SCOPED_TRACE(strsignal(signal));
		std::filesystem::remove(dialogs.file("wrapper.pid"));
		STempFolder folder;
		folder.write("unplayable.txt", "not for the player\n");
		const pid_t pid = startProgram(folder, "unplayable.txt", false,
		                               dialogs.path.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
		ASSERT_GT(pid, 0);
		pid_t wrapper = 0, box = 0;
		const bool shown = waitFor([&] {
			if (waitpid(pid, nullptr, WNOHANG) == pid)
				return true;
			if (std::filesystem::exists(dialogs.file("wrapper.pid")))
				std::ifstream(dialogs.file("wrapper.pid")) >> wrapper;
			const std::vector<pid_t> children = wrapper > 0 ? childrenOf(wrapper) : std::vector<pid_t>();
			box = children.empty() ? 0 : children[0];
			return box > 0;
		});
		endWithTheDialogUp(pid, signal, shown && box > 0, {box, wrapper});
	}
}

// Each kind of dialog the program shows before its engine starts (the box, the launcher, the
// file requester, on a stand-in dialog program that stays up until it is ended; SDL's own box
// where no dialog program is installed) goes with the program, whatever ends it.
TEST_F(StopSignalBoxTest, EveryEndOfTheProgramEndsEachKindOfDialog)
{
	fontPath->withOwnFont(); // for SDL's box
	STempFolder dialogs;
	writeStandInDialog(dialogs);
	STempFolder noDialogs;
	const std::string withDialogs =
		dialogs.path.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
	const struct
	{
		const char* what;
		const char* file; //!< empty: none, the file requester asks
		bool library;     //!< SDL's box, no dialog program
	} kinds[] = {
		{"box", "unplayable.txt", false},
		// No setup file beside the demo or the program: the launcher asks.
		{"launcher", "show.demo.ini", false},
		{"file requester", "", false},
		{"SDL's box", "unplayable.txt", true},
	};
	for (const auto& kind : kinds)
	{
		for (const int signal : EndingSignals)
		{
			SCOPED_TRACE(std::string(kind.what) + ", " + strsignal(signal));
			std::filesystem::remove(dialogs.file("box.pid"));
			STempFolder folder;
			folder.write("unplayable.txt", "not for the player\n");
			folder.write("show.demo.ini", "[a part]\ntime=0\n[end part]\ntime=100\n");
			const pid_t pid = startProgram(folder, kind.file, false, kind.library ? noDialogs.path.string() : withDialogs);
			ASSERT_GT(pid, 0);
			pid_t box = 0;
			const bool shown = waitFor([&] {
				if (waitpid(pid, nullptr, WNOHANG) == pid)
					return true;
				if (kind.library)
				{
					const std::vector<pid_t> children = childrenOf(pid);
					box = children.size() == 1 && shownDialog(display) ? children[0] : 0;
				}
				else
					box = standInDialog(dialogs);
				return box > 0;
			});
			endWithTheDialogUp(pid, signal, shown && box > 0, {box});
		}
	}
}

namespace
{
//! What the test does once the dialog is up.
enum class EDialogEnd
{
	KillPlayer,         //!< SIGKILL to the player alone, as killall -9 ryno does (the guard's name differs)
	//! SIGKILL to the player and its dialog guard at once, as pkill -9 ryno and killall -9 with the
	//! player's path do
	KillPlayerAndGuard,
	//! SIGKILL at once to every process of the player's whose command line holds the player's path,
	//! as pkill -9 -f does; the guard's must not
	KillByCommandLine,
	Answer,             //!< the dialog answers and ends (its own process, not what it left behind)
	StopPlayer,         //!< SIGTERM to the player
};
} // namespace

// A dialog program goes whatever state the player was started with and whatever the program does:
// each row names the start, the dialog (a stand-in that writes its process ID, and that of what it
// left running, to dialog.pids), what ends it, and the status the player must end with. No
// process of the dialog's is left afterwards, and where the player goes on past its box (a
// script's), it does so without waiting for the end of what the dialog left.
TEST_F(StopSignalBoxTest, DialogGoesWhateverTheStartAndTheDialogDo)
{
	// Runs before, writes the process IDs given, then holds its dialog as hold does.
	const auto standIn = [](const std::string& before, const std::string& pids, const std::string& hold) {
		return "#!/bin/sh\n" + before + "echo " + pids + " > \"$(dirname \"$0\")/dialog.new\"\n"
		       "mv \"$(dirname \"$0\")/dialog.new\" \"$(dirname \"$0\")/dialog.pids\"\n" + hold;
	};
	const std::string answered = "while [ ! -e \"$(dirname \"$0\")/answer\" ]; do sleep 0.05; done\n";
	// Ignored from its fork on: a SIGTERM that comes at once cannot end it.
	const std::string ignoringLeftover = "trap '' TERM\nsleep 600 &\ntrap - TERM\n";
	// In a session of its own, so outside the dialog's group and still the wrapper's child when a
	// stop comes: it writes a line to got-term for each SIGTERM and goes on, so that only the
	// grace's end kills it. The wrapper goes on once the trap is in.
	const std::string termCountingLeftover =
		"setsid sh -c 'trap \"echo >> \\\"$1/got-term\\\"\" TERM; touch \"$1/leftover-ready\"; "
		"while :; do sleep 0.05; done' leftover \"$(dirname \"$0\")\" &\n"
		"while [ ! -e \"$(dirname \"$0\")/leftover-ready\" ]; do sleep 0.05; done\n";
	const struct
	{
		const char* what;
		void (*prepare)();
		std::string dialog;
		EDialogEnd end;
		int status; //!< exit status, or -signal
		//! The player runs a script that marks its box's return: the last process listed (one that
		//! ignores SIGTERM, so that only the grace's end kills it) must still be there then.
		bool goesOnBeforeTheLeftoverEnds = false;
		//! The last process listed writes a line to got-term for each SIGTERM it gets: it must have
		//! got exactly one before the grace's end, however it came to the guard.
		bool leftoverCountsItsTerms = false;
	} rows[] = {
		{"player and guard killed at once", nullptr, standIn("", "$$", "exec sleep 600\n"), EDialogEnd::KillPlayerAndGuard,
		 -SIGKILL},
		{"started with SIGCHLD ignored, the box answered", [] { std::signal(SIGCHLD, SIG_IGN); },
		 standIn("", "$$", "while [ ! -e \"$(dirname \"$0\")/answer\" ]; do sleep 0.05; done\n"), EDialogEnd::Answer, 255},
		{"started with SIGTERM blocked, stopped",
		 [] {
			 sigset_t terminate;
			 sigemptyset(&terminate);
			 sigaddset(&terminate, SIGTERM);
			 sigprocmask(SIG_BLOCK, &terminate, nullptr);
		 },
		 standIn("", "$$", "exec sleep 600\n"), EDialogEnd::StopPlayer, 128 + SIGTERM},
		{"a wrapper whose child holds the output, the box answered", nullptr,
		 standIn("sleep 600 &\n", "$$ $!", "while [ ! -e \"$(dirname \"$0\")/answer\" ]; do sleep 0.05; done\n"),
		 EDialogEnd::Answer, 255},
		{"a wrapper that ignores SIGTERM, stopped", nullptr, standIn("trap '' TERM\n", "$$", "sleep 600\n"),
		 EDialogEnd::StopPlayer, 128 + SIGTERM},
		// The guard's report to a player that is gone fails: the guard must still kill the rest.
		{"a leftover that ignores SIGTERM, the player alone killed", nullptr,
		 standIn(ignoringLeftover, "$$ $!", "exec sleep 600\n"), EDialogEnd::KillPlayer, -SIGKILL},
		// The box's process is the wrapper's child: only the guard, alive, can end it.
		{"a wrapper that runs its box without exec, killed by the player's command line", nullptr,
		 standIn("sleep 600 &\n", "$$ $!", "wait\n"), EDialogEnd::KillByCommandLine, -SIGKILL},
		{"a leftover that ignores SIGTERM, the box answered", nullptr,
		 standIn(ignoringLeftover, "$$ $!", answered), EDialogEnd::Answer, 0, true},
		{"a leftover in a session of its own, the box answered", nullptr, standIn("setsid sleep 600 &\n", "$$ $!", answered),
		 EDialogEnd::Answer, 255},
		// The leftover comes to the guard only when the wrapper ends of the stop, after the guard
		// began to end the group.
		{"a leftover in a session of its own, stopped", nullptr, standIn(termCountingLeftover, "$$ $!", "exec sleep 600\n"),
		 EDialogEnd::StopPlayer, 128 + SIGTERM, false, true},
		{"a leftover in a session of its own, the box answered, counted", nullptr,
		 standIn(termCountingLeftover, "$$ $!", answered), EDialogEnd::Answer, 255, false, true},
		{"a leftover in a session of its own, a box without exec, the player alone killed", nullptr,
		 standIn(termCountingLeftover, "$$ $!", "sleep 600\n"), EDialogEnd::KillPlayer, -SIGKILL, false, true},
	};
	STempFolder dialogs;
	const std::string withDialogs =
		dialogs.path.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.what);
		std::filesystem::remove(dialogs.file("dialog.pids"));
		std::filesystem::remove(dialogs.file("answer"));
		std::filesystem::remove(dialogs.file("leftover-ready"));
		std::filesystem::remove(dialogs.file("got-term"));
		dialogs.write("zenity", row.dialog);
		chmod(dialogs.file("zenity").c_str(), 0755);
		STempFolder folder;
		folder.write("unplayable.txt", "not for the player\n");
		folder.write("box.lua", "ry.MessageBox('answer me')\nassert(io.open('returned', 'w')):close()\n");
		const pid_t pid = startProgram(folder, row.goesOnBeforeTheLeftoverEnds ? "box.lua" : "unplayable.txt", false,
		                               withDialogs, row.prepare);
		ASSERT_GT(pid, 0);
		std::vector<pid_t> dialog;
		const bool shown = waitFor([&] {
			if (waitpid(pid, nullptr, WNOHANG) == pid)
				return true;
			std::ifstream pids(dialogs.file("dialog.pids"));
			for (pid_t read = 0; pids >> read;)
				dialog.push_back(read);
			return !dialog.empty();
		});
		if (!shown || dialog.empty())
		{
			kill(-pid, SIGKILL);
			waitpid(pid, nullptr, 0);
			FAIL() << "no dialog came up";
		}
		const pid_t guard = parentOf(dialog[0]);
		EXPECT_EQ(pid, parentOf(guard)) << "the dialog's parent is not the player's guard";
		switch (row.end)
		{
		case EDialogEnd::KillPlayer:
			kill(pid, SIGKILL);
			break;
		case EDialogEnd::KillPlayerAndGuard:
			kill(pid, SIGKILL);
			kill(guard, SIGKILL);
			break;
		case EDialogEnd::KillByCommandLine:
		{
			EXPECT_EQ(0u, commandLineOf(guard).rfind("ryno-dialog", 0)) << commandLineOf(guard);
			// Among the player's own processes only: other tests run players too.
			std::vector<pid_t> matched;
			for (const pid_t process : familyOf(pid))
				if (commandLineOf(process).find(RYNO_PROGRAM) != std::string::npos)
					matched.push_back(process);
			for (const pid_t process : matched)
				kill(process, SIGKILL);
			break;
		}
		case EDialogEnd::Answer:
			dialogs.write("answer", "");
			break;
		case EDialogEnd::StopPlayer:
			kill(pid, SIGTERM);
			break;
		}
		if (row.goesOnBeforeTheLeftoverEnds)
		{
			waitFor([&] { return std::filesystem::exists(folder.path / "returned") || !alive(pid); });
			const bool leftoverThere = alive(dialog.back());
			EXPECT_TRUE(std::filesystem::exists(folder.path / "returned")) << "the script did not go on past its box";
			EXPECT_TRUE(leftoverThere) << "the answer waited for the end of what the dialog left";
		}
		const int status = waitStatusOf(pid);
		ASSERT_NE(-1, status) << "the program did not end";
		EXPECT_TRUE(row.status < 0 ? WIFSIGNALED(status) && WTERMSIG(status) == -row.status
		                           : WIFEXITED(status) && WEXITSTATUS(status) == row.status)
			<< statusText(status);
		expectGone(dialog, "a process of the dialog outlived the program");
		if (row.leftoverCountsItsTerms)
		{
			std::ifstream marks(dialogs.file("got-term"));
			int terms = 0;
			for (std::string line; std::getline(marks, line);)
				++terms;
			EXPECT_EQ(1, terms) << "SIGTERMs the leftover got before its SIGKILL";
		}
	}
}

// Scripts that never ask ry.Run(): one that only syncs frames ends at its next frame, a long
// sleep wakes and the script goes on to its end or to its next wait, which ends it. Either way
// the stop is clean: the program cleans up and exits with 128 + the signal's number.
TEST(StopSignalTest, WaitingScriptsEndOnTheStop)
{
	const struct
	{
		const char* what;
		const char* loop;
		int signal;
		bool group;
		const char* after; //!< a file the script writes after the stop, or null
	} cases[] = {
		{"a loop on ry.Sync() alone", "while true do ry.Sync() end\n", SIGTERM, false, nullptr},
		{"a long ry.Sleep", "ry.Sleep(600000)\nassert(io.open('woke', 'w')):close()\nwhile true do ry.Sleep(1000) end\n",
		 SIGINT, true, "woke"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		STempFolder folder;
		const pid_t pid = startScript(folder, std::string("ry.Setup(64, 64)\n"
		                                                  "assert(io.open('started', 'w')):close()\n") + c.loop);
		ASSERT_GT(pid, 0) << "the script did not start";
		std::this_thread::sleep_for(std::chrono::milliseconds(100)); // well inside the wait
		kill(c.group ? -pid : pid, c.signal);
		EXPECT_EQ(128 + c.signal, exitStatusOf(pid));
		if (c.after)
		{
			EXPECT_TRUE(std::filesystem::exists(folder.path / c.after));
		}
	}
}

// A clean stop held up by work that never looks at it (here a script that catches the stop and
// spins in a loop of its own): a second signal ends the program at once, as the signal does by
// default.
TEST(StopSignalTest, SecondStopEndsAStuckProgram)
{
	for (const int signal : {SIGTERM, SIGINT})
	{
		SCOPED_TRACE(strsignal(signal));
		STempFolder folder;
		const pid_t pid = startScript(folder, "ry.Setup(64, 64)\n"
		                                      "assert(io.open('started', 'w')):close()\n"
		                                      "pcall(function() while true do ry.Sync() end end)\n"
		                                      "assert(io.open('caught', 'w')):close()\n"
		                                      "while true do end\n");
		ASSERT_GT(pid, 0) << "the script did not start";
		kill(pid, signal);
		const bool caught = waitFor([&] {
			return std::filesystem::exists(folder.path / "caught") || waitpid(pid, nullptr, WNOHANG) == pid;
		});
		ASSERT_TRUE(caught && std::filesystem::exists(folder.path / "caught")) << "the stop did not reach the script";
		kill(pid, signal);
		const int status = waitStatusOf(pid);
		ASSERT_NE(-1, status) << "the second signal did not end the program";
		EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
		if (WIFSIGNALED(status))
		{
			EXPECT_EQ(signal, WTERMSIG(status));
		}
	}
}
