/*
 * Looks up a run-time effect by ID and never reports an error.
 */
#include "RyEffectRegistry.h"

#include "RyEngineContext.h"
#include "RyIdTable.h"

IRyEffect* ryGetEffect(int effectId)
{
	SRyEngineContext* context = ryGetEngineContext();
	// The table is null while the engine is down, because the context is zeroed then.
	if (!context->effects)
		return nullptr;
	SRyEffectEntry* entry = static_cast<SRyEffectEntry*>(ryIdTableGet(context->effects, effectId));
	return entry ? entry->Effect : nullptr;
}
