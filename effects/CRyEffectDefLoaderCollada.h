// Reader of effect definitions written in the COLLADA 1.5 FX vocabulary (".dae", ".xml").
#ifndef C_RY_EFFECT_DEF_LOADER_COLLADA_H_INCLUDED
#define C_RY_EFFECT_DEF_LOADER_COLLADA_H_INCLUDED

#include "CRyEffectDef.h"
#include "IRyEffectDefLoader.h"

#include <IXMLReader.h>

class CRyEffectDefCollada : public CRyEffectDef
{
public:
	//! Reads the file through the file system; "File Not Found" when it cannot be opened.
	//! Nothing in the document itself is an error.
	CRyEffectDefCollada(irr::io::IFileSystem* fileSystem, const irr::c8* fileName, bool openGL,
		const irr::c8** errorText);

private:
	class CReader;
	friend class CReader;
};

class CRyEffectDefLoaderCollada : public IRyEffectDefLoader
{
public:
	//! "dae" or "xml" after the last '.', ignoring case.
	bool isALoadableFileExtension(const irr::io::path& fileName) const override;
	bool isMacroDependent() const override { return false; }
	IRyEffectDef* loadEffectDef(irr::io::IFileSystem* fileSystem, const irr::c8* fileName,
		const SRyEffectMacro* macros, bool openGL, const irr::core::array<irr::io::path>& includeFolders,
		const irr::c8** errorText) override;
};

//! A new loader with reference count 1.
IRyEffectDefLoader* ryCreateEffectDefLoaderCollada();

#endif
