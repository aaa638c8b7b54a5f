// A reader of effect definitions of one file format, registered with the effect manager.
#ifndef I_RY_EFFECT_DEF_LOADER_H_INCLUDED
#define I_RY_EFFECT_DEF_LOADER_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <path.h>
#include "SRyEffectMacro.h"

namespace irr { namespace io { class IFileSystem; } }
class IRyEffectDef;

class IRyEffectDefLoader : public virtual irr::IReferenceCounted
{
public:
	virtual bool isALoadableFileExtension(const irr::io::path& fileName) const = 0;
	//! True when what the loader reads depends on the macro list.
	virtual bool isMacroDependent() const = 0;
	//! A new definition (reference count 1) or null when none could be made at all. Whenever a
	//! definition is returned, errorText is set: null on success, else the reason, valid until
	//! the next load or until the definition is dropped, whichever comes first.
	virtual IRyEffectDef* loadEffectDef(irr::io::IFileSystem* fileSystem, const irr::c8* fileName,
		const SRyEffectMacro* macros, bool openGL, const irr::core::array<irr::io::path>& includeFolders,
		const irr::c8** errorText) = 0;
};

#endif
