// The built program stopped by SIGINT and SIGTERM: a script's run loops end, a pending modal box
// goes with the stop, and the exit status tells the stop from a finished job. Headless on
// lavapipe; the box cases under a virtual X server.
#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

namespace
{

// Long enough for a start on a busy machine under the sanitizers; a run past it has hung.
const auto Patience = std::chrono::seconds(120);

//! The program started in folder in a process group of its own, as a shell starts a job; as a
//! shell starts a background job, with SIGINT ignored, when asked.
pid_t startProgram(const STempFolder& folder, const std::string& file, bool headless, const std::string& path = "",
                   bool interruptIgnored = false)
{
	const pid_t pid = fork();
	if (pid == 0)
	{
		setpgid(0, 0);
		if (interruptIgnored)
			std::signal(SIGINT, SIG_IGN);
		if (chdir(folder.path.c_str()) != 0)
			_exit(126);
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
	const auto end = std::chrono::steady_clock::now() + Patience;
	while (!condition())
	{
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return true;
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
	const pid_t pid = startProgram(folder, "loop.lua", true, "", true);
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

// A message box waits for a person in a child process (here the desktop's dialog program, a
// stand-in that waits until it is ended); a file of a format the player does not play brings
// one up. A stop signal to the program closes the box and stops the program; a stop signal to
// the box alone closes the box, and the program goes on as after a click.
TEST(StopSignalBoxTest, PendingBoxGoesWithTheStop)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs a display";
	STempFolder dialogs;
	dialogs.write("zenity", "#!/bin/sh\n"
	                        "echo $$ > \"$(dirname \"$0\")/box.new\"\n"
	                        "mv \"$(dirname \"$0\")/box.new\" \"$(dirname \"$0\")/box.pid\"\n"
	                        "exec sleep 600\n");
	chmod(dialogs.file("zenity").c_str(), 0755);
	const std::string path = dialogs.path.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
	const struct
	{
		const char* what;
		bool toTheBox;
		int status;
	} cases[] = {{"SIGTERM to the program", false, 128 + SIGTERM}, {"SIGTERM to the box", true, 255}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::filesystem::remove(dialogs.file("box.pid"));
		STempFolder folder;
		folder.write("unplayable.txt", "not for the player\n");
		const pid_t pid = startProgram(folder, "unplayable.txt", false, path);
		ASSERT_GT(pid, 0);
		const bool shown = waitFor([&] {
			return std::filesystem::exists(dialogs.file("box.pid")) || waitpid(pid, nullptr, WNOHANG) == pid;
		});
		ASSERT_TRUE(shown && std::filesystem::exists(dialogs.file("box.pid"))) << "no box appeared";
		pid_t box = 0;
		std::ifstream(dialogs.file("box.pid")) >> box;
		ASSERT_GT(box, 0);
		EXPECT_EQ(pid, parentOf(box));
		std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the box is up and waiting
		kill(c.toTheBox ? box : pid, SIGTERM);
		EXPECT_EQ(c.status, exitStatusOf(pid));
		EXPECT_FALSE(alive(box)) << "the box stayed";
		if (alive(box))
			kill(box, SIGKILL);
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
