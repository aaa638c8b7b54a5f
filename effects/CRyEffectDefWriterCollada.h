// Writes an effect definition as a COLLADA 1.5 FX document with one effect, line by line, in
// the vocabulary the COLLADA FX reader takes.
#ifndef C_RY_EFFECT_DEF_WRITER_COLLADA_H_INCLUDED
#define C_RY_EFFECT_DEF_WRITER_COLLADA_H_INCLUDED

#include "IRyEffectDefWriter.h"

class CRyEffectDefWriterCollada : public IRyEffectDefWriter
{
public:
	//! "dae" after the last '.', ignoring case.
	bool isAWritableFileExtension(const irr::io::path& fileName) const override;
	//! False when the definition is not one this writer can read, or when the file did not
	//! take every byte (the document is then incomplete).
	bool writeEffectDef(irr::io::IWriteFile* file, IRyEffectDef* definition) override;
};

//! A new writer with reference count 1.
IRyEffectDefWriter* ryCreateEffectDefWriterCollada();

#endif
