#include "RyRunProgram.h"

#include "RyStopSignal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Dialogs answer one short line and warn in a few; more is not theirs to send.
const size_t KeptOutput = 65536;

//! The player's environment with the settings put over it (a setting replaces its name's entry).
std::vector<std::string> environmentWith(const std::vector<std::string>& settings)
{
	std::vector<std::string> entries;
	for (char** entry = environ; entry && *entry; ++entry)
	{
		const char* equals = std::strchr(*entry, '=');
		const size_t nameLength = equals ? size_t(equals - *entry) + 1 : std::strlen(*entry);
		bool replaced = false;
		for (const std::string& setting : settings)
			replaced = replaced || setting.compare(0, nameLength, *entry, nameLength) == 0;
		if (!replaced)
			entries.push_back(*entry);
	}
	entries.insert(entries.end(), settings.begin(), settings.end());
	return entries;
}

std::vector<char*> pointersTo(const std::vector<std::string>& texts)
{
	std::vector<char*> pointers;
	for (const std::string& text : texts)
		pointers.push_back(const_cast<char*>(text.c_str()));
	pointers.push_back(nullptr);
	return pointers;
}

void readAll(int fd, std::string& into)
{
	char buffer[1024];
	for (;;)
	{
		const ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got > 0)
		{
			if (into.size() < KeptOutput)
				into.append(buffer, static_cast<size_t>(got));
			continue;
		}
		if (got < 0 && errno == EINTR)
			continue;
		break;
	}
}
} // namespace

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

SRyProgramRun ryRunProgram(const std::vector<std::string>& args, const std::vector<std::string>& settings)
{
	SRyProgramRun run;
	if (args.empty())
		return run;
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		return run;
	// Standard error goes to a file in memory: read after the end, it can never fill up and hold
	// the program while the player waits on its output.
	const int errorFile = memfd_create("ryno-program-errors", MFD_CLOEXEC);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
	if (errorFile >= 0)
		posix_spawn_file_actions_adddup2(&actions, errorFile, STDERR_FILENO);
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
	posix_spawnattr_setpgroup(&attributes, 0);
	const std::vector<std::string> environment = environmentWith(settings);
	std::vector<char*> argv = pointersTo(args);
	std::vector<char*> envp = pointersTo(environment);
	pid_t pid = 0;
	const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	close(fds[1]);
	if (spawned != 0)
	{
		close(fds[0]);
		if (errorFile >= 0)
			close(errorFile);
		return run;
	}
	// A dialog waits for a person; a stop ends its whole group (the output then ends too).
	rySetStopChild(-pid);
	readAll(fds[0], run.output);
	close(fds[0]);
	int status = 0;
	bool waited = true;
	while (waitpid(pid, &status, 0) < 0)
	{
		if (errno != EINTR)
		{
			waited = false;
			break;
		}
	}
	rySetStopChild(0);
	if (errorFile >= 0)
	{
		lseek(errorFile, 0, SEEK_SET);
		readAll(errorFile, run.errors);
		close(errorFile);
	}
	run.status = waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return run;
}
