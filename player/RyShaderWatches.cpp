#include "RyShaderWatches.h"

#include "RyFileSystem.h"
#include "RyIdTable.h"
#include "RyShaderFolders.h"
#include "RyStopSignal.h"
#include "RyWatches.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

const char* const ShaderFolders[] = {"shaders", "shadersHV", "shadersPP", "shadersPP2", "shadersSURF", "shadersSURF2"};
const unsigned MaxChangedNames = 100;
const unsigned MaxWatches = 7;
// The IDs of the watches that were made: a data folder need not have every shader folder.
std::vector<irr::u32> MadeWatches;

// What the engine reads as a shader, a shader include, a scene or an image. Anything else
// written in a watched folder (a log the viewer's own output goes to, say) reloads nothing.
const char* const ReadEndings[] = {
	".hlsl", ".hlsli", ".fx", ".fxh", ".h", ".rfx", ".vsh", ".psh", ".osl", ".glsl", ".dae", ".xml",
	".rscn", ".ryno", ".lws.ini", ".lws.ini.bin",
	".jpg", ".jpeg", ".png", ".bmp", ".tga", ".gif", ".raw", ".dds", ".hdr"};

std::string lowerCase(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	return text;
}

bool readByEngine(const std::string& path)
{
	const std::string name = lowerCase(path);
	for (const char* ending : ReadEndings)
	{
		const std::string end(ending);
		if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
			return true;
	}
	return false;
}

bool watchMade(irr::u32 id)
{
	SRyIdTable* table = ryGetFolderWatchList();
	return table && ryIdTableGet(table, int(id)) != nullptr;
}

void watchFolder(const std::string& folder, irr::u32 id)
{
	std::error_code error;
	if (!std::filesystem::is_directory(folder, error))
		return;
	ryMakeFolderWatch(folder.c_str(), id);
	if (watchMade(id))
		MadeWatches.push_back(id);
}

//! The files of the changed watches that the engine reads, at most MaxChangedNames.
std::vector<std::string> changedEngineFiles(const std::vector<irr::u32>& changed)
{
	std::vector<std::string> names;
	for (irr::u32 id : changed)
	{
		char** found = nullptr;
		const int count = ryGetFolderWatchChanges(id, &found);
		for (int k = 0; k < count && found && names.size() < MaxChangedNames; ++k)
			if (found[k] && readByEngine(found[k]))
				names.emplace_back(found[k]);
	}
	return names;
}

} // namespace

int ryWatchShaderFolders(const char* sceneFolder)
{
	MadeWatches.clear();
	for (irr::u32 i = 0; i < 6; ++i)
		watchFolder(ryDataDirJoin(ShaderFolders[i]).c_str(), i);
	if (sceneFolder)
		// An empty folder name is the current folder.
		watchFolder(*sceneFolder ? sceneFolder : ".", MaxWatches - 1);
	return 0;
}

namespace
{
std::vector<irr::u32> changedWatches()
{
	std::vector<irr::u32> changed;
	for (irr::u32 id : MadeWatches)
		if (ryFolderWatchChanged(id))
			changed.push_back(id);
	return changed;
}

std::vector<int64_t> resetPoints(const std::vector<irr::u32>& watches)
{
	std::vector<int64_t> points;
	for (irr::u32 id : watches)
		points.push_back(ryFolderWatchResetPoint(id));
	return points;
}

void resetAt(const std::vector<irr::u32>& watches, const std::vector<int64_t>& points)
{
	for (size_t k = 0; k < watches.size(); ++k)
		ryResetFolderWatchAt(watches[k], points[k]);
}
} // namespace

void ryPollShaderWatches()
{
	std::vector<irr::u32> changed = changedWatches();
	if (changed.empty())
		return;
	// Each reset point is taken before the changes are read: a file saved while they are read
	// and reloaded (a reload can take a second) is newer than the point and shows at the next
	// poll, where a reset after the reload would have swallowed it.
	std::vector<int64_t> points = resetPoints(changed);
	if (changedEngineFiles(changed).empty())
	{
		resetAt(changed, points);
		return;
	}
	// Editors write in several steps: let them finish, then look again, in every folder: one
	// that changed while waiting is read now, or its change would be reset unread.
	ryWaitForStop(200);
	changed = changedWatches();
	points = resetPoints(changed);
	const std::vector<std::string> names = changedEngineFiles(changed);
	std::vector<const char*> pointers;
	for (const std::string& name : names)
		pointers.push_back(name.c_str());
	ryOnShaderFilesChanged(static_cast<irr::u32>(pointers.size()), pointers.data());
	resetAt(changed, points);
}
