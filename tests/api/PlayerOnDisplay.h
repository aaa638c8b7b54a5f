// The built player started on a script of the test's in a scratch folder, and what a test asks the
// X server about the player's window and the display's mode. Include it after the test framework:
// it brings in Xlib, whose macros would rename what follows.
#ifndef TESTS_API_PLAYER_ON_DISPLAY_H_INCLUDED
#define TESTS_API_PLAYER_ON_DISPLAY_H_INCLUDED

#include "WaitFor.h"
#include "temp_dir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (None, Status) would otherwise rename what follows.
#include "WindowManagerSupport.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>

//! The text of a file the player wrote, empty when there is none.
inline std::string textOf(const std::filesystem::path& file)
{
	std::ifstream in(file, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

//! The player on the script in folder, in a process group of its own, its output in the file
//! output.txt there.
inline pid_t startPlayer(const TempDir& folder, const std::string& script)
{
	folder.write("script.lua", script);
	const pid_t pid = fork();
	if (pid == 0)
	{
		setpgid(0, 0);
		if (chdir(folder.path.c_str()) != 0 || !freopen("output.txt", "w", stdout) || dup2(fileno(stdout), 2) < 0)
			_exit(126);
		setenv("RYNO_HEADLESS", "0", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		execl(RYNO_PROGRAM, RYNO_PROGRAM, "script.lua", static_cast<char*>(nullptr));
		_exit(127);
	}
	if (pid > 0)
		setpgid(pid, pid);
	return pid;
}

//! How the process ended, as waitpid tells it; -1 when it did not end in time (it is killed then).
inline int waitStatusOf(pid_t pid, std::chrono::milliseconds patience)
{
	int status = 0;
	if (!waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, patience))
	{
		kill(-pid, SIGKILL);
		waitpid(pid, &status, 0);
		return -1;
	}
	return status;
}

//! For the observer's connection: the player's window goes at any moment, questions about it may
//! fail.
inline int ignoreXErrors(Display*, XErrorEvent*)
{
	return 0;
}

//! A 32-bit property of the window: its first value, or -1 without one.
inline long windowProperty(Display* display, Window window, const char* name, Atom type)
{
	Atom actual = 0;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	long value = -1;
	if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, type, &actual, &format,
			&count, &after, &data) == Success && data && format == 32 && count == 1)
		value = reinterpret_cast<const long*>(data)[0];
	if (data)
		XFree(data);
	return value;
}

//! The window below parent that the process made (SDL names its process on it); 0 for none.
inline Window windowOf(Display* display, pid_t pid, Window parent)
{
	Window root = 0, up = 0, found = 0;
	Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(display, parent, &root, &up, &children, &count))
		return 0;
	for (unsigned i = 0; i < count && !found; ++i)
		found = windowProperty(display, children[i], "_NET_WM_PID", XA_CARDINAL) == long(pid)
			? children[i]
			: windowOf(display, pid, children[i]);
	if (children)
		XFree(children);
	return found;
}

//! Puts the virtual screen back at the desktop's own mode, 1920x1080, where a player that failed
//! left its own: the next case starts from the desktop's.
inline void putDesktopModeBack(Display* display)
{
	if (display && !outputModeIs(display, 1920, 1080))
		runProgram({ "xrandr", "--output", "screen", "--mode", "1920x1080" });
}

#endif
