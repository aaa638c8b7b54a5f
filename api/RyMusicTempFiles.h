// Temporary copies of the musics: the decoder plays files on disk, while the musics may come
// from a mounted archive. Each copy takes one of 100 slots of a process-wide table. A copy has no
// name in any folder: it lives while its descriptor (or a mapping of it) is open, so a player
// that is killed leaves nothing on disk.
#ifndef RY_MUSIC_TEMP_FILES_H_INCLUDED
#define RY_MUSIC_TEMP_FILES_H_INCLUDED

#include <string>

const int RY_MUSIC_TEMP_FILE_SLOTS = 100;

//! One copy: its descriptor, open for reading and writing and closed on exec.
struct SRyMusicTempFile
{
	//! False for a free slot (a zeroed table is all free: 0 is a valid descriptor).
	bool used;
	int descriptor;
};

struct SRyMusicTempFiles
{
	SRyMusicTempFile slots[RY_MUSIC_TEMP_FILE_SLOTS];
};

//! The process's table. Every copy still listed at exit is closed then.
SRyMusicTempFiles* ryGetMusicTempFiles();

//! Writes the bytes to a new nameless file in the temp folder (ryCreateMusicCopyFile with $TMPDIR
//! and /tmp; mode 0600, never an existing file) in the first free slot. The slot index, or -1 with
//! "ERROR : <reason>" on standard output.
int ryWriteMusicTempFile(SRyMusicTempFiles* table, const void* bytes, unsigned size);
//! Closes the slot's copy and frees the slot; nothing for a free or out-of-range slot.
void ryDeleteMusicTempFile(SRyMusicTempFiles* table, int index);
//! The descriptor of the slot's copy, or -1 (free slot, index out of range).
int ryGetMusicTempDescriptor(const SRyMusicTempFiles* table, int index);
//! Closes every listed copy.
void ryDeleteAllMusicTempFiles(SRyMusicTempFiles* table);

//! A new file in folder that has no name there, open for reading and writing, mode 0600, closed
//! on exec; -1 when none could be made. With O_TMPFILE (where the folder's file system has it)
//! the file never had a name; otherwise, or when tmpfile is false, it is made under a unique
//! name that is removed at once.
int ryCreateNamelessFile(const char* folder, bool tmpfile);

//! A new nameless file (ryCreateNamelessFile) in the folder tmpdir names ($TMPDIR's value; null or
//! empty for none), else in systemFolder; also there when tmpdir's folder takes no file, which a
//! warning says once. -1 when none could be made, with reason naming the folders and why.
int ryCreateMusicCopyFile(const char* tmpdir, const char* systemFolder, std::string& reason);

#endif
