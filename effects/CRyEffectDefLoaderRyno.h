// Reader of the engine's own effect text: "//" comment lines between "[RYNO_BEGIN]" and
// "[RYNO_END]" inside a shader file describe the effect's texts, parameters, textures, render
// configuration, entry points and techniques.
#ifndef C_RY_EFFECT_DEF_LOADER_RYNO_H_INCLUDED
#define C_RY_EFFECT_DEF_LOADER_RYNO_H_INCLUDED

#include "CRyEffectDef.h"
#include "IRyEffectDefLoader.h"

#include <irrXML.h>

namespace irr { namespace io { class IReadFile; } }
struct SRyEffectPreprocessor;

//! Forwards reads to one file, grabbed while the callback lives.
class CRyFileReadCallBack : public irr::io::IFileReadCallBack
{
public:
	explicit CRyFileReadCallBack(irr::io::IReadFile* file);
	~CRyFileReadCallBack() override;
	int read(void* buffer, int sizeToRead) override;
	long getSize() const override;

private:
	irr::io::IReadFile* File;
};

//! Include files nested deeper than this are refused (a cycle is refused at once).
const irr::u32 RY_EFFECT_MAX_INCLUDE_DEPTH = 32;
//! Effect files larger than this are refused rather than read whole.
const long RY_EFFECT_MAX_FILE_SIZE = 64L * 1024 * 1024;
//! Definitions naming more techniques than this (the unnamed first one included) are refused:
//! each technique is a pass through the whole file and a shader pair to compile, and real
//! effects name a handful.
const irr::u32 RY_EFFECT_MAX_TECHNIQUES = 256;

class CRyEffectDefRyno : public CRyEffectDef
{
public:
	CRyEffectDefRyno(irr::io::IFileSystem* fileSystem, const irr::c8* fileName, const SRyEffectMacro* macros,
		bool openGL, const irr::core::array<irr::io::path>& includeFolders, const irr::c8** errorText);

private:
	struct SBuild;

	bool load(CRyFileReadCallBack& file, SBuild& build, const SRyEffectMacro* macros);
	bool buildTechniques(const irr::core::array<irr::core::stringc>& lines, const irr::core::stringc& name,
		const irr::core::array<irr::core::stringc>& macroNames, bool firstPass, SBuild& build);
	bool parseDefinitionBlock(const irr::core::array<irr::core::stringc>& lines, SBuild& build);
	bool parseDefinitionLine(const irr::core::stringc& line, SBuild& build, irr::u32& textureCounter);
	bool parseStructuredLine(const irr::c8* body, SBuild& build, irr::u32& textureCounter);
	void parseConfigLine(const irr::core::array<irr::core::stringc>& tokens,
		const irr::core::array<irr::core::stringc>& parts, SBuild& build);
	bool parseParameterLine(const irr::core::array<irr::core::stringc>& tokens,
		const irr::core::array<irr::core::stringc>& parts, SBuild& build);
	void parseTextureLine(const irr::core::array<irr::core::stringc>& tokens,
		const irr::core::array<irr::core::stringc>& parts, SBuild& build, irr::u32& textureCounter);
	bool readInclude(const irr::core::stringc& name, SBuild& build);
	//! Finds and reads an include file, or sets the error and answers false.
	bool findInclude(const irr::core::stringc& name, const irr::core::stringc& rawName, SBuild& build,
		irr::io::path& absolute, irr::core::array<irr::core::stringc>& lines);
};

class CRyEffectDefLoaderRyno : public IRyEffectDefLoader
{
public:
	//! "hlsl", "fx" or "osl" after the last '.', ignoring case.
	bool isALoadableFileExtension(const irr::io::path& fileName) const override;
	bool isMacroDependent() const override { return true; }
	IRyEffectDef* loadEffectDef(irr::io::IFileSystem* fileSystem, const irr::c8* fileName,
		const SRyEffectMacro* macros, bool openGL, const irr::core::array<irr::io::path>& includeFolders,
		const irr::c8** errorText) override;
};

//! A new loader with reference count 1.
IRyEffectDefLoader* ryCreateEffectDefLoaderRyno();

#endif
