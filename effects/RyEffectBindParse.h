// Reading the numbers and member names that semantics such as "LightPos2" and "Light[1].Params"
// carry: a bounded decimal read (an optional sign and digits, what follows ignored) and the
// member after "]." kept whole.
#ifndef RY_EFFECT_BIND_PARSE_H_INCLUDED
#define RY_EFFECT_BIND_PARSE_H_INCLUDED

#include <irrTypes.h>

#include <string>

//! Reads an optional sign and at least one digit at text; false when there is no number or it
//! does not fit an s32. end (may be null) receives the first character after the number.
bool ryReadBoundedInt(const irr::c8* text, irr::s32* value, const irr::c8** end);

//! Reads "<prefix>[n].member": false unless the text begins with prefix "[", a number, "]." and
//! a non-empty member of letters, digits and underscores (read up to the first blank).
bool ryReadIndexedMember(const irr::c8* text, const irr::c8* prefix, irr::s32* index, std::string* member);

#endif
