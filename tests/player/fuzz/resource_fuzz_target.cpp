// Fuzz target for the footers of archives appended to a program: the input is the program file.
// Its chain is read, both resources are loaded, and an archive is written over resource 500; a
// write that succeeds must read back as written and keep resource 501 as it was.
#include "RyArchiveResource.h"
#include "RyLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct SFuzzFolder
{
	std::filesystem::path Folder;
	std::string Program, Archive;
	std::vector<uint8_t> ArchiveBytes;
	SFuzzFolder()
	{
		// In memory where there is a tmpfs: every run rewrites files, which on a busy disk takes
		// longer than the reading itself.
		std::string folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
		                     "/ryno-resource-fuzz-XXXXXX";
		if (!mkdtemp(&folder[0]))
			std::abort();
		Folder = folder;
		Program = (Folder / "program").string();
		Archive = (Folder / "archive").string();
		// Not a whole number of words: the scrambled tail is read back too.
		const std::string archive = "the archive written over resource 500";
		ArchiveBytes.assign(archive.begin(), archive.end());
		std::ofstream(Archive, std::ios::binary) << archive;
		ryDisableErrorBoxes();
		rySetLogLevel(RY_LOG_NONE);
	}
	~SFuzzFolder() { std::filesystem::remove_all(Folder); }
};

void check(bool condition, const char* what)
{
	if (!condition)
	{
		std::fprintf(stderr, "resource fuzz: %s\n", what);
		std::abort();
	}
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static SFuzzFolder folder;
	{
		std::ofstream out(folder.Program, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
	}

	const int fd = open(folder.Program.c_str(), O_RDONLY | O_CLOEXEC);
	check(fd >= 0, "cannot open the program file");
	std::vector<SRyResourceEntry> entries;
	uint64_t programEnd = 0;
	std::string message;
	const bool chain = ryReadResourceChain(fd, &entries, &programEnd, &message);
	close(fd);
	if (chain)
	{
		check(programEnd <= size, "the program ends past the file");
		uint64_t end = size;
		for (const SRyResourceEntry& entry : entries)
		{
			check(entry.offset + entry.size + RY_RESOURCE_FOOTER_SIZE == end, "a payload is not before its footer");
			end = entry.offset;
		}
		check(end == programEnd, "the chain does not end where the program does");
	}
	else
		check(!message.empty(), "a refused chain without a message");

	std::vector<uint8_t> shaders;
	const E_RY_RESOURCE_LOAD shaderLoad =
		ryLoadArchiveResourceFrom(folder.Program.c_str(), RY_SHADER_RESOURCE_ID, &shaders, &message);
	check(shaderLoad == RY_RESOURCE_LOADED || shaders.empty(), "bytes kept from a failed load");
	std::vector<uint8_t> archive;
	if (ryLoadArchiveResourceFrom(folder.Program.c_str(), RY_ARCHIVE_RESOURCE_ID, &archive, &message) !=
	    RY_RESOURCE_LOADED)
		check(archive.empty(), "bytes kept from a failed load");

	if (ryWriteArchiveResource(folder.Program.c_str(), folder.Archive.c_str(), RY_ARCHIVE_RESOURCE_ID) != 0)
		return 0;
	check(chain, "a damaged chain was written over");
	check(ryLoadArchiveResourceFrom(folder.Program.c_str(), RY_ARCHIVE_RESOURCE_ID, &archive, &message) ==
	          RY_RESOURCE_LOADED && archive == folder.ArchiveBytes,
	      "the written archive does not read back");
	std::vector<uint8_t> shadersAfter;
	const E_RY_RESOURCE_LOAD shaderLoadAfter =
		ryLoadArchiveResourceFrom(folder.Program.c_str(), RY_SHADER_RESOURCE_ID, &shadersAfter, &message);
	check(shaderLoadAfter == shaderLoad && shadersAfter == shaders, "resource 501 changed when 500 was written");
	const std::vector<uint8_t> written = fileBytes(folder.Program);
	check(written.size() >= programEnd && std::equal(data, data + programEnd, written.begin()),
	      "the program itself changed");
	return 0;
}
