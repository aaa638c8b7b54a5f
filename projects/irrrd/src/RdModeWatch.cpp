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
// The watcher's last look is one X connection and a few answers.
const auto EndPatience = std::chrono::seconds(5);

bool Enabled = false;

//! The descriptor moved above the numbers the watcher's pipe ends are put on: the player may run
//! with standard input closed, and a pipe end put onto its own number would keep its close-on-exec
//! mark in the watcher.
int aboveWatcherNumbers(int fd)
{
	const int lowest = RD_MODE_WATCHER_READY_FD + 1;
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

//! True once the watcher's byte came; false when it ended first or did not answer in time.
bool waitForReady(int fd)
{
	const Clock::time_point end = Clock::now() + StartPatience;
	for (;;)
	{
		const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
		if (left <= 0)
			return false;
		struct pollfd ready = {fd, POLLIN, 0};
		const int polled = poll(&ready, 1, int(left));
		// A stop signal arrives here too (its handler does not restart calls); the watcher is
		// wanted all the more.
		if (polled < 0 && errno == EINTR)
			continue;
		if (polled <= 0)
			return false;
		char byte = 0;
		const ssize_t got = read(fd, &byte, 1);
		if (got < 0 && errno == EINTR)
			continue;
		return got == 1;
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
	kill(pid, SIGKILL);
	while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
	{
	}
}

//! The watcher's process, reading control on standard input and answering on ready; 0 when it
//! could not be started.
pid_t spawnWatcher(int control, int ready, unsigned width, unsigned height)
{
	char mode[32];
	std::snprintf(mode, sizeof(mode), "%ux%u", width, height);
	char* argv[] = {const_cast<char*>(RD_MODE_WATCHER_NAME), const_cast<char*>(RD_MODE_WATCHER_SWITCH), mode,
		nullptr};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, control, STDIN_FILENO);
	posix_spawn_file_actions_adddup2(&actions, ready, RD_MODE_WATCHER_READY_FD);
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

bool rdStartModeWatch(SRdModeWatch& watch, unsigned width, unsigned height)
{
	if (!Enabled)
		return false;
	if (watch.pid > 0)
		return true;
	int control[2] = {-1, -1}, ready[2] = {-1, -1};
	if (pipe2(control, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0)
	{
		closeIfOpen(control[0]);
		closeIfOpen(control[1]);
		ryLog(RY_LOG_WARN, "DeviceManager: no pipe for the display mode watcher: %s", std::strerror(errno));
		return false;
	}
	for (int* fd : {&control[0], &control[1], &ready[0], &ready[1]})
		*fd = aboveWatcherNumbers(*fd);
	pid_t pid = 0;
	if (control[0] >= 0 && control[1] >= 0 && ready[0] >= 0 && ready[1] >= 0)
		pid = spawnWatcher(control[0], ready[1], width, height);
	closeIfOpen(control[0]);
	closeIfOpen(ready[1]);
	const bool answered = pid > 0 && waitForReady(ready[0]);
	closeIfOpen(ready[0]);
	if (!answered)
	{
		closeIfOpen(control[1]);
		if (pid > 0)
		{
			ryLog(RY_LOG_WARN, "DeviceManager: the display mode watcher did not start; the desktop gets its mode "
				"back only when the player ends cleanly");
			kill(pid, SIGKILL);
			while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
			{
			}
		}
		return false;
	}
	watch.pid = pid;
	watch.control = control[1];
	return true;
}

void rdEndModeWatch(SRdModeWatch& watch)
{
	if (watch.pid <= 0)
		return;
	closeIfOpen(watch.control);
	reap(watch.pid);
	watch.pid = 0;
}
