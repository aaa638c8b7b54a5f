// One material type made by the GPU programming services, under the request it answers, with
// the identifiers of the compiled shaders it draws with so that a recompiled shader finds the
// material types to update. The table holds entries that point at heap records owned by the
// services.
#ifndef S_SHADER_MATERIAL_TYPE_ENTRY_H_INCLUDED
#define S_SHADER_MATERIAL_TYPE_ENTRY_H_INCLUDED

#include "SShaderMacro.h"

#include <path.h>

namespace irr
{
namespace video { class IShaderConstantSetCallBack; }
}

struct SShaderMaterialTypeRecord
{
	irr::io::path VertexShaderFile;
	irr::core::stringc VertexEntryPoint;
	irr::io::path PixelShaderFile;
	irr::core::stringc PixelEntryPoint;
	//! Compared by address only; not owned (the driver keeps its own reference).
	irr::video::IShaderConstantSetCallBack* Callback = nullptr;
	irr::s32 BaseMaterial = 0;
	irr::s32 UserData = 0;
	irr::core::array<SShaderMacro> Macros; //!< sorted
	irr::s32 VertexShaderId = -1; //!< -1 when made without a compiled-shader entry
	irr::s32 PixelShaderId = -1;
	irr::s32 MaterialType = -1;
};

struct SShaderMaterialTypeEntry
{
	SShaderMaterialTypeRecord* Record = nullptr; //!< owned by the services' table

	//! Key order: the four names, the callback address, base material, user data, then the
	//! macros by count and one by one. Identifiers and material type are not part of it.
	bool operator<(const SShaderMaterialTypeEntry& other) const;
	bool operator==(const SShaderMaterialTypeEntry& other) const;
};

#endif
