// Display values asked for by the setup file, the launcher or the command line.
#ifndef RY_SCREEN_MODE_H_INCLUDED
#define RY_SCREEN_MODE_H_INCLUDED

#include <irrTypes.h>

//! Twelve words; -1 = not given. A later source overrides an earlier one only where it is not -1.
struct SRyScreenMode
{
	irr::s32 width = -1;
	irr::s32 height = -1;
	irr::s32 windowed = -1;
	irr::s32 x = -1;
	irr::s32 y = -1;
	irr::s32 bitsPerPixel = -1;
	irr::s32 vsync = -1;
	irr::s32 fps = -1;
	irr::s32 antialias = -1;
	irr::s32 shaders = -1;
	irr::s32 stereo = -1;
	irr::s32 centred = -1;
};

#endif
