#include "ShaderIncludeCallback.h"

#include "RyLog.h"

#include <IFileSystem.h>
#include <IReadFile.h>

#include <cstdlib>

using namespace irr;

ShaderIncludeCallback::ShaderIncludeCallback(io::IFileSystem* fileSystem, const core::array<io::path>& folders)
	: FileSystem(fileSystem), Folders(folders)
{
}

namespace
{
//! The whole file in a new buffer (at least one byte, so an empty file is still "found"), or
//! null when it does not open or reads short.
u8* readWhole(io::IFileSystem* fileSystem, const io::path& path, u32* size)
{
	io::IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(path) : nullptr;
	if (!file)
		return nullptr;
	const long length = file->getSize();
	u8* data = length >= 0 ? static_cast<u8*>(std::malloc(length > 0 ? size_t(length) : 1)) : nullptr;
	if (data && length > 0 && file->read(data, u32(length)) != s32(length))
	{
		std::free(data);
		data = nullptr;
	}
	file->drop();
	if (data)
		*size = u32(length);
	return data;
}
}

bool ShaderIncludeCallback::Open(const c8* fileName, const void** data, u32* size)
{
	ryEngineLog(RY_LOG_DEBUG, "RyGPU: ShaderIncludeCallback: FileName='%s'", fileName ? fileName : "");
	if (!fileName || !data || !size)
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: ShaderIncludeCallback:Open FileName='%s' FAILED", fileName ? fileName : "");
		return false;
	}
	for (u32 i = 0; i < Folders.size(); ++i)
	{
		io::path path = Folders[i];
		path += "/";
		path += fileName;
		// Sources written on Windows may name includes with backslashes.
		path.replace('\\', '/');
		u32 length = 0;
		u8* bytes = readWhole(FileSystem, path, &length);
		if (!bytes)
		{
			ryEngineLog(RY_LOG_DEBUG, "RyGPU: Include Not found: '%s'", path.c_str());
			continue;
		}
		ryEngineLog(RY_LOG_DEBUG, "RyGPU: Include found: '%s'", path.c_str());
		// Once an include is found, later ones are looked for in every folder known so far,
		// its own folder among them.
		const io::path folder = FileSystem->getFileDir(path);
		if (Folders.binary_search(folder) < 0)
			Folders.push_back(folder);
		OpenedFiles.push_back(path);
		*data = bytes;
		*size = length;
		return true;
	}
	ryEngineLog(RY_LOG_ERROR, "RyGPU: ShaderIncludeCallback:Open FileName='%s' FAILED", fileName);
	return false;
}

bool ShaderIncludeCallback::Close(const void* data)
{
	if (!data)
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: ShaderIncludeCallback:Close pData IS NULL!");
		return false;
	}
	ryEngineLog(RY_LOG_DEBUG, "ShaderIncludeCallback:Close pData=%p", data);
	std::free(const_cast<void*>(data));
	return false;
}
