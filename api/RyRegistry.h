// What every family of the flat C API shares over its ID table: the look-up that reports a free
// ID, the registration that reports a refused one, and the messages both give. Messages name the
// family the way the scripts see it ("Object ID 5 does not exist. id 5 does not exist").
#ifndef RY_REGISTRY_H_INCLUDED
#define RY_REGISTRY_H_INCLUDED

struct SRyIdTable;

//! Empties the ID table's message. The table writes nothing for a free slot in range, so a
//! caller that appends the table's text would otherwise repeat an older refusal.
void ryClearIdTableError();

//! The entry under the ID, or null for a free or refused ID, without any report. A missing
//! table (the engine is down) counts as free.
void* ryRegistryFind(SRyIdTable* table, int id);

//! The entry under the ID. A free or refused ID stores "<family> ID %d does not exist. %s"
//! (the ID table's text, empty for a free slot in range) as the pending last error with the
//! code, and answers null. Without a table (the engine is down) the table's own "no table"
//! text is used.
void* ryRegistryGet(SRyIdTable* table, int id, const char* family, int code = 1);

//! Stores "<family> ID %d does not exist. %s" with the table's current text, for callers that
//! have looked the ID up themselves.
void ryReportMissingId(const char* family, int id, int code = 1);

//! Registers the entry under the ID; true when stored. A refusal stores
//! "invalid <family> ID %d : %s" with the ID table's text and the code, and answers false;
//! the caller still owns the entry. A null entry is refused as well (the table would keep the
//! slot free).
bool ryRegistryAdd(SRyIdTable* table, int id, void* entry, const char* family, int code);

//! Clears the slot; the entry is not freed. Silent for a free or refused ID.
void ryRegistryRemove(SRyIdTable* table, int id);

//! The highest ID that may be in use, or -1 without a table.
int ryRegistryHighestId(SRyIdTable* table);

#endif
