/*
 * Keeps the two registries of file and folder watches as ID tables made on demand, and tears them
 * down. Also supplies what both watch kinds share: ID lookup with its error, building absolute
 * paths, file and clock times in nanoseconds, and errno-based error reports. Shutdown clears each
 * slot, stops that slot's worker and only then frees what the watch owns; the tables are destroyed
 * last. The exit handler runs the same shutdown.
 */
#include "RyWatches.h"
#include "RyFolderWatcher.h"
#include "RyIdTable.h"
#include "RyLog.h"
#include "RyWatchSupport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Null until the first table call and again after shutdown; the table functions then make it anew.
SRyIdTable* FileWatchList = 0;
SRyIdTable* FolderWatchList = 0;
bool ExitHandlerRegistered = false;

void releaseFileWatches()
{
	if (!FileWatchList)
		return;
	for (int id = 0; id < FileWatchList->capacity; ++id)
	{
		SRyFileWatch* watch = static_cast<SRyFileWatch*>(FileWatchList->slots[id]);
		if (!watch)
			continue;
		// The slot is emptied before the worker is stopped, so a watch kept because its worker did
		// not stop can no longer be reached through the table.
		FileWatchList->slots[id] = 0;
		// A worker that did not stop in time may still write the signalled byte: that watch is
		// kept, not freed.
		if (watch->watcher && !watch->watcher->shutdown())
			continue;
		delete watch->watcher;
		if (watch->openFile >= 0)
			::close(watch->openFile);
		std::free(watch->fullPath);
		delete watch;
	}
}

void releaseFolderWatches()
{
	if (!FolderWatchList)
		return;
	for (int id = 0; id < FolderWatchList->capacity; ++id)
	{
		SRyFolderWatch* watch = static_cast<SRyFolderWatch*>(FolderWatchList->slots[id]);
		if (!watch)
			continue;
		FolderWatchList->slots[id] = 0;
		if (watch->watcher && !watch->watcher->shutdown())
			continue;
		delete watch->watcher;
		for (char* name : watch->changedNames)
			std::free(name);
		std::free(watch->fullPath);
		delete watch;
	}
}

// The workers must not run on into static destruction.
void stopWatchesAtExit()
{
	ryShutdownWatches();
}

} // namespace

int rySetupWatches()
{
	return ryFileWatchTable() && ryFolderWatchTable() ? 0 : -1;
}

void ryShutdownWatches()
{
	releaseFileWatches();
	releaseFolderWatches();
	// The tables go only after both release loops, which read their slots and capacity.
	ryIdTableDestroy(FileWatchList);
	ryIdTableDestroy(FolderWatchList);
	FileWatchList = 0;
	FolderWatchList = 0;
}

SRyIdTable* ryGetFileWatchList()
{
	return FileWatchList;
}

SRyIdTable* ryGetFolderWatchList()
{
	return FolderWatchList;
}

SRyIdTable* ryFileWatchTable()
{
	if (!FileWatchList)
		FileWatchList = ryIdTableCreate(RY_WATCH_IDS);
	return FileWatchList;
}

SRyIdTable* ryFolderWatchTable()
{
	if (!FolderWatchList)
		FolderWatchList = ryIdTableCreate(RY_WATCH_IDS);
	return FolderWatchList;
}

void ryRegisterWatchExitHandler()
{
	if (!ExitHandlerRegistered)
		ExitHandlerRegistered = std::atexit(stopWatchesAtExit) == 0;
}

void* ryFindWatch(SRyIdTable* table, irr::u32 id, const char* kind)
{
	void* watch = ryIdTableGet(table, (int)id);
	if (!watch)
	{
		// The "does not exist" text is formatted here only for an in-range ID of an existing
		// table; in other cases the error left by the lookup is appended.
		if (table && (int)id >= 0 && (int)id < table->capacity)
			ryIdTableFormatError("id %d does not exist", (int)id);
		rySetLastError(1, "%s ID %d does not exist. %s", kind, (int)id, ryIdTableGetError());
	}
	return watch;
}

bool ryWatchFullPath(const char* name, std::string& full)
{
	if (!name || !name[0])
	{
		errno = ENOENT;
		return false;
	}
	// The name is measured before absolute() so an over-long one fails early; the result is
	// measured again because the current folder may have been prefixed.
	if (std::strlen(name) >= PATH_MAX)
	{
		errno = ENAMETOOLONG;
		return false;
	}
	std::error_code error;
	std::filesystem::path path = std::filesystem::absolute(name, error);
	if (error)
	{
		errno = error.value();
		return false;
	}
	full = path.lexically_normal().string();
	// "folder/" normalises to "folder/": the watch compares and joins without the slash.
	while (full.size() > 1 && full.back() == '/')
		full.pop_back();
	if (full.size() >= PATH_MAX)
	{
		errno = ENAMETOOLONG;
		return false;
	}
	return true;
}

int64_t ryLastWriteTime(const char* path)
{
	struct stat info;
	if (stat(path, &info) != 0)
		return 0;
	// Seconds and nanoseconds fold into one count: 5 s and 250 ns give 5000000250.
	return (int64_t)info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
}

int64_t ryWallClockNow()
{
	timespec now;
	clock_gettime(CLOCK_REALTIME_COARSE, &now);
	return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

void ryWatchCreationError(const char* path)
{
	char reason[256];
	// This is the GNU strerror_r, which answers a pointer that may be the buffer or a fixed text,
	// so its result is printed rather than the buffer.
	const char* reasonText = strerror_r(errno, reason, sizeof(reason));
	rySetLastError(1, "%s\nFile: '%s'\nSystem reports: %s", "Cannot create change notification handle", path,
		reasonText);
}

namespace
{
const char* const FILE_ERROR_FORMAT = "%s\nFile: '%s'\nSystem reports: %s";

//! The system's text for the error; the workers call this too, so not strerror's shared buffer.
const char* systemReason(int error, char* buffer, size_t size)
{
	return strerror_r(error, buffer, size);
}
} // namespace

void ryShowFileError(const char* text, const char* file)
{
	char reason[256];
	ryErrorBox(FILE_ERROR_FORMAT, text ? text : "", file ? file : "", systemReason(errno, reason, sizeof(reason)));
}

void ryLogFileError(const char* text, const char* file)
{
	char reason[256];
	ryLog(RY_LOG_ERROR, FILE_ERROR_FORMAT, text ? text : "", file ? file : "", systemReason(errno, reason, sizeof(reason)));
}
