#include "RyFolderWatcher.h"
#include "RyIdTable.h"
#include "RyLog.h"
#include "RyWatchSupport.h"
#include "RyWatches.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{
const char* const KIND = "FolderWatch";
// Deep enough for the shader folders' layout; deeper writes wake the watch but are not listed.
const int CHANGES_DEPTH = 2;

SRyFolderWatch* findFolderWatch(irr::u32 id)
{
	return static_cast<SRyFolderWatch*>(ryFindWatch(ryFolderWatchTable(), id, KIND));
}

void collectChange(const char* fullPath, const struct stat* info, void* user)
{
	SRyFolderWatch* watch = static_cast<SRyFolderWatch*>(user);
	const int64_t written = (int64_t)info->st_mtim.tv_sec * 1000000000 + info->st_mtim.tv_nsec;
	// A write in the reset's own tick counts: listing a file twice only reloads it again.
	if (written < watch->reference)
		return;
	if (watch->changeCount >= (irr::u32)RY_FOLDER_WATCH_MAX_CHANGES)
	{
		ryLog(RY_LOG_WARN, "ryGetFolderWatchChanges too much changes\n");
		return;
	}
	char*& slot = watch->changedNames[watch->changeCount];
	std::free(slot);
	slot = strdup(fullPath);
	if (slot)
		++watch->changeCount;
}
} // namespace

void ryMakeFolderWatch(const char* folderName, irr::u32 id)
{
	SRyIdTable* table = ryFolderWatchTable();
	SRyFolderWatch* watch = new SRyFolderWatch();
	watch->id = id;
	if (ryIdTableAdd(table, (int)id, watch) != 0)
	{
		// Both makers answer in the same words, which callers may already match.
		rySetLastError(2, "invalid FileWatch ID %d : %s", (int)id, ryIdTableGetError());
		delete watch;
		return;
	}
	std::string full;
	const bool named = ryWatchFullPath(folderName, full);
	if (named)
	{
		watch->fullPath = strdup(full.c_str());
		watch->reference = ryWallClockNow();
		watch->watcher = FolderWatcher::create(full.c_str(), true, &watch->signalled);
	}
	if (!watch->watcher)
	{
		ryWatchCreationError(named ? full.c_str() : (folderName ? folderName : ""));
		ryIdTableRemove(table, (int)id);
		std::free(watch->fullPath);
		delete watch;
		return;
	}
	ryRegisterWatchExitHandler();
}

int ryFolderWatchChanged(irr::u32 id)
{
	SRyFolderWatch* watch = findFolderWatch(id);
	if (!watch)
		return 0;
	if (watch->changed)
		return 1;
	if (!watch->signalled.load())
		return 0;
	watch->changed = 1;
	return 1;
}

int ryGetFolderWatchChanges(irr::u32 id, char*** names)
{
	SRyFolderWatch* watch = findFolderWatch(id);
	if (!watch || !watch->changed)
		return 0;
	watch->changeCount = 0;
	ryWalkFolder(watch->fullPath, "*", CHANGES_DEPTH, collectChange, watch);
	for (int i = 0; i < RY_FOLDER_WATCH_MAX_CHANGES; ++i)
		watch->names[i] = i < (int)watch->changeCount ? watch->changedNames[i] : 0;
	if (names)
		*names = watch->names;
	return (int)watch->changeCount;
}

void ryResetFolderWatch(irr::u32 id)
{
	if (findFolderWatch(id)) // a free ID is reported once
		ryResetFolderWatchAt(id, ryFolderWatchResetPoint(id));
}

int64_t ryFolderWatchResetPoint(irr::u32 id)
{
	SRyFolderWatch* watch = findFolderWatch(id);
	if (!watch)
		return 0;
	// The flag goes before the clock is read: a write after the point raises it again.
	watch->signalled.store(0);
	return ryWallClockNow();
}

void ryResetFolderWatchAt(irr::u32 id, int64_t point)
{
	SRyFolderWatch* watch = findFolderWatch(id);
	if (!watch)
		return;
	watch->changed = 0;
	watch->changeCount = 0;
	watch->reference = point;
}
