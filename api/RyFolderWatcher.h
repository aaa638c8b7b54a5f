// The worker of a file or folder watch: it sleeps on an inotify instance and raises the
// watch's signalled byte when something in the folder is written. A folder watch follows the
// whole tree below the folder, adding a watch for every sub-folder, also those made later.
#ifndef RY_FOLDER_WATCHER_H_INCLUDED
#define RY_FOLDER_WATCHER_H_INCLUDED

#include "RyActiveObject.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class FolderWatcher : public ActiveObject
{
public:
	//! Watches the folder (and, when recursive, every folder below it) and starts the worker.
	//! Null with errno set when the folder cannot be watched. signalled is not owned and must
	//! outlive the watcher.
	static FolderWatcher* create(const char* folder, bool recursive, std::atomic<uint8_t>* signalled);
	//! Stops the worker (2000 ms at most) and closes the notification.
	~FolderWatcher() override;

	//! Stops the worker; false when it did not end in time (the object must then be kept).
	bool shutdown();

protected:
	void onThreadStart() override;
	void run() override;
	void signalStop() override;

private:
	FolderWatcher(const char* folder, bool recursive, std::atomic<uint8_t>* signalled);
	bool addFolder(const std::string& path, bool withSubFolders);
	//! Handles every event waiting; false when the watched folder is gone.
	bool readEvents();

	std::string Folder;
	bool Recursive;
	std::atomic<uint8_t>* Signalled;
	int Notify;
	int StopEvent;
	int RootWatch;
	bool Stopped;
	//! Watch descriptor -> folder, for adding the sub-folders that appear below it.
	std::map<int, std::string> Folders;
};

#endif
