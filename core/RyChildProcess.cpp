#include "RyChildProcess.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <pthread.h>
#include <sstream>
#include <sys/prctl.h>
#include <unistd.h>

static_assert(RY_CHILD_STOP_SIGNAL == SIGTERM, "a stop ends a child's group as a terminal's kill does");

extern char** environ;

namespace
{
// The signals a shell leaves ignored for the programs it starts when they came to it ignored.
const int KeptIgnored[] = {SIGINT, SIGQUIT, SIGHUP};
bool InheritedRead = false;
// Written once before any handler goes in, read after: children read their copy.
bool InheritedIgnored[NSIG] = {};
} // namespace

void ryReadInheritedSignals()
{
	if (InheritedRead)
		return;
	InheritedRead = true;
	for (const int signal : KeptIgnored)
	{
		struct sigaction before = {};
		InheritedIgnored[signal] = sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN;
	}
}

bool ryInheritedIgnored(int signal)
{
	return signal > 0 && signal < NSIG && InheritedIgnored[signal];
}

void ryTakeParentSignals()
{
	struct sigaction child = {};
	if (sigaction(SIGCHLD, nullptr, &child) == 0 && (child.sa_handler == SIG_IGN || (child.sa_flags & SA_NOCLDWAIT)))
	{
		struct sigaction standard = {};
		standard.sa_handler = SIG_DFL;
		sigemptyset(&standard.sa_mask);
		sigaction(SIGCHLD, &standard, nullptr);
	}
	sigset_t stops;
	sigemptyset(&stops);
	for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
		sigaddset(&stops, signal);
	pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

void ryResetChildSignals()
{
	struct sigaction standard = {};
	standard.sa_handler = SIG_DFL;
	sigemptyset(&standard.sa_mask);
	// SIGKILL and SIGSTOP refuse, as do the C library's own real-time signals: harmless.
	for (int signal = 1; signal < NSIG; ++signal)
		if (!ryInheritedIgnored(signal))
			sigaction(signal, &standard, nullptr);
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
}

void ryChildSpawnSignals(posix_spawnattr_t& attributes, short flags)
{
	sigset_t none, defaults;
	sigemptyset(&none);
	sigemptyset(&defaults);
	// The C library's own real-time signals are refused, and left as they are.
	for (int signal = 1; signal < NSIG; ++signal)
		if (!ryInheritedIgnored(signal))
			sigaddset(&defaults, signal);
	posix_spawnattr_setflags(&attributes, short(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
}

bool ryDieWithParent(pid_t parent, int signal)
{
	return prctl(PR_SET_PDEATHSIG, signal) == 0 && getppid() == parent;
}

SRyArgumentArea ryArgumentArea()
{
	SRyArgumentArea area;
	std::ifstream file("/proc/self/stat");
	const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// The name (field 2) may hold spaces and parentheses: the fields are counted from its end.
	const size_t nameEnd = stat.rfind(')');
	if (nameEnd == std::string::npos)
		return area;
	std::istringstream fields(stat.substr(nameEnd + 1));
	unsigned long long start = 0, end = 0;
	std::string field;
	// arg_start and arg_end are fields 48 and 49.
	for (int number = 3; number <= 49 && fields >> field; ++number)
	{
		if (number == 48)
			start = std::strtoull(field.c_str(), nullptr, 10);
		else if (number == 49)
			end = std::strtoull(field.c_str(), nullptr, 10);
	}
	if (start != 0 && end > start)
	{
		area.start = reinterpret_cast<char*>(uintptr_t(start));
		area.size = size_t(end - start);
	}
	return area;
}

void ryNameProcess(const char* name, const SRyArgumentArea& commandLine)
{
	prctl(PR_SET_NAME, name);
	if (!commandLine.start || commandLine.size == 0)
		return;
	// Zero bytes after the name, up to the area's end: /proc shows the area as it is then, and
	// ps drops the trailing ones.
	const size_t length = strnlen(name, commandLine.size - 1);
	std::memcpy(commandLine.start, name, length);
	std::memset(commandLine.start + length, 0, commandLine.size - length);
}

SRyChildEnvironment::SRyChildEnvironment(const std::vector<std::string>& settings)
{
	for (char** entry = environ; entry && *entry; ++entry)
	{
		const char* equals = std::strchr(*entry, '=');
		const size_t nameLength = equals ? size_t(equals - *entry) + 1 : std::strlen(*entry);
		bool replaced = false;
		for (const std::string& setting : settings)
			replaced = replaced || setting.compare(0, nameLength, *entry, nameLength) == 0;
		if (!replaced)
			texts.push_back(*entry);
	}
	texts.insert(texts.end(), settings.begin(), settings.end());
	for (std::string& text : texts)
		pointers.push_back(&text[0]);
	pointers.push_back(nullptr);
}
