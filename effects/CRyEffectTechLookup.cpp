/*
 * Maps technique names to ids: depth and shadow are fixed, and other names sit in Entries, kept
 * sorted by name for binary search.
 */
#include "CRyEffectTechLookup.h"

using namespace irr;

CRyEffectTechLookup::CRyEffectTechLookup() : NextId(2)
{
}

s32 CRyEffectTechLookup::findTechniqueId(const c8* name)
{
	if (!name || !*name)
		return -1;
	const core::stringc key(name);
	if (key == "depth")
		return 0;
	if (key == "shadow")
		return 1;
	SEffectTechAssoc probe;
	probe.Name = key;
	probe.Id = -1;
	const s32 found = Entries.binary_search(probe);
	return found < 0 ? -1 : Entries[found].Id;
}

s32 CRyEffectTechLookup::getOrAddTechniqueId(const c8* name)
{
	if (!name || !*name)
		return -1;
	const s32 known = findTechniqueId(name);
	if (known != -1)
		return known;
	SEffectTechAssoc entry;
	entry.Name = name;
	// Ids count up, so the first new name gets 2 and the next gets 3; findTechniqueId never adds a
	// name.
	entry.Id = NextId++;
	Entries.push_back(entry);
	Entries.sort();
	return entry.Id;
}
