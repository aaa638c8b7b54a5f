/*
 * Reports a display when DISPLAY or WAYLAND_DISPLAY is non-empty, unless RYNO_HEADLESS is exactly
 * "1".
 */
#include "RyDisplay.h"

#include <cstdlib>
#include <cstring>

static bool isSet(const char* name)
{
	const char* value = std::getenv(name);
	return value && value[0];
}

bool ryHasDisplay()
{
	const char* headless = std::getenv("RYNO_HEADLESS");
	if (headless && std::strcmp(headless, "1") == 0)
		return false;
	return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}
