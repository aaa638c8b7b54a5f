// The include handler of one shader compilation: each "#include" is looked for in the known
// folders, starting with the shader's own; every file found adds its folder to the search and
// its path to the list of files the shader depends on.
#ifndef SHADER_INCLUDE_CALLBACK_H_INCLUDED
#define SHADER_INCLUDE_CALLBACK_H_INCLUDED

#include "IRyIncludeCallback.h"

#include <irrArray.h>
#include <path.h>

namespace irr { namespace io { class IFileSystem; } }

class ShaderIncludeCallback : public IRyIncludeCallback
{
public:
	//! The file system is not grabbed; the callback lives on the stack for one compilation.
	ShaderIncludeCallback(irr::io::IFileSystem* fileSystem, const irr::core::array<irr::io::path>& folders);

	bool Open(const irr::c8* fileName, const void** data, irr::u32* size) override;
	//! Frees what Open handed out; answers false.
	bool Close(const void* data) override;

	//! The paths of the files opened, in the order they were opened.
	const irr::core::array<irr::io::path>& getOpenedFiles() const { return OpenedFiles; }

private:
	irr::io::IFileSystem* FileSystem; //!< not owned
	irr::core::array<irr::io::path> Folders;
	irr::core::array<irr::io::path> OpenedFiles;
};

#endif
