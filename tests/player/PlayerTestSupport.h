// Temporary folders, files, runs of the built program and a stand-in zenity for the player's tests.
#ifndef PLAYER_TEST_SUPPORT_H_INCLUDED
#define PLAYER_TEST_SUPPORT_H_INCLUDED

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

//! A fresh folder removed with everything in it at the end.
struct STempFolder
{
	std::filesystem::path path;
	STempFolder()
	{
		char pattern[] = "/tmp/ryno-player-XXXXXX";
		path = mkdtemp(pattern);
	}
	~STempFolder()
	{
		std::error_code ignored;
		std::filesystem::remove_all(path, ignored);
	}
	std::string file(const std::string& name) const { return (path / name).string(); }
	void write(const std::string& name, const std::string& text) const
	{
		std::filesystem::create_directories((path / name).parent_path());
		std::ofstream(path / name, std::ios::binary) << text;
	}
	//! The names of every file below the folder.
	size_t fileCount() const
	{
		size_t count = 0;
		for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
			count += entry.is_regular_file() ? 1 : 0;
		return count;
	}
};

struct SProgramRun
{
	int status;
	std::string output;
};

//! Runs program in folder, headless, standard error joined to standard output; environment
//! holds further NAME=VALUE settings for env (a later one wins).
inline SProgramRun runProgramIn(const std::filesystem::path& folder, const std::string& program,
                                const std::vector<std::string>& args, const std::string& environment = "")
{
	std::string command = "cd '" + folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY RYNO_HEADLESS=1 " +
	                      environment + " '" + program + "'";
	for (const std::string& arg : args)
		command += " '" + arg + "'";
	command += " 2>&1";
	SProgramRun run{-1, std::string()};
	FILE* pipe = popen(command.c_str(), "r");
	char buffer[1024];
	size_t got = 0;
	while (pipe && (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		run.output.append(buffer, got);
	const int status = pipe ? pclose(pipe) : -1;
	run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return run;
}

//! A stand-in "zenity" first on PATH: writes its arguments (one a line) to <folder>/zenity.args
//! and the locale it was given (LC_ALL) to <folder>/zenity.locale, prints $ZENITY_REPLY (and
//! $ZENITY_ERROR on standard error) and exits with $ZENITY_EXIT (0 when unset). As the real program, it refuses arguments that are
//! not UTF-8 text with its own message and 255. A display is pretended.
struct SFakeZenity
{
	STempFolder folder;
	std::string oldPath;
	SFakeZenity()
	{
		folder.write("zenity", "#!/bin/sh\n"
		                       "here=$(dirname \"$0\")\n"
		                       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$here/zenity.args\"\n"
		                       "printf '%s\\n' \"${LC_ALL:-}\" > \"$here/zenity.locale\"\n"
		                       "if ! iconv -f UTF-8 -t UTF-8 \"$here/zenity.args\" >/dev/null 2>&1; then\n"
		                       "  echo 'This option is not available. Please see --help for all possible usages.' >&2\n"
		                       "  exit 255\n"
		                       "fi\n"
		                       "[ -n \"$ZENITY_REPLY\" ] && printf '%s\\n' \"$ZENITY_REPLY\"\n"
		                       "[ -n \"$ZENITY_ERROR\" ] && printf '%s\\n' \"$ZENITY_ERROR\" >&2\n"
		                       "exit ${ZENITY_EXIT:-0}\n");
		chmod(folder.file("zenity").c_str(), 0755);
		const char* path = std::getenv("PATH");
		oldPath = path ? path : "/usr/bin:/bin";
		setenv("PATH", (folder.path.string() + ":" + oldPath).c_str(), 1);
		setenv("DISPLAY", ":ryno-test-no-server", 1);
		unsetenv("RYNO_HEADLESS");
	}
	~SFakeZenity()
	{
		setenv("PATH", oldPath.c_str(), 1);
		unsetenv("DISPLAY");
		unsetenv("ZENITY_REPLY");
		unsetenv("ZENITY_EXIT");
		unsetenv("ZENITY_ERROR");
	}
	std::string arguments() const { return read("zenity.args"); }
	std::string locale() const { return read("zenity.locale"); }
	std::string read(const std::string& name) const
	{
		std::ifstream in(folder.file(name));
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
};

#endif
