/*
 * Finds the files under a folder whose names match a shell pattern and hands each one, with its
 * stat data, to a callback. The public entry rejects null arguments. The recursive walker reads
 * all of a folder's names first, then goes over them twice: it descends into sub-folders down to
 * the depth, then reports the matching files.
 */
#include "RyWatches.h"

#include <climits>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>

namespace
{
void walkFolder(const std::string& folder, const char* pattern, int depth, RyWalkFolderCallback callback, void* user)
{
	DIR* dir = opendir(folder.c_str());
	if (!dir)
		return;
	std::string entries; // names, each ended by a 0, so the folder is read once
	while (dirent* entry = readdir(dir))
		entries.append(entry->d_name).push_back('\0');
	closedir(dir);

	// Sub-folders first, then the folder's own files.
	for (int pass = 0; pass < 2; ++pass)
	{
		if (pass == 0 && depth <= 0)
			continue;
		// Steps from one 0-ended name to the next: for "a\0bc\0" the names start at 0 and 2.
		for (size_t at = 0; at < entries.size(); at += std::strlen(entries.c_str() + at) + 1)
		{
			const char* name = entries.c_str() + at;
			if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
				continue;
			const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
			if (path.size() >= PATH_MAX)
				continue;
			struct stat info;
			// stat follows symbolic links, so a link to a folder counts as a folder; an entry that
			// cannot be stat'ed is skipped in both passes.
			if (stat(path.c_str(), &info) != 0)
				continue;
			const bool isFolder = S_ISDIR(info.st_mode);
			if (pass == 0 && isFolder && name[0] != '.')
				walkFolder(path, pattern, depth - 1, callback, user);
			else if (pass == 1 && !isFolder && fnmatch(pattern, name, 0) == 0)
				callback(path.c_str(), &info, user);
		}
	}
}
} // namespace

void ryWalkFolder(const char* folder, const char* pattern, int depth, RyWalkFolderCallback callback, void* user)
{
	if (!folder || !pattern || !callback)
		return;
	walkFolder(folder, pattern, depth, callback, user);
}
