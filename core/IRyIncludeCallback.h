// What the shader compiler asks for each #include of a source: the bytes of the named file,
// handed back with Close when the compiler is done with them.
#ifndef I_RY_INCLUDE_CALLBACK_H_INCLUDED
#define I_RY_INCLUDE_CALLBACK_H_INCLUDED

#include <irrTypes.h>

class IRyIncludeCallback
{
public:
	virtual ~IRyIncludeCallback() = default;
	//! True when the file was found; data and size then describe its bytes until Close.
	virtual bool Open(const irr::c8* fileName, const void** data, irr::u32* size) = 0;
	virtual bool Close(const void* data) = 0;
};

#endif
