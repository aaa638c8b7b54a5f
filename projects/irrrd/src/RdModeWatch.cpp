#include "RdModeWatch.h"

#include "RdModeWatcher.h"
#include "RyChildProcess.h"
#include "RyLog.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// Starting the program and reading a few RandR answers takes moments; a watcher that has not
// answered long after that hangs, and full screen goes on without it.
const auto StartPatience = std::chrono::seconds(10);
// The watcher's last look, or a mode it sets, is a few answers of the X server.
const auto EndPatience = std::chrono::seconds(5);
const auto AnswerPatience = std::chrono::seconds(5);

bool Enabled = false;

//! The descriptor moved above the numbers the watcher's pipe ends are put on: the player may run
//! with standard input closed, and a pipe end put onto its own number would keep its close-on-exec
//! mark in the watcher.
int aboveWatcherNumbers(int fd)
{
	const int lowest = RD_MODE_WATCHER_ANSWER_FD + 1;
	if (fd >= lowest)
		return fd;
	const int moved = fcntl(fd, F_DUPFD_CLOEXEC, lowest);
	close(fd);
	return moved;
}

void closeIfOpen(int& fd)
{
	if (fd >= 0)
		close(fd);
	fd = -1;
}

//! True once the watcher's answer came; false when it ended first or did not answer in time.
bool readAnswer(int fd, SRdModeAnswer& answer, Clock::duration patience)
{
	const Clock::time_point end = Clock::now() + patience;
	char* into = reinterpret_cast<char*>(&answer);
	size_t got = 0;
	while (got < sizeof(answer))
	{
		const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
		if (left <= 0)
			return false;
		struct pollfd ready = {fd, POLLIN, 0};
		const int polled = poll(&ready, 1, int(left));
		// A stop signal arrives here too (its handler does not restart calls); the answer comes
		// within moments all the same.
		if (polled < 0 && errno == EINTR)
			continue;
		if (polled <= 0)
			return false;
		const ssize_t count = read(fd, into + got, sizeof(answer) - got);
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			return false;
		got += size_t(count);
	}
	return true;
}

//! Ends a watcher that cannot do its work, and reaps it.
void killWatcher(pid_t pid)
{
	kill(pid, SIGKILL);
	while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
	{
	}
}

//! Waits for the watcher to end; ends it when it has not within the patience.
void reap(pid_t pid)
{
	const Clock::time_point end = Clock::now() + EndPatience;
	for (;;)
	{
		const pid_t got = waitpid(pid, nullptr, WNOHANG);
		if (got == pid || (got < 0 && errno != EINTR))
			return;
		if (Clock::now() >= end)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	ryLog(RY_LOG_WARN, "DeviceManager: the display mode watcher did not end; ending it");
	killWatcher(pid);
}

//! The watcher's process, reading commands on standard input and answering on its answer
//! descriptor, both its end of the socket; 0 when it could not be started.
pid_t spawnWatcher(int end, const SRdWantedMode& wanted)
{
	char mode[96];
	if (!rdFormatWantedMode(wanted, mode, sizeof(mode)))
		return 0;
	char* argv[] = {const_cast<char*>(RD_MODE_WATCHER_NAME), const_cast<char*>(RD_MODE_WATCHER_SWITCH), mode,
		nullptr};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, end, STDIN_FILENO);
	posix_spawn_file_actions_adddup2(&actions, end, RD_MODE_WATCHER_ANSWER_FD);
	// Started as the player's other children are, in a group of its own: a stop sent to the
	// player's group (Ctrl+C) must leave it to see the player end.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	ryChildSpawnSignals(attributes, POSIX_SPAWN_SETPGROUP);
	posix_spawnattr_setpgroup(&attributes, 0);
	pid_t pid = 0;
	const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv, environ);
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
	{
		ryLog(RY_LOG_WARN, "DeviceManager: cannot start the display mode watcher: %s", std::strerror(spawned));
		return 0;
	}
	return pid;
}
} // namespace

void rdEnableModeWatch()
{
	Enabled = true;
}

bool rdStartModeWatch(SRdModeWatch& watch, const SRdWantedMode& wanted)
{
	if (!Enabled)
		return false;
	if (watch.pid > 0)
		return true;
	// A socket, not pipes: a command sent to a watcher that is gone must not raise SIGPIPE.
	int ends[2] = {-1, -1};
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
	{
		ryLog(RY_LOG_WARN, "DeviceManager: no socket for the display mode watcher: %s", std::strerror(errno));
		return false;
	}
	for (int* fd : {&ends[0], &ends[1]})
		*fd = aboveWatcherNumbers(*fd);
	pid_t pid = 0;
	if (ends[0] >= 0 && ends[1] >= 0)
		pid = spawnWatcher(ends[1], wanted);
	closeIfOpen(ends[1]);
	SRdModeAnswer ready;
	if (pid <= 0 || !readAnswer(ends[0], ready, StartPatience) || !ready.done)
	{
		closeIfOpen(ends[0]);
		if (pid > 0)
		{
			ryLog(RY_LOG_WARN, "DeviceManager: the display mode watcher did not start");
			killWatcher(pid);
		}
		return false;
	}
	watch.pid = pid;
	watch.control = ends[0];
	return true;
}

namespace
{
//! Sends the command and reads its answer; false (and one log line) when the watcher is gone or
//! did not answer: it is ended then, and the desktop's mode is the player's to give back no more.
bool ask(SRdModeWatch& watch, char command, SRdModeAnswer& answer)
{
	if (watch.pid <= 0)
		return false;
	ssize_t sent = 0;
	while ((sent = send(watch.control, &command, 1, MSG_NOSIGNAL)) < 0 && errno == EINTR)
	{
	}
	if (sent == 1 && readAnswer(watch.control, answer, AnswerPatience))
		return true;
	ryLog(RY_LOG_WARN, "DeviceManager: the display mode watcher does not answer; ending it");
	closeIfOpen(watch.control);
	killWatcher(watch.pid);
	watch.pid = 0;
	return false;
}
} // namespace

bool rdTakeDisplayMode(SRdModeWatch& watch, SRdModeAnswer& area)
{
	SRdModeAnswer answer;
	if (!ask(watch, RD_MODE_TAKE, answer) || !answer.done)
		return false;
	area = answer;
	return true;
}

void rdGiveBackDisplayMode(SRdModeWatch& watch)
{
	SRdModeAnswer answer;
	ask(watch, RD_MODE_GIVE_BACK, answer);
}

void rdSendDisplayModeToBackground(SRdModeWatch& watch)
{
	SRdModeAnswer answer;
	ask(watch, RD_MODE_TO_BACKGROUND, answer);
}

void rdEndModeWatch(SRdModeWatch& watch)
{
	if (watch.pid <= 0)
		return;
	// Closed before the wait: its end of file is the watcher's word to end.
	closeIfOpen(watch.control);
	reap(watch.pid);
	watch.pid = 0;
}
