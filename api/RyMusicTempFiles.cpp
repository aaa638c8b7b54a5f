/*
 * Keeps a process-wide table of slots, each holding the descriptor of an unnamed temporary file
 * with a music copy. A copy is made in $TMPDIR if that is set, else in /tmp. Each attempt tries
 * O_TMPFILE first, then mkostemp followed by an immediate unlink. When $TMPDIR takes no file, /tmp
 * is tried, with a warning logged once. Writing takes the first free slot, and deleting closes the
 * descriptor and frees the slot. Failures print ERROR lines to stdout.
 */
#include "RyMusicTempFiles.h"

#include "RyLog.h"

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

const char* const RY_MUSIC_TEMP_PREFIX = "RY_XXXXXX";

// Prints the reason and returns -1, so a caller can return its result directly.
int fail(const char* reason)
{
	std::printf("ERROR : %s\n", reason);
	std::fflush(stdout);
	return -1;
}

bool writeAll(int fd, const unsigned char* bytes, size_t size)
{
	while (size > 0)
	{
		// Loops over partial writes and retries when a signal interrupts the call.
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

//! A unique file made and unnamed at once: between the two steps only a kill leaves it behind.
int createRemovedAtOnce(const char* folder)
{
	char name[PATH_MAX];
	const int length = std::snprintf(name, sizeof(name), "%s/%s", folder, RY_MUSIC_TEMP_PREFIX);
	// A negative or too-long result from snprintf means the template would be cut short, so no
	// file is tried.
	if (length < 0 || length >= (int)sizeof(name))
	{
		errno = ENAMETOOLONG;
		return -1;
	}
	// mkostemp makes the file 0600 and only when no such name exists.
	const int fd = mkostemp(name, O_CLOEXEC);
	if (fd < 0)
		return -1;
	// If unlinking fails, the descriptor is closed rather than kept for a file that still has a
	// name.
	if (::unlink(name) != 0)
	{
		::close(fd);
		return -1;
	}
	return fd;
}
} // namespace

SRyMusicTempFiles* ryGetMusicTempFiles()
{
	return &ProcessTempFiles;
}

int ryCreateNamelessFile(const char* folder, bool tmpfile)
{
	if (!folder)
		return -1;
	if (tmpfile)
	{
		// O_EXCL: the file can never be linked into a folder later either.
		const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
		if (fd >= 0)
			return fd;
	}
	// Reached when O_TMPFILE is not asked for or the open fails.
	return createRemovedAtOnce(folder);
}

int ryCreateMusicCopyFile(const char* tmpdir, const char* systemFolder, std::string& reason)
{
	const bool asked = tmpdir && tmpdir[0];
	const char* folder = asked ? tmpdir : systemFolder;
	int fd = ryCreateNamelessFile(folder, true);
	if (fd >= 0)
		return fd;
	// Captures errno from the attempt on the first folder before the fallback overwrites it.
	const std::string why = std::strerror(errno);
	if (!asked)
	{
		reason = std::string("GetTempFileName failed: '") + folder + "' takes no file (" + why + ")";
		return -1;
	}
	// A $TMPDIR left over from another machine or session must not cost a demo its music: the copy
	// has no name, so the system's folder serves as well.
	fd = ryCreateNamelessFile(systemFolder, true);
	if (fd < 0)
	{
		reason = std::string("GetTempFileName failed: neither '") + folder + "' ($TMPDIR: " + why + ") nor '"
			+ systemFolder + "' (" + std::strerror(errno) + ") takes a file";
		return -1;
	}
	// Static, so only the first fallback in the process is logged.
	static bool warned = false;
	if (!warned)
	{
		warned = true;
		ryLog(RY_LOG_WARN, "The temp folder '%s' ($TMPDIR) takes no file (%s): music copies go to '%s'", folder,
			why.c_str(), systemFolder);
	}
	return fd;
}

int ryWriteMusicTempFile(SRyMusicTempFiles* table, const void* bytes, unsigned size)
{
	// Null bytes are accepted only with a size of 0.
	if (!table || (!bytes && size))
		return -1;
	int index = -1;
	for (int i = 0; i < RY_MUSIC_TEMP_FILE_SLOTS; ++i)
		if (!table->slots[i].used)
		{
			index = i;
			break;
		}
	if (index < 0)
		return fail("no free temporary file slot");

	std::string reason;
	const int fd = ryCreateMusicCopyFile(std::getenv("TMPDIR"), "/tmp", reason);
	if (fd < 0)
		return fail(reason.c_str());
	if (!writeAll(fd, static_cast<const unsigned char*>(bytes), size))
	{
		::close(fd);
		return fail("WriteFile failed");
	}
	// The slot is marked used only after every byte is written, so a failed write leaves it free.
	table->slots[index].used = true;
	table->slots[index].descriptor = fd;
	return index;
}

void ryDeleteMusicTempFile(SRyMusicTempFiles* table, int index)
{
	// An index of -1, one out of range or a slot already free is ignored, so deleting twice is
	// harmless.
	if (!table || index < 0 || index >= RY_MUSIC_TEMP_FILE_SLOTS || !table->slots[index].used)
		return;
	::close(table->slots[index].descriptor);
	table->slots[index].used = false;
	table->slots[index].descriptor = -1;
}

int ryGetMusicTempDescriptor(const SRyMusicTempFiles* table, int index)
{
	if (!table || index < 0 || index >= RY_MUSIC_TEMP_FILE_SLOTS || !table->slots[index].used)
		return -1;
	return table->slots[index].descriptor;
}

void ryDeleteAllMusicTempFiles(SRyMusicTempFiles* table)
{
	for (int i = 0; i < RY_MUSIC_TEMP_FILE_SLOTS; ++i)
		ryDeleteMusicTempFile(table, i);
}
