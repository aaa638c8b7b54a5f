#include "RySysInit.h"

#include "RyRuntimeFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

int Argc = 0;
char** Argv = nullptr;
std::string ExePath;
std::string ExeDirectory;

std::string folderOf(const std::string& fullPath)
{
	const size_t slash = fullPath.find_last_of('/');
	return slash == std::string::npos ? std::string("./") : fullPath.substr(0, slash + 1);
}

std::string fullPathOf(const char* path)
{
	std::error_code error;
	std::filesystem::path full = std::filesystem::absolute(path ? path : "", error);
	if (error)
		return path ? path : "";
	return full.lexically_normal().string();
}

} // namespace

bool ryRedirectToNamedPipe(const char* path)
{
	// Without blocking: a FIFO with no reader would otherwise wait forever, and output goes to
	// the pipe only once it is open, so a missing pipe never closes standard output.
	const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return false;
	// Only a FIFO: a plain file of that name would be written over from its start.
	struct stat info;
	const int flags = fcntl(fd, F_GETFL);
	if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
	{
		close(fd);
		return false;
	}
	std::fflush(stdout);
	// A reader that goes away must not end the program.
	std::signal(SIGPIPE, SIG_IGN);
	const bool redirected = dup2(fd, STDOUT_FILENO) >= 0;
	close(fd);
	if (redirected)
		std::setvbuf(stdout, nullptr, _IONBF, 0);
	return redirected;
}

const char* ryNamedPipePath()
{
	static std::string path;
	const char* named = std::getenv("RYNO_PIPE");
	if (named && *named)
		path = named;
	else
	{
		const std::string folder = ryRuntimeFolder();
		path = folder.empty() ? std::string() : folder + "/ryno_engine";
	}
	return path.c_str();
}

int rySysInit(int argc, char** argv)
{
	char buffer[4096];
	const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (length <= 0)
	{
		std::fprintf(stderr, "Cannot read the program's path from /proc/self/exe: %s\n", std::strerror(errno));
		return -1;
	}
	buffer[length] = 0;
	ExePath = buffer;
	ExeDirectory = folderOf(ExePath);

	bool console = false, namedPipe = false;
	for (int i = 1; i < argc; ++i)
	{
		if (argv[i][0] != '-')
			continue;
		console = console || std::strcmp(argv[i], "-console") == 0;
		namedPipe = namedPipe || std::strcmp(argv[i], "-namedpipe") == 0;
	}
	// Standard output is already the terminal's; "-console" only needs line-wise output, and it
	// wins over the pipe.
	if (console)
		std::setvbuf(stdout, nullptr, _IOLBF, 0);
	else if (namedPipe)
	{
		const char* pipe = ryNamedPipePath();
		if (!*pipe || !ryRedirectToNamedPipe(pipe))
			std::fprintf(stderr, "No reader on the pipe '%s': output stays on standard output\n", pipe);
	}

	Argc = argc;
	Argv = argv;
	return 0;
}

int ryGetArgc()
{
	return Argc;
}

char** ryGetArgv()
{
	return Argv;
}

const char* ryGetExePath()
{
	return ExePath.c_str();
}

const char* ryGetExeDirectory()
{
	return ExeDirectory.c_str();
}

const char* ryGetFileDirectory(const char* path)
{
	static std::string folder;
	folder = folderOf(fullPathOf(path));
	return folder.c_str();
}
