/*
 * Resolves names written with backslashes and any letter case to the spelling found on a
 * case-sensitive disk. ryFindFileNoCase first tries the whole name as written. Only if that fails
 * does it walk the name part by part. It keeps two strings in step: `folder`, the real path used
 * for lookups (base included), and `result`, the same path without base, which becomes the answer.
 */
#include "RyFileName.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

std::string ryFileNameSlashes(const std::string& name)
{
	std::string result(name);
	for (char& c : result)
		if (c == '\\')
			c = '/';
	return result;
}

namespace
{
bool exists(const std::string& path)
{
	struct stat info;
	return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::string join(const std::string& folder, const std::string& part)
{
	// An empty folder leaves the part as it is, so relative names stay relative. A folder that
	// already ends in '/' (such as the root "/") is not given a second one, so "/" and "usr" give
	// "/usr".
	if (folder.empty())
		return part;
	if (folder.back() == '/')
		return folder + part;
	return folder + "/" + part;
}

// The entry of `folder` whose name equals `part` without regard to ASCII case.
bool findEntryNoCase(const std::string& folder, const std::string& part, std::string& entry)
{
	// An empty folder means the process folder.
	DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
	if (!dir)
		return false;
	bool found = false;
	while (struct dirent* e = readdir(dir))
	{
		// When several entries differ only by case, the first one readdir returns wins.
		if (strcasecmp(e->d_name, part.c_str()) == 0)
		{
			entry = e->d_name;
			found = true;
			break;
		}
	}
	closedir(dir);
	return found;
}
} // namespace

bool ryFindFileNoCase(const std::string& base, const std::string& name, std::string& found)
{
	const std::string wanted = ryFileNameSlashes(name);
	if (wanted.empty())
		return false;
	const bool absolute = wanted[0] == '/';
	const std::string root = absolute ? std::string() : base;
	if (exists(join(root, wanted)))
	{
		found = wanted;
		return true;
	}

	// Example: base "data", name "Tex\A.png", file data/tex/a.png. "Tex" is missing but the entry
	// "tex" matches, so folder becomes "data/tex" and result "tex". Then "A.png" gives "a.png",
	// and found is "tex/a.png".
	std::string folder = absolute ? std::string("/") : root;
	std::string result = absolute ? std::string("/") : std::string();
	size_t start = absolute ? 1 : 0;
	// `<=` takes the part after the last slash too; start then passes the size and ends the loop.
	while (start <= wanted.size())
	{
		size_t end = wanted.find('/', start);
		if (end == std::string::npos)
			end = wanted.size();
		std::string part = wanted.substr(start, end - start);
		start = end + 1;
		// Doubled or trailing slashes give empty parts, which are skipped.
		if (part.empty())
			continue;
		// "." and ".." are kept as written. findEntryNoCase overwrites part with the entry's real
		// spelling.
		if (part != "." && part != ".." && !exists(join(folder, part)) && !findEntryNoCase(folder, part, part))
			return false;
		folder = folder.empty() ? part : join(folder, part);
		result = result.empty() ? part : join(result, part);
	}
	// "." and ".." parts were never checked, and a name made only of them leaves folder empty, so
	// the end result is checked here.
	if (!exists(folder.empty() ? std::string(".") : folder))
		return false;
	found = result;
	return true;
}
