// A window manager (openbox, metacity or fluxbox) on the virtual X server a test runs on, started
// by the test and ended with it, and the programs it runs on the way. Include it after the test
// framework: it brings in Xlib, whose macros would rename what follows.
#ifndef TESTS_API_WINDOW_MANAGER_SUPPORT_H_INCLUDED
#define TESTS_API_WINDOW_MANAGER_SUPPORT_H_INCLUDED

#include "RyRunProgram.h"
#include "WaitFor.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Status) would otherwise rename what follows.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

extern char** environ;

//! The program started with the arguments (looked up on PATH), its output dropped, in the
//! process's environment with the settings given ("NAME=value") put over it; 0 when it could not
//! be started.
inline pid_t startProgram(std::vector<std::string> args, std::vector<std::string> settings = {})
{
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(&arg[0]);
	argv.push_back(nullptr);
	std::vector<char*> envp;
	for (std::string& setting : settings)
		envp.push_back(&setting[0]);
	for (char** inherited = environ; *inherited; ++inherited)
	{
		bool overridden = false;
		for (const std::string& setting : settings)
			overridden = overridden
				|| std::strncmp(*inherited, setting.c_str(), setting.find('=') + 1) == 0;
		if (!overridden)
			envp.push_back(*inherited);
	}
	envp.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t pid = 0;
	const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	return spawned == 0 ? pid : 0;
}

//! The program's exit status, -1 when it did not end normally or did not start.
inline int runProgram(std::vector<std::string> args)
{
	const pid_t pid = startProgram(std::move(args));
	int status = 0;
	if (pid <= 0 || waitpid(pid, &status, 0) != pid)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

//! Adds the mode of the name and timings (a modeline's clock and its eight numbers) to the
//! virtual X server's one output.
inline bool addOutputMode(const std::string& name, const std::vector<std::string>& timings)
{
	std::vector<std::string> create = { "xrandr", "--newmode", name };
	create.insert(create.end(), timings.begin(), timings.end());
	// A second run on the same server finds the mode there already.
	runProgram(create);
	return runProgram({ "xrandr", "--addmode", "screen", name }) == 0;
}

//! A display mode of 1280x720 on the virtual X server's one output, the desktop being larger.
inline bool addDisplayMode()
{
	return addOutputMode("ryno1280x720", { "74.48", "1280", "1336", "1472", "1664", "720", "721", "724", "746",
		"-hsync", "+vsync" });
}

//! The one output's current mode is width x height.
inline bool outputModeIs(Display* display, int width, int height)
{
	XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
	bool matches = false;
	if (resources && resources->ncrtc > 0)
	{
		if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[0]))
		{
			matches = int(crtc->width) == width && int(crtc->height) == height;
			XRRFreeCrtcInfo(crtc);
		}
	}
	if (resources)
		XRRFreeScreenResources(resources);
	return matches;
}

//! The window manager named ("openbox", "metacity" or "fluxbox") managing the display's windows
//! from start() until the object goes.
class CWindowManager
{
public:
	explicit CWindowManager(Display* display) : display(display) {}
	~CWindowManager()
	{
		if (pid > 0)
		{
			kill(pid, endSignal);
			waitpid(pid, nullptr, 0);
			// The server lets the redirection go once it has taken the connection's end: the next
			// window manager could not take it before.
			::waitFor([&] { return !rootRedirected(); }, std::chrono::seconds(5), std::chrono::milliseconds(5));
		}
		if (!home.empty())
		{
			std::error_code ignored;
			std::filesystem::remove_all(home, ignored);
		}
	}

	//! Empty once it handles requests, else what went wrong. A mark an earlier window manager
	//! left on the root window must not pass for the new one's: it is deleted first.
	std::string start(const std::string& name, std::chrono::milliseconds patience)
	{
		const Window root = DefaultRootWindow(display);
		if (name == "openbox")
		{
			// openbox's own mark comes before it handles requests (a window mapped in between is
			// never taken on); the one its start-up command sets comes after.
			const char* const mark = "_RYNO_WINDOW_MANAGER_READY";
			ready = XInternAtom(display, mark, False);
			XDeleteProperty(display, root, ready);
			XSync(display, False);
			pid = startProgram({ "openbox", "--sm-disable", "--startup",
				std::string("xprop -root -f ") + mark + " 32c -set " + mark + " 1" });
		}
		else if (name == "metacity")
		{
			// metacity takes the redirection of the root window's children before it marks the
			// root window as managed: a window mapped after the mark is taken on.
			ready = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
			XDeleteProperty(display, root, ready);
			XSync(display, False);
			pid = startProgram({ "metacity", "--replace", "--sm-disable" });
		}
		else if (name == "fluxbox")
		{
			// fluxbox takes the redirection of the root window's children before it marks the root
			// window. It keeps its settings in a folder of the home directory, which it makes on its
			// first start: one of its own, which goes with it, so that no user's settings count.
			// Its background setter would put up a box (no program to set a wallpaper with is
			// installed) that takes the focus: the setter is told to use one that does nothing.
			std::error_code failed;
			std::string folder = (std::filesystem::temp_directory_path(failed) / "ryno-fluxbox-XXXXXX").string();
			if (failed || !mkdtemp(&folder[0]))
				return "no folder for fluxbox's settings";
			home = folder;
			ready = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
			XDeleteProperty(display, root, ready);
			XSync(display, False);
			pid = startProgram({ "fluxbox" }, { "HOME=" + home, "wpsetters=true" });
			// Its handler of SIGTERM talks to the server, and hangs when the signal came in the
			// middle of a request of its own. It has nothing to save.
			endSignal = SIGKILL;
		}
		else
			return "no window manager called " + name;
		if (pid <= 0)
			return name + " did not start";
		if (!::waitFor([&] { return rootHas(ready); }, patience, std::chrono::milliseconds(5)))
			return name + " did not start managing";
		return std::string();
	}

private:
	//! A client (a window manager) has the redirection of the root window's children.
	bool rootRedirected()
	{
		XWindowAttributes attributes = {};
		return XGetWindowAttributes(display, DefaultRootWindow(display), &attributes)
			&& (attributes.all_event_masks & SubstructureRedirectMask);
	}

	bool rootHas(Atom property)
	{
		int count = 0;
		Atom* atoms = XListProperties(display, DefaultRootWindow(display), &count);
		bool found = false;
		for (int i = 0; i < count; ++i)
			found = found || atoms[i] == property;
		if (atoms)
			XFree(atoms);
		return found;
	}

	Display* display;
	pid_t pid = 0;
	Atom ready = 0;
	int endSignal = SIGTERM;
	std::string home; //!< the window manager's own home folder, empty for none
};

#endif
