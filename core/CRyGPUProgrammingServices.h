// The GPU programming services over the video-driver extension, with the compiled-shader disk
// cache: compiled code is found in this run's table, then in the cache folder, and only then
// compiled through the extension.
#ifndef C_RY_GPU_PROGRAMMING_SERVICES_H_INCLUDED
#define C_RY_GPU_PROGRAMMING_SERVICES_H_INCLUDED

#include "IRyGPUProgrammingServices.h"
#include "SShaderCompiledEntry.h"
#include "SShaderMaterialTypeEntry.h"

namespace irr
{
class IrrlichtDevice;
namespace io { class IFileSystem; }
}
class IRyVideoDriverExt;

class CRyGPUProgrammingServices : public IRyGPUProgrammingServices
{
public:
	//! Neither is grabbed: the engine manager makes the services after both and destroys them
	//! before.
	CRyGPUProgrammingServices(irr::IrrlichtDevice* device, IRyVideoDriverExt* driverExt);
	//! Frees the tables; material types already made stay with the driver.
	~CRyGPUProgrammingServices() override;

	void setShaderCache(const irr::io::path& folder, irr::u32 flags) override;
	irr::s32 getShaderMaterial(const irr::io::path& vertexShaderFile, const irr::c8* vertexEntryPoint,
		irr::u32 vertexTarget, const irr::io::path& pixelShaderFile, const irr::c8* pixelEntryPoint,
		irr::u32 pixelTarget, irr::video::IShaderConstantSetCallBack* callback, irr::s32 baseMaterial,
		irr::s32 userData, const SRyEffectMacro* macros, const irr::core::array<irr::io::path>* includeFolders,
		irr::core::stringc* errorText) override;
	bool updateShaders(const irr::core::array<irr::io::path>& changedFiles,
		irr::core::array<irr::s32>& updatedMaterialTypes, const irr::core::array<irr::io::path>* includeFolders,
		irr::core::stringc* errorText) override;
	bool getPixelShaderConstantInfo(irr::s32 materialType, const irr::c8* name, irr::s32* index,
		irr::s32* sizeInFloats) override;
	bool getVertexShaderConstantInfo(irr::s32 materialType, const irr::c8* name, irr::s32* index,
		irr::s32* sizeInFloats) override;
	bool getPixelShaderTextureSlot(irr::s32 materialType, const irr::c8* name, irr::s32* slot) override;
	bool getVertexShaderTextureSlot(irr::s32 materialType, const irr::c8* name, irr::s32* slot) override;
	bool printShaderConstants(irr::s32 materialType) override;

	//! Makes a material type without looking in the table of those already made; the
	//! identifiers of the two compiled shaders used go to the outputs (-1 when none; each may
	//! be null).
	virtual irr::s32 addHighLevelShaderMaterial(const irr::io::path& vertexShaderFile,
		const irr::c8* vertexEntryPoint, irr::u32 vertexTarget, const irr::io::path& pixelShaderFile,
		const irr::c8* pixelEntryPoint, irr::u32 pixelTarget, irr::video::IShaderConstantSetCallBack* callback,
		irr::s32 baseMaterial, irr::s32 userData, const SRyEffectMacro* macros,
		const irr::core::array<irr::io::path>* includeFolders, irr::core::stringc* errorText,
		irr::s32* vertexShaderId, irr::s32* pixelShaderId);

	// The compiled-shader disk cache. An entry is a code file named by the shader's last folder
	// name, base name, entry point and a hash of the macros, and an ".inf" file beside it
	// holding the macro text, so that a hash collision is noticed.

	//! The entry's file name, without the folder.
	static irr::io::path getCacheFileName(irr::io::IFileSystem* fileSystem, const irr::io::path& shaderFile,
		const irr::c8* entryPoint, const irr::core::array<SShaderMacro>& sortedMacros, irr::u8 stage);
	//! The cached code (the caller deletes it) with the shader's dependencies, or null when
	//! there is no usable entry.
	irr::video::SRdShaderBlob* readCompiledShaderFromCache(const irr::io::path& shaderFile, const irr::c8* entryPoint,
		irr::u8 stage, const irr::core::array<SShaderMacro>& sortedMacros,
		const irr::core::array<irr::io::path>* includeFolders, irr::core::array<irr::io::path>& dependencies);
	bool writeCompiledShaderToCache(const irr::io::path& shaderFile, const irr::c8* entryPoint, irr::u8 stage,
		const irr::core::array<SShaderMacro>& sortedMacros, const irr::video::SRdShaderBlob& code);
	//! True when the code file's ".inf" holds exactly the macro text of the list.
	static bool isCachedShaderMatch(irr::io::IFileSystem* fileSystem, const irr::io::path& codeFile,
		const irr::core::array<SShaderMacro>& sortedMacros);
	//! Appends the quoted names of the file's "#include" lines.
	static void getShaderIncludes(irr::io::IFileSystem* fileSystem, const irr::io::path& file,
		irr::core::array<irr::io::path>& names);
	//! Adds the paths of the file's includes to the sorted dependency list, and theirs down to
	//! `depth` more levels.
	static void getShaderIncludesRecursive(irr::io::IFileSystem* fileSystem, const irr::io::path& file,
		const irr::core::array<irr::io::path>* includeFolders, irr::u32 depth,
		irr::core::array<irr::io::path>& dependencies);

	const irr::io::path& getShaderCacheFolder() const { return CacheFolder; }
	irr::u32 getShaderCacheFlags() const { return CacheFlags; }

private:
	//! The code of a compiled shader from the table, the disk cache or the compiler; false when
	//! it cannot be had (the reason is reported).
	bool getCompiledShader(irr::u8 stage, const irr::io::path& file, const irr::c8* entryPoint, irr::u32 target,
		const SRyEffectMacro* macros, const irr::core::array<irr::io::path>* includeFolders,
		irr::core::stringc* errorText, irr::s32* id, const irr::video::SRdShaderBlob** code);
	//! Compiles the record's shader; on success its code and dependencies are replaced, on
	//! failure it keeps both.
	bool compileShader(SShaderCompiledRecord& record, const irr::core::array<irr::io::path>* includeFolders,
		irr::core::stringc* errorText);
	irr::io::IFileSystem* getFileSystem() const;
	SShaderCompiledRecord* findCompiledShader(irr::s32 id);

	IRyVideoDriverExt* DriverExt; //!< not owned
	irr::core::array<SShaderCompiledEntry> CompiledShaders;
	irr::u32 LastShaderId;
	irr::IrrlichtDevice* Device; //!< not owned
	irr::core::array<SShaderMaterialTypeEntry> MaterialTypes;
	irr::io::path CacheFolder;
	irr::u32 CacheFlags;
};

#endif
