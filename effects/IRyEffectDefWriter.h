// A writer of effect definitions in one file format, registered with the effect manager.
#ifndef I_RY_EFFECT_DEF_WRITER_H_INCLUDED
#define I_RY_EFFECT_DEF_WRITER_H_INCLUDED

#include <IReferenceCounted.h>
#include <path.h>

namespace irr { namespace io { class IWriteFile; } }
class IRyEffectDef;

class IRyEffectDefWriter : public virtual irr::IReferenceCounted
{
public:
	virtual bool isAWritableFileExtension(const irr::io::path& fileName) const = 0;
	//! False when the definition cannot be written or the file did not take every byte.
	virtual bool writeEffectDef(irr::io::IWriteFile* file, IRyEffectDef* definition) = 0;
};

#endif
