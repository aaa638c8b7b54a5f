/*
 * Builds a ZIP archive from a demo, a scene, a folder or a list file, adds the engine's shaders
 * and textures, and puts it either beside the target as a ".dat" or inside a copy of the running
 * program. Each pack command runs in three steps. beginPack checks the target, copies the program
 * to "<target>.packing" and opens the archive at "<dat path>.tmp". The command then adds its own
 * files, and finishPack adds the engine part, closes the archive and renames the result over the
 * target. SPackTarget's destructor deletes every temporary name still set, so any early return
 * leaves no half-written file behind. Files are matched per folder with case-insensitive shell
 * patterns and named relative to their base; a name that would climb out of the base is refused.
 */
#include "RyPacker.h"

#include "RyArchiveResource.h"
#include "RyDemo.h"
#include "RyFile.h"
#include "RyLog.h"
#include "RySysInit.h"
#include "RyZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <malloc.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// "*inst.info" matches any name ending in "inst.info", with or without a dot before it.
const char* const ObjectPatterns[] = {"*.x", "*.rmorph", "*.rmdd", "*.rpnts", "*inst.info"};
const char* const ScenePatterns[] = {"*.lws.ini.bin", "*.ryno", "*.rscn"};
const char* const ImagePatterns[] = {"*.jpg", "*.png", "*.jpeg", "*.bmp", "*.tga", "*.gif", "*.raw", "*.dds", "*.hdr"};
// "*.fxh": the include files of the engine's own shaders, which they cannot compile without.
const char* const ShaderPatterns[] = {"*.hlsl", "*.vsh", "*.psh", "*.fx", "*.rfx", "*.dae", "*.xml", "*.h", "*.osl",
                                      "*.fxh"};
// A narrower set than ShaderPatterns, used only for the demo's own shaders folder.
const char* const DemoShaderPatterns[] = {"*.fx", "*.rfx", "*.hlsl", "*.h"};
const char* const MusicPatterns[] = {"*.mp3", "*.mpg", "*.mpeg"};
const char* const SceneBackupPatterns[] = {"*.lwo", "*.lws"};
// Compiled shader cache files, added only when addEnginePart is asked for the cache.
const char* const ShaderCachePatterns[] = {"*.vso", "*.pso", "*.vso.inf", "*.pso.inf"};
// Looked up below the program's folder; a folder that does not exist adds nothing, because
// ryPackAddFolderFiles returns 0 when it cannot open one.
const char* const EngineShaderFolders[] = {"shaders", "shadersPP", "shadersPP2", "shadersSURF", "shadersSURF2",
                                           "shadersSURF2/include", "shadersHV", "shadersHV/include"};
// Distinct demo folders, compared ignoring case; adding one more than this fails the pack.
const size_t MaxDirectories = 255;
// A list-file line longer than this fails the whole list.
const size_t MaxListLine = 255;

// Stops at the first pattern that fails, so later patterns are never searched.
template <size_t N>
int addPatterns(CRyZipWriter* archive, const char* base, const char* folder, const char* const (&patterns)[N])
{
	for (const char* pattern : patterns)
		if (ryPackAddFolderFiles(archive, base, folder, pattern) != 0)
			return -1;
	return 0;
}

// Names written on Windows use '\\'.
std::string forwardSlashes(std::string text)
{
	// lexically_normal and the entry names split only on '/', so a name like "tex\\a.png" must
	// become "tex/a.png" first.
	std::replace(text.begin(), text.end(), '\\', '/');
	return text;
}

// The entry name of folder/name below its base: normalised, '/'-separated; empty when it would
// leave the base (an absolute folder, ".." climbing above it).
std::string entryNameOf(const std::string& folder, const std::string& name)
{
	// Examples: folder "a/../b" with name "x.png" gives "b/x.png"; folder ".." gives "../x.png",
	// which is refused; folder "a" with name ".." normalises to ".", which is also refused.
	const fs::path relative = (fs::path(folder) / name).lexically_normal();
	if (relative.empty() || relative.is_absolute() || relative.has_root_name())
		return std::string();
	const std::string text = relative.generic_string();
	if (text == ".." || text.compare(0, 3, "../") == 0 || text == ".")
		return std::string();
	return text;
}

std::string joinPath(const std::string& base, const std::string& name)
{
	// An empty or "." base leaves the name unchanged, so paths never start with "./". Given an
	// absolute name, operator/ returns the name alone.
	if (base.empty() || base == ".")
		return name;
	return (fs::path(base) / name).string();
}

std::string folderOf(const char* file)
{
	// "demo.ini" gives ".", and "data/demo.ini" gives "data".
	const std::string parent = fs::path(file).parent_path().string();
	return parent.empty() ? std::string(".") : parent;
}

// stat rejects folders and other non-regular files, and open confirms the file can actually be
// read.
bool readable(const std::string& path)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return false;
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	close(fd);
	return true;
}

bool isPlainFile(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void removeIfPresent(const std::string& path)
{
	// An empty name means the file was already renamed into place or never made; a failed unlink
	// is ignored.
	if (!path.empty())
		unlink(path.c_str());
}

// The engine's own shaders, their compiled cache and textures, from the program's folder.
int addEnginePart(CRyZipWriter* archive, bool withCache)
{
	const char* engine = ryGetExeDirectory();
	// The cache goes in first and only on request: ryPackShaderResource asks for no cache.
	if (withCache && addPatterns(archive, engine, "shadersCache", ShaderCachePatterns) != 0)
		return -1;
	// The renderers' lookup images (the morphological antialias's tables) sit beside their shaders:
	// without them a packed program cannot make the light pre-pass renderer.
	for (const char* folder : EngineShaderFolders)
		if (ryPackAddShaders(archive, engine, folder) != 0 || ryPackAddImages(archive, engine, folder) != 0)
			return -1;
	return ryPackAddImages(archive, engine, "textures");
}

// The target's files while a pack is built: the program copy and the archive under temporary
// names, renamed over the target only once everything succeeded, removed otherwise.
struct SPackTarget
{
	std::string target;
	std::string datPath;
	std::string archiveTemp;
	std::string programTemp;
	bool dat = false;

	// Only names still set are deleted. finishPack clears a name once its file has been renamed
	// into place; in program mode archiveTemp is never cleared, so the archive is removed once it
	// has been written into the program copy.
	~SPackTarget()
	{
		removeIfPresent(archiveTemp);
		removeIfPresent(programTemp);
	}
};

// Compares device and inode, so a different spelling of the running program's path, or a link to
// it, is still caught.
bool sameFile(const char* a, const char* b)
{
	struct stat x, y;
	return stat(a, &x) == 0 && stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// The program copies itself from the running image, never a file named on the command line.
bool copyProgram(const std::string& destination)
{
	std::error_code error;
	// Copies from the running image rather than from a path, then sets the mode to 0755 so the
	// copy can be run whatever the source's mode.
	fs::copy_file("/proc/self/exe", destination, fs::copy_options::overwrite_existing, error);
	if (error)
		return false;
	fs::permissions(destination, fs::perms(0755), fs::perm_options::replace, error);
	return !error;
}

// Steps before the command's own files: the copy of the program, the archive opened.
int beginPack(const char* target, bool dat, SPackTarget* pack, CRyZipWriter* archive)
{
	if (!target || !*target)
	{
		ryErrorBox("No target was given to pack into");
		return -1;
	}
	// Every entry's compressor takes and gives back a few hundred kilobytes; without this the
	// heap is shrunk and grown again for each one, which dominates a pack of many small files.
	mallopt(M_TRIM_THRESHOLD, 64 << 20);
	// Allocations below 32 MiB stay on the heap instead of getting a mapping of their own.
	mallopt(M_MMAP_THRESHOLD, 32 << 20);
	pack->target = target;
	pack->dat = dat;
	pack->datPath = ryGetArchiveDatPath(target);
	// Checks the file that would be replaced: the ".dat" in dat mode, otherwise the target itself.
	if (sameFile(dat ? pack->datPath.c_str() : target, "/proc/self/exe"))
	{
		ryErrorBox("Refusing to pack into the running program %s", target);
		return -1;
	}
	const fs::path folder = fs::path(target).parent_path();
	std::error_code error;
	if (!folder.empty() && !fs::is_directory(folder) && !fs::create_directories(folder, error))
	{
		ryErrorBox("Failed to create directory %s: %s", folder.c_str(), error.message().c_str());
		return -1;
	}
	if (!dat)
	{
		// The name is set before copying, so the destructor also removes a copy that failed
		// halfway.
		pack->programTemp = std::string(target) + ".packing";
		if (!copyProgram(pack->programTemp))
		{
			ryErrorBox("Failed to copy %s to %s\n", ryGetExePath(), target);
			return -1;
		}
	}
	pack->archiveTemp = pack->datPath + ".tmp";
	// Removes a leftover archive from an earlier run; a missing file (ENOENT) is not an error.
	if (unlink(pack->archiveTemp.c_str()) != 0 && errno != ENOENT)
	{
		ryErrorBox("Failed to delete archive file %s\n", pack->archiveTemp.c_str());
		// Cleared so the destructor does not try again to unlink a file that just refused to go.
		pack->archiveTemp.clear();
		return -1;
	}
	std::string message;
	if (!archive->open(pack->archiveTemp.c_str(), &message))
	{
		ryErrorBox("Failed to create archive %s: %s", pack->archiveTemp.c_str(), message.c_str());
		return -1;
	}
	return 0;
}

// The engine part, the archive written, and the target put in place.
int finishPack(SPackTarget* pack, CRyZipWriter* archive, int resourceId, bool withCache)
{
	// The engine part is added after the command's own files and before the archive is closed.
	if (addEnginePart(archive, withCache) != 0)
		return -1;
	std::string message;
	if (!archive->close(&message))
	{
		ryErrorBox("Failed to write archive %s: %s", pack->archiveTemp.c_str(), message.c_str());
		return -1;
	}
	if (pack->dat)
	{
		if (rename(pack->archiveTemp.c_str(), pack->datPath.c_str()) != 0)
		{
			ryErrorBox("Failed to write archive %s: %s", pack->datPath.c_str(), std::strerror(errno));
			return -1;
		}
		// Once renamed, the ".dat" is the result, and the destructor must not delete it.
		pack->archiveTemp.clear();
		return 0;
	}
	// Writes the closed archive into the program copy; the target is replaced only after this
	// succeeds.
	if (ryWriteArchiveResource(pack->programTemp.c_str(), pack->archiveTemp.c_str(), resourceId) != 0)
		return -1;
	if (rename(pack->programTemp.c_str(), pack->target.c_str()) != 0)
	{
		ryErrorBox("Failed to copy %s to %s: %s", ryGetExePath(), pack->target.c_str(), std::strerror(errno));
		return -1;
	}
	pack->programTemp.clear();
	return 0;
}

// A pack whose files failed: the archive is dropped, temporaries go with SPackTarget.
int failPack(CRyZipWriter* archive)
{
	// The archive is only discarded here; the temporary files go when SPackTarget is destroyed in
	// the caller.
	archive->discard();
	return -1;
}

bool isSceneSource(const char* source)
{
	// Matches ".rscn" anywhere in the name, so "x.rscn.bak" also counts as a scene.
	return std::strstr(source, ".rscn") != nullptr;
}

int addSceneFiles(CRyZipWriter* archive, const char* sceneFile)
{
	const std::string base = folderOf(sceneFile);
	if (addPatterns(archive, base.c_str(), "", ObjectPatterns) != 0 ||
	    ryPackAddImages(archive, base.c_str(), "") != 0 || ryPackAddShaders(archive, base.c_str(), "") != 0)
		return -1;
	// Stored as "ryno.rscn" whatever its own name, which is the name the packed run looks for.
	if (ryPackAddFile(archive, "ryno.rscn", "", sceneFile) != 0)
		return -1;
	return addPatterns(archive, base.c_str(), "scene_backup", SceneBackupPatterns);
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
	return ryStrICmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

int ryPackAddFile(CRyZipWriter* archive, const char* entryName, const char* base, const char* file)
{
	// base is joined only to relative files; with a null or empty base, file is used as it stands.
	const std::string path = (base && *base && !fs::path(file).is_absolute()) ? joinPath(base, file) : file;
	if (!readable(path))
	{
		ryErrorBox("Failed to read file path=%s\n", path.c_str());
		return -1;
	}
	std::string message;
	if (!archive->addFile(entryName, path.c_str(), &message))
	{
		ryErrorBox("Failed to add file %s to archive %s: %s\n", path.c_str(), archive->path().c_str(), message.c_str());
		return -1;
	}
	return 0;
}

int ryPackAddFileRelative(CRyZipWriter* archive, const char* base, const char* file)
{
	// The normalised name serves both as the entry name and as the path below base: "a/./b.png"
	// becomes "a/b.png".
	const std::string entry = entryNameOf("", forwardSlashes(file));
	if (entry.empty())
	{
		ryErrorBox("Failed to get relative path for basedir=%s filename=%s (it leaves the folder)\n", base, file);
		return -1;
	}
	return ryPackAddFile(archive, entry.c_str(), base, entry.c_str());
}

int ryPackAddFolderFiles(CRyZipWriter* archive, const char* base, const char* folder, const char* pattern)
{
	const std::string subFolder = forwardSlashes(folder ? folder : "");
	const std::string searchFolder = subFolder.empty() ? std::string(base) : joinPath(base, subFolder);
	DIR* directory = opendir(searchFolder.c_str());
	if (!directory)
		return 0; // a missing folder holds no files
	std::vector<std::string> names;
	while (const dirent* item = readdir(directory))
	{
		// FNM_CASEFOLD makes "*.png" also match "A.PNG". Without FNM_PERIOD, "*" also matches
		// names that start with a dot.
		if (fnmatch(pattern, item->d_name, FNM_CASEFOLD) != 0)
			continue;
		// Skips folders, "." and ".."; stat follows links, so a link to a regular file is
		// included.
		if (isPlainFile(joinPath(searchFolder, item->d_name)))
			names.push_back(item->d_name);
	}
	closedir(directory);
	// Sorted so the archive's order does not depend on the order readdir returns.
	std::sort(names.begin(), names.end());
	for (const std::string& name : names)
	{
		const std::string path = joinPath(searchFolder, name);
		// The entry is named from the subfolder, not the search path: base "demo", folder "tex",
		// name "a.png" read from "demo/tex/a.png" is stored as "tex/a.png".
		const std::string entry = entryNameOf(subFolder, name);
		if (entry.empty())
		{
			ryErrorBox("Failed to get relative path for basedir=%s filename=%s (it leaves the folder)\n", base,
			           path.c_str());
			return -1;
		}
		if (ryPackAddFile(archive, entry.c_str(), "", path.c_str()) != 0)
			return -1;
	}
	return 0;
}

int ryPackAddImages(CRyZipWriter* archive, const char* base, const char* folder)
{
	return addPatterns(archive, base, folder, ImagePatterns);
}

int ryPackAddShaders(CRyZipWriter* archive, const char* base, const char* folder)
{
	return addPatterns(archive, base, folder, ShaderPatterns);
}

int ryPackAddDirectory(CRyZipWriter* archive, const char* folder)
{
	struct stat info;
	// Rejects a null name, a missing path, or a path that is not a folder. With pattern "*", every
	// regular file directly inside it is added under its bare name.
	if (!folder || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode))
	{
		ryErrorBox("Failed to read folder %s\n", folder);
		return -1;
	}
	return ryPackAddFolderFiles(archive, folder, "", "*");
}

int ryPackAddListFile(CRyZipWriter* archive, const char* listFile)
{
	std::ifstream in(listFile, std::ios::binary);
	if (!readable(listFile) || !in)
	{
		ryErrorBox("Failed to read  %s", listFile);
		return -1;
	}
	const std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t at = 0;
	while (at < text.size())
	{
		// Skips spaces and line breaks before a line; tabs are kept, and so are trailing spaces,
		// which become part of the pattern.
		while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r'))
			++at;
		const size_t start = at;
		while (at < text.size() && text[at] != '\n' && text[at] != '\r')
			++at;
		// Reached only when trailing whitespace ends the text; at is then at the end, so the loop
		// stops.
		if (at == start)
			continue;
		std::string line(text.begin() + long(start), text.begin() + long(at));
		if (line.size() > MaxListLine)
		{
			ryErrorBox("A line of %s is longer than %u characters: %.40s...", listFile, unsigned(MaxListLine),
			           line.c_str());
			return -1;
		}
		line = forwardSlashes(line);
		const size_t slash = line.find_last_of('/');
		const std::string folder = slash == std::string::npos ? std::string() : line.substr(0, slash);
		const std::string pattern = slash == std::string::npos ? line : line.substr(slash + 1);
		// "/x/*.png" names a folder outside the current one: its entries could not be placed.
		if (!line.empty() && line[0] == '/')
		{
			ryErrorBox("Failed to get relative path for basedir=. filename=%s (it leaves the folder)\n", line.c_str());
			return -1;
		}
		// Probes the folder with a dummy name: "../tex" gives "../tex/x", which is refused.
		if (!folder.empty() && entryNameOf(folder, "x").empty())
		{
			ryErrorBox("Failed to get relative path for basedir=. filename=%s (it leaves the folder)\n", line.c_str());
			return -1;
		}
		// Folders in the list are relative to the current directory.
		if (ryPackAddFolderFiles(archive, ".", folder.c_str(), pattern.c_str()) != 0)
			return -1;
	}
	return 0;
}

int ryPackCollectDemoFiles(CRyZipWriter* archive, const char* demoFile)
{
	std::unique_ptr<SRyDemo> demo(new SRyDemo());
	if (ryDemoParseIni(demo.get(), demoFile) != 0)
	{
		ryErrorBox("Failed to load ini file %s\n", demoFile);
		return -1;
	}
	std::vector<std::string> directories;
	// Skips empty names and names already known (ignoring case); returns false only when a new
	// name would go past MaxDirectories.
	auto note = [&directories](const char* directory) {
		const std::string name = forwardSlashes(directory);
		if (name.empty())
			return true;
		for (const std::string& known : directories)
			if (sameIgnoringCase(known, name))
				return true;
		if (directories.size() >= MaxDirectories)
			return false;
		directories.push_back(name);
		return true;
	};
	// The loop also stops at the array bounds, so a part or extra count larger than the arrays is
	// capped.
	for (int p = 0; p < demo->partCount && p < RY_DEMO_MAX_PARTS; ++p)
	{
		const SRyDemoPart& part = demo->parts[p];
		bool ok = note(part.directory);
		for (int e = 0; ok && e < part.extraCount && e < RY_DEMO_MAX_EXTRAS; ++e)
			ok = note(part.extras[e].directory);
		if (!ok)
		{
			ryErrorBox("Reached max directories\n");
			return -1;
		}
	}
	// Demo folders are relative to the demo file's own folder, not the current directory.
	const std::string base = folderOf(demoFile);
	for (const std::string& directory : directories)
		if (addPatterns(archive, base.c_str(), directory.c_str(), ObjectPatterns) != 0 ||
		    addPatterns(archive, base.c_str(), directory.c_str(), ScenePatterns) != 0 ||
		    ryPackAddImages(archive, base.c_str(), directory.c_str()) != 0 ||
		    ryPackAddShaders(archive, base.c_str(), directory.c_str()) != 0)
			return -1;
	if (demo->shadersDirectory[0] &&
	    addPatterns(archive, base.c_str(), forwardSlashes(demo->shadersDirectory).c_str(), DemoShaderPatterns) != 0)
		return -1;
	// Without its demo file the archive would play nothing.
	if (ryPackAddFile(archive, "ryno.demo.ini", "", demoFile) != 0)
		return -1;
	if (demo->musicDirectory[0] &&
	    addPatterns(archive, base.c_str(), forwardSlashes(demo->musicDirectory).c_str(), MusicPatterns) != 0)
		return -1;
	// Optional files, added under their own names only when they exist beside the demo file.
	for (const char* name : {"loading.png", "loading.hlsl"})
		if (isPlainFile(joinPath(base, name)) && ryPackAddFile(archive, name, base.c_str(), name) != 0)
			return -1;
	return 0;
}

int ryPackDemo(const char* source, const char* target, int dat)
{
	SPackTarget pack;
	CRyZipWriter archive;
	if (beginPack(target, dat != 0, &pack, &archive) != 0)
		return -1;
	// A source whose name holds ".rscn" is packed as a scene; anything else is parsed as a demo
	// file.
	const int own = isSceneSource(source) ? addSceneFiles(&archive, source) : ryPackCollectDemoFiles(&archive, source);
	if (own != 0)
		return failPack(&archive);
	return finishPack(&pack, &archive, RY_ARCHIVE_RESOURCE_ID, true);
}

int ryPackDirectory(const char* folder, const char* target, int dat)
{
	SPackTarget pack;
	CRyZipWriter archive;
	if (beginPack(target, dat != 0, &pack, &archive) != 0)
		return -1;
	if (ryPackAddDirectory(&archive, folder) != 0)
		return failPack(&archive);
	return finishPack(&pack, &archive, RY_ARCHIVE_RESOURCE_ID, true);
}

int ryPackList(const char* listFile, const char* target, int dat)
{
	SPackTarget pack;
	CRyZipWriter archive;
	if (beginPack(target, dat != 0, &pack, &archive) != 0)
		return -1;
	if (ryPackAddListFile(&archive, listFile) != 0)
		return failPack(&archive);
	return finishPack(&pack, &archive, RY_ARCHIVE_RESOURCE_ID, true);
}

int ryPackShaderResource(const char* target)
{
	SPackTarget pack;
	CRyZipWriter archive;
	if (beginPack(target, false, &pack, &archive) != 0)
		return -1;
	// No files of its own: the archive holds only the engine part, without the cache, and always
	// goes into a copy of the program.
	return finishPack(&pack, &archive, RY_SHADER_RESOURCE_ID, false);
}
