#include "RyRunProgram.h"

#include "RyStopSignal.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool ryFindProgram(const char* name)
{
	if (!name || !*name)
		return false;
	if (std::strchr(name, '/'))
		return access(name, X_OK) == 0;
	const char* path = std::getenv("PATH");
	std::string folders = path ? path : "/usr/bin:/bin";
	size_t start = 0;
	while (start <= folders.size())
	{
		size_t end = folders.find(':', start);
		if (end == std::string::npos)
			end = folders.size();
		std::string folder = folders.substr(start, end - start);
		if (folder.empty())
			folder = ".";
		if (access((folder + "/" + name).c_str(), X_OK) == 0)
			return true;
		start = end + 1;
	}
	return false;
}

int ryRunProgram(const std::vector<std::string>& args, std::string& output)
{
	output.clear();
	if (args.empty())
		return RY_PROGRAM_NOT_STARTED;
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		return RY_PROGRAM_NOT_STARTED;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
	std::vector<char*> argv;
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	pid_t pid = 0;
	const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(fds[1]);
	if (spawned != 0)
	{
		close(fds[0]);
		return RY_PROGRAM_NOT_STARTED;
	}
	// A dialog waits for a person; a stop signal ends it (its output then ends too).
	rySetStopChild(pid);
	char buffer[1024];
	for (;;)
	{
		const ssize_t got = read(fds[0], buffer, sizeof(buffer));
		if (got > 0)
		{
			// Dialogs answer one short line; more is not theirs to send.
			if (output.size() < 65536)
				output.append(buffer, static_cast<size_t>(got));
			continue;
		}
		if (got < 0 && errno == EINTR)
			continue;
		break;
	}
	close(fds[0]);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0)
	{
		if (errno != EINTR)
		{
			rySetStopChild(0);
			return -1;
		}
	}
	rySetStopChild(0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
