// The entry point of the effect system: effect definitions read through registered loaders and
// cached by file and macros, definitions written through registered writers, and run-time
// effects built with the manager's binds, texture resolvers, folders and default callback.
#ifndef I_RY_EFFECT_MANAGER_H_INCLUDED
#define I_RY_EFFECT_MANAGER_H_INCLUDED

#include "SRyEffectMacro.h"

#include <irrTypes.h>
#include <path.h>

namespace irr { namespace video { class IShaderConstantSetCallBack; } }
class IRyEffect;
class IRyEffectBind;
class IRyEffectBindSemanticMap;
class IRyEffectDef;
class IRyEffectDefLoader;
class IRyEffectDefWriter;
class IRyEffectTextureResolver;

class IRyEffectManager
{
public:
	virtual ~IRyEffectManager() = default;

	//! The definition of the file for the macro list (null: none), from the cache or newly read;
	//! null on failure. The cache keeps it: a caller that keeps it grabs it.
	virtual IRyEffectDef* loadEffectDef(const irr::io::path& fileName, const SRyEffectMacro* macros) = 0;
	//! Creates (truncates) the file and writes the definition with the first writer taking it.
	virtual bool writeEffectDefFile(IRyEffectDef* definition, const irr::io::path& fileName) = 0;
	//! A new run-time effect (reference count 1, the caller's) or null. Base material -1 stands
	//! for the solid material where a pass names none; a null callback is the manager's own.
	virtual IRyEffect* createEffect(const irr::io::path& fileName, irr::s32 baseMaterial,
		const SRyEffectMacro* macros, irr::video::IShaderConstantSetCallBack* callback) = 0;
	virtual irr::s32 findTechniqueId(const irr::c8* name) = 0;
	//! The add operations take a valid object or folder; they do not look for duplicates.
	virtual void addIncludeFolder(const irr::io::path& folder) = 0;
	virtual void addTextureFolder(const irr::io::path& folder) = 0;
	//! Grabbed and asked before every bind registered earlier.
	virtual void addBind(IRyEffectBind* bind) = 0;
	//! Grabbed and asked before every resolver registered earlier.
	virtual void addTextureResolver(IRyEffectTextureResolver* resolver) = 0;
	//! Grabbed and asked before every loader registered earlier.
	virtual void addEffectDefLoader(IRyEffectDefLoader* loader) = 0;
	//! Grabbed and asked before every writer registered earlier.
	virtual void addEffectDefWriter(IRyEffectDefWriter* writer) = 0;
	//! A new semantic map, registered as a bind; the caller owns one reference.
	virtual IRyEffectBindSemanticMap* createSemanticMap() = 0;
	//! The text of the most recent load or build failure; empty until one happened.
	virtual const irr::c8* getLastError() = 0;
};

#endif
