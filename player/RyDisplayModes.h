// The display modes the launcher offers.
#ifndef RY_DISPLAY_MODES_H_INCLUDED
#define RY_DISPLAY_MODES_H_INCLUDED

#include "RyScreenMode.h"

struct SRyDisplayMode
{
	irr::s32 width;
	irr::s32 height;
	irr::s32 bitsPerPixel;
	irr::s32 frequency;
};

const int RY_MAX_DISPLAY_MODES = 200;

//! The launcher's list, built anew for each dialog.
struct SRyDisplayModeList
{
	irr::s32 filled = 0;
	irr::s32 count = 0;
	SRyDisplayMode modes[RY_MAX_DISPLAY_MODES] = {};
	SRyScreenMode result;
};

//! Orders by width, then height, bits per pixel and frequency, each ascending (qsort style).
int ryCompareDisplayModes(const void* a, const void* b);

//! Keeps the modes of at least 32 bits per pixel, once per width, height and depth, at most 200;
//! none kept gives 640 x 360, 640 x 480, 1280 x 720 and 1920 x 1080 at 32 bits. Sorted.
void ryKeepDisplayModes(SRyDisplayModeList* list, const SRyDisplayMode* modes, int count);

//! The primary display's modes (SDL2); without video, the four fallback modes.
void ryListDisplayModes(SRyDisplayModeList* list);

//! The desktop's mode, false without video.
bool ryDesktopDisplayMode(SRyDisplayMode* mode);

#endif
