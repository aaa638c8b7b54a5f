/*
 * Compares the records behind two material-type entries with one three-way function, so the
 * table's less-than and equality always agree. The first field that differs decides, and the last
 * step falls to the shared macro-list comparison.
 */
#include "SShaderMaterialTypeEntry.h"

#include <cstdint>

using namespace irr;

namespace
{
// Turns a type's own == and < into -1, 0 or 1, for both the path names and the entry-point
// strings.
template <typename T> int compareStrings(const T& a, const T& b)
{
	if (a == b)
		return 0;
	return a < b ? -1 : 1;
}

int compareKeys(const SShaderMaterialTypeRecord& a, const SShaderMaterialTypeRecord& b)
{
	if (int c = compareStrings(a.VertexShaderFile, b.VertexShaderFile))
		return c;
	if (int c = compareStrings(a.VertexEntryPoint, b.VertexEntryPoint))
		return c;
	if (int c = compareStrings(a.PixelShaderFile, b.PixelShaderFile))
		return c;
	if (int c = compareStrings(a.PixelEntryPoint, b.PixelEntryPoint))
		return c;
	// The callbacks are compared as integer addresses, which orders any two pointers; that order
	// holds only while those objects stay where they are.
	const std::uintptr_t ca = reinterpret_cast<std::uintptr_t>(a.Callback);
	const std::uintptr_t cb = reinterpret_cast<std::uintptr_t>(b.Callback);
	if (ca != cb)
		return ca < cb ? -1 : 1;
	if (a.BaseMaterial != b.BaseMaterial)
		return a.BaseMaterial < b.BaseMaterial ? -1 : 1;
	if (a.UserData != b.UserData)
		return a.UserData < b.UserData ? -1 : 1;
	return ryCompareShaderMacroLists(a.Macros, b.Macros);
}
}

bool SShaderMaterialTypeEntry::operator<(const SShaderMaterialTypeEntry& other) const
{
	return compareKeys(*Record, *other.Record) < 0;
}

bool SShaderMaterialTypeEntry::operator==(const SShaderMaterialTypeEntry& other) const
{
	return compareKeys(*Record, *other.Record) == 0;
}
