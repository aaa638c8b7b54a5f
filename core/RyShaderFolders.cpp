/*
 * Keeps the GPU programming services and the shader include folders between start and stop, and
 * points the services at the cache folder on start. On a watch callback it logs the changed names
 * with '/' separators and asks the services to recompile against the include folders.
 */
#include "RyShaderFolders.h"

#include "IRyGPUProgrammingServices.h"
#include "RyFileSystem.h"
#include "RyLog.h"

using namespace irr;

namespace
{
IRyGPUProgrammingServices* Services = nullptr; // not owned: the engine manager's
core::array<io::path> IncludeFolders;
}

io::path ryShaderCacheFolder()
{
	return ryDataDirJoin("shadersCache");
}

u32 ryShaderCacheFlags()
{
	// A mounted archive is read only, so the cache is then neither date-checked nor written.
	return ryIsFilesystemArchive() ? u32(ERSCF_READ) : u32(ERSCF_READ | ERSCF_CHECK_DATES | ERSCF_WRITE);
}

void ryStartShaderFolders(IRyGPUProgrammingServices* services)
{
	Services = services;
	if (Services)
		Services->setShaderCache(ryShaderCacheFolder(), ryShaderCacheFlags());
	IncludeFolders.clear();
	IncludeFolders.push_back(ryDataDirJoin("shadersSURF2"));
	IncludeFolders.push_back(ryDataDirJoin("shadersPP"));
}

void ryStopShaderFolders()
{
	Services = nullptr;
	IncludeFolders.clear();
}

const core::array<io::path>& ryGetShaderIncludeFolders()
{
	return IncludeFolders;
}

void ryOnShaderFilesChanged(u32 count, const char* const* names)
{
	if (ryIsFilesystemArchive() || count == 0 || !names)
		return;
	core::array<io::path> changed;
	for (u32 i = 0; i < count; ++i)
	{
		if (!names[i])
			continue;
		io::path name(names[i]);
		// Watch names may carry backslashes; the services get '/' only.
		name.replace('\\', '/');
		ryEngineLog(RY_LOG_INFO, "detected file change %s", name.c_str());
		changed.push_back(name);
	}
	ryEngineLog(RY_LOG_INFO, "updating shaders...");
	if (Services)
	{
		core::array<s32> updated;
		Services->updateShaders(changed, updated, &IncludeFolders, nullptr);
	}
	ryEngineLog(RY_LOG_INFO, "updating shaders done");
}
