/*
 * Holds the one installed scene-services table: null until set, replaced by each set.
 */
#include "RySceneServices.h"

namespace
{
const SRySceneServices* Installed = 0;
}

void rySetSceneServices(const SRySceneServices* services)
{
	Installed = services;
}

const SRySceneServices* ryGetSceneServices()
{
	return Installed;
}
