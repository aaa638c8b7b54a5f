/*
 * Makes a shader path comparable: absolute against the working folder, split at '/', with empty
 * and '.' parts dropped, '..' resolved, then rejoined in lower case.
 */
#include "RyShaderPath.h"

#include <IFileSystem.h>
#include <irrArray.h>

using namespace irr;

io::path ryNormaliseShaderPath(io::IFileSystem* fileSystem, const io::path& path)
{
	io::path full = path;
	full.replace('\\', '/');
	const bool absolute = full.size() && full[0] == '/';
	if (!absolute && fileSystem)
		full = fileSystem->getWorkingDirectory() + "/" + full;
	full.replace('\\', '/');

	core::array<io::path> parts;
	const bool rooted = full.size() && full[0] == '/';
	u32 start = 0;
	// Runs one past the end so the last part is taken too; e.g. "/a/./b/../c" gives parts a and c,
	// then "/a/c".
	for (u32 i = 0; i <= full.size(); ++i)
	{
		if (i < full.size() && full[i] != '/')
			continue;
		const io::path part = full.subString(start, i - start);
		start = i + 1;
		if (part.empty() || part == ".")
			continue;
		if (part == ".." && parts.size() && parts.getLast() != "..")
			parts.erase(parts.size() - 1);
		else if (part == ".." && rooted)
			continue; // above the root is the root
		else
			parts.push_back(part);
	}
	io::path result = rooted ? "/" : "";
	for (u32 i = 0; i < parts.size(); ++i)
	{
		if (i)
			result += "/";
		result += parts[i];
	}
	result.make_lower();
	return result;
}
