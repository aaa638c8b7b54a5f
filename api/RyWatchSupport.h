// What the file and folder watches share: the registries, paths, times and the maker's error.
#ifndef RY_WATCH_SUPPORT_H_INCLUDED
#define RY_WATCH_SUPPORT_H_INCLUDED

#include <irrTypes.h>

#include <cstdint>
#include <string>

struct SRyIdTable;

//! The registry, made on first use; null when out of memory.
SRyIdTable* ryFileWatchTable();
SRyIdTable* ryFolderWatchTable();
//! The exit handler stops the workers; it is registered with the first watch.
void ryRegisterWatchExitHandler();

//! The object under the ID, or null with "<kind> ID %d does not exist. %s" pending (code 1).
void* ryFindWatch(SRyIdTable* table, irr::u32 id, const char* kind);
//! The absolute form of a name, lexically (the file need not exist); false when it does not
//! fit a path (errno ENAMETOOLONG) or the name is empty.
bool ryWatchFullPath(const char* name, std::string& full);
//! Last-write time in nanoseconds since 1970, or 0 when the file cannot be read.
int64_t ryLastWriteTime(const char* path);
//! Now, on the clock the file system stamps writes with: its coarse clock, which can lag the
//! precise one by a tick, so a file written after this call is never older than what it answers.
int64_t ryWallClockNow();
//! The error box's text as an ERROR line only. The workers report this way: a box would hide
//! and show the engine window from their thread, and SDL's windows belong to the main thread.
void ryLogFileError(const char* text, const char* file);
//! The maker's failure: "Cannot create change notification handle" with the path and errno.
void ryWatchCreationError(const char* path);

#endif
