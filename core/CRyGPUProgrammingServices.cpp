/*
 * Turns pairs of shader files into material types for an Irrlicht device and caches the work at
 * two levels: compiled stage blobs in CompiledShaders and finished material types in
 * MaterialTypes. getShaderMaterial looks for a matching material record and otherwise calls
 * addHighLevelShaderMaterial. When the driver extension can compile shaders and add shader
 * materials, that calls getCompiledShader for each stage, which tries the disk cache and then
 * compileShader. Otherwise it falls back to the engine's own file-based shader path. updateShaders
 * recompiles every stage whose recorded dependencies include a changed file and pushes the new
 * code into the materials using it. Both arrays own their heap records until destruction.
 */
#include "CRyGPUProgrammingServices.h"

#include "IRyVideoDriverExt.h"
#include "RyLog.h"
#include "RyShaderPath.h"
#include "ShaderIncludeCallback.h"

#include <IFileSystem.h>
#include <IGPUProgrammingServices.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstring>

using namespace irr;

namespace
{
//! The first material type the driver gives a shader material; lower ones are built in, so
//! an answer below it is a refusal.
const s32 FirstShaderMaterialType = 24;
//! Room for the macros and the end record the compiler's list needs.
const u32 MacroTableSize = 40;

// Any stage other than ERSS_VERTEX is named "Pixel".
const c8* stageName(u8 stage)
{
	return stage == ERSS_VERTEX ? "Vertex" : "Pixel";
}

//! Puts the reason into the caller's error text, or logs it when there is none.
void report(core::stringc* errorText, const core::stringc& reason)
{
	// A caller that passes errorText gets the message instead of a log line, so failures are never
	// reported twice.
	if (errorText)
		*errorText = reason;
	else
		ryEngineLog(RY_LOG_ERROR, "%s", reason.c_str());
}
}

// DriverExt may be null; the public methods test it before use, and compileShader, which does not,
// is reached only from paths that have already tested it.
CRyGPUProgrammingServices::CRyGPUProgrammingServices(IrrlichtDevice* device, IRyVideoDriverExt* driverExt)
	: DriverExt(driverExt), LastShaderId(0), Device(device), CacheFlags(0)
{
}

// Records and their blobs belong to this object; entries hold raw pointers, so nothing else frees
// them.
CRyGPUProgrammingServices::~CRyGPUProgrammingServices()
{
	for (u32 i = 0; i < CompiledShaders.size(); ++i)
	{
		delete CompiledShaders[i].Record->Code;
		delete CompiledShaders[i].Record;
	}
	for (u32 i = 0; i < MaterialTypes.size(); ++i)
		delete MaterialTypes[i].Record;
}

// Only stores the folder and flags; nothing already compiled is reread or rewritten when they
// change.
void CRyGPUProgrammingServices::setShaderCache(const io::path& folder, u32 flags)
{
	CacheFolder = folder;
	CacheFlags = flags;
}

io::IFileSystem* CRyGPUProgrammingServices::getFileSystem() const
{
	return Device ? Device->getFileSystem() : nullptr;
}

// The lookup record is built on the heap so that, on a miss, the same record becomes the stored
// entry without a copy. Targets and include folders are not stored in it, so a later call
// differing only in those gets the first material back.
s32 CRyGPUProgrammingServices::getShaderMaterial(const io::path& vertexShaderFile, const c8* vertexEntryPoint,
	u32 vertexTarget, const io::path& pixelShaderFile, const c8* pixelEntryPoint, u32 pixelTarget,
	video::IShaderConstantSetCallBack* callback, s32 baseMaterial, s32 userData, const SRyEffectMacro* macros,
	const core::array<io::path>* includeFolders, core::stringc* errorText)
{
	SShaderMaterialTypeRecord* key = new SShaderMaterialTypeRecord;
	key->VertexShaderFile = vertexShaderFile;
	key->VertexEntryPoint = vertexEntryPoint ? vertexEntryPoint : "";
	key->PixelShaderFile = pixelShaderFile;
	key->PixelEntryPoint = pixelEntryPoint ? pixelEntryPoint : "";
	key->Callback = callback;
	key->BaseMaterial = baseMaterial;
	key->UserData = userData;
	rySortShaderMacros(macros, key->Macros);

	SShaderMaterialTypeEntry entry;
	entry.Record = key;
	// binary_search needs MaterialTypes in order; every insertion below is followed by a sort to
	// keep it so.
	const s32 found = MaterialTypes.binary_search(entry);
	if (found >= 0)
	{
		delete key;
		ryEngineLog(RY_LOG_DEBUG, "RyGPU: Found already created shader %s %s", vertexShaderFile.c_str(),
			pixelShaderFile.c_str());
		// The stored type is returned even if the files changed since; only updateShaders
		// refreshes them.
		return MaterialTypes[u32(found)].Record->MaterialType;
	}

	io::IFileSystem* fileSystem = getFileSystem();
	// Both files must exist before any compile is tried; a missing one fails the whole call.
	if (!fileSystem || !fileSystem->existFile(vertexShaderFile) || !fileSystem->existFile(pixelShaderFile))
	{
		delete key;
		if (errorText)
			*errorText = core::stringc("Shader files not found : ") + vertexShaderFile + " " + pixelShaderFile;
		else
			ryEngineLog(RY_LOG_ERROR, "RyGPU: Shader files not found %s %s", vertexShaderFile.c_str(),
				pixelShaderFile.c_str());
		return -1;
	}

	s32 vertexId = -1;
	s32 pixelId = -1;
	const s32 type = addHighLevelShaderMaterial(vertexShaderFile, vertexEntryPoint, vertexTarget, pixelShaderFile,
		pixelEntryPoint, pixelTarget, callback, baseMaterial, userData, macros, includeFolders, errorText, &vertexId,
		&pixelId);
	// Nothing is cached on failure, so a later call with the same arguments tries again. The inner
	// call has already filled errorText when it was given.
	if (type == -1)
	{
		delete key;
		if (!errorText)
			ryEngineLog(RY_LOG_ERROR, "RyGPU: Failed to get shader %s %s", vertexShaderFile.c_str(),
				pixelShaderFile.c_str());
		return -1;
	}
	// The heap record now passes to MaterialTypes; the entry pushed holds the same pointer that
	// was filled in here.
	key->VertexShaderId = vertexId;
	key->PixelShaderId = pixelId;
	key->MaterialType = type;
	MaterialTypes.push_back(entry);
	MaterialTypes.sort();
	return type;
}

// Returns the new material type or -1, writing each stage's compiled-shader id when the extension
// path is taken.
s32 CRyGPUProgrammingServices::addHighLevelShaderMaterial(const io::path& vertexShaderFile,
	const c8* vertexEntryPoint, u32 vertexTarget, const io::path& pixelShaderFile, const c8* pixelEntryPoint,
	u32 pixelTarget, video::IShaderConstantSetCallBack* callback, s32 baseMaterial, s32 userData,
	const SRyEffectMacro* macros, const core::array<io::path>* includeFolders, core::stringc* errorText,
	s32* vertexShaderId, s32* pixelShaderId)
{
	// Ids start at -1 so the caller sees -1 on any failure and on the engine fallback, which
	// records no blobs.
	if (vertexShaderId)
		*vertexShaderId = -1;
	if (pixelShaderId)
		*pixelShaderId = -1;
	video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
	video::IGPUProgrammingServices* gpu = driver ? driver->getGPUProgrammingServices() : nullptr;
	if (!gpu)
	{
		report(errorText, "RyGPU: failed to get gpu");
		return -1;
	}

	s32 type = -1;
	if (DriverExt && DriverExt->supportsFeature(ERDF_COMPILE_SHADER) &&
		DriverExt->supportsFeature(ERDF_ADD_SHADER_MATERIAL))
	{
		const video::SRdShaderBlob* vertexCode = nullptr;
		const video::SRdShaderBlob* pixelCode = nullptr;
		// A failure here returns with errorText already set by getCompiledShader. When the pixel
		// stage fails, the vertex id may already have been written.
		if (!getCompiledShader(ERSS_VERTEX, vertexShaderFile, vertexEntryPoint, vertexTarget, macros, includeFolders,
				errorText, vertexShaderId, &vertexCode))
			return -1;
		if (!getCompiledShader(ERSS_PIXEL, pixelShaderFile, pixelEntryPoint, pixelTarget, macros, includeFolders,
				errorText, pixelShaderId, &pixelCode))
			return -1;
		// No geometry shader is given (null code, size 0).
		type = DriverExt->addShaderMaterial(vertexCode->getCode(), vertexCode->getSize(), pixelCode->getCode(),
			pixelCode->getSize(), nullptr, 0, scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, callback,
			baseMaterial, userData);
		// The engine's driver answers a built-in type when it cannot make the shaders; that is
		// no material of these shaders.
		if (type < FirstShaderMaterialType)
			type = -1;
	}
	else
	{
		// The engine reads the files itself here. The macros and include folders are not passed,
		// and with no blob ids recorded, updateShaders never refreshes these materials.
		type = gpu->addHighLevelShaderMaterialFromFiles(vertexShaderFile, vertexEntryPoint,
			video::E_VERTEX_SHADER_TYPE(vertexTarget), pixelShaderFile, pixelEntryPoint,
			video::E_PIXEL_SHADER_TYPE(pixelTarget), "", "main", video::E_GEOMETRY_SHADER_TYPE(0),
			scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, callback, video::E_MATERIAL_TYPE(baseMaterial),
			userData, video::EGSL_DEFAULT);
		// Any negative answer is folded into the single failure value -1.
		if (type < 0)
			type = -1;
	}
	if (type == -1)
	{
		report(errorText, "RyGPU: addHighLevelShaderMaterial failed");
		return -1;
	}
	return type;
}

// Finds or builds the blob for one stage: first in memory, then the disk cache, then a fresh
// compile. *code points at a blob owned by the stored record.
bool CRyGPUProgrammingServices::getCompiledShader(u8 stage, const io::path& file, const c8* entryPoint,
	u32 target, const SRyEffectMacro* macros, const core::array<io::path>* includeFolders, core::stringc* errorText,
	s32* id, const video::SRdShaderBlob** code)
{
	SShaderCompiledRecord* record = new SShaderCompiledRecord;
	record->Stage = stage;
	record->File = file;
	record->EntryPoint = entryPoint ? entryPoint : "";
	record->Target = target;
	rySortShaderMacros(macros, record->Macros);

	SShaderCompiledEntry entry;
	entry.Record = record;
	const s32 found = CompiledShaders.binary_search(entry);
	if (found >= 0)
	{
		// The existing record's blob is shared, not copied, so a caller must not free *code.
		delete record;
		const SShaderCompiledRecord* existing = CompiledShaders[u32(found)].Record;
		ryEngineLog(RY_LOG_DEBUG, "RyGPU: Found already compiled shader %s %s", file.c_str(), stageName(stage));
		if (id)
			*id = s32(existing->Id);
		*code = existing->Code;
		return true;
	}

	// A blob found in the disk cache skips compiling and is not written back.
	record->Code = readCompiledShaderFromCache(record->File, record->EntryPoint.c_str(), stage, record->Macros,
		includeFolders, record->Dependencies);
	if (!record->Code)
	{
		// On failure the new record is deleted and nothing enters CompiledShaders, so the next
		// request compiles again.
		if (!compileShader(*record, includeFolders, errorText))
		{
			delete record;
			return false;
		}
		writeCompiledShaderToCache(record->File, record->EntryPoint.c_str(), stage, record->Macros, *record->Code);
	}
	// LastShaderId starts at 0 and is pre-incremented, so stored ids begin at 1 and never equal
	// the -1 of an absent shader.
	record->Id = ++LastShaderId;
	CompiledShaders.push_back(entry);
	CompiledShaders.sort();
	if (id)
		*id = s32(record->Id);
	*code = record->Code;
	return true;
}

// Fills record.Code and record.Dependencies only on success; on any failure the record keeps its
// previous blob, which is what lets updateShaders carry on with the old code.
bool CRyGPUProgrammingServices::compileShader(SShaderCompiledRecord& record,
	const core::array<io::path>* includeFolders, core::stringc* errorText)
{
	video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
	if (!driver || !driver->getGPUProgrammingServices())
	{
		report(errorText, "RyGPU: failed to get gpu");
		return false;
	}
	io::IFileSystem* fileSystem = getFileSystem();
	if (!fileSystem)
	{
		report(errorText, "RyGPU: failed to get filesystem");
		return false;
	}

	io::IReadFile* file = fileSystem->createAndOpenFile(record.File);
	if (!file)
	{
		if (errorText)
			*errorText = core::stringc("Shader file ") + record.File + " not found";
		else
			ryEngineLog(RY_LOG_ERROR, "RyGPU: Shader file not found %s", record.File.c_str());
		return false;
	}
	// The buffer is one byte longer than the file and zeroed, so the source is NUL-terminated. A
	// zero-length file skips the read and compiles as an empty string.
	const long size = file->getSize();
	core::array<c8> source;
	bool whole = size >= 0 && size < 0x7fffffffL;
	if (whole)
	{
		source.set_used(u32(size) + 1);
		std::memset(source.pointer(), 0, source.size());
		whole = size == 0 || file->read(source.pointer(), u32(size)) == s32(size);
	}
	// The file is dropped before the result is checked, so it is released on every path.
	file->drop();
	if (!whole)
	{
		if (errorText)
			*errorText = core::stringc("Shader file ") + record.File + " cannot be read";
		else
			ryEngineLog(RY_LOG_ERROR, "RyGPU: Shader file cannot be read %s", record.File.c_str());
		return false;
	}

	// The last slot holds the null end record, so at most 39 macros fit; a record with 40 is
	// refused.
	if (record.Macros.size() >= MacroTableSize)
	{
		if (errorText)
			*errorText = core::stringc("Too many defines for shader ") + record.File;
		else
			ryEngineLog(RY_LOG_ERROR, "RyGPU: Too many defines for shader %s", record.File.c_str());
		return false;
	}
	// The table points into the record's strings, which outlive the compile call below.
	SRyEffectMacro table[MacroTableSize];
	for (u32 i = 0; i < record.Macros.size(); ++i)
	{
		table[i].Name = record.Macros[i].Name.c_str();
		table[i].Definition = record.Macros[i].Value.c_str();
	}
	table[record.Macros.size()].Name = nullptr;
	table[record.Macros.size()].Definition = nullptr;

	core::array<io::path> folders;
	// The shader's own folder is listed first, then the caller's folders in their order.
	folders.push_back(fileSystem->getFileDir(record.File));
	if (includeFolders)
		for (u32 i = 0; i < includeFolders->size(); ++i)
			folders.push_back((*includeFolders)[i]);
	ShaderIncludeCallback include(fileSystem, folders);

	ryEngineLog(RY_LOG_DEBUG, "RyGPU: compile shader %s", record.File.c_str());
	video::SRdShaderBlob code;
	core::stringc compilerText;
	// Any stage that is not vertex goes to the pixel compiler.
	const bool compiled = record.Stage == ERSS_VERTEX
		? DriverExt->compileVertexShader(source.const_pointer(), record.EntryPoint.c_str(), record.Target, table,
			  &include, &code, &compilerText)
		: DriverExt->compilePixelShader(source.const_pointer(), record.EntryPoint.c_str(), record.Target, table,
			  &include, &code, &compilerText);
	// An empty blob counts as failure even when the compiler reports success.
	if (!compiled || code.empty())
	{
		if (errorText)
		{
			// When present, the message is cut to start at the first "memory(". For example,
			// "prefix memory(12,4): error" becomes "memory(12,4): error".
			const s32 memory = compilerText.find("memory(");
			const core::stringc part =
				memory >= 0 ? compilerText.subString(u32(memory), compilerText.size() - u32(memory)) : compilerText;
			*errorText = core::stringc("Failed to Compile ") + stageName(record.Stage) + " shader " + record.File +
				"\n" + part;
		}
		else
			ryEngineLog(RY_LOG_ERROR, "RyGPU: Failed to Compile %s shader %s\n%s", stageName(record.Stage),
				record.File.c_str(), compilerText.c_str());
		return false;
	}

	// The old blob is replaced only after a successful compile.
	delete record.Code;
	record.Code = new video::SRdShaderBlob(code);
	// Dependencies become every include the callback opened plus the file itself, with backslashes
	// turned into slashes and sorted, for updateShaders to match against.
	record.Dependencies.clear();
	const core::array<io::path>& opened = include.getOpenedFiles();
	for (u32 i = 0; i < opened.size(); ++i)
		record.Dependencies.push_back(opened[i]);
	record.Dependencies.push_back(record.File);
	for (u32 i = 0; i < record.Dependencies.size(); ++i)
		record.Dependencies[i].replace('\\', '/');
	record.Dependencies.sort();
	return true;
}

// A linear scan, since the array is ordered by record, not by id. Id -1 finds nothing.
SShaderCompiledRecord* CRyGPUProgrammingServices::findCompiledShader(s32 id)
{
	for (u32 i = 0; i < CompiledShaders.size(); ++i)
		if (s32(CompiledShaders[i].Record->Id) == id)
			return CompiledShaders[i].Record;
	return nullptr;
}

// Answers false only when the extension lacks compiling or material updating. Otherwise it answers
// true even when compiles or updates failed, collecting those failures into errorText.
bool CRyGPUProgrammingServices::updateShaders(const core::array<io::path>& changedFiles,
	core::array<s32>& updatedMaterialTypes, const core::array<io::path>* includeFolders, core::stringc* errorText)
{
	if (!DriverExt || !DriverExt->supportsFeature(ERDF_COMPILE_SHADER) ||
		!DriverExt->supportsFeature(ERDF_UPDATE_SHADER_MATERIAL))
		return false;
	// The output list is cleared only once the features are known to be there.
	updatedMaterialTypes.clear();
	core::stringc errors;
	core::array<u32> recompiled;

	// A changed file is found however either side named it: relative or absolute, with
	// backslashes, "./" or "../", or another letter case.
	io::IFileSystem* fileSystem = getFileSystem();
	core::array<io::path> changed;
	for (u32 i = 0; i < changedFiles.size(); ++i)
		changed.push_back(ryNormaliseShaderPath(fileSystem, changedFiles[i]));
	changed.sort();

	for (u32 i = 0; i < CompiledShaders.size(); ++i)
	{
		SShaderCompiledRecord& record = *CompiledShaders[i].Record;
		bool depends = false;
		// The scan stops at the first dependency found among the changed files.
		for (u32 d = 0; d < record.Dependencies.size() && !depends; ++d)
			depends = changed.binary_search(ryNormaliseShaderPath(fileSystem, record.Dependencies[d])) >= 0;
		if (!depends)
			continue;
		ryEngineLogAlways("RyGPU: recompile %s (%s)...", record.File.c_str(), stageName(record.Stage));
		core::stringc localError;
		// Local text is gathered only when the caller wants text; otherwise compileShader logs the
		// failure itself.
		if (compileShader(record, includeFolders, errorText ? &localError : nullptr))
		{
			recompiled.push_back(record.Id);
			writeCompiledShaderToCache(record.File, record.EntryPoint.c_str(), record.Stage, record.Macros,
				*record.Code);
		}
		else
			errors += core::stringc("Failed to compile ") + record.File + "\n" + localError + "\n";
	}
	// Ids are compared as u32, so a material's -1 becomes 4294967295 and never matches a stored
	// id, which starts at 1.
	recompiled.sort();

	for (u32 i = 0; i < MaterialTypes.size(); ++i)
	{
		const SShaderMaterialTypeRecord& material = *MaterialTypes[i].Record;
		// A material is updated when either of its stages was recompiled; the other stage's
		// current blob is sent again unchanged.
		if (recompiled.binary_search(u32(material.VertexShaderId)) < 0 &&
			recompiled.binary_search(u32(material.PixelShaderId)) < 0)
			continue;
		const SShaderCompiledRecord* vertex = findCompiledShader(material.VertexShaderId);
		if (!vertex)
		{
			ryEngineLog(RY_LOG_ERROR, "RyGPU: updateShaders cannot find vertexShaderID %d", material.VertexShaderId);
			continue;
		}
		const SShaderCompiledRecord* pixel = findCompiledShader(material.PixelShaderId);
		if (!pixel)
		{
			ryEngineLog(RY_LOG_ERROR, "RyGPU: updateShaders cannot find pixelShaderID %d", material.PixelShaderId);
			continue;
		}
		if (DriverExt->updateShaderMaterial(material.MaterialType, vertex->Code->getCode(), vertex->Code->getSize(),
				pixel->Code->getCode(), pixel->Code->getSize(), nullptr, 0))
			updatedMaterialTypes.push_back(material.MaterialType);
		else
		{
			// A failed update is named by the material's pixel shader file.
			const core::stringc failure = core::stringc("Failed to update material ") + material.PixelShaderFile + "\n";
			if (!errorText)
				ryEngineLog(RY_LOG_ERROR, "RyGPU: %s", failure.c_str());
			errors += failure;
		}
	}
	// errorText is overwritten even when all went well, leaving it empty then.
	if (errorText)
		*errorText = errors;
	return true;
}

// Without lookup support the answer is success with index -1 and size 0, so callers see "not
// found" rather than an error. The driver's unsigned index is cast to s32.
bool CRyGPUProgrammingServices::getPixelShaderConstantInfo(s32 materialType, const c8* name, s32* index,
	s32* sizeInFloats)
{
	if (!DriverExt || !DriverExt->supportsFeature(ERDF_SHADER_LOOKUP))
	{
		if (index)
			*index = -1;
		if (sizeInFloats)
			*sizeInFloats = 0;
		return true;
	}
	u32 found = 0;
	if (!DriverExt->getPixelShaderConstantInfo(materialType, name, &found, sizeInFloats))
		return false;
	if (index)
		*index = s32(found);
	return true;
}

// Same rules as the pixel-shader lookup, for the vertex stage.
bool CRyGPUProgrammingServices::getVertexShaderConstantInfo(s32 materialType, const c8* name, s32* index,
	s32* sizeInFloats)
{
	if (!DriverExt || !DriverExt->supportsFeature(ERDF_SHADER_LOOKUP))
	{
		if (index)
			*index = -1;
		if (sizeInFloats)
			*sizeInFloats = 0;
		return true;
	}
	u32 found = 0;
	if (!DriverExt->getVertexShaderConstantInfo(materialType, name, &found, sizeInFloats))
		return false;
	if (index)
		*index = s32(found);
	return true;
}

// Without lookup support the slot is -1 and the call still succeeds; otherwise the driver's answer
// is passed through.
bool CRyGPUProgrammingServices::getPixelShaderTextureSlot(s32 materialType, const c8* name, s32* slot)
{
	if (!DriverExt || !DriverExt->supportsFeature(ERDF_SHADER_LOOKUP))
	{
		if (slot)
			*slot = -1;
		return true;
	}
	return DriverExt->getPixelShaderTextureSlot(materialType, name, slot);
}

bool CRyGPUProgrammingServices::getVertexShaderTextureSlot(s32 materialType, const c8* name, s32* slot)
{
	if (!DriverExt || !DriverExt->supportsFeature(ERDF_SHADER_LOOKUP))
	{
		if (slot)
			*slot = -1;
		return true;
	}
	return DriverExt->getVertexShaderTextureSlot(materialType, name, slot);
}

// False when there is no extension; otherwise whatever the driver reports.
bool CRyGPUProgrammingServices::printShaderConstants(s32 materialType)
{
	return DriverExt && DriverExt->printShaderConstants(materialType);
}
