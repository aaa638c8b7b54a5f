/*
 * Chooses where the engine's files come from and finds assets through the file layer.
 * rySetFilesystem is the entry point. Without an engine device it installs plain files and only
 * remembers the request. With a device it installs the device file system's back end and, for
 * archive modes, mounts a ZIP through rySetupFilesystem. The remembered request lets
 * ryReapplyFilesystem repeat it once a device exists. The Mounted* state records the last mount,
 * so applying the same mode again on the same file system does not mount twice.
 */
#include "RyFileSystem.h"
#include "RyDeviceWatch.h"
#include "RyEngineHooks.h"
#include "RyFile.h"
#include "RyLog.h"

#include <IFileSystem.h>
#include <IReadFile.h>
#include <IrrlichtDevice.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The size of DataDir, AssetResult and each candidate path buffer.
const int RY_PATH_SIZE = 2048;

// Searched in this order by ryFilePathKnownLocation, first relative to the current folder, then
// under the data folder.
const char* const AssetFolders[] = { "shaders", "shadersPP", "shadersPP2", "shadersSURF", "shadersSURF2",
	"shadersHV", "textures" };

// The remembered request. The archive path is kept as a copy: callers hand in temporary text.
int RememberedMode = RY_FILESYSTEM_PLAIN;
std::string RememberedPath;
const void* RememberedBytes = 0;
unsigned RememberedSize = 0;

// The archive last mounted, so that applying the mode again on the same device does not mount
// it a second time.
irr::io::IFileSystem* MountedOn = 0;
int MountedMode = 0;
std::string MountedPath;
const void* MountedBytes = 0;

char DataDir[RY_PATH_SIZE];
char AssetResult[RY_PATH_SIZE];

void remember(int mode, const void* data, unsigned size)
{
	RememberedMode = mode;
	// A path is kept only for an archive file with non-null data, and the bytes only for the
	// memory mode. The size is stored for every mode.
	RememberedPath = (mode == RY_FILESYSTEM_ARCHIVE_FILE && data) ? static_cast<const char*>(data) : "";
	RememberedBytes = mode == RY_FILESYSTEM_ARCHIVE_MEMORY ? data : 0;
	RememberedSize = size;
}

const void* rememberedData()
{
	// Hands back the pointer in the form rySetupFilesystem expects: the copied path's text for an
	// archive file, the caller's bytes otherwise.
	return RememberedMode == RY_FILESYSTEM_ARCHIVE_FILE ? static_cast<const void*>(RememberedPath.c_str())
													  : RememberedBytes;
}

irr::io::IFileSystem* deviceFileSystem()
{
	irr::IrrlichtDevice* device = ryEngineDevice();
	return device ? device->getFileSystem() : 0;
}

void forgetMount(irr::io::IFileSystem* fs, void*)
{
	// Only a matching file system is forgotten. MountedPath and MountedBytes stay, but
	// alreadyMounted fails on MountedOn first.
	if (MountedOn == fs)
		MountedOn = 0;
}

bool alreadyMounted(irr::io::IFileSystem* fs, int mode, const void* data)
{
	// Memory archives compare by address, so the same bytes at a new address mount again. Archive
	// files compare the path text.
	if (MountedOn != fs || MountedMode != mode)
		return false;
	if (mode == RY_FILESYSTEM_ARCHIVE_MEMORY)
		return MountedBytes == data;
	// data is never null here, because rySetupFilesystem turns a null path into "" first.
	return MountedPath == static_cast<const char*>(data);
}

// The candidate's name as the file layer finds it, in the asset result; null when it does not
// open.
const char* opensAs(const char* candidate)
{
	// The file opens through the installed back end, so while an archive is the only file system,
	// only files inside it are found.
	SRyFile* file = rfile_fopen(candidate, "rb");
	if (!file)
		return 0;
	rfile_fclose(file);
	const char* real = rfile_path_resolve(candidate);
	// The candidate pointer itself comes back when the spelling is unchanged; callers compare it
	// with their own buffer to know whether to copy it.
	if (!real || std::strcmp(real, candidate) == 0)
		return candidate;
	std::snprintf(AssetResult, sizeof(AssetResult), "%s", real);
	return AssetResult;
}

// Formats a candidate; false when it would not fit (a cut name could open another file).
bool candidate(char* buffer, size_t size, const char* format, const char* a, const char* b, const char* c = 0)
{
	// snprintf returns the length it would have written, so a result of `size` or more means the
	// text was cut.
	const int written = c ? std::snprintf(buffer, size, format, a, b, c) : std::snprintf(buffer, size, format, a, b);
	return written >= 0 && (size_t)written < size;
}
} // namespace

int rySetFilesystem(int mode, const void* data, unsigned size)
{
	if (!ryEngineDevice())
	{
		ryLog(RY_LOG_INFO, "setup filesystem stdio");
		rfile_setup_stdio();
		remember(mode, data, size);
		return 0;
	}
	// A remembered plain or reapply mode does not take this branch. It reaches the last branch,
	// which installs the device back end and records REAPPLY.
	if (mode == RY_FILESYSTEM_REAPPLY && RememberedMode != RY_FILESYSTEM_REAPPLY &&
		RememberedMode != RY_FILESYSTEM_PLAIN)
	{
		// On reapply the remembered request is left as it is; alreadyMounted skips the mount on
		// the same file system.
		if (RememberedMode == RY_FILESYSTEM_ARCHIVE_FILE || RememberedMode == RY_FILESYSTEM_ARCHIVE_MEMORY)
			return rySetupFilesystem(RememberedMode, rememberedData(), RememberedSize);
		rySetupFilesystemIrrStd();
		return 0;
	}
	if (mode == RY_FILESYSTEM_ARCHIVE_FILE || mode == RY_FILESYSTEM_ARCHIVE_MEMORY)
	{
		// The request is remembered only after success, so a failed mount keeps the previous one.
		const int result = rySetupFilesystem(mode, data, size);
		if (result != 0)
			return result;
		remember(mode, data, size);
		return 0;
	}
	// Every other mode, plain included, installs the device file system's back end with no
	// archive.
	rySetupFilesystemIrrStd();
	remember(mode, data, size);
	return 0;
}

int rySetupFilesystemIrrStd()
{
	ryLog(RY_LOG_INFO, "setup filesystem irrstd");
	rfile_setup_irrstd(deviceFileSystem());
	return 0;
}

int rySetupFilesystem(int mode, const void* data, unsigned size)
{
	ryLog(RY_LOG_INFO, "setup filesystem irrzip");
	irr::io::IFileSystem* fs = deviceFileSystem();
	if (!fs)
	{
		ryLog(RY_LOG_MESSAGE_BOX | RY_LOG_ERROR, "rySetupFilesystem: no device");
		return -1;
	}
	// The back end is installed before the mount is tried, and stays installed if the mount fails.
	rfile_setup_irrstd(fs);
	if (!data)
		data = mode == RY_FILESYSTEM_ARCHIVE_MEMORY ? 0 : "";

	if (!alreadyMounted(fs, mode, data))
	{
		if (mode == RY_FILESYSTEM_ARCHIVE_MEMORY)
		{
			irr::io::IReadFile* file = 0;
			// The size must fit irr::s32. With the last argument false, the memory file does not
			// take over the bytes, which is why they must outlive the mount.
			if (data && size <= (unsigned)INT_MAX)
				file = fs->createMemoryReadFile(const_cast<void*>(data), (irr::s32)size, "MyRscFile", false);
			if (!file)
			{
				ryLog(RY_LOG_MESSAGE_BOX | RY_LOG_ERROR, "rySetupFilesystem: Failed to create file from memory");
				return -1;
			}
			// The archive is mounted with names matched without regard to case and with their
			// folder paths kept.
			const bool mounted = fs->addFileArchive(file, true, false, irr::io::EFAT_ZIP, "", 0);
			file->drop(); // the archive holds its own reference
			if (!mounted)
			{
				ryLog(RY_LOG_MESSAGE_BOX | RY_LOG_ERROR, "rySetupFilesystem: Failed addFileArchive from memory");
				return -1;
			}
			MountedBytes = data;
			MountedPath.clear();
		}
		else
		{
			const char* path = static_cast<const char*>(data);
			if (!fs->addFileArchive(path, true, false, irr::io::EFAT_ZIP, "", 0))
			{
				ryLog(RY_LOG_MESSAGE_BOX | RY_LOG_ERROR, "rySetupFilesystem: Failed addFileArchive '%s'", path);
				return -1;
			}
			MountedBytes = 0;
			MountedPath = path;
		}
		// Recorded only after a successful mount. forgetMount is registered so that this file
		// system's record can be cleared.
		MountedOn = fs;
		MountedMode = mode;
		ryWatchFileSystem(fs, forgetMount, 0);
	}
	// File lists then come from the mounted archives. This runs even when the mount was skipped.
	fs->setFileListSystem(irr::io::FILESYSTEM_VIRTUAL);
	return 0;
}

int ryReapplyFilesystem()
{
	return rySetFilesystem(RY_FILESYSTEM_REAPPLY, 0, 0);
}

int rySetupFilesystemFromMemory(const void* data, unsigned size)
{
	return rySetFilesystem(RY_FILESYSTEM_ARCHIVE_MEMORY, data, size);
}

int rySetupFilesystemFromResource(const char* path)
{
	return rySetFilesystem(RY_FILESYSTEM_ARCHIVE_FILE, path, 0);
}

int ryIsFilesystemArchive()
{
	return RememberedMode == RY_FILESYSTEM_ARCHIVE_FILE || RememberedMode == RY_FILESYSTEM_ARCHIVE_MEMORY;
}

int ryFileExist(const char* name)
{
	SRyFile* file = name ? rfile_fopen(name, "rb") : 0;
	if (!file)
		return 0;
	rfile_fclose(file);
	return 1;
}

const char* ryFilePathKnownLocation(const char* name)
{
	if (!name || !name[0])
		return name;
	if (const char* found = opensAs(name))
		return found;
	char path[RY_PATH_SIZE];
	// Example with DataDir "/game/" and name "a.png": "a.png", "shaders/a.png" … "textures/a.png",
	// "/game/a.png", then "/game/shaders/a.png" …
	for (const char* folder : AssetFolders)
		if (candidate(path, sizeof(path), "%s/%s", folder, name))
			if (const char* found = opensAs(path))
				return found == path ? std::strcpy(AssetResult, path) : found;
	// With no data folder these would only repeat the candidates above.
	if (DataDir[0])
	{
		if (candidate(path, sizeof(path), "%s%s", DataDir, name))
			if (const char* found = opensAs(path))
				return found == path ? std::strcpy(AssetResult, path) : found;
		for (const char* folder : AssetFolders)
			if (candidate(path, sizeof(path), "%s%s/%s", DataDir, folder, name))
				if (const char* found = opensAs(path))
					return found == path ? std::strcpy(AssetResult, path) : found;
	}
	return name;
}

const char* ryGetDataDir()
{
	return DataDir;
}

void rySetDataDir(const char* folder)
{
	// The text is cut at 2047 characters; null empties the data folder.
	std::snprintf(DataDir, sizeof(DataDir), "%s", folder ? folder : "");
}

irr::core::stringc ryDataDirJoin(const char* name)
{
	irr::core::stringc result(DataDir);
	// Example: "data" and "a.png" give "data/a.png"; "data/" adds no separator; an empty data
	// folder gives "a.png".
	const char last = result.size() ? result.lastChar() : 0;
	if (last && last != '/' && last != '\\')
		result += "/";
	result += name ? name : "";
	return result;
}

// These forward to the file layer; their results share its static buffers.
const char* ryGetDir() { return rfile_get_dir(); }
void rySetDir(const char* path) { rfile_set_dir(path); }
void ryEnterDir(const char* name) { rfile_enter_dir(name); }
const char* ryPathFilename(const char* path, int keepExtension) { return rfile_path_filename(path, keepExtension); }
const char* ryPathFull(const char* name) { return rfile_path_full(name); }
const char* ryPathPath(const char* path) { return rfile_path_dir(path); }
