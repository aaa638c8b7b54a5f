// Extraction of a packed scene into "ExeExtract": the scene's shaders, images, objects and
// scene files, sorted into folders by kind.
#include "RyPacker.h"

#include "RyArchiveResource.h"
#include "RyFile.h"
#include "RyLog.h"
#include "RyZipArchive.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The class values index ClassFolders and the per-class folder descriptors. EXTRACT_SKIP lies
// outside both.
enum E_EXTRACT_CLASS
{
	EXTRACT_SKIP = -1,
	EXTRACT_SHADERS,
	EXTRACT_IMAGES,
	EXTRACT_OBJECTS,
	EXTRACT_SCENES,
	EXTRACT_CLASS_COUNT
};

const char* const ClassFolders[EXTRACT_CLASS_COUNT] = {"Shaders", "Images", "Objects", "Scenes"};

bool extensionIs(const std::string& extension, std::initializer_list<const char*> list)
{
	for (const char* item : list)
		if (ryStrICmp(extension.c_str(), item) == 0)
			return true;
	return false;
}

E_EXTRACT_CLASS classOf(const std::string& name)
{
	// The extension includes its dot and is compared case-insensitively.
	const size_t dot = name.find_last_of('.');
	if (dot == std::string::npos)
		return EXTRACT_SKIP;
	const std::string extension = name.substr(dot);
	const bool topLevel = name.find('/') == std::string::npos;
	// A top-level name has no '/'. For example, "water.FX" goes to Shaders.
	if (topLevel && extensionIs(extension, {".hlsl", ".h", ".glsl", ".osl", ".fx", ".fxh"}))
		return EXTRACT_SHADERS;
	// Any other top-level file goes to Images, for example "logo.png". The scene and model files
	// named here fall through and are skipped.
	if (topLevel && !extensionIs(extension, {".x", ".rscn", ".ryno"}))
		return EXTRACT_IMAGES;
	// A nested file counts only under a "scene_backup/" path at any depth;
	// "scene_backup/objects/ship.lwo" goes to Objects.
	if (name.find("scene_backup/") == std::string::npos)
		return EXTRACT_SKIP;
	if (extensionIs(extension, {".lwo"}))
		return EXTRACT_OBJECTS;
	if (extensionIs(extension, {".lws"}))
		return EXTRACT_SCENES;
	return EXTRACT_SKIP;
}

// Why an entry's name is refused, or null when it is safe: nothing absolute, no ".." segment
// with either separator, no empty segment inside the name, no control character.
const char* unsafeName(const std::string& name, bool directory)
{
	if (name.empty())
		return "an empty name";
	for (unsigned char c : name)
		if (c < 0x20 || c == 0x7f)
			return "a control character in its name";
	// A second character ':' catches drive names such as "C:".
	if (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
		return "an absolute name";
	size_t start = 0;
	// A directory's trailing separator is left out, so "a/b/" checks the segments "a" and "b"
	// only. A file named "a/" ends in an empty segment and is refused.
	const size_t end = directory ? name.size() - 1 : name.size();
	while (start <= end)
	{
		size_t stop = name.find_first_of("/\\", start);
		if (stop == std::string::npos || stop > end)
			stop = end;
		const std::string segment = name.substr(start, stop - start);
		if (segment == "..")
			return "a '..' in its name";
		if (segment.empty() || segment == ".")
			return "an empty or '.' part in its name";
		start = stop + 1;
	}
	return nullptr;
}

// A folder below parent, made when missing, opened without following a link.
int openFolder(int parent, const char* name, const std::string& shown)
{
	// An existing folder is reused. The openat with O_NOFOLLOW fails when the name is a link, so
	// nothing is written through it.
	if (mkdirat(parent, name, 0755) != 0 && errno != EEXIST)
		return -1;
	const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		ryMessageBox("Failed to create directory %s: %s", shown.c_str(),
		             errno == ELOOP || errno == ENOTDIR ? "it is a link or not a folder" : std::strerror(errno));
	return fd;
}

struct SPlannedFile
{
	// Points into the entries vector of ryExtractArchive and is valid only while that vector stays
	// unchanged.
	const SRyZipEntry* entry;
	E_EXTRACT_CLASS kind;
	std::string baseName;
};

bool writeFile(int folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
	// O_NOFOLLOW refuses a link at the target name, and O_TRUNC overwrites a file left by an
	// earlier run.
	const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	size_t done = 0;
	// Partial writes are continued and EINTR is retried. A zero or failed write stops the loop,
	// and the result then reports the shortfall.
	while (done < bytes.size())
	{
		const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			break;
		done += size_t(put);
	}
	return close(fd) == 0 && done == bytes.size();
}

} // namespace

int ryExtractArchive(const uint8_t* bytes, size_t size, const char* folder)
{
	// Each entry's decompressor takes and gives back its buffers: keep the heap from shrinking
	// and growing again for every one of many small files.
	mallopt(M_TRIM_THRESHOLD, 64 << 20);
	// That is 64 MiB before the heap is trimmed, and 32 MiB before a request gets its own mapping.
	mallopt(M_MMAP_THRESHOLD, 32 << 20);
	CRyZipReader reader;
	std::vector<SRyZipEntry> entries;
	std::string message;
	if (!reader.open(bytes, size, &message))
	{
		ryMessageBox("Failed to open archive: %s", message.c_str());
		return -1;
	}
	if (!reader.entries(&entries, &message))
	{
		ryMessageBox("%s", message.c_str());
		return -1;
	}
	// Every name is checked before anything is written. A file whose bytes turn out damaged (its
	// CRC) stops the extraction there, inside the extraction folder.
	for (const SRyZipEntry& entry : entries)
	{
		// Link entries are refused outright, whatever their name.
		const char* why = entry.link ? "a link entry" : unsafeName(entry.name, entry.directory);
		if (why)
		{
			ryMessageBox("Refusing the archive: entry '%s' has %s", entry.name.c_str(), why);
			return -1;
		}
	}
	std::vector<SPlannedFile> planned;
	// Maps each target path to the first entry bound for it. Files are flattened to base names, so
	// "scene_backup/a/ship.lwo" and "scene_backup/b/ship.lwo" both map to "Objects/ship.lwo" and
	// refuse the archive.
	std::map<std::string, std::string> targets;
	for (const SRyZipEntry& entry : entries)
	{
		if (entry.directory)
			continue;
		const E_EXTRACT_CLASS kind = classOf(entry.name);
		if (kind == EXTRACT_SKIP)
			continue;
		const size_t slash = entry.name.find_last_of("/\\");
		// The base name is cut after the last separator of either kind.
		SPlannedFile file{&entry, kind, slash == std::string::npos ? entry.name : entry.name.substr(slash + 1)};
		const std::string target = std::string(ClassFolders[kind]) + "/" + file.baseName;
		const auto known = targets.emplace(target, entry.name);
		if (!known.second)
		{
			ryMessageBox("Refusing the archive: entries '%s' and '%s' would both be written to %s",
			             known.first->second.c_str(), entry.name.c_str(), target.c_str());
			return -1;
		}
		planned.push_back(std::move(file));
	}

	const std::string extractFolder = std::string(folder) + "/ExeExtract";
	// The parent descriptor anchors the openat calls, and it is closed as soon as ExeExtract is
	// open.
	const int parent = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (parent < 0)
	{
		ryMessageBox("Failed to create directory %s: %s", extractFolder.c_str(), std::strerror(errno));
		return -1;
	}
	const int root = openFolder(parent, "ExeExtract", extractFolder);
	close(parent);
	if (root < 0)
		return -1;
	int folders[EXTRACT_CLASS_COUNT] = {-1, -1, -1, -1};
	std::vector<uint8_t> fileBytes;
	int result = 0;
	// The Objects and Scenes folders are always made, even with no file for them. Shaders and
	// Images are made only when a file of that kind comes.
	for (E_EXTRACT_CLASS kind : {EXTRACT_OBJECTS, EXTRACT_SCENES})
		if (result == 0 && (folders[kind] = openFolder(root, ClassFolders[kind], extractFolder + "/" + ClassFolders[kind])) < 0)
			result = -1;
	for (size_t i = 0; result == 0 && i < planned.size(); ++i)
	{
		const SPlannedFile& file = planned[i];
		const std::string shownFolder = extractFolder + "/" + ClassFolders[file.kind];
		if (folders[file.kind] < 0 && (folders[file.kind] = openFolder(root, ClassFolders[file.kind], shownFolder)) < 0)
		{
			result = -1;
			break;
		}
		const std::string shown = shownFolder + "/" + file.baseName;
		// fileBytes is reused for every entry, which keeps one buffer instead of one per file.
		if (!reader.read(*file.entry, &fileBytes, &message))
		{
			ryMessageBox("%s", message.c_str());
			result = -1;
			break;
		}
		ryDebugPrint("Extract File '%s'\n", shown.c_str());
		if (!writeFile(folders[file.kind], file.baseName, fileBytes))
		{
			ryMessageBox("Failed to write file %s: %s", shown.c_str(),
			             errno == ELOOP ? "a link stands there" : std::strerror(errno));
			result = -1;
		}
	}
	// Every folder opened so far is closed on both success and failure.
	for (int fd : folders)
		if (fd >= 0)
			close(fd);
	close(root);
	return result;
}

int ryExtractPackedScene(const char* exePath)
{
	std::vector<uint8_t> bytes;
	std::string message;
	// Reads the running program through /proc/self/exe. exePath serves only to name the ".dat" in
	// the message.
	const E_RY_RESOURCE_LOAD load = ryLoadArchiveResourceFrom("/proc/self/exe", RY_ARCHIVE_RESOURCE_ID, &bytes, &message);
	if (load == RY_RESOURCE_DAMAGED)
	{
		ryMessageBox("Failed to load resources from executable: %s", message.c_str());
		return -1;
	}
	if (load == RY_RESOURCE_MISSING)
	{
		struct stat info;
		// Only the archive carried by the program is extracted, not a ".dat" beside it.
		if (stat(ryGetArchiveDatPath(exePath).c_str(), &info) == 0)
			ryMessageBox("Failed to open archive: only a program carrying its archive can be extracted, not %s",
			             ryGetArchiveDatPath(exePath).c_str());
		else
			ryMessageBox("Resources don't exist");
		return -1;
	}
	CRyZipReader reader;
	std::vector<SRyZipEntry> entries;
	if (!reader.open(bytes.data(), bytes.size(), &message))
	{
		ryMessageBox("Failed to open archive: %s", message.c_str());
		return -1;
	}
	if (!reader.entries(&entries, &message))
	{
		ryMessageBox("%s", message.c_str());
		return -1;
	}
	bool sceneBackup = false, scene = false, demo = false;
	for (const SRyZipEntry& entry : entries)
	{
		if (entry.directory)
			continue;
		// These are substring matches, so "data/ryno.rscn" also counts as the scene.
		sceneBackup = sceneBackup || entry.name.find("scene_backup/") != std::string::npos;
		scene = scene || entry.name.find("ryno.rscn") != std::string::npos;
		demo = demo || entry.name.find("ryno.demo.ini") != std::string::npos;
	}
	// Anything else (a packed demo, a folder) is not extracted, silently: the exit status says so.
	if (!sceneBackup || !scene || demo)
		return -1;
	// Extracts into the current folder.
	return ryExtractArchive(bytes.data(), bytes.size(), ".");
}
