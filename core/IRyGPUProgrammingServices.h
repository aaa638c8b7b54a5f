// Shader material types made from HLSL files. Compiled code is shared between the material
// types of one run and between runs through the compiled-shader disk cache; when shader files
// change on disk, updateShaders recompiles what depends on them and replaces the code of the
// material types in place. Everything runs on the main thread.
//
// Operations that take an error text put the reason of a failure there and log nothing; with a
// null error text they log the reason instead. Either way they answer -1 or false.
#ifndef I_RY_GPU_PROGRAMMING_SERVICES_H_INCLUDED
#define I_RY_GPU_PROGRAMMING_SERVICES_H_INCLUDED

#include "SRyEffectMacro.h"

#include <irrArray.h>
#include <irrString.h>
#include <irrTypes.h>
#include <path.h>

namespace irr
{
namespace video { class IShaderConstantSetCallBack; }
}

//! Bits of the cache flags; 0 turns the disk cache off.
enum E_RY_SHADER_CACHE_FLAG
{
	ERSCF_READ = 1,        //!< look compiled code up before compiling
	ERSCF_CHECK_DATES = 2, //!< use it only when not older than the shader file and its includes
	ERSCF_WRITE = 4        //!< store every newly compiled shader
};

class IRyGPUProgrammingServices
{
public:
	virtual ~IRyGPUProgrammingServices() = default;

	//! Folder of the compiled-shader cache (empty: no cache) and its E_RY_SHADER_CACHE_FLAG bits.
	virtual void setShaderCache(const irr::io::path& folder, irr::u32 flags) = 0;

	//! The material type drawing with the two shaders, made once per distinct request (the
	//! targets are not part of the request: one that differs only in a target gets the type
	//! made first). macros: ended by a null name, or null. includeFolders: searched after the
	//! shader's own folder, may be null. -1 on failure.
	virtual irr::s32 getShaderMaterial(const irr::io::path& vertexShaderFile, const irr::c8* vertexEntryPoint,
		irr::u32 vertexTarget, const irr::io::path& pixelShaderFile, const irr::c8* pixelEntryPoint,
		irr::u32 pixelTarget, irr::video::IShaderConstantSetCallBack* callback, irr::s32 baseMaterial,
		irr::s32 userData, const SRyEffectMacro* macros, const irr::core::array<irr::io::path>* includeFolders,
		irr::core::stringc* errorText) = 0;

	//! Recompiles every compiled shader that depends on one of the changed files and replaces
	//! the code of the material types using it; updatedMaterialTypes is emptied and receives
	//! them. A shader that fails to compile keeps its previous code. False (nothing changed)
	//! when the driver cannot compile or update materials; otherwise true, with every failure
	//! gathered in the error text (or logged without one).
	virtual bool updateShaders(const irr::core::array<irr::io::path>& changedFiles,
		irr::core::array<irr::s32>& updatedMaterialTypes, const irr::core::array<irr::io::path>* includeFolders,
		irr::core::stringc* errorText) = 0;

	//! Constant register index and size in floats of a named constant of the stage. When the
	//! driver has no reflection: index -1, size 0 and true.
	virtual bool getPixelShaderConstantInfo(irr::s32 materialType, const irr::c8* name, irr::s32* index,
		irr::s32* sizeInFloats) = 0;
	virtual bool getVertexShaderConstantInfo(irr::s32 materialType, const irr::c8* name, irr::s32* index,
		irr::s32* sizeInFloats) = 0;
	//! Texture register of a named texture of the stage. When the driver has no reflection:
	//! slot -1 and true.
	virtual bool getPixelShaderTextureSlot(irr::s32 materialType, const irr::c8* name, irr::s32* slot) = 0;
	virtual bool getVertexShaderTextureSlot(irr::s32 materialType, const irr::c8* name, irr::s32* slot) = 0;

	//! Logs the constant layout of both stages of the material type.
	virtual bool printShaderConstants(irr::s32 materialType) = 0;
};

#endif
