#include "RyStopSignal.h"

#include "RyChildProcess.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// Shared with forked children: a child forked for a box must see a stop that came after the
// fork, and the parent must learn the child's ID, which only the child can tell it.
struct SStopShared
{
	std::atomic<int> signal;
	std::atomic<int> childForking;
	std::atomic<pid_t> child;
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
	"the stop state is used from signal handlers and across processes");

SStopShared* Shared = nullptr;
pid_t MainProcess = 0;
// A pipe that the first stop writes one byte into and nobody reads: from then on it stays
// readable, so every wait on it, earlier or later, ends at once.
int WakeRead = -1, WakeWrite = -1;
// The signals that stop the program cleanly, and the one that ends it at once.
const int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};
const int QuitSignal = SIGQUIT;
// The environment the next stoppable child takes (one that never execs: SDL's box), or null
// for the player's own. Made before the fork; the child only points at it.
char** StoppableChildEnvironment = nullptr;

// Signals ignored when the process started stay ignored: a shell starts its background jobs
// with SIGINT and SIGQUIT ignored, for the terminal's keys to leave them running, and nohup
// starts its program with SIGHUP ignored. SIGTERM is always handled.
bool handled(int signal)
{
	return signal == SIGTERM || !ryInheritedIgnored(signal);
}

//! The signal's default action, now: the handler returns into the pending signal.
void endAsByDefault(int signal)
{
	struct sigaction standard = {};
	standard.sa_handler = SIG_DFL;
	sigemptyset(&standard.sa_mask);
	sigaction(signal, &standard, nullptr);
	raise(signal);
}

//! Sends the signal to the child process (or group) that holds a box, if one does.
void endStopChild(int signal)
{
	const pid_t child = Shared->child.load();
	if (child != 0)
		kill(child, signal);
}

void onStopSignal(int signal)
{
	if (getpid() != MainProcess)
		_exit(128 + signal); // a forked child (a box) that has not reset its handlers yet
	const int saved = errno;
	int none = 0;
	if (!Shared->signal.compare_exchange_strong(none, signal))
	{
		// The clean stop asked for before has not ended the program: whatever holds it up
		// does not look at the flag. A box that did not go on the first stop goes now.
		endStopChild(SIGKILL);
		endAsByDefault(signal);
		errno = saved;
		return;
	}
	if (WakeWrite >= 0)
	{
		const char byte = 1;
		const ssize_t written = write(WakeWrite, &byte, 1);
		static_cast<void>(written); // a full pipe is readable already
	}
	endStopChild(RY_CHILD_STOP_SIGNAL);
	errno = saved;
}

void onQuitSignal(int signal)
{
	if (getpid() == MainProcess)
		endStopChild(SIGKILL);
	endAsByDefault(signal);
}

// Runs in every child this process forks. A child that does not start another program (a
// box) must end on the stop signals instead of raising the parent's flag.
void onForkChild()
{
	struct sigaction standard = {};
	standard.sa_handler = SIG_DFL;
	sigemptyset(&standard.sa_mask);
	for (const int signal : StopSignals)
		if (handled(signal))
			sigaction(signal, &standard, nullptr);
	if (handled(QuitSignal))
		sigaction(QuitSignal, &standard, nullptr);
	if (!Shared->childForking.load())
		return;
	Shared->child.store(getpid());
	if (StoppableChildEnvironment)
		environ = StoppableChildEnvironment;
	// The box goes with this process however it ends, where no handler of ours runs too.
	if (!ryDieWithParent(MainProcess, SIGTERM))
		_exit(1); // this process is gone already
	// A stop between the fork and the lines above found no child to end.
	if (const int signal = Shared->signal.load())
		_exit(128 + signal);
}
} // namespace

void ryInstallStopSignals()
{
	if (Shared)
		return;
	void* page = mmap(nullptr, sizeof(SStopShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
	if (page == MAP_FAILED)
		return;
	Shared = new (page) SStopShared();
	MainProcess = getpid();
	int wake[2];
	if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0)
	{
		WakeRead = wake[0];
		WakeWrite = wake[1];
	}
	pthread_atfork(nullptr, nullptr, onForkChild);
	ryReadInheritedSignals();
	ryTakeParentSignals();
	// No SA_RESTART: a wait for a child or a pipe returns, and its caller sees the stop.
	struct sigaction action = {};
	action.sa_handler = onStopSignal;
	sigemptyset(&action.sa_mask);
	for (const int signal : StopSignals)
		if (handled(signal))
			sigaction(signal, &action, nullptr);
	if (handled(QuitSignal))
	{
		action.sa_handler = onQuitSignal;
		sigaction(QuitSignal, &action, nullptr);
	}
}

int ryStopSignal()
{
	return Shared ? Shared->signal.load() : 0;
}

bool ryStopRequested()
{
	return ryStopSignal() != 0;
}

bool ryWaitForStop(int milliseconds)
{
	if (WakeRead < 0)
	{
		if (milliseconds > 0)
			std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
		return ryStopRequested();
	}
	using Clock = std::chrono::steady_clock;
	const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
	for (;;)
	{
		if (ryStopRequested())
			return true;
		const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
		if (left <= 0)
			return false;
		struct pollfd wake = {WakeRead, POLLIN, 0};
		// Woken early by the pipe, or by a signal handled on this thread (EINTR): look again.
		poll(&wake, 1, int(left));
	}
}

void rySetStopChild(pid_t pid)
{
	if (!Shared)
		return;
	Shared->child.store(pid);
	if (pid != 0 && Shared->signal.load())
		kill(pid, SIGTERM);
}

void ryBeginStoppableChild(char** environment)
{
	if (!Shared)
		return;
	StoppableChildEnvironment = environment;
	Shared->child.store(0);
	Shared->childForking.store(1);
}

void ryEndStoppableChild()
{
	if (!Shared)
		return;
	Shared->childForking.store(0);
	Shared->child.store(0);
	StoppableChildEnvironment = nullptr;
}
