// The file layer: every file the flat layer reads goes through the installed back end, plain
// files or the engine library's file system (which may be limited to mounted archives).
#ifndef RY_FILE_H_INCLUDED
#define RY_FILE_H_INCLUDED

namespace irr { namespace io { class IFileSystem; } }

//! One open file; the back end's open fills every field and close frees the record.
struct SRyFile
{
	//! FILE*, or an irr::io::IReadFile* holding one reference.
	void* handle;
	//! whence 0 from the start, 1 from the current position, 2 from the end; 0 on success.
	int (*seek)(SRyFile* file, int offset, int whence);
	//! The number of whole items read.
	unsigned (*read)(void* buffer, unsigned size, unsigned count, SRyFile* file);
	//! The next byte as 0-255, -1 at the end.
	int (*getc)(SRyFile* file);
	//! One line with its '\n', as fgets; null when nothing was read.
	char* (*gets)(char* buffer, int size, SRyFile* file);
	int (*tell)(SRyFile* file);
	//! Closes the handle and frees the record; 0.
	int (*close)(SRyFile* file);
};

//! A null function field selects the layer's default behaviour.
struct SRyFileOpenHook
{
	void* user;
	SRyFile* (*open)(const char* path, const char* mode, void* user);
};

struct SRyFileDirHooks
{
	void* user;
	void (*setDir)(const char* path, void* user);
	void (*enterDir)(const char* name, void* user);
	const char* (*getDir)(void* user);
};

struct SRyFilePathHooks
{
	void* user;
	const char* (*pathDir)(const char* path, void* user);
	const char* (*pathFilename)(const char* path, int keepExtension, void* user);
	const char* (*pathFull)(const char* name, void* user);
};

SRyFile* rfile_fopen(const char* path, const char* mode);
int rfile_fclose(SRyFile* file);
//! Null for a buffer of fewer than 2 bytes (it could never take a byte).
char* rfile_fgets(char* buffer, int size, SRyFile* file);
unsigned rfile_fread(void* buffer, unsigned size, unsigned count, SRyFile* file);
int rfile_fseek(SRyFile* file, int offset, int whence);
int rfile_ftell(SRyFile* file);

//! Each copies the record; null restores the defaults. 0.
int rfile_set_open_hook(const SRyFileOpenHook* hook);
int rfile_set_dir_hooks(const SRyFileDirHooks* hooks);
int rfile_set_path_hooks(const SRyFilePathHooks* hooks);

const char* rfile_get_dir();
void rfile_set_dir(const char* path);
void rfile_enter_dir(const char* name);

// Path arithmetic; each answers in its own static buffer that the next call overwrites.
// Separators are '\', '/' and ':'; the last one counts.
const char* rfile_path_full(const char* name);
const char* rfile_path_dir(const char* path);
const char* rfile_path_filename(const char* path, int keepExtension);
const char* rfile_path_last_separator(const char* path);
const char* rfile_path_after_separator(const char* path);
//! The name under which the installed back end finds the file (with '/' and the letter case
//! found on disk), in a static buffer; null when it is not there.
const char* rfile_path_resolve(const char* path);

//! 0 when equal without regard to case, else the difference of the first differing bytes.
int ryStrICmp(const char* a, const char* b);

// Plain files, named relative to the layer's current folder.
SRyFile* rfile_stdio_fopen(const char* path, const char* mode);
SRyFile* rfile_stdio_fopen_hook(const char* path, const char* mode, void* user);

// The engine library's file system (user = the irr::io::IFileSystem).
SRyFile* rfile_irr_fopen(const char* path, const char* mode, void* fileSystem);
void rfile_irr_set_dir(const char* path, void* fileSystem);
const char* rfile_irr_get_dir(void* fileSystem);
const char* rfile_irr_path_dir(const char* path, void* fileSystem);
const char* rfile_irr_path_filename(const char* path, int keepExtension, void* fileSystem);
const char* rfile_irr_path_full(const char* name, void* fileSystem);

//! Plain files, default directory and path operations.
void rfile_setup_stdio();
//! The file system's back end. It is not grabbed: when the file system is destroyed (with its
//! device) while still installed, the plain-file back end takes its place.
void rfile_setup_irrstd(irr::io::IFileSystem* fileSystem);
//! The file system of the installed back end, or null for plain files.
irr::io::IFileSystem* rfile_get_irr_filesystem();

#endif
