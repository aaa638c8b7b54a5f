#include "RyMusicTempFiles.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
SRyMusicTempFiles ProcessTempFiles;

const unsigned RY_MUSIC_TEMP_EXTENSION_MAX = 16;

int fail(const char* reason)
{
	std::printf("ERROR : %s\n", reason);
	std::fflush(stdout);
	return -1;
}

bool isUsableExtension(const char* extension)
{
	const size_t length = std::strlen(extension);
	bool usable = length > 0 && length <= RY_MUSIC_TEMP_EXTENSION_MAX;
	for (size_t i = 0; usable && i < length; ++i)
		usable = std::isalnum((unsigned char)extension[i]) != 0;
	return usable;
}

bool writeAll(int fd, const unsigned char* bytes, size_t size)
{
	while (size > 0)
	{
		const ssize_t written = ::write(fd, bytes, size);
		if (written < 0)
		{
			if (errno == EINTR)
				continue;
			return false;
		}
		bytes += written;
		size -= (size_t)written;
	}
	return true;
}
} // namespace

SRyMusicTempFiles* ryGetMusicTempFiles()
{
	return &ProcessTempFiles;
}

const char* ryMusicTempExtension(const char* fileName, char* buffer, unsigned bufferSize)
{
	const char* fallback = "tmp";
	const char* name = fileName ? fileName : "";
	// Only the last path component counts: a '.' in a folder name ("music.v2/track") must not
	// put a separator into the copy's name.
	for (const char* p = name; *p; ++p)
		if (*p == '/' || *p == '\\' || *p == ':')
			name = p + 1;
	const char* dot = std::strrchr(name, '.');
	const char* extension = dot && isUsableExtension(dot + 1) ? dot + 1 : fallback;
	const size_t length = std::strlen(extension);
	if (!buffer || bufferSize <= length)
		return fallback;
	std::memcpy(buffer, extension, length + 1);
	return buffer;
}

int ryWriteMusicTempFile(SRyMusicTempFiles* table, const void* bytes, unsigned size, const char* extension)
{
	if (!table || (!bytes && size))
		return -1;
	int index = -1;
	for (int i = 0; i < RY_MUSIC_TEMP_FILE_SLOTS; ++i)
		if (!table->names[i])
		{
			index = i;
			break;
		}
	if (index < 0)
		return fail("no free temporary file slot");

	// The extension ends up in a path: anything but letters and digits could leave the folder.
	const char* ext = extension && isUsableExtension(extension) ? extension : "tmp";

	const char* folder = std::getenv("TMPDIR");
	if (!folder || !folder[0])
		folder = "/tmp";
	char base[PATH_MAX];
	const int baseLength = std::snprintf(base, sizeof(base), "%s/RY_XXXXXX", folder);
	if (baseLength < 0 || baseLength >= (int)sizeof(base))
		return fail("GetTempPath failed");
	// mkstemp reserves a unique stem; the copy itself is "<stem>_<slot>.<extension>", made
	// only when no such file exists, so another program's file is never taken over.
	const int stemFile = mkstemp(base);
	if (stemFile < 0)
		return fail("GetTempFileName failed");
	::close(stemFile);
	::unlink(base);

	char name[PATH_MAX];
	const int nameLength = std::snprintf(name, sizeof(name), "%s_%d.%s", base, index, ext);
	if (nameLength < 0 || nameLength >= (int)sizeof(name))
		return fail("GetTempFileName failed");
	const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd < 0)
		return fail("Second CreateFile failed");
	if (!writeAll(fd, static_cast<const unsigned char*>(bytes), size))
	{
		::close(fd);
		::unlink(name);
		return fail("WriteFile failed");
	}
	if (::close(fd) != 0)
	{
		::unlink(name);
		return fail("CloseHandle(hTempFile) failed");
	}
	table->names[index] = strdup(name);
	if (!table->names[index])
	{
		::unlink(name);
		return fail("out of memory");
	}
	return index;
}

void ryDeleteMusicTempFile(SRyMusicTempFiles* table, int index)
{
	if (!table || index < 0 || index >= RY_MUSIC_TEMP_FILE_SLOTS || !table->names[index])
		return;
	::unlink(table->names[index]);
	std::free(table->names[index]);
	table->names[index] = 0;
}

const char* ryGetMusicTempFile(SRyMusicTempFiles* table, int index)
{
	if (!table || index < 0 || index >= RY_MUSIC_TEMP_FILE_SLOTS)
		return 0;
	return table->names[index];
}

void ryDeleteAllMusicTempFiles(SRyMusicTempFiles* table)
{
	for (int i = 0; i < RY_MUSIC_TEMP_FILE_SLOTS; ++i)
		ryDeleteMusicTempFile(table, i);
}
