#include "RyEngineContext.h"

static SRyEngineContext EngineContext;

SRyEngineContext* ryGetEngineContext()
{
	return &EngineContext;
}
