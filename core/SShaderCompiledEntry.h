// One compiled shader of the GPU programming services: which file, entry point and macros it
// was compiled from, the files it depends on, and its code. The table holds small entries that
// point at heap records, so sorting it moves pointers only; the services own the records.
#ifndef S_SHADER_COMPILED_ENTRY_H_INCLUDED
#define S_SHADER_COMPILED_ENTRY_H_INCLUDED

#include "SRdShaderBlob.h"
#include "SShaderMacro.h"

#include <path.h>

//! Stage numbers of compiled shaders.
enum E_RY_SHADER_STAGE
{
	ERSS_PIXEL = 0,
	ERSS_VERTEX = 1
};

struct SShaderCompiledRecord
{
	irr::u32 Id = 0;
	irr::u8 Stage = ERSS_PIXEL;
	irr::io::path File; //!< as the caller named it
	irr::core::stringc EntryPoint;
	irr::core::array<SShaderMacro> Macros; //!< sorted
	irr::u32 Target = 0; //!< handed to the compiler; not part of the key
	//! The shader file and every file it includes, with '/' separators, sorted.
	irr::core::array<irr::io::path> Dependencies;
	irr::video::SRdShaderBlob* Code = nullptr; //!< owned; null until compiled or read
};

struct SShaderCompiledEntry
{
	SShaderCompiledRecord* Record = nullptr; //!< owned by the services' table

	//! Key order: stage, file, entry point, macro count, then the macros one by one.
	bool operator<(const SShaderCompiledEntry& other) const;
	bool operator==(const SShaderCompiledEntry& other) const;
};

#endif
