// Where the engine's files come from: plain files, or a ZIP archive (a file or bytes in memory)
// mounted as the only file system; the engine's data folder and its asset folders.
#ifndef RY_FILE_SYSTEM_H_INCLUDED
#define RY_FILE_SYSTEM_H_INCLUDED

#include <irrString.h>

//! Modes of rySetFilesystem.
enum E_RY_FILESYSTEM_MODE
{
	//! Apply the remembered mode again.
	RY_FILESYSTEM_REAPPLY = 0,
	//! Mount the ZIP archive file whose path is the data.
	RY_FILESYSTEM_ARCHIVE_FILE = 2,
	//! Mount the ZIP archive held in memory (data, size); the bytes must outlive the mount.
	RY_FILESYSTEM_ARCHIVE_MEMORY = 3,
	//! Plain files (also what any other value does).
	RY_FILESYSTEM_PLAIN = 4
};

//! Without a device only remembers the mode (plain files meanwhile); with one applies it.
//! 0, or -1 when an archive cannot be mounted (the remembered mode then stays as it was).
int rySetFilesystem(int mode, const void* data, unsigned size);
int rySetupFilesystemIrrStd();
//! Mounts an archive into the device's file system and makes it the only file system.
int rySetupFilesystem(int mode, const void* data, unsigned size);
int ryReapplyFilesystem();
int rySetupFilesystemFromMemory(const void* data, unsigned size);
int rySetupFilesystemFromResource(const char* path);
//! 1 while the remembered mode mounts an archive.
int ryIsFilesystemArchive();

//! 1 when the file opens through the file layer.
int ryFileExist(const char* name);
//! The name as it opens: itself, in an asset folder, under the data folder, or under an asset
//! folder of the data folder (in that order); the name itself when nothing opens.
const char* ryFilePathKnownLocation(const char* name);

const char* ryGetDataDir();
void rySetDataDir(const char* folder);
//! The data folder joined with a name below it; an empty data folder adds nothing, so the
//! result never becomes a name at the file-system root.
irr::core::stringc ryDataDirJoin(const char* name);

const char* ryGetDir();
void rySetDir(const char* path);
void ryEnterDir(const char* name);
const char* ryPathFilename(const char* path, int keepExtension);
const char* ryPathFull(const char* name);
const char* ryPathPath(const char* path);

#endif
