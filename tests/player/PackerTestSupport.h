// Copies of the program in their own folders (a ".dat" beside the build's program would switch
// every run to the packed mode), runs of them, and archive reading for the packer's tests.
#ifndef PACKER_TEST_SUPPORT_H_INCLUDED
#define PACKER_TEST_SUPPORT_H_INCLUDED

#include "PlayerTestSupport.h"
#include "RyArchiveResource.h"
#include "RyZipArchive.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <vector>

// Read in one piece, not a character at a time: the files include copies of the program, and in
// a sanitizer (debug) build a character-wise read of one took minutes.
inline std::string readBytes(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

//! Every file below folder (relative name -> bytes).
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& folder)
{
	std::map<std::string, std::string> tree;
	if (!std::filesystem::exists(folder))
		return tree;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
		if (entry.is_regular_file() && !entry.is_symlink())
			tree[entry.path().lexically_relative(folder).generic_string()] = readBytes(entry.path());
	return tree;
}

struct SProgramRun
{
	int status;
	std::string output;
};

//! Runs program in folder, headless, standard error joined to standard output.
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

//! The built program copied into a folder of its own with the engine's asset folders beside it.
struct SProgramCopy
{
	STempFolder folder;
	std::string program;
	SProgramCopy()
	{
		program = folder.file("ryno");
		std::filesystem::copy_file(RYNO_PROGRAM, program);
		std::filesystem::copy(RYNO_ASSETS, folder.path, std::filesystem::copy_options::recursive);
	}
};

//! The entries of a ZIP archive held in memory (name -> bytes); empty on failure.
inline std::map<std::string, std::string> zipEntries(const std::vector<uint8_t>& bytes)
{
	std::map<std::string, std::string> entries;
	CRyZipReader reader;
	std::vector<SRyZipEntry> list;
	std::string message;
	if (!reader.open(bytes.data(), bytes.size(), &message) || !reader.entries(&list, &message))
		return entries;
	for (const SRyZipEntry& entry : list)
	{
		std::vector<uint8_t> data;
		if (!reader.read(entry, &data, &message))
			return std::map<std::string, std::string>();
		entries[entry.name] = std::string(data.begin(), data.end());
	}
	return entries;
}

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

#endif
