// The effect manager. Definitions are cached for the manager's life under their absolute file
// name and, for loaders whose reading depends on them, the sorted macro list; a changed file is
// not read again (shader recompilation after a change belongs to the GPU programming services).
#ifndef C_RY_EFFECT_MANAGER_H_INCLUDED
#define C_RY_EFFECT_MANAGER_H_INCLUDED

#include "IRyEffectManager.h"
#include "SShaderMacro.h"

#include <irrArray.h>
#include <irrString.h>

namespace irr { class IrrlichtDevice; namespace io { class IWriteFile; } }
class CRyEffectCallback;
class CRyEffectTechLookup;
class IRyGPUProgrammingServices;
class IRyRenderServices;
class IRyRendererManager;
class IRySceneManager;
class IRyTextureManager;
class IRyVideoDriverExt;
struct SRyEventReceiver;

//! One definition-cache entry. The record lives on its own so sorting the cache moves pointers.
struct SEffectDefEntry
{
	struct SRecord
	{
		irr::io::path File;
		bool MacroDependent;
		//! Sorted; empty when the entry does not depend on macros.
		irr::core::array<SShaderMacro> Macros;
		//! One reference, the cache's.
		IRyEffectDef* Definition;
	};

	SRecord* Record;

	bool operator<(const SEffectDefEntry& other) const;
	bool operator==(const SEffectDefEntry& other) const { return !(*this < other) && !(other < *this); }
};

class CRyEffectManager : public IRyEffectManager
{
public:
	//! None of the services is held except the technique lookup; the binds and the resolver are
	//! built over them, so they must outlive the manager.
	CRyEffectManager(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext, IRyGPUProgrammingServices* services,
		CRyEffectTechLookup* lookup, IRyRendererManager* renderers, IRyRenderServices* renderServices,
		IRyTextureManager* textures, IRySceneManager* scene, SRyEventReceiver* receiver);
	~CRyEffectManager() override;

	IRyEffectDef* loadEffectDef(const irr::io::path& fileName, const SRyEffectMacro* macros) override;
	bool writeEffectDefFile(IRyEffectDef* definition, const irr::io::path& fileName) override;
	IRyEffect* createEffect(const irr::io::path& fileName, irr::s32 baseMaterial, const SRyEffectMacro* macros,
		irr::video::IShaderConstantSetCallBack* callback) override;
	irr::s32 findTechniqueId(const irr::c8* name) override;
	void addIncludeFolder(const irr::io::path& folder) override;
	void addTextureFolder(const irr::io::path& folder) override;
	void addBind(IRyEffectBind* bind) override;
	void addTextureResolver(IRyEffectTextureResolver* resolver) override;
	void addEffectDefLoader(IRyEffectDefLoader* loader) override;
	void addEffectDefWriter(IRyEffectDefWriter* writer) override;
	IRyEffectBindSemanticMap* createSemanticMap() override;
	const irr::c8* getLastError() override;

	//! Writes with the last-registered writer that takes the file's name and succeeds.
	virtual bool writeEffectDef(IRyEffectDef* definition, irr::io::IWriteFile* file);

	//! Entries in the definition cache.
	irr::u32 getCachedDefinitionCount() const { return Cache.size(); }

private:
	irr::IrrlichtDevice* Device;
	IRyGPUProgrammingServices* Services;
	CRyEffectTechLookup* Lookup;
	irr::core::array<IRyEffectDefLoader*> Loaders;
	irr::core::array<IRyEffectDefWriter*> Writers;
	irr::core::array<SEffectDefEntry> Cache;
	irr::core::array<IRyEffectBind*> Binds;
	irr::core::array<IRyEffectTextureResolver*> Resolvers;
	irr::core::array<irr::io::path> IncludeFolders;
	irr::core::array<irr::io::path> TextureFolders;
	CRyEffectCallback* DefaultCallback;
	irr::core::stringc LastError;
};

#endif
