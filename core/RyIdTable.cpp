/*
 * Maps caller-chosen IDs to pointers through a calloc'd array indexed by ID, so a slot is free
 * while it holds null. Add, get and remove share checkId for the null-table and range checks.
 * Every refusal writes its text into one static buffer that ryIdTableGetError returns, so it shows
 * only the latest refusal from any table.
 */
#include "RyIdTable.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
char IdTableError[1023]; // 1022 characters and the terminator

// Range checks shared by add, get and remove; false with the message written.
bool checkId(const SRyIdTable* table, int id)
{
	if (!table)
	{
		ryIdTableFormatError("no table for ID %d", id);
		return false;
	}
	if (id < 0)
	{
		ryIdTableFormatError("invalid negative ID %d", id);
		return false;
	}
	// Valid IDs run from 0 to capacity - 1; with capacity 10, ID 10 is refused.
	if (id >= table->capacity)
	{
		ryIdTableFormatError("invalid ID %d greater or equals than %d", id, table->capacity);
		return false;
	}
	return true;
}
} // namespace

SRyIdTable* ryIdTableCreate(int capacity)
{
	if (capacity < 1)
		return 0;
	// nothrow makes a failed allocation answer null instead of throwing.
	SRyIdTable* table = new (std::nothrow) SRyIdTable;
	if (!table)
		return 0;
	// calloc checks count x size for overflow itself.
	table->slots = static_cast<void**>(std::calloc((size_t)capacity, sizeof(void*)));
	if (!table->slots)
	{
		delete table;
		return 0;
	}
	table->capacity = capacity;
	table->highestId = 0;
	return table;
}

int ryIdTableDestroy(SRyIdTable* table)
{
	if (table)
	{
		std::free(table->slots);
		delete table;
	}
	return 0;
}

int ryIdTableAdd(SRyIdTable* table, int id, void* object)
{
	if (!checkId(table, id))
		return -1;
	// A duplicate ID is refused without overwriting the stored pointer.
	if (table->slots[id])
	{
		ryIdTableFormatError("id %d already exist", id);
		return -1;
	}
	// A null object leaves the slot free but still counts for highestId.
	table->slots[id] = object;
	if (id > table->highestId)
		table->highestId = id;
	return 0;
}

void* ryIdTableGet(SRyIdTable* table, int id)
{
	if (!checkId(table, id))
		return 0;
	return table->slots[id];
}

int ryIdTableRemove(SRyIdTable* table, int id)
{
	if (!checkId(table, id))
		return -1;
	if (!table->slots[id])
	{
		ryIdTableFormatError("id %d does not exist", id);
		return -1;
	}
	// highestId is left unchanged.
	table->slots[id] = 0;
	return 0;
}

const char* ryIdTableGetError()
{
	return IdTableError;
}

void ryIdTableFormatError(const char* format, ...)
{
	char text[sizeof(IdTableError)];
	va_list args;
	va_start(args, format);
	// A formatting failure leaves an empty message.
	if (std::vsnprintf(text, sizeof(text), format, args) < 0)
		text[0] = 0;
	va_end(args);
	// Formatting into a local buffer first means an argument may be the buffer's own current text.
	// The copy stops after the terminator, which fits because both buffers have the same size.
	for (size_t i = 0; i < sizeof(text); ++i)
		if (!(IdTableError[i] = text[i]))
			break;
}
