// The script run mode's entry.
#include "RyRunModes.h"

#include "RyLog.h"

int ryRunScriptFile(const char* path, int argument)
{
	// The script runner is not part of this build yet: refuse clearly rather than end silently.
	ryErrorBox("Script files cannot be run by this build of the engine: '%s'", path ? path : "");
	return -1;
}
