// One compile macro as the GPU programming services keep it: a name and a value (empty when the
// macro was given without one). Lists are kept sorted by name, then value, in the engine
// library's string order, so that the same set in any order is one key and one cache name.
#ifndef S_SHADER_MACRO_H_INCLUDED
#define S_SHADER_MACRO_H_INCLUDED

#include "SRyEffectMacro.h"

#include <irrArray.h>
#include <irrString.h>

struct SShaderMacro
{
	irr::core::stringc Name;
	irr::core::stringc Value;

	bool operator<(const SShaderMacro& other) const
	{
		if (Name < other.Name)
			return true;
		if (other.Name < Name)
			return false;
		return Value < other.Value;
	}
	bool operator==(const SShaderMacro& other) const { return Name == other.Name && Value == other.Value; }
	bool operator!=(const SShaderMacro& other) const { return !(*this == other); }
};

//! Fills `sorted` with the list (ended by a null name; null means none) in macro order,
//! duplicates kept; a null definition becomes an empty value.
void rySortShaderMacros(const SRyEffectMacro* macros, irr::core::array<SShaderMacro>& sorted);

//! Orders two sorted macro lists: by count, then macro by macro. Negative, 0 or positive.
int ryCompareShaderMacroLists(const irr::core::array<SShaderMacro>& a, const irr::core::array<SShaderMacro>& b);

//! "NAME VALUE~" for each macro of the sorted list, concatenated: the text the cache hashes and
//! keeps beside compiled code. Empty for no macros.
irr::core::stringc ryShaderMacroString(const irr::core::array<SShaderMacro>& sorted);

#endif
