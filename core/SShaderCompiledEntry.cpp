/*
 * Gives the services' compiled-shader table its ordering and equality from one three-way
 * comparison of the records behind two entries, so both operators always agree; each operator
 * reads through both Record pointers, which must be set.
 */
#include "SShaderCompiledEntry.h"

using namespace irr;

namespace
{
int compareKeys(const SShaderCompiledRecord& a, const SShaderCompiledRecord& b)
{
	if (a.Stage != b.Stage)
		return a.Stage < b.Stage ? -1 : 1;
	if (a.File != b.File)
		return a.File < b.File ? -1 : 1;
	if (a.EntryPoint != b.EntryPoint)
		return a.EntryPoint < b.EntryPoint ? -1 : 1;
	return ryCompareShaderMacroLists(a.Macros, b.Macros);
}
}

bool SShaderCompiledEntry::operator<(const SShaderCompiledEntry& other) const
{
	return compareKeys(*Record, *other.Record) < 0;
}

bool SShaderCompiledEntry::operator==(const SShaderCompiledEntry& other) const
{
	return compareKeys(*Record, *other.Record) == 0;
}
