// Temporary copies of the musics: the decoder plays files on disk, while the musics may come
// from a mounted archive. Each copy takes one of 100 slots of a process-wide table.
#ifndef RY_MUSIC_TEMP_FILES_H_INCLUDED
#define RY_MUSIC_TEMP_FILES_H_INCLUDED

const int RY_MUSIC_TEMP_FILE_SLOTS = 100;

//! Names of the copies on disk; a null name is a free slot.
struct SRyMusicTempFiles
{
	char* names[RY_MUSIC_TEMP_FILE_SLOTS];
};

//! The process's table. Every copy still listed at exit is deleted then.
SRyMusicTempFiles* ryGetMusicTempFiles();

//! Writes the bytes to a new file "<temp folder>/RY_XXXXXX_<slot>.<extension>" (mode 0600,
//! never an existing file) in the first free slot. An extension that is empty, longer than 16
//! characters or not only letters and digits becomes "tmp". The temp folder is $TMPDIR or /tmp.
//! The slot index, or -1 with "ERROR : <reason>" on standard output.
int ryWriteMusicTempFile(SRyMusicTempFiles* table, const void* bytes, unsigned size, const char* extension);
//! Deletes the file of the slot and frees it; nothing for a free or out-of-range slot.
void ryDeleteMusicTempFile(SRyMusicTempFiles* table, int index);
//! The name of the slot's file, or null (free slot, index out of range).
const char* ryGetMusicTempFile(SRyMusicTempFiles* table, int index);
//! Deletes every listed copy.
void ryDeleteAllMusicTempFiles(SRyMusicTempFiles* table);

//! The extension a copy of the named file gets: the text after the last '.' of the last path
//! component when it is 1..16 letters and digits, else "tmp".
const char* ryMusicTempExtension(const char* fileName, char* buffer, unsigned bufferSize);

#endif
