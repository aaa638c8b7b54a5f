/*
 * Routes the player's file calls through hooks: rfile_fopen asks the open hook for an SRyFile
 * whose function pointers lead either to stdio or to the engine library's file system, which opens
 * every file read-only. Folder and path functions likewise go to dir and path hooks when set, and
 * otherwise to static buffers here, so each returned string lasts only until that function's next
 * call. rfile_setup_stdio and rfile_setup_irrstd install one back end or the other. When an exact
 * name is missing, both back ends retry with the letter case found on the disk.
 */
#include "RyFile.h"
#include "RyDeviceWatch.h"
#include "RyFileName.h"

#include <IFileSystem.h>
#include <IReadFile.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Size of the layer's own path buffers; copyText cuts longer names to 2047 bytes.
const int RY_PATH_SIZE = 2048;
const int RY_IRR_PATH_SIZE = 1024;

// The installed hooks; a null member means the built-in behaviour below is used instead.
SRyFileOpenHook OpenHook;
SRyFileDirHooks DirHooks;
SRyFilePathHooks PathHooks;

// CurrentDir is the folder used when no dir hooks are set; the other four hold the answers of the
// path functions.
char CurrentDir[RY_PATH_SIZE];
char FullPath[RY_PATH_SIZE];
char DirPart[RY_PATH_SIZE];
char FileNamePart[RY_PATH_SIZE];
char ResolvedPath[RY_PATH_SIZE];

bool isSeparator(char c)
{
	return c == '\\' || c == '/' || c == ':';
}

// Copies with a cut; false when the text did not fit.
bool copyText(char* target, size_t size, const char* text)
{
	const size_t length = std::strlen(text);
	// Keeps at most size - 1 bytes plus the terminator, so size must be at least 1: copying
	// "hello" into size 4 gives "hel" and answers false. memmove lets target and text overlap.
	const size_t kept = length < size ? length : size - 1;
	std::memmove(target, text, kept);
	target[kept] = 0;
	return kept == length;
}

// The current folder joined with the name, as the default full path; false when cut.
bool joinWithCurrentDir(char* target, size_t size, const char* name)
{
	const size_t dirLength = std::strlen(CurrentDir);
	if (!dirLength)
		return copyText(target, size, name);
	// Adds a slash only when the folder does not already end in a separator: "data" with "x.bsp"
	// gives "data/x.bsp", and "data/" gives the same.
	const char* separator = isSeparator(CurrentDir[dirLength - 1]) ? "" : "/";
	const int written = std::snprintf(target, size, "%s%s%s", CurrentDir, separator, name);
	return written >= 0 && (size_t)written < size;
}

// ---- plain files --------------------------------------------------------------------------

FILE* stdioHandle(SRyFile* file) { return static_cast<FILE*>(file->handle); }

int stdioSeek(SRyFile* file, int offset, int whence) { return std::fseek(stdioHandle(file), offset, whence); }
unsigned stdioRead(void* buffer, unsigned size, unsigned count, SRyFile* file)
{
	return (unsigned)std::fread(buffer, size, count, stdioHandle(file));
}
int stdioGetc(SRyFile* file) { return std::fgetc(stdioHandle(file)); }
char* stdioGets(char* buffer, int size, SRyFile* file) { return std::fgets(buffer, size, stdioHandle(file)); }
int stdioTell(SRyFile* file) { return (int)std::ftell(stdioHandle(file)); }
int stdioClose(SRyFile* file)
{
	std::fclose(stdioHandle(file));
	delete file;
	return 0;
}

// ---- the engine library's file system -----------------------------------------------------

irr::io::IReadFile* irrHandle(SRyFile* file) { return static_cast<irr::io::IReadFile*>(file->handle); }

int irrSeek(SRyFile* file, int offset, int whence)
{
	irr::io::IReadFile* handle = irrHandle(file);
	bool done;
	switch (whence)
	{
	// Whence follows the stdio values 0, 1 and 2; from the end, the offset is added to the file
	// size, so -4 points at the last four bytes.
	case 0: done = handle->seek(offset, false); break;
	case 1: done = handle->seek(offset, true); break;
	case 2: done = handle->seek(handle->getSize() + offset, false); break;
	default:
		std::printf("rfile_irr_fseek: unsupported whence\n");
		return 1;
	}
	return done ? 0 : 1;
}

unsigned irrRead(void* buffer, unsigned size, unsigned count, SRyFile* file)
{
	// Refuses a byte count that would pass INT_MAX: with size 4, any count above INT_MAX / 4.
	if (!size || !count || count > (unsigned)INT_MAX / size)
		return 0;
	const irr::s32 bytes = irrHandle(file)->read(buffer, size * count);
	// Counts whole items only: 10 bytes read with size 4 answer 2.
	return bytes > 0 ? (unsigned)bytes / size : 0;
}

int irrGetc(SRyFile* file)
{
	unsigned char byte;
	return irrHandle(file)->read(&byte, 1) == 1 ? byte : -1;
}

char* irrGets(char* buffer, int size, SRyFile* file)
{
	// A buffer that cannot take a byte would answer an empty line for ever.
	if (!buffer || size < 2)
		return 0;
	irr::io::IReadFile* handle = irrHandle(file);
	int stored = 0;
	// Reads one byte at a time, keeping room for the terminator, and stops after a newline, which
	// is kept, as fgets does.
	while (stored < size - 1)
	{
		char c;
		if (handle->read(&c, 1) != 1)
			break;
		buffer[stored++] = c;
		if (c == '\n')
			break;
	}
	if (!stored)
		return 0;
	buffer[stored] = 0;
	return buffer;
}

int irrTell(SRyFile* file) { return (int)irrHandle(file)->getPos(); }

int irrClose(SRyFile* file)
{
	irrHandle(file)->drop();
	delete file;
	return 0;
}

irr::io::IFileSystem* irrFs(void* user) { return static_cast<irr::io::IFileSystem*>(user); }

// The library has no getter for its type; setting it answers the previous one.
bool onDisk(irr::io::IFileSystem* fs)
{
	// Switching to native answers the previous type, which is set back at once.
	const irr::io::EFileSystemType type = fs->setFileListSystem(irr::io::FILESYSTEM_NATIVE);
	fs->setFileListSystem(type);
	return type == irr::io::FILESYSTEM_NATIVE;
}

// The name the file system knows `path` under: '/' for '\', and on the disk (native mode) the
// letter case found there. Archives mounted by the engine ignore case themselves.
bool irrResolve(irr::io::IFileSystem* fs, const char* path, std::string& found)
{
	const std::string name = ryFileNameSlashes(path);
	if (name.empty())
		return false;
	// The exact name is tried first; the case-insensitive search runs only in native mode, against
	// the working directory.
	if (fs->existFile(name.c_str()))
	{
		found = name;
		return true;
	}
	if (!onDisk(fs))
		return false;
	return ryFindFileNoCase(fs->getWorkingDirectory().c_str(), name, found);
}

void forgetFileSystem(irr::io::IFileSystem* fs, void*)
{
	// Only the file system currently installed is forgotten; the layer then falls back to plain
	// files.
	if (rfile_get_irr_filesystem() == fs)
		rfile_setup_stdio();
}
} // namespace

// ---- file operations ----------------------------------------------------------------------

SRyFile* rfile_fopen(const char* path, const char* mode)
{
	if (!path || !mode)
		return 0;
	// An installed open hook takes every open; without one the plain-file back end opens directly.
	if (OpenHook.open)
		return OpenHook.open(path, mode, OpenHook.user);
	return rfile_stdio_fopen(path, mode);
}

int rfile_fclose(SRyFile* file) { return file ? file->close(file) : 0; }

char* rfile_fgets(char* buffer, int size, SRyFile* file)
{
	if (!file || !buffer || size < 2)
		return 0;
	return file->gets(buffer, size, file);
}

unsigned rfile_fread(void* buffer, unsigned size, unsigned count, SRyFile* file)
{
	return file ? file->read(buffer, size, count, file) : 0;
}

// A null file answers 1 here and -1 from rfile_ftell, the failure values of fseek and ftell.
int rfile_fseek(SRyFile* file, int offset, int whence) { return file ? file->seek(file, offset, whence) : 1; }

int rfile_ftell(SRyFile* file) { return file ? file->tell(file) : -1; }

// ---- hooks ----------------------------------------------------------------------------------

int rfile_set_open_hook(const SRyFileOpenHook* hook)
{
	// Null resets the hook to all-null members, putting back the built-in behaviour.
	OpenHook = hook ? *hook : SRyFileOpenHook();
	return 0;
}

int rfile_set_dir_hooks(const SRyFileDirHooks* hooks)
{
	DirHooks = hooks ? *hooks : SRyFileDirHooks();
	return 0;
}

int rfile_set_path_hooks(const SRyFilePathHooks* hooks)
{
	PathHooks = hooks ? *hooks : SRyFilePathHooks();
	return 0;
}

// ---- current folder -------------------------------------------------------------------------

const char* rfile_get_dir()
{
	if (DirHooks.getDir)
		return DirHooks.getDir(DirHooks.user);
	return CurrentDir;
}

void rfile_set_dir(const char* path)
{
	if (!path)
		return;
	if (DirHooks.setDir)
		DirHooks.setDir(path, DirHooks.user);
	else
		copyText(CurrentDir, sizeof(CurrentDir), path);
}

void rfile_enter_dir(const char* name)
{
	if (!name)
		return;
	if (DirHooks.enterDir)
	{
		DirHooks.enterDir(name, DirHooks.user);
		return;
	}
	char joined[RY_PATH_SIZE];
	// A joined path that does not fit is kept cut, whereas rfile_stdio_fopen refuses a cut name.
	joinWithCurrentDir(joined, sizeof(joined), name);
	copyText(CurrentDir, sizeof(CurrentDir), joined);
}

// ---- paths ----------------------------------------------------------------------------------

const char* rfile_path_full(const char* name)
{
	if (!name)
		name = "";
	if (PathHooks.pathFull)
		return PathHooks.pathFull(name, PathHooks.user);
	joinWithCurrentDir(FullPath, sizeof(FullPath), name);
	return FullPath;
}

const char* rfile_path_last_separator(const char* path)
{
	const char* last = 0;
	// Answers the last slash, backslash or colon, or null when there is none: in "data\maps/x.bsp"
	// the '/'.
	for (const char* p = path; p && *p; ++p)
		if (isSeparator(*p))
			last = p;
	return last;
}

const char* rfile_path_after_separator(const char* path)
{
	const char* last = rfile_path_last_separator(path);
	return last ? last + 1 : path;
}

const char* rfile_path_dir(const char* path)
{
	if (!path)
		path = "";
	if (PathHooks.pathDir)
		return PathHooks.pathDir(path, PathHooks.user);
	copyText(DirPart, sizeof(DirPart), path);
	const char* last = rfile_path_last_separator(DirPart);
	// Keeps everything up to and including the last separator: "maps/x.bsp" gives "maps/", and a
	// bare name gives an empty string.
	DirPart[last ? last - DirPart + 1 : 0] = 0;
	return DirPart;
}

const char* rfile_path_filename(const char* path, int keepExtension)
{
	if (!path)
		path = "";
	if (PathHooks.pathFilename)
		return PathHooks.pathFilename(path, keepExtension, PathHooks.user);
	copyText(FileNamePart, sizeof(FileNamePart), rfile_path_after_separator(path));
	// Only the last dot is cut, so "x.tar.gz" gives "x.tar"; dots in folder names are already
	// gone.
	if (!keepExtension)
		if (char* dot = std::strrchr(FileNamePart, '.'))
			*dot = 0;
	return FileNamePart;
}

const char* rfile_path_resolve(const char* path)
{
	if (!path || !path[0])
		return 0;
	std::string found;
	// How a name is resolved depends on the installed back end: the engine's file system, plain
	// files, or an outside open hook.
	if (OpenHook.open == rfile_irr_fopen)
	{
		if (!irrResolve(irrFs(OpenHook.user), path, found))
			return 0;
	}
	else if (!OpenHook.open || OpenHook.open == rfile_stdio_fopen_hook)
	{
		// Answer relative to the current folder, as the name was given.
		std::string name = ryFileNameSlashes(path);
		std::string dir;
		if (CurrentDir[0])
		{
			// The current folder itself is first looked up in the disk's spelling; the name is
			// then looked up below it.
			if (!ryFindFileNoCase("", CurrentDir, dir))
				return 0;
			// The current folder goes in front of every name, absolute ones too.
			name.erase(0, name.find_first_not_of('/'));
		}
		if (!ryFindFileNoCase(dir, name, found))
			return 0;
	}
	else
	{
		// An outside back end resolves its own names: the name itself, when it opens.
		SRyFile* file = rfile_fopen(path, "rb");
		if (!file)
			return 0;
		rfile_fclose(file);
		found = path;
	}
	if (!copyText(ResolvedPath, sizeof(ResolvedPath), found.c_str()))
		return 0;
	return ResolvedPath;
}

int ryStrICmp(const char* a, const char* b)
{
	const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
	const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
	for (;; ++x, ++y)
	{
		// Compares byte by byte after toupper, stopping at the first difference or at the shared
		// end: "abc" against "ABD" answers 'C' - 'D', which is -1.
		const int cx = std::toupper(*x);
		const int cy = std::toupper(*y);
		if (cx != cy || !cx)
			return cx - cy;
	}
}

// ---- plain-file back end --------------------------------------------------------------------

SRyFile* rfile_stdio_fopen(const char* path, const char* mode)
{
	if (!path || !mode)
		return 0;
	rfile_path_full(path); // the layer's full-path buffer shows the last opened name
	char full[RY_PATH_SIZE];
	if (!joinWithCurrentDir(full, sizeof(full), path))
		return 0; // a cut name could open another file
	std::string name = ryFileNameSlashes(full);
	FILE* handle = std::fopen(name.c_str(), mode);
	// Only a missing file (ENOENT) starts the case-insensitive retry; any other error fails at
	// once.
	if (!handle && errno == ENOENT)
	{
		std::string found;
		if (mode[0] == 'r' && ryFindFileNoCase("", name, found))
			handle = std::fopen(found.c_str(), mode);
		else if (mode[0] != 'r')
		{
			// A new file goes into the folder as the disk spells it.
			const size_t slash = name.rfind('/');
			// For writing, only the folder part is looked up and the file name keeps its given
			// case: "Maps/new.sav" with a disk folder "maps" opens "maps/new.sav". A file directly
			// under the root is not looked up.
			if (slash != std::string::npos && slash > 0 && ryFindFileNoCase("", name.substr(0, slash), found))
				handle = std::fopen((found + name.substr(slash)).c_str(), mode);
		}
	}
	if (!handle)
		return 0;
	// The SRyFile owns the FILE handle; stdioClose closes the handle and deletes the SRyFile.
	SRyFile* file = new SRyFile;
	file->handle = handle;
	file->seek = stdioSeek;
	file->read = stdioRead;
	file->getc = stdioGetc;
	file->gets = stdioGets;
	file->tell = stdioTell;
	file->close = stdioClose;
	return file;
}

SRyFile* rfile_stdio_fopen_hook(const char* path, const char* mode, void*)
{
	return rfile_stdio_fopen(path, mode);
}

// ---- engine-library back end ----------------------------------------------------------------

SRyFile* rfile_irr_fopen(const char* path, const char* mode, void* fileSystem)
{
	if (!path || !fileSystem)
		return 0;
	irr::io::IFileSystem* fs = irrFs(fileSystem);
	// Every file opens for reading, whatever the mode.
	const std::string name = ryFileNameSlashes(path);
	irr::io::IReadFile* handle = name.empty() ? 0 : fs->createAndOpenFile(name.c_str());
	if (!handle)
	{
		std::string found;
		// The resolved name is tried only when it differs, so the same missing file is not opened
		// twice.
		if (irrResolve(fs, path, found) && found != name)
			handle = fs->createAndOpenFile(found.c_str());
	}
	if (!handle)
		return 0;
	// The file owns one reference to the library's read file, which irrClose drops.
	SRyFile* file = new SRyFile;
	file->handle = handle;
	file->seek = irrSeek;
	file->read = irrRead;
	file->getc = irrGetc;
	file->gets = irrGets;
	file->tell = irrTell;
	file->close = irrClose;
	return file;
}

void rfile_irr_set_dir(const char* path, void* fileSystem)
{
	irr::io::IFileSystem* fs = irrFs(fileSystem);
	std::string name = ryFileNameSlashes(path);
	std::string found;
	// In native mode the folder is spelled as on the disk; a name not found is passed on as given.
	if (onDisk(fs) &&
		ryFindFileNoCase(fs->getWorkingDirectory().c_str(), name, found))
		name = found;
	fs->changeWorkingDirectoryTo(name.c_str());
}

const char* rfile_irr_get_dir(void* fileSystem)
{
	// Each engine-back-end path function has its own static buffer, overwritten on its next call.
	static char buffer[RY_IRR_PATH_SIZE];
	copyText(buffer, sizeof(buffer), irrFs(fileSystem)->getWorkingDirectory().c_str());
	return buffer;
}

const char* rfile_irr_path_dir(const char* path, void* fileSystem)
{
	static char buffer[RY_IRR_PATH_SIZE];
	copyText(buffer, sizeof(buffer), irrFs(fileSystem)->getFileDir(path).c_str());
	return buffer;
}

const char* rfile_irr_path_filename(const char* path, int keepExtension, void* fileSystem)
{
	static char buffer[RY_IRR_PATH_SIZE];
	copyText(buffer, sizeof(buffer), irrFs(fileSystem)->getFileBasename(path, keepExtension != 0).c_str());
	return buffer;
}

const char* rfile_irr_path_full(const char* name, void* fileSystem)
{
	static char buffer[RY_IRR_PATH_SIZE];
	const std::string normalised = ryFileNameSlashes(name);
	copyText(buffer, sizeof(buffer), irrFs(fileSystem)->getAbsolutePath(normalised.c_str()).c_str());
	return buffer;
}

// ---- installers -----------------------------------------------------------------------------

void rfile_setup_stdio()
{
	const SRyFileOpenHook open = { 0, rfile_stdio_fopen_hook };
	rfile_set_open_hook(&open);
	rfile_set_dir_hooks(0);
	rfile_set_path_hooks(0);
}

void rfile_setup_irrstd(irr::io::IFileSystem* fileSystem)
{
	if (!fileSystem)
	{
		rfile_setup_stdio();
		return;
	}
	const SRyFileOpenHook open = { fileSystem, rfile_irr_fopen };
	const SRyFileDirHooks dir = { fileSystem, rfile_irr_set_dir, rfile_irr_set_dir, rfile_irr_get_dir };
	const SRyFilePathHooks path = { fileSystem, rfile_irr_path_dir, rfile_irr_path_filename, rfile_irr_path_full };
	rfile_set_open_hook(&open);
	rfile_set_dir_hooks(&dir);
	rfile_set_path_hooks(&path);
	// Registered last so that, when the file system is destroyed, forgetFileSystem falls back to
	// plain files; registering again for the same file system adds nothing.
	ryWatchFileSystem(fileSystem, forgetFileSystem, 0);
}

irr::io::IFileSystem* rfile_get_irr_filesystem()
{
	return OpenHook.open == rfile_irr_fopen ? irrFs(OpenHook.user) : 0;
}
