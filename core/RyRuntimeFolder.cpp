#include "RyRuntimeFolder.h"

#include "RyLog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

std::string ryRuntimeFolder()
{
	const char* runtime = std::getenv("XDG_RUNTIME_DIR");
	if (runtime && runtime[0] == '/')
		return runtime;

	const uid_t uid = getuid();
	const std::string folder = "/tmp/ryno-" + std::to_string(uid);
	if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
	{
		ryLog(RY_LOG_ERROR, "ryRuntimeFolder: cannot make %s: %s", folder.c_str(), std::strerror(errno));
		return std::string();
	}
	// /tmp is shared: the folder may have been made by someone else, or be a link elsewhere.
	struct stat info;
	if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid
		|| (info.st_mode & 077) != 0)
	{
		ryLog(RY_LOG_ERROR, "ryRuntimeFolder: %s is not a private folder of this user", folder.c_str());
		return std::string();
	}
	return folder;
}
