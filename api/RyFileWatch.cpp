#include "RyFolderWatcher.h"
#include "RyIdTable.h"
#include "RyLog.h"
#include "RyWatchSupport.h"
#include "RyWatches.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
const char* const KIND = "FileWatch";

SRyFileWatch* findFileWatch(irr::u32 id)
{
	return static_cast<SRyFileWatch*>(ryFindWatch(ryFileWatchTable(), id, KIND));
}

//! Opens the file for reading when no one holds it open for writing. A read lease is refused
//! (EAGAIN) exactly while a writer has the file open; where leases are not to be had (another
//! owner, a file system without them) the plain open has to do.
int openWhenNoWriter(const char* path)
{
	const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return -1;
	if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
	{
		fcntl(fd, F_SETLEASE, F_UNLCK);
		return fd;
	}
	if (errno == EAGAIN)
	{
		::close(fd);
		return -1;
	}
	return fd;
}
} // namespace

void ryMakeFileWatch(const char* fileName, irr::u32 id)
{
	SRyIdTable* table = ryFileWatchTable();
	SRyFileWatch* watch = new SRyFileWatch();
	watch->id = id;
	watch->openFile = -1;
	if (ryIdTableAdd(table, (int)id, watch) != 0)
	{
		rySetLastError(2, "invalid FileWatch ID %d : %s", (int)id, ryIdTableGetError());
		delete watch;
		return;
	}
	std::string full;
	const bool named = ryWatchFullPath(fileName, full);
	// The folder is watched, not the file: an editor that saves by writing a new file and
	// renaming it over the old one replaces the file's inode.
	const std::string folder = named ? full.substr(0, full.rfind('/') > 0 ? full.rfind('/') : 1) : std::string();
	if (named)
	{
		watch->fullPath = strdup(full.c_str());
		watch->reference = ryLastWriteTime(full.c_str());
		watch->watcher = FolderWatcher::create(folder.c_str(), false, &watch->signalled);
	}
	if (!watch->watcher)
	{
		ryWatchCreationError(named ? full.c_str() : (fileName ? fileName : ""));
		ryIdTableRemove(table, (int)id);
		std::free(watch->fullPath);
		delete watch;
		return;
	}
	ryRegisterWatchExitHandler();
}

int ryFileWatchChanged(irr::u32 id)
{
	SRyFileWatch* watch = findFileWatch(id);
	if (!watch)
		return 0;
	if (watch->changed)
		return 1;
	if (!watch->signalled.load())
		return 0;
	watch->signalled.store(0);
	const int64_t written = ryLastWriteTime(watch->fullPath);
	// A file that cannot be read any more (deleted, renamed away) counts as changed, unless it
	// could not be read before either: then nothing about it moved.
	const bool vanished = written == 0 && watch->reference != 0;
	if (written <= watch->reference && !vanished)
		return 0;
	watch->reference = written;
	watch->changed = 1;
	return 1;
}

int ryOpenFileWatchFile(irr::u32 id, irr::u32 timeoutMs)
{
	SRyFileWatch* watch = findFileWatch(id);
	if (!watch)
		return -1;
	const auto start = std::chrono::steady_clock::now();
	for (;;)
	{
		if (watch->openFile >= 0)
		{
			::close(watch->openFile);
			watch->openFile = -1;
		}
		watch->openFile = openWhenNoWriter(watch->fullPath);
		if (watch->openFile >= 0)
			return 0;
		const auto elapsed = std::chrono::steady_clock::now() - start;
		if (elapsed >= std::chrono::milliseconds(timeoutMs))
			return -1;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
}

int ryCloseFileWatchFile(irr::u32 id)
{
	SRyFileWatch* watch = findFileWatch(id);
	if (!watch)
		return -1;
	if (watch->openFile >= 0)
		::close(watch->openFile);
	watch->openFile = -1;
	return 0;
}

void ryResetFileWatch(irr::u32 id)
{
	SRyFileWatch* watch = findFileWatch(id);
	if (!watch)
		return;
	watch->reference = ryLastWriteTime(watch->fullPath);
	watch->signalled.store(0);
	watch->changed = 0;
}
