/*
 * Keeps the IDs of the enabled camera effects in one static array and turns them into effect
 * pointers through the engine's camera shader table when asked.
 */
#include "RyActiveCameraEffects.h"

#include "RyEngineContext.h"
#include "RyIdTable.h"
#include "RyLog.h"

using namespace irr;

namespace
{
const u32 InitialRoom = 100;

core::array<s32>& activeIds()
{
	static core::array<s32> Ids(InitialRoom);
	return Ids;
}
} // namespace

void ryAddActiveCameraEffect(int id)
{
	// Duplicates are not checked: an ID added twice is listed twice and needs two removals.
	activeIds().push_back(id);
}

void ryRemoveActiveCameraEffect(int id)
{
	core::array<s32>& ids = activeIds();
	for (u32 i = 0; i < ids.size(); ++i)
	{
		if (ids[i] == id)
		{
			// erase moves the later IDs down, so the order of the others holds.
			ids.erase(i);
			return;
		}
	}
	ryErrorBox("remove enabled FAILED to find ID=%d in enabled list", id);
}

void ryGetActiveCameraEffects(core::array<IRyEffect*>& effects)
{
	effects.set_used(0);
	core::array<s32>& ids = activeIds();
	// Sorting in place means the effects come out in ascending ID order, and the IDs returned by
	// ryGetActiveCameraEffectIds are sorted too after this call.
	ids.sort();
	SRyIdTable* table = ryGetEngineContext()->cameraShaders;
	if (!table)
		return;
	for (u32 i = 0; i < ids.size(); ++i)
	{
		const SRyCameraEffectEntry* entry = static_cast<const SRyCameraEffectEntry*>(ryIdTableGet(table, ids[i]));
		// IDs with no entry or no effect are skipped, so the result may be shorter than the ID
		// list.
		if (entry && entry->Effect)
			effects.push_back(entry->Effect);
	}
}

const core::array<s32>& ryGetActiveCameraEffectIds()
{
	return activeIds();
}

void ryClearActiveCameraEffects()
{
	activeIds().clear();
}
