/*
 * Shared wrappers over the ID table that turn its refusals into last-error messages for the
 * flat-API families.
 */
#include "RyRegistry.h"

#include "RyIdTable.h"
#include "RyLog.h"

void ryClearIdTableError()
{
	ryIdTableFormatError("%s", "");
}

void* ryRegistryFind(SRyIdTable* table, int id)
{
	if (!table || id < 0 || id >= table->capacity)
		return nullptr;
	return table->slots[id];
}

void* ryRegistryGet(SRyIdTable* table, int id, const char* family, int code)
{
	// Cleared first, so the message built below never carries text left over from an earlier
	// refusal.
	ryClearIdTableError();
	void* entry = ryIdTableGet(table, id);
	if (!entry)
		ryReportMissingId(family, id, code);
	return entry;
}

void ryReportMissingId(const char* family, int id, int code)
{
	rySetLastError(code, "%s ID %d does not exist. %s", family, id, ryIdTableGetError());
}

bool ryRegistryAdd(SRyIdTable* table, int id, void* entry, const char* family, int code)
{
	ryClearIdTableError();
	if (!entry)
	{
		rySetLastError(code, "invalid %s ID %d : %s", family, id, "no entry to store");
		return false;
	}
	if (ryIdTableAdd(table, id, entry) != 0)
	{
		rySetLastError(code, "invalid %s ID %d : %s", family, id, ryIdTableGetError());
		return false;
	}
	return true;
}

void ryRegistryRemove(SRyIdTable* table, int id)
{
	// Checked first, so a free or out-of-range ID never reaches ryIdTableRemove.
	if (ryRegistryFind(table, id))
		ryIdTableRemove(table, id);
}

int ryRegistryHighestId(SRyIdTable* table)
{
	if (!table)
		return -1;
	// Caps the answer below capacity; for example, highestId 1200 with capacity 1000 gives 999.
	return table->highestId < table->capacity ? table->highestId : table->capacity - 1;
}
