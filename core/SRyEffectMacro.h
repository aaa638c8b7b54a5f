// A compile macro handed to the effect manager, the loaders and the pass compiler. A list is
// consecutive records ended by one whose Name is null; a null list means no macros. The caller
// owns the texts and nothing keeps the pointers beyond the call.
#ifndef S_RY_EFFECT_MACRO_H_INCLUDED
#define S_RY_EFFECT_MACRO_H_INCLUDED

#include <irrTypes.h>

struct SRyEffectMacro
{
	const irr::c8* Name;
	//! Null: defined without a value (the empty text).
	const irr::c8* Definition;
};

#endif
