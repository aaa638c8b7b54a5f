/*
 * Builds the launcher's list of display modes from SDL2's first display. ryListDisplayModes and
 * ryDesktopDisplayMode each start SDL's video subsystem through SVideoScope for the length of the
 * call, and stop it when the scope ends. ryListDisplayModes collects the raw modes and passes them
 * to ryKeepDisplayModes. That function drops shallow and duplicate modes, adds fallbacks when none
 * remain, and sorts with ryCompareDisplayModes.
 */
#include "RyDisplayModes.h"

#include "RyDisplay.h"

#include <SDL.h>
#include <cstdlib>
#include <vector>

namespace
{

// SDL names 32-bit modes (XRGB8888) as 24 bits per pixel; the bytes per pixel tell the depth
// the screen really stores.
irr::s32 bitsOf(Uint32 format)
{
	// An XRGB8888 mode has 4 bytes per pixel, so it gives 32.
	return static_cast<irr::s32>(SDL_BYTESPERPIXEL(format)) * 8;
}

// Holds SDL's video part for the length of one look at the display.
struct SVideoScope
{
	bool up = false;
	SVideoScope()
	{
		// up stays false without a display or when init fails, and the destructor quits only a
		// subsystem this scope started.
		up = ryHasDisplay() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
	}
	~SVideoScope()
	{
		if (up)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}
};

} // namespace

int ryCompareDisplayModes(const void* a, const void* b)
{
	const SRyDisplayMode& x = *static_cast<const SRyDisplayMode*>(a);
	const SRyDisplayMode& y = *static_cast<const SRyDisplayMode*>(b);
	if (x.width != y.width)
		return x.width < y.width ? -1 : 1;
	if (x.height != y.height)
		return x.height < y.height ? -1 : 1;
	if (x.bitsPerPixel != y.bitsPerPixel)
		return x.bitsPerPixel < y.bitsPerPixel ? -1 : 1;
	if (x.frequency != y.frequency)
		return x.frequency < y.frequency ? -1 : 1;
	return 0;
}

void ryKeepDisplayModes(SRyDisplayModeList* list, const SRyDisplayMode* modes, int count)
{
	list->count = 0;
	for (int i = 0; i < count && list->count < RY_MAX_DISPLAY_MODES; ++i)
	{
		const SRyDisplayMode& mode = modes[i];
		if (mode.bitsPerPixel < 32)
			continue;
		bool known = false;
		// Duplicates ignore the frequency: when 1920 x 1080 x 32 appears at both 60 and 144, only
		// the first one seen is kept.
		for (int k = 0; k < list->count && !known; ++k)
			known = list->modes[k].width == mode.width && list->modes[k].height == mode.height &&
			        list->modes[k].bitsPerPixel == mode.bitsPerPixel;
		if (!known)
			list->modes[list->count++] = mode;
	}
	// This also covers SDL being unavailable, because the list then receives no modes at all.
	if (list->count == 0)
	{
		const SRyDisplayMode fallback[] = {{640, 360, 32, 0}, {640, 480, 32, 0}, {1280, 720, 32, 0}, {1920, 1080, 32, 0}};
		for (const SRyDisplayMode& mode : fallback)
			list->modes[list->count++] = mode;
	}
	std::qsort(list->modes, static_cast<size_t>(list->count), sizeof(SRyDisplayMode), ryCompareDisplayModes);
}

void ryListDisplayModes(SRyDisplayModeList* list)
{
	std::vector<SRyDisplayMode> found;
	SVideoScope video;
	if (video.up)
	{
		const int count = SDL_GetNumDisplayModes(0);
		for (int i = 0; i < count; ++i)
		{
			SDL_DisplayMode mode;
			// Stops at the first index SDL cannot report and keeps the modes gathered before it.
			if (SDL_GetDisplayMode(0, i, &mode) != 0)
				break;
			found.push_back({mode.w, mode.h, bitsOf(mode.format), mode.refresh_rate});
		}
	}
	ryKeepDisplayModes(list, found.data(), static_cast<int>(found.size()));
}

bool ryDesktopDisplayMode(SRyDisplayMode* mode)
{
	SVideoScope video;
	SDL_DisplayMode desktop;
	if (!video.up || SDL_GetDesktopDisplayMode(0, &desktop) != 0)
		return false;
	*mode = {desktop.w, desktop.h, bitsOf(desktop.format), desktop.refresh_rate};
	return true;
}
