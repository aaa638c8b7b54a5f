// File and folder watches: the viewers follow files that other programs edit while the engine
// runs. Each watch has a worker thread that only raises a byte flag; the main thread polls it.
// Watches are addressed by caller-chosen IDs in two registries of 100, made on first use.
#ifndef RY_WATCHES_H_INCLUDED
#define RY_WATCHES_H_INCLUDED

#include <irrTypes.h>

#include <atomic>
#include <cstdint>

class FolderWatcher;
struct SRyIdTable;
struct stat;

const int RY_WATCH_IDS = 100;
const int RY_FOLDER_WATCH_MAX_CHANGES = 10;

struct SRyFileWatch
{
	irr::u32 id;
	char* fullPath;
	FolderWatcher* watcher;
	//! Raised by the worker, cleared by the main thread.
	std::atomic<uint8_t> signalled;
	//! Latched until the watch is reset.
	irr::u8 changed;
	//! The file's last-write time in nanoseconds since 1970 (0: the file could not be read).
	int64_t reference;
	//! Descriptor opened by ryOpenFileWatchFile, -1 for none.
	int openFile;
};

struct SRyFolderWatch
{
	irr::u32 id;
	char* fullPath;
	FolderWatcher* watcher;
	//! The clock at the last reset, nanoseconds since 1970.
	int64_t reference;
	std::atomic<uint8_t> signalled;
	irr::u8 changed;
	irr::u32 changeCount;
	char* changedNames[RY_FOLDER_WATCH_MAX_CHANGES];
	//! Handed to the caller; valid until the next call for this watch.
	char* names[RY_FOLDER_WATCH_MAX_CHANGES];
};

//! Makes both registries (also done by the first watch operation); 0, -1 when out of memory.
int rySetupWatches();
//! Stops every worker (2000 ms each at most), frees the watches and both registries. Runs at
//! exit too.
void ryShutdownWatches();
SRyIdTable* ryGetFileWatchList();
SRyIdTable* ryGetFolderWatchList();

//! Watches one file (its folder, so saves by rename count). A folder that cannot be watched
//! sets the pending error and leaves the ID free.
void ryMakeFileWatch(const char* fileName, irr::u32 id);
//! 1 once the file's last-write time moved since the last reset, and until the next reset.
int ryFileWatchChanged(irr::u32 id);
//! 0 once the file opens for reading with no writer holding it, trying every 5 ms until the
//! time-out (at least once); -1 otherwise. The file stays open until ryCloseFileWatchFile.
int ryOpenFileWatchFile(irr::u32 id, irr::u32 timeoutMs);
int ryCloseFileWatchFile(irr::u32 id);
//! Takes the file's current last-write time as reference (0 when it cannot be read) and clears
//! both flags.
void ryResetFileWatch(irr::u32 id);

//! Watches a folder tree.
void ryMakeFolderWatch(const char* folderName, irr::u32 id);
int ryFolderWatchChanged(irr::u32 id);
//! Files under the folder (two levels deep at most) written after the reference time: at most
//! 10 full paths through names, further ones warned about. 0 when the watch has not changed.
int ryGetFolderWatchChanges(irr::u32 id, char*** names);
//! Takes the clock now as the reference and clears both flags.
void ryResetFolderWatch(irr::u32 id);
//! A reset in two halves, for a caller that takes time over the changes: this half clears the
//! worker's flag and answers the clock now; the changes are read and handled after it; then
//! ryResetFolderWatchAt with that point. A write landing meanwhile raises the flag again and
//! is listed by the next look (a file written then may be listed twice). 0 for a free ID.
int64_t ryFolderWatchResetPoint(irr::u32 id);
//! Takes point as the reference and clears the changed latch; the worker's flag stays.
void ryResetFolderWatchAt(irr::u32 id, int64_t point);

typedef void (*RyWalkFolderCallback)(const char* fullPath, const struct stat* info, void* user);
//! Walks the sub-folders first (depth > 0; names beginning with '.' skipped), then calls back for
//! every entry of the folder that matches the pattern and is not a folder.
void ryWalkFolder(const char* folder, const char* pattern, int depth, RyWalkFolderCallback callback, void* user);

//! The error box "<text>\nFile: '<file>'\nSystem reports: <errno's text>".
void ryShowFileError(const char* text, const char* file);

#endif
