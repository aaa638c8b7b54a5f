/*
 * Backs a folder watch with a worker thread on Linux inotify. create opens a non-blocking inotify
 * instance and an eventfd, adds a watch on the folder and, when recursive, on every sub-folder,
 * then starts the thread. run polls both descriptors. readEvents drains inotify, follows
 * sub-folders that appear or vanish, and stores 1 in the caller's signalled byte when a write is
 * seen. signalStop writes to the eventfd to wake the poll, and the destructor calls shutdown
 * before it closes the descriptors.
 */
#include "RyFolderWatcher.h"
#include "RyWatchSupport.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Every way a file's contents or last-write time can change, saves by rename included.
const uint32_t WRITE_EVENTS = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_ATTRIB;
// The self events let readEvents notice the folder itself going. IN_ONLYDIR makes
// inotify_add_watch fail on a non-directory, so create refuses a file path.
const uint32_t WATCH_MASK = WRITE_EVENTS | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
} // namespace

FolderWatcher::FolderWatcher(const char* folder, bool recursive, std::atomic<uint8_t>* signalled)
	: Folder(folder), Recursive(recursive), Signalled(signalled), Notify(-1), StopEvent(-1), RootWatch(-1),
	  Stopped(false)
{
}

FolderWatcher* FolderWatcher::create(const char* folder, bool recursive, std::atomic<uint8_t>* signalled)
{
	FolderWatcher* watcher = new FolderWatcher(folder, recursive, signalled);
	watcher->Notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	// errno is kept at once because the later calls may overwrite it.
	int error = watcher->Notify < 0 ? errno : 0;
	if (!error)
	{
		watcher->StopEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
		error = watcher->StopEvent < 0 ? errno : 0;
	}
	// addFolder fails only when the watch on the folder itself fails; ENOENT stands in if errno
	// was left 0.
	if (!error && !watcher->addFolder(watcher->Folder, recursive))
		error = errno ? errno : ENOENT;
	if (!error && !watcher->start())
		error = EAGAIN;
	if (error)
	{
		// Marking it stopped makes the destructor's shutdown skip stopping a thread that never
		// ran, so it only closes the descriptors.
		watcher->Stopped = true;
		delete watcher;
		// errno is set after the delete, because the closes there may change it.
		errno = error;
		return 0;
	}
	return watcher;
}

FolderWatcher::~FolderWatcher()
{
	shutdown();
	if (Notify >= 0)
		::close(Notify);
	if (StopEvent >= 0)
		::close(StopEvent);
}

bool FolderWatcher::shutdown()
{
	if (Stopped)
		return true;
	// Stopped becomes true only when the worker ended within 2000 ms, so a later call tries again.
	Stopped = stop(2000);
	return Stopped;
}

bool FolderWatcher::addFolder(const std::string& path, bool withSubFolders)
{
	const int wd = inotify_add_watch(Notify, path.c_str(), WATCH_MASK);
	if (wd < 0)
		return false;
	// The first watch that succeeds is the root's, because create adds the folder before any
	// sub-folder.
	if (RootWatch < 0)
		RootWatch = wd;
	Folders[wd] = path;
	if (!withSubFolders)
		return true;
	DIR* dir = opendir(path.c_str());
	if (!dir)
		return true; // the folder went again; its own watch reports that
	while (dirent* entry = readdir(dir))
	{
		if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
			continue;
		const std::string child = path + "/" + entry->d_name;
		if (child.size() >= PATH_MAX)
			continue;
		struct stat info;
		// Some filesystems report DT_UNKNOWN, so lstat decides then; lstat does not follow links,
		// so a linked folder is never entered.
		if (entry->d_type == DT_DIR || (entry->d_type == DT_UNKNOWN && lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
			addFolder(child, true); // a sub-folder that cannot be watched (limits) is skipped
	}
	closedir(dir);
	return true;
}

void FolderWatcher::onThreadStart()
{
}

void FolderWatcher::signalStop()
{
	const uint64_t one = 1;
	// An eventfd takes exactly 8 bytes. The result is ignored: a counter that is already non-zero
	// still wakes the poll.
	ssize_t ignored = ::write(StopEvent, &one, sizeof(one));
	(void)ignored;
}

bool FolderWatcher::readEvents()
{
	// The alignment lets the buffer be read as inotify_event records.
	alignas(inotify_event) char buffer[16 * 1024];
	for (;;)
	{
		const ssize_t length = ::read(Notify, buffer, sizeof(buffer));
		if (length < 0)
			return errno == EAGAIN || errno == EINTR;
		bool changed = false;
		// Each record is the header plus event->len bytes of name, so for example a 16-byte header
		// with len 16 advances at by 32.
		for (ssize_t at = 0; at + (ssize_t)sizeof(inotify_event) <= length;)
		{
			const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
			at += (ssize_t)sizeof(inotify_event) + event->len;
			if (event->mask & IN_Q_OVERFLOW)
			{
				changed = true; // events were lost; the main thread's own check decides
				continue;
			}
			const bool root = event->wd == RootWatch;
			// When a sub-folder's watch ends it arrives with IN_IGNORED and its map entry is
			// dropped; losing the root ends the worker.
			if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT))
			{
				if (root)
					return false;
				Folders.erase(event->wd);
				continue;
			}
			if (event->mask & WRITE_EVENTS)
				changed = true;
			if (Recursive && (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len)
			{
				const auto parent = Folders.find(event->wd);
				if (parent != Folders.end())
				{
					const std::string child = parent->second + "/" + event->name;
					// Files may already be in it before its watch exists: walking it adds its
					// sub-folders too, and the change is signalled anyway.
					if (child.size() < PATH_MAX)
						addFolder(child, true);
				}
			}
		}
		// The byte is raised once per drained batch, never after a stop was asked for.
		if (changed && !stopRequested())
			Signalled->store(1);
	}
}

void FolderWatcher::run()
{
	pollfd waits[2];
	waits[0].fd = Notify;
	waits[0].events = POLLIN;
	waits[1].fd = StopEvent;
	waits[1].events = POLLIN;
	for (;;)
	{
		waits[0].revents = waits[1].revents = 0;
		const int ready = poll(waits, 2, -1);
		if (ready < 0 && errno == EINTR)
			continue;
		// A pending stop is checked first, so it wins over inotify data waiting in the same poll.
		if (stopRequested() || (ready > 0 && (waits[1].revents & POLLIN)))
			return;
		// ENOENT is what gets logged when readEvents failed. A poll error keeps its errno, and a
		// wake-up without POLLIN, such as POLLERR, logs EIO.
		int error = ENOENT;
		if (ready > 0 && (waits[0].revents & POLLIN))
		{
			if (readEvents())
				continue;
		}
		else
			error = ready < 0 ? errno : EIO;
		// A failure that follows a stop request ends the worker quietly.
		if (stopRequested())
			return;
		errno = error;
		ryLogFileError("Cannot detect changes in folder", Folder.c_str());
		return;
	}
}
