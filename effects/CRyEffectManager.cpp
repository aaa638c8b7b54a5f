/*
 * Owns the engine's effect plumbing: the binds, texture resolvers, definition loaders and writers,
 * and a cache of loaded definitions. createEffect gets its definition from loadEffectDef. That
 * either answers from the cache or asks the loaders, last registered first. It then builds a
 * CRyEffect over the shared binds, resolvers, folders and technique lookup. Everything registered
 * is grabbed and then dropped in the destructor, along with the cache's definitions. LastError
 * holds the text of the last failed load or build.
 */
#include "CRyEffectManager.h"

#include "CRyEffect.h"
#include "CRyEffectBind.h"
#include "CRyEffectBindCamera.h"
#include "CRyEffectBindEvent.h"
#include "CRyEffectBindLastFrameInfo.h"
#include "CRyEffectBindLight.h"
#include "CRyEffectBindLightParams.h"
#include "CRyEffectBindLightwave.h"
#include "CRyEffectBindMaterial.h"
#include "CRyEffectBindNode.h"
#include "CRyEffectBindNodeExt.h"
#include "CRyEffectBindObject.h"
#include "CRyEffectBindProbes.h"
#include "CRyEffectBindScreen.h"
#include "CRyEffectBindSemanticMap.h"
#include "CRyEffectBindTime.h"
#include "CRyEffectBindTransform.h"
#include "CRyEffectCallback.h"
#include "CRyEffectDefLoaderCollada.h"
#include "CRyEffectDefLoaderRyno.h"
#include "CRyEffectDefWriterCollada.h"
#include "CRyEffectTechLookup.h"
#include "CRyEffectTextureResolver.h"
#include "IRyEffectDefLoader.h"
#include "IRyEffectDefWriter.h"
#include "IRyRendererManager.h"
#include "RyLog.h"

#include <IFileSystem.h>
#include <IVideoDriver.h>
#include <IWriteFile.h>
#include <IrrlichtDevice.h>

#include <cassert>

using namespace irr;

// Orders by absolute file first. For the same file, two entries that both ignore macros are equal;
// otherwise the sorted macro lists decide. The binary search in loadEffectDef relies on this
// order.
bool SEffectDefEntry::operator<(const SEffectDefEntry& other) const
{
	const SRecord& a = *Record;
	const SRecord& b = *other.Record;
	if (a.File != b.File)
		return a.File < b.File;
	if (!a.MacroDependent && !b.MacroDependent)
		return false;
	return ryCompareShaderMacroLists(a.Macros, b.Macros) < 0;
}

CRyEffectManager::CRyEffectManager(IrrlichtDevice* device, IRyVideoDriverExt* ext, IRyGPUProgrammingServices* services,
	CRyEffectTechLookup* lookup, IRyRendererManager* renderers, IRyRenderServices* renderServices,
	IRyTextureManager* textures, IRySceneManager* scene, SRyEventReceiver* receiver)
	: Device(device), Services(services), Lookup(lookup), DefaultCallback(nullptr)
{
	// Only these two binds read the last frame; without a renderer manager they read nothing.
	IRyLastFrameInfo* lastFrame = renderers ? renderers->getLastFrameInfo() : nullptr;
	Binds.push_back(new CRyEffectBindTransform(device));
	Binds.push_back(new CRyEffectBindTime(device, scene));
	Binds.push_back(new CRyEffectBindScreen(device));
	Binds.push_back(new CRyEffectBindLightwave(device, ext));
	Binds.push_back(new CRyEffectBindLightwaveHV(device, ext));
	Binds.push_back(new CRyEffectBindLightParams(device, renderServices));
	Binds.push_back(new CRyEffectBindLight(device, renderServices));
	Binds.push_back(new CRyEffectBindCamera(device));
	Binds.push_back(new CRyEffectBindNodeExt(device, scene, lastFrame));
	Binds.push_back(new CRyEffectBindLastFrameInfo(device, lastFrame, scene));
	Binds.push_back(new CRyEffectBindObject(device, renderServices));
	Binds.push_back(new CRyEffectBindMaterial(device));
	Binds.push_back(new CRyEffectBindProbes(device, scene));
	Binds.push_back(new CRyEffectBindNode(device, scene));
	Binds.push_back(new CRyEffectBindEvent(device, receiver));
	// The generic bind answers every value constant, so it stays last.
	Binds.push_back(new CRyEffectBind());

	Resolvers.push_back(new CRyEffectTextureResolver(device, textures));
	Loaders.push_back(ryCreateEffectDefLoaderCollada());
	Loaders.push_back(ryCreateEffectDefLoaderRyno());
	Writers.push_back(ryCreateEffectDefWriterCollada());
	DefaultCallback = new CRyEffectCallback();
	// The lookup is the only service the manager holds a reference to; the destructor drops it.
	Lookup->grab();
}

CRyEffectManager::~CRyEffectManager()
{
	for (u32 i = 0; i < Cache.size(); ++i)
	{
		Cache[i].Record->Definition->drop();
		delete Cache[i].Record;
	}
	for (u32 i = 0; i < Binds.size(); ++i)
		Binds[i]->drop();
	for (u32 i = 0; i < Resolvers.size(); ++i)
		Resolvers[i]->drop();
	for (u32 i = 0; i < Loaders.size(); ++i)
		Loaders[i]->drop();
	for (u32 i = 0; i < Writers.size(); ++i)
		Writers[i]->drop();
	DefaultCallback->drop();
	Lookup->drop();
}

IRyEffectDef* CRyEffectManager::loadEffectDef(const io::path& fileName, const SRyEffectMacro* macros)
{
	// The key record is a stack object that only feeds the comparison. Its MacroDependent is
	// false, so a cached entry that ignores macros matches whatever macros are passed.
	SEffectDefEntry::SRecord keyRecord;
	keyRecord.File = Device->getFileSystem()->getAbsolutePath(fileName);
	keyRecord.MacroDependent = false;
	keyRecord.Definition = nullptr;
	if (macros)
		rySortShaderMacros(macros, keyRecord.Macros);
	SEffectDefEntry key = { &keyRecord };

	// Entries are appended unsorted, so the cache is sorted before the binary search. A hit
	// returns the cached definition without taking a new reference.
	Cache.sort();
	const s32 found = Cache.binary_search(key);
	if (found >= 0)
		return Cache[found].Record->Definition;

	const bool openGL = Device->getVideoDriver()->getDriverType() == video::EDT_OPENGL;
	IRyEffectDef* definition = nullptr;
	IRyEffectDefLoader* loader = nullptr;
	const c8* errorText = nullptr;
	// Loaders are tried from the last registered to the first, so the Ryno loader is asked before
	// the Collada one and a loader added later is asked before both. A loader that returns null
	// lets the next matching one try, and the loop stops at the first definition.
	for (s32 i = s32(Loaders.size()) - 1; i >= 0 && !definition; --i)
	{
		if (!Loaders[i]->isALoadableFileExtension(fileName))
			continue;
		errorText = nullptr;
		definition = Loaders[i]->loadEffectDef(Device->getFileSystem(), keyRecord.File.c_str(), macros, openGL,
			IncludeFolders, &errorText);
		loader = Loaders[i];
	}

	// Either no loader took the file or every one failed; LastError is cleared rather than left
	// over from an earlier call.
	if (!definition)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyEffectManager: Cannot load effect %s", fileName.c_str());
		LastError = "";
		return nullptr;
	}
	if (errorText)
	{
		// The text may live in the loader's own buffer: copy it before the definition goes.
		LastError = errorText;
		ryEngineLog(RY_LOG_ERROR, "CRyEffectManager: ERROR IRyEffectDef : %s", LastError.c_str());
		definition->drop();
		return nullptr;
	}

	// A loader that ignores macros gets a record with an empty macro list, so later calls with any
	// macros hit this one entry.
	SEffectDefEntry entry = { new SEffectDefEntry::SRecord() };
	entry.Record->File = keyRecord.File;
	entry.Record->MacroDependent = loader->isMacroDependent();
	if (entry.Record->MacroDependent)
		entry.Record->Macros = keyRecord.Macros;
	entry.Record->Definition = definition;
	Cache.push_back(entry);
	Cache.sort();
	return definition;
}

// The false argument truncates the file rather than appending to it; the file is dropped whatever
// the outcome.
bool CRyEffectManager::writeEffectDefFile(IRyEffectDef* definition, const io::path& fileName)
{
	io::IWriteFile* file = Device->getFileSystem()->createAndWriteFile(fileName, false);
	if (!file)
		return false;
	const bool written = writeEffectDef(definition, file);
	file->drop();
	return written;
}

bool CRyEffectManager::writeEffectDef(IRyEffectDef* definition, io::IWriteFile* file)
{
	if (!file)
		return false;
	// A writer that takes the name but fails lets the next earlier writer try.
	for (s32 i = s32(Writers.size()) - 1; i >= 0; --i)
	{
		if (Writers[i]->isAWritableFileExtension(file->getFileName()) && Writers[i]->writeEffectDef(file, definition))
			return true;
	}
	return false;
}

IRyEffect* CRyEffectManager::createEffect(const io::path& fileName, s32 baseMaterial, const SRyEffectMacro* macros,
	video::IShaderConstantSetCallBack* callback)
{
	IRyEffectDef* definition = loadEffectDef(fileName, macros);
	if (!definition)
		return nullptr;
	// A null callback falls back to the default one, which the manager owns.
	if (!callback)
		callback = DefaultCallback;

	bool success = false;
	core::stringc errorText;
	CRyEffect* effect = new CRyEffect(Services, Device->getFileSystem(), Binds, Resolvers, IncludeFolders,
		TextureFolders, Lookup, definition, baseMaterial, macros, callback, &success, &errorText);
	// On failure the effect is dropped but the definition stays cached, so a later try reads no
	// file.
	if (!success)
	{
		LastError = errorText;
		ryEngineLog(RY_LOG_ERROR, "CRyEffectManager: ERROR CRyEffect : %s", LastError.c_str());
		effect->drop();
		return nullptr;
	}
	return effect;
}

s32 CRyEffectManager::findTechniqueId(const c8* name)
{
	return Lookup->findTechniqueId(name);
}

void CRyEffectManager::addIncludeFolder(const io::path& folder)
{
	IncludeFolders.push_back(folder);
}

void CRyEffectManager::addTextureFolder(const io::path& folder)
{
	TextureFolders.push_back(folder);
}

// Inserted at the front, ahead of the built-in binds, so the generic bind stays last.
void CRyEffectManager::addBind(IRyEffectBind* bind)
{
	assert(bind);
	bind->grab();
	Binds.insert(bind, 0);
}

void CRyEffectManager::addTextureResolver(IRyEffectTextureResolver* resolver)
{
	assert(resolver);
	resolver->grab();
	// Inserted at the front, so it comes ahead of the built-in resolver.
	Resolvers.insert(resolver, 0);
}

void CRyEffectManager::addEffectDefLoader(IRyEffectDefLoader* loader)
{
	assert(loader);
	loader->grab();
	// Appended, and loaders are tried from the end, so this one is asked first.
	Loaders.push_back(loader);
}

void CRyEffectManager::addEffectDefWriter(IRyEffectDefWriter* writer)
{
	assert(writer);
	writer->grab();
	Writers.push_back(writer);
}

IRyEffectBindSemanticMap* CRyEffectManager::createSemanticMap()
{
	// new gives the map one reference, which goes to the caller; addBind takes a second one for
	// the manager.
	CRyEffectBindSemanticMap* map = new CRyEffectBindSemanticMap(Device);
	addBind(map);
	return map;
}

// The text stays valid until the next failed load or build changes LastError.
const c8* CRyEffectManager::getLastError()
{
	return LastError.c_str();
}
