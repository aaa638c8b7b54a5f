// Compile macros written as a flags text ("A=1 B"): words split at blanks, each a name with an
// optional "=definition". The text is copied into the caller's buffer before it is split, so
// the text itself (a scene document's, say) is never written.
#ifndef RY_EFFECT_MACROS_H_INCLUDED
#define RY_EFFECT_MACROS_H_INCLUDED

#include "SRyEffectMacro.h"

#include <cstddef>
#include <irrTypes.h>

//! Bytes of a flags copy, the terminator included.
const size_t RY_EFFECT_FLAGS_SIZE = 1024;
//! Records of a macro list parsed from flags, its closing one included.
const irr::u32 RY_EFFECT_MACRO_RECORDS = 100;

//! The number of macros before the closing record.
irr::u32 ryEffectMacroCount(const SRyEffectMacro* macros);

//! Appends the macros of the flags text to the list and closes it again. The list holds room
//! records, and its end is its first record without a name (a list without one within room is
//! full). The macros point into buffer, which takes the copy of the text. Text beyond the
//! buffer, or macros beyond room - 1 in all, are left out with one WARN line; a word is never
//! cut in two. Answers the number appended; a null or empty text appends nothing.
irr::u32 ryParseEffectMacros(const char* flags, char* buffer, size_t bufferSize, SRyEffectMacro* macros,
	irr::u32 room);

#endif
