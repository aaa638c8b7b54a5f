#include "RyShaderWatches.h"

#include "RyFileSystem.h"
#include "RyShaderFolders.h"
#include "RyWatches.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

const char* const ShaderFolders[] = {"shaders", "shadersHV", "shadersPP", "shadersPP2", "shadersSURF", "shadersSURF2"};
const unsigned MaxChangedNames = 100;
unsigned WatchCount = 0;

} // namespace

int ryWatchShaderFolders(const char* sceneFolder)
{
	WatchCount = 6;
	for (unsigned i = 0; i < 6; ++i)
		ryMakeFolderWatch(ryDataDirJoin(ShaderFolders[i]).c_str(), i);
	if (sceneFolder)
	{
		ryMakeFolderWatch(sceneFolder, 6);
		WatchCount = 7;
	}
	return 0;
}

void ryPollShaderWatches()
{
	bool changed = false;
	for (unsigned i = 0; i < WatchCount; ++i)
		changed = ryFolderWatchChanged(i) || changed;
	if (!changed)
		return;
	// Editors write in several steps: let them finish.
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	std::vector<std::string> names;
	for (unsigned i = 0; i < WatchCount; ++i)
	{
		char** found = nullptr;
		const int count = ryGetFolderWatchChanges(i, &found);
		for (int k = 0; k < count && found && names.size() < MaxChangedNames; ++k)
			names.emplace_back(found[k]);
	}
	std::vector<const char*> pointers;
	for (const std::string& name : names)
		pointers.push_back(name.c_str());
	ryOnShaderFilesChanged(static_cast<irr::u32>(pointers.size()), pointers.data());
	for (unsigned i = 0; i < WatchCount; ++i)
		ryResetFolderWatch(i);
}
