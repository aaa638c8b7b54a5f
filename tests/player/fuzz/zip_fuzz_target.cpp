// Fuzz target for the ZIP reader and the extraction of a packed scene: the input is the archive.
// Every entry is listed, read and verified; then the archive is extracted into a folder of its
// own, which afterwards may hold nothing but "ExeExtract" with its four folders of plain files.
#include "RyLog.h"
#include "RyPacker.h"
#include "RyZipArchive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct SFuzzFolder
{
	fs::path Folder;
	SFuzzFolder()
	{
		// In memory where there is a tmpfs: every run rewrites files, which on a busy disk takes
		// longer than the reading itself.
		std::string folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
		                     "/ryno-zip-fuzz-XXXXXX";
		if (!mkdtemp(&folder[0]))
			std::abort();
		Folder = folder;
		ryDisableErrorBoxes();
		rySetLogLevel(RY_LOG_NONE);
	}
	~SFuzzFolder() { fs::remove_all(Folder); }
};

void check(bool condition, const char* what, const std::string& name = std::string())
{
	if (!condition)
	{
		std::fprintf(stderr, "zip fuzz: %s %s\n", what, name.c_str());
		std::abort();
	}
}

void readEveryEntry(const uint8_t* data, size_t size)
{
	CRyZipReader reader;
	std::string message;
	if (!reader.open(data, size, &message))
	{
		check(!message.empty(), "a refused archive without a message");
		return;
	}
	std::vector<SRyZipEntry> entries;
	if (!reader.entries(&entries, &message))
		return;
	std::vector<uint8_t> bytes;
	for (const SRyZipEntry& entry : entries)
		if (reader.read(entry, &bytes, &message))
			check(bytes.size() == entry.size, "an entry read with another size than listed", entry.name);
		else
			check(!message.empty(), "a failed read without a message", entry.name);
	reader.verify(&message);
}

void extractAndCheck(const fs::path& folder, const uint8_t* data, size_t size)
{
	ryExtractArchive(data, size, folder.c_str());
	const std::set<std::string> classes = {"Shaders", "Images", "Objects", "Scenes"};
	for (const auto& item : fs::directory_iterator(folder))
		check(item.path().filename() == "ExeExtract" && item.is_directory() && !item.is_symlink(),
		      "extraction wrote beside its folder:", item.path().filename().string());
	if (!fs::exists(folder / "ExeExtract"))
		return;
	for (const auto& item : fs::directory_iterator(folder / "ExeExtract"))
	{
		const std::string name = item.path().filename().string();
		check(classes.count(name) && item.is_directory() && !item.is_symlink(), "an unknown folder:", name);
		for (const auto& file : fs::directory_iterator(item.path()))
			check(file.is_regular_file() && !file.is_symlink(), "not a plain file:", file.path().string());
	}
	fs::remove_all(folder / "ExeExtract");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static SFuzzFolder folder;
	readEveryEntry(data, size);
	extractAndCheck(folder.Folder, data, size);
	return 0;
}
