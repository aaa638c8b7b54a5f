#include "RyRunProgram.h"

#include "RyStopSignal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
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

//! What the guard tells the player once the program ended, or why it could not start it.
struct SGuardReport
{
	int spawnError;
	int waitStatus;
};

//! Everything the guard needs, made before the fork: in a copy of a process that had other
//! threads only calls that take no lock may run, so nothing is allocated there.
struct SGuardPlan
{
	pid_t player;
	const char* path;
	char* const* argv;
	char* const* envp;
	const posix_spawn_file_actions_t* actions;
	const posix_spawnattr_t* attributes;
	int outputWrite;
	int report;
	int errorFile;
};

//! Closes every file above standard error but those kept (-1 for none). The guard is a copy of a
//! process whose other threads may have held files that are only briefly open (a pipe of a
//! program another thread runs): held on here for the dialog's life, such a pipe would not end
//! for its reader.
void closeOthers(std::initializer_list<int> kept)
{
	int sorted[8];
	int count = 0;
	for (const int fd : kept)
		if (fd > STDERR_FILENO && count < 8)
			sorted[count++] = fd;
	std::sort(sorted, sorted + count);
	unsigned first = STDERR_FILENO + 1;
	for (int i = 0; i <= count; ++i)
	{
		const unsigned last = i < count ? unsigned(sorted[i]) - 1 : ~0u;
		if (first <= last && close_range(first, last, 0) != 0)
		{
			// No close_range: each one up to the limit of open files.
			const long limit = sysconf(_SC_OPEN_MAX);
			for (long fd = first; fd <= long(last) && fd < limit; ++fd)
				close(int(fd));
		}
		if (i < count)
			first = unsigned(sorted[i]) + 1;
	}
}

//! The program's parent and the leader of its process group. It starts the program, waits for
//! its end and reports how it ended. When the player dies first, whatever ended it (SIGKILL
//! included), the kernel sends the guard its parent-death signal, and the guard ends the whole
//! group: the program, and whatever a wrapper script started, never outlive the player.
[[noreturn]] void runGuard(const SGuardPlan& plan)
{
	// SIGTERM is both the parent-death signal and what a stop sends the group: either way the
	// guard passes it on to the group and waits for the program to end.
	sigset_t waited;
	sigemptyset(&waited);
	sigaddset(&waited, SIGCHLD);
	sigaddset(&waited, SIGTERM);
	sigprocmask(SIG_BLOCK, &waited, nullptr);
	setpgid(0, 0);
	// The player may have died before the death signal was asked for.
	if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != plan.player)
		_exit(1);
	closeOthers({plan.outputWrite, plan.report, plan.errorFile});
	SGuardReport report = {0, 0};
	pid_t program = 0;
	report.spawnError = posix_spawn(&program, plan.path, plan.actions, plan.attributes, plan.argv, plan.envp);
	close(plan.outputWrite);
	bool groupEnded = false;
	while (report.spawnError == 0)
	{
		int signal = 0;
		if (sigwait(&waited, &signal) != 0)
			continue;
		// Once: the guard is in the group too, and gets its own SIGTERM back.
		if (signal == SIGTERM)
		{
			if (!groupEnded)
				kill(0, SIGTERM);
			groupEnded = true;
			continue;
		}
		int status = 0;
		if (waitpid(program, &status, WNOHANG) == program)
		{
			report.waitStatus = status;
			break;
		}
	}
	const ssize_t written = write(plan.report, &report, sizeof(report));
	static_cast<void>(written); // a player that is gone reads nothing
	_exit(0);
}

void closeAll(std::initializer_list<int> fds)
{
	for (const int fd : fds)
		if (fd >= 0)
			close(fd);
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

std::string ryProgramPath(const char* name)
{
	if (!name || !*name)
		return std::string();
	if (std::strchr(name, '/'))
		return access(name, X_OK) == 0 ? std::string(name) : std::string();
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
		const std::string candidate = folder + "/" + name;
		struct stat info;
		if (access(candidate.c_str(), X_OK) == 0 && stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode))
			return candidate;
		start = end + 1;
	}
	return std::string();
}

bool ryFindProgram(const char* name)
{
	return !ryProgramPath(name).empty();
}

SRyProgramRun ryRunProgram(const std::vector<std::string>& args, const std::vector<std::string>& settings)
{
	SRyProgramRun run;
	if (args.empty())
		return run;
	const std::string path = ryProgramPath(args[0].c_str());
	if (path.empty())
		return run;
	int output[2] = {-1, -1}, report[2] = {-1, -1};
	if (pipe2(output, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0)
	{
		closeAll({output[0], output[1]});
		return run;
	}
	// Standard error goes to a file in memory: read after the end, it can never fill up and hold
	// the program while the player waits on its output.
	const int errorFile = memfd_create("ryno-program-errors", MFD_CLOEXEC);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
	if (errorFile >= 0)
		posix_spawn_file_actions_adddup2(&actions, errorFile, STDERR_FILENO);
	// The program gets the caller's signal mask, not the guard's.
	sigset_t mask;
	pthread_sigmask(SIG_BLOCK, nullptr, &mask);
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
	posix_spawnattr_setsigmask(&attributes, &mask);
	const std::vector<std::string> environment = environmentWith(settings);
	std::vector<char*> argv = pointersTo(args);
	std::vector<char*> envp = pointersTo(environment);
	const SGuardPlan plan = {getpid(), path.c_str(), argv.data(), envp.data(), &actions, &attributes, output[1], report[1],
		errorFile};
	const pid_t guard = fork();
	if (guard == 0)
	{
		close(output[0]);
		close(report[0]);
		runGuard(plan);
	}
	// The group is made on both sides, so that it is there for a stop from here on.
	if (guard > 0)
		setpgid(guard, guard);
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	closeAll({output[1], report[1]});
	if (guard < 0)
	{
		closeAll({output[0], report[0], errorFile});
		return run;
	}
	// A dialog waits for a person; a stop ends its whole group (the output then ends too).
	rySetStopChild(-guard);
	readAll(output[0], run.output);
	close(output[0]);
	// Waited for without reaping: until the stop forgets the group, its ID cannot be reused.
	siginfo_t info;
	bool ended = true;
	while (waitid(P_PID, guard, &info, WEXITED | WNOWAIT) != 0)
	{
		if (errno != EINTR)
		{
			ended = false;
			break;
		}
	}
	rySetStopChild(0);
	while (ended && waitpid(guard, nullptr, 0) < 0 && errno == EINTR)
	{
	}
	SGuardReport guardReport = {0, 0};
	const bool reported = read(report[0], &guardReport, sizeof(guardReport)) == ssize_t(sizeof(guardReport));
	close(report[0]);
	if (errorFile >= 0)
	{
		lseek(errorFile, 0, SEEK_SET);
		readAll(errorFile, run.errors);
		close(errorFile);
	}
	if (reported && guardReport.spawnError != 0)
		return run;
	run.status = -1;
	// No report: the guard itself was ended, by a stop sent to the group.
	if (!reported)
		return run;
	if (WIFEXITED(guardReport.waitStatus))
		run.status = WEXITSTATUS(guardReport.waitStatus);
	else if (WIFSIGNALED(guardReport.waitStatus))
		run.signal = WTERMSIG(guardReport.waitStatus);
	return run;
}
