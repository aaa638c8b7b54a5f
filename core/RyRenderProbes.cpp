/*
 * Stores one render-probes maker, null until rySetRenderProbesMaker installs one.
 */
#include "IRyRenderProbes.h"

namespace
{
RyRenderProbesMaker Maker = nullptr;
}

void rySetRenderProbesMaker(RyRenderProbesMaker maker)
{
	Maker = maker;
}

RyRenderProbesMaker ryGetRenderProbesMaker()
{
	return Maker;
}
