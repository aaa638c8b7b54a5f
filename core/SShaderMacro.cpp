/*
 * Copies an effect's macro list, which ends at a null name, into sorted name and value pairs, then
 * compares or flattens such lists; comparing and flattening go position by position, so both
 * expect lists sorted by rySortShaderMacros.
 */
#include "SShaderMacro.h"

using namespace irr;

void rySortShaderMacros(const SRyEffectMacro* macros, core::array<SShaderMacro>& sorted)
{
	sorted.clear();
	for (const SRyEffectMacro* macro = macros; macro && macro->Name; ++macro)
	{
		SShaderMacro entry;
		entry.Name = macro->Name;
		if (macro->Definition)
			entry.Value = macro->Definition;
		sorted.push_back(entry);
	}
	// Sorting after the copy makes the lists {B, A} and {A, B} identical.
	sorted.sort();
}

int ryCompareShaderMacroLists(const core::array<SShaderMacro>& a, const core::array<SShaderMacro>& b)
{
	if (a.size() != b.size())
		return a.size() < b.size() ? -1 : 1;
	for (u32 i = 0; i < a.size(); ++i)
	{
		if (a[i] < b[i])
			return -1;
		if (b[i] < a[i])
			return 1;
	}
	return 0;
}

core::stringc ryShaderMacroString(const core::array<SShaderMacro>& sorted)
{
	core::stringc text;
	// Example: A=1 and B with no value give the text "A 1~B ~".
	for (u32 i = 0; i < sorted.size(); ++i)
	{
		text += sorted[i].Name;
		text += " ";
		text += sorted[i].Value;
		text += "~";
	}
	return text;
}
