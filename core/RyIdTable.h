// Fixed-capacity tables that map caller-chosen integer IDs to object pointers. The tables never
// own their objects; every refusal leaves an explanation in one shared message buffer.
#ifndef RY_ID_TABLE_H_INCLUDED
#define RY_ID_TABLE_H_INCLUDED

#include "RyLog.h"

struct SRyIdTable
{
	int capacity;
	//! Highest ID ever stored; never lowered.
	int highestId;
	void** slots;
};

//! Null for a capacity below 1, or when the memory cannot be had.
SRyIdTable* ryIdTableCreate(int capacity);
//! Frees the table, not the objects it holds. 0.
int ryIdTableDestroy(SRyIdTable* table);
//! 0 when stored; -1 with the reason in the message buffer.
int ryIdTableAdd(SRyIdTable* table, int id, void* object);
//! The stored pointer; null for a free slot (message buffer untouched) or a refused ID.
void* ryIdTableGet(SRyIdTable* table, int id);
//! 0 when the slot was cleared (the object is not freed); -1 with the reason.
int ryIdTableRemove(SRyIdTable* table, int id);
//! The text of the most recent refusal (at most 1022 characters).
const char* ryIdTableGetError();
void ryIdTableFormatError(const char* format, ...) RY_PRINTF_LIKE(1, 2);

#endif
