#include "RyRunProgram.h"

#include "RyChildProcess.h"
#include "RyStopSignal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Dialogs answer one short line and warn in a few; more is not theirs to send.
const size_t KeptOutput = 65536;

//! What the guard tells the player once the program ended, or why it could not start it.
struct SGuardReport
{
	int spawnError;
	int waitStatus;
};

//! Everything the guard and the program's process need, made before the fork: in a copy of a
//! process that had other threads only calls that take no lock may run, so nothing is
//! allocated there.
struct SGuardPlan
{
	pid_t player;
	SRyArgumentArea commandLine; //!< the player's, which the guard writes its name over
	const char* path;
	char* const* argv;
	char* const* envp;
	int outputWrite;
	int report;
	int errorFile; //!< -1: the program writes to the player's standard error
};

//! Closes every file above standard error but those kept (-1 for none). The guard is a copy of a
//! process whose other threads may have held files that are only briefly open (a pipe of a
//! program another thread runs): held on here for the dialog's life, such a pipe would not end
//! for its reader.
void closeOthers(std::initializer_list<int> kept)
{
	// In order, by insertion: a few at most.
	int sorted[8];
	int count = 0;
	for (const int fd : kept)
	{
		if (fd <= STDERR_FILENO || count == 8)
			continue;
		int at = count++;
		for (; at > 0 && sorted[at - 1] > fd; --at)
			sorted[at] = sorted[at - 1];
		sorted[at] = fd;
	}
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

//! The program's own process: started as a shell starts a program, and ended when the guard
//! ends, so that it goes with the player even when the player and the guard are killed at once
//! (both run the player's program file, and the guard's name holds the player's: killall by the
//! file's path, pkill by the name take both).
[[noreturn]] void runProgram(const SGuardPlan& plan, pid_t guard, int execError)
{
	ryResetChildSignals();
	if (!ryDieWithParent(guard, SIGKILL))
		_exit(127);
	if (dup2(plan.outputWrite, STDOUT_FILENO) < 0 || (plan.errorFile >= 0 && dup2(plan.errorFile, STDERR_FILENO) < 0))
		_exit(127);
	execve(plan.path, plan.argv, plan.envp);
	const int error = errno;
	const ssize_t written = write(execError, &error, sizeof(error));
	static_cast<void>(written);
	_exit(127);
}

//! Calls visit with the ID of each child the guard has now. What the program left running comes
//! to the guard, a subreaper, when its parent ends, also when it left the group (setsid, a
//! daemon's double fork). False when the list cannot be read. The IDs are safe to signal: a
//! child's ID is not reused before the guard reaps it, and only the guard does.
template <typename FVisit>
bool forEachChild(FVisit visit)
{
	const int list = open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
	if (list < 0)
		return false;
	char text[512];
	ssize_t got = 0;
	pid_t child = 0; // an ID may go on into the next read
	while ((got = read(list, text, sizeof(text))) > 0)
	{
		for (ssize_t i = 0; i < got; ++i)
		{
			if (text[i] >= '0' && text[i] <= '9')
				child = child * 10 + (text[i] - '0');
			else if (child > 0)
			{
				visit(child);
				child = 0;
			}
		}
	}
	if (child > 0)
		visit(child);
	close(list);
	return got == 0;
}

//! The guard's children that had their SIGTERM, so that none gets a second: a program that
//! handles the stop may take a second one as "end at once" (the player does). Fixed in size, as
//! the guard allocates nothing; an ID is forgotten when its child is reaped, before it can be
//! reused.
struct STermedChildren
{
	static const int Capacity = 256;
	pid_t ids[Capacity];
	int count = 0;

	bool has(pid_t child) const
	{
		for (int i = 0; i < count; ++i)
			if (ids[i] == child)
				return true;
		return false;
	}

	//! False when the table is full.
	bool remember(pid_t child)
	{
		if (count == Capacity)
			return false;
		ids[count++] = child;
		return true;
	}

	void forget(pid_t child)
	{
		for (int i = 0; i < count; ++i)
			if (ids[i] == child)
			{
				ids[i] = ids[--count];
				return;
			}
	}
};

//! While the group ends: SIGTERM to each child that has not had it. One still in the guard's
//! group had it with the group's. One the table has no room for waits for the kill round.
void termNewChildren(STermedChildren& termed)
{
	const pid_t group = getpid();
	forEachChild([&](pid_t child) {
		if (termed.has(child) || !termed.remember(child))
			return;
		if (getpgid(child) != group)
			kill(child, RY_CHILD_STOP_SIGNAL);
	});
}

//! After the grace: SIGKILL to each child, and so, round by round, to whatever comes to the
//! guard when its parent ends. Without the list, to the group, which ends the guard too.
void killLeftovers()
{
	if (!forEachChild([](pid_t child) { kill(child, SIGKILL); }))
		kill(0, SIGKILL);
}

// How long the guard waits for a killed child's end before it looks for leftovers again.
const int64_t KillRoundMs = 100;

// While the group ends, how often the guard looks for what came to it since. A process comes
// when its parent ends, which the guard hears of (SIGCHLD) only when that parent was its own
// child.
const int64_t LookAgainMs = 30;

int64_t nowMs()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

//! The program's parent and the leader of its process group, and the parent of whatever the
//! program leaves behind (a child subreaper). It starts the program, reports how it ended as
//! soon as it ended, then ends the rest of the group, so that nothing the program started holds
//! its output or outlives it. A stop (SIGTERM to the group), or the player's death, whatever
//! ended it (the guard's parent-death signal is SIGTERM too), ends the group: SIGTERM first, to
//! the group and, once each, to whatever left it and is or becomes the guard's child before the
//! grace ends; then SIGKILL to whatever the program left, in the group or not. The guard ends
//! when nothing is left.
[[noreturn]] void runGuard(const SGuardPlan& plan)
{
	// A kill by the player's command line (pkill -f) spares the guard: it still ends the group.
	ryNameProcess("ryno-dialog", plan.commandLine);
	sigset_t waited;
	sigemptyset(&waited);
	sigaddset(&waited, SIGCHLD);
	sigaddset(&waited, SIGTERM);
	sigprocmask(SIG_BLOCK, &waited, nullptr);
	// An ignored SIGCHLD, inherited, would have the kernel reap the program unseen.
	struct sigaction action = {};
	action.sa_handler = SIG_DFL;
	sigemptyset(&action.sa_mask);
	sigaction(SIGCHLD, &action, nullptr);
	// The report to a player that is gone must not end the guard before the group's end. The
	// program gets SIGPIPE's default back with the rest.
	action.sa_handler = SIG_IGN;
	sigaction(SIGPIPE, &action, nullptr);
	setpgid(0, 0);
	// The player may have died before the death signal was asked for.
	if (!ryDieWithParent(plan.player, SIGTERM))
		_exit(1);
	prctl(PR_SET_CHILD_SUBREAPER, 1);
	closeOthers({plan.outputWrite, plan.report, plan.errorFile});
	SGuardReport report = {0, 0};
	int execError[2] = {-1, -1};
	pid_t program = -1;
	if (pipe2(execError, O_CLOEXEC) != 0)
		report.spawnError = errno;
	else
	{
		const pid_t guard = getpid();
		program = fork();
		if (program == 0)
		{
			close(execError[0]);
			runProgram(plan, guard, execError[1]);
		}
		close(execError[1]);
		// Nothing comes when the program started: the pipe closes with the exec.
		int error = 0;
		if (program < 0)
			report.spawnError = errno;
		else if (read(execError[0], &error, sizeof(error)) == ssize_t(sizeof(error)))
			report.spawnError = error;
		close(execError[0]);
	}
	close(plan.outputWrite);
	const auto sendReport = [&] {
		const ssize_t written = write(plan.report, &report, sizeof(report));
		static_cast<void>(written); // a player that is gone reads nothing
	};
	if (report.spawnError != 0)
	{
		sendReport();
		if (program > 0)
			waitpid(program, nullptr, 0);
		_exit(0);
	}
	int64_t killAt = -1; // while the group is ending: when what is left of it is killed
	STermedChildren termed;
	const auto endGroup = [&] {
		if (killAt >= 0)
			return;
		// The guard gets its own SIGTERM back, and takes it here as already done.
		kill(0, RY_CHILD_STOP_SIGNAL);
		termNewChildren(termed); // those that left the group
		killAt = nowMs() + RY_CHILD_STOP_GRACE_MS;
	};
	for (;;)
	{
		int signal = 0;
		if (killAt < 0)
			signal = sigwaitinfo(&waited, nullptr);
		else
		{
			int64_t left = killAt - nowMs();
			if (left <= 0)
			{
				killLeftovers();
				left = KillRoundMs;
			}
			else if (left > LookAgainMs)
				left = LookAgainMs;
			const struct timespec timeout = {time_t(left / 1000), long(left % 1000) * 1000000};
			signal = sigtimedwait(&waited, nullptr, &timeout);
		}
		if (signal == SIGTERM)
		{
			endGroup();
			continue;
		}
		// A child ended, or the time is up: take every child that ended. None left: done.
		pid_t ended = 0;
		int status = 0;
		while ((ended = waitpid(-1, &status, WNOHANG)) > 0)
		{
			termed.forget(ended);
			if (ended != program)
				continue;
			// At once: the player goes on with the answer while the rest of the group ends.
			report.waitStatus = status;
			sendReport();
			endGroup();
		}
		if (ended < 0 && errno == ECHILD)
			break;
		// What came since, when a parent of it ended: its SIGTERM before the grace's end, as
		// what the program left gets it when the program ends first.
		if (killAt >= 0 && nowMs() < killAt)
			termNewChildren(termed);
	}
	_exit(0);
}

//! Waits for the guard's end and reaps it; a thread's start, the guard's ID as its argument.
void* reapGuard(void* guard)
{
	while (waitpid(pid_t(reinterpret_cast<intptr_t>(guard)), nullptr, 0) < 0 && errno == EINTR)
	{
	}
	return nullptr;
}

//! Reaps the guard once it ends, on a thread of its own, or here when no thread can be had.
void reapInTheBackground(pid_t guard)
{
	// Every signal blocked on the thread: the stop signals go to the player's own threads, where
	// they interrupt the waits that must see them.
	sigset_t all, before;
	sigfillset(&all);
	pthread_sigmask(SIG_SETMASK, &all, &before);
	pthread_attr_t attributes;
	pthread_t thread;
	bool started = false;
	if (pthread_attr_init(&attributes) == 0)
	{
		started = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
		          pthread_create(&thread, &attributes, reapGuard, reinterpret_cast<void*>(intptr_t(guard))) == 0;
		pthread_attr_destroy(&attributes);
	}
	pthread_sigmask(SIG_SETMASK, &before, nullptr);
	if (!started)
		reapGuard(reinterpret_cast<void*>(intptr_t(guard)));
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

//! The program's output until the guard reports the program's end (or ends without a report:
//! false). A child the program left behind may hold the output open for longer; what the program
//! itself wrote is in the pipe by then.
bool readUntilReport(int output, int report, std::string& into, SGuardReport& guardReport)
{
	struct pollfd watched[2] = {{output, POLLIN, 0}, {report, POLLIN, 0}};
	bool reported = false;
	for (;;)
	{
		if (poll(watched, 2, -1) < 0)
		{
			if (errno == EINTR)
				continue; // a stop: the guard ends the group, and reports or ends
			break;
		}
		if (watched[0].revents)
		{
			char buffer[1024];
			const ssize_t got = read(output, buffer, sizeof(buffer));
			if (got > 0 && into.size() < KeptOutput)
				into.append(buffer, size_t(got));
			else if (got == 0 || (got < 0 && errno != EINTR))
				watched[0].fd = -1; // ended: poll passes it over from here on
		}
		if (watched[1].revents)
		{
			ssize_t got = 0;
			while ((got = read(report, &guardReport, sizeof(guardReport))) < 0 && errno == EINTR)
			{
			}
			reported = got == ssize_t(sizeof(guardReport));
			break;
		}
	}
	fcntl(output, F_SETFL, fcntl(output, F_GETFL) | O_NONBLOCK);
	if (watched[0].fd >= 0)
		readAll(output, into);
	return reported;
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
	// A player started with SIGCHLD ignored would never learn how its guard ended.
	ryTakeParentSignals();
	SRyChildEnvironment environment(settings);
	std::vector<char*> argv;
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	const SGuardPlan plan = {getpid(), ryArgumentArea(), path.c_str(), argv.data(), environment.entries(), output[1],
		report[1], errorFile};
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
	closeAll({output[1], report[1]});
	if (guard < 0)
	{
		closeAll({output[0], report[0], errorFile});
		return run;
	}
	// A dialog waits for a person; a stop ends its whole group.
	rySetStopChild(-guard);
	SGuardReport guardReport = {0, 0};
	const bool reported = readUntilReport(output[0], report[0], run.output, guardReport);
	closeAll({output[0], report[0]});
	// Forgotten before the guard can be reaped: from then on its group's ID may be reused, and a
	// stop would signal another group. A stop from here on ends the player, and so the guard's
	// group through its parent-death signal.
	rySetStopChild(0);
	// The guard may still be ending what the program left (a grace for what ignores SIGTERM): the
	// answer does not wait for it.
	reapInTheBackground(guard);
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
