// Temporary folders, files and a stand-in zenity for the player's tests.
#ifndef PLAYER_TEST_SUPPORT_H_INCLUDED
#define PLAYER_TEST_SUPPORT_H_INCLUDED

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

//! A stand-in "zenity" first on PATH: writes its arguments (one a line) to <folder>/zenity.args,
//! prints $ZENITY_REPLY and exits with $ZENITY_EXIT (0 when unset). A display is pretended.
struct SFakeZenity
{
	STempFolder folder;
	std::string oldPath;
	SFakeZenity()
	{
		folder.write("zenity", "#!/bin/sh\n"
		                       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/zenity.args\"\n"
		                       "[ -n \"$ZENITY_REPLY\" ] && printf '%s\\n' \"$ZENITY_REPLY\"\n"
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
	}
	std::string arguments() const
	{
		std::ifstream in(folder.file("zenity.args"));
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
};

#endif
