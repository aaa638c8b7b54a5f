// The morphological and temporal antialias settings, copied from the engine's post settings
// before each frame; a frame into a texture runs with neither jitter nor blending.
#ifndef S_RY_ANTIALIAS_SETTINGS_H_INCLUDED
#define S_RY_ANTIALIAS_SETTINGS_H_INCLUDED

#include <irrTypes.h>

struct SRyAntialiasSettings
{
	//! 1 runs the morphological antialias.
	irr::s32 Smaa = 1;
	//! Sub-pixel pattern: 0 none, 1 two samples, 2 four, 3 eight, any other value random.
	irr::s32 Jitter = 0;
	//! Temporal blend: 0 none, 2 camera reprojection, 3 velocity buffer, any other value plain.
	irr::s32 Blending = 0;
	//! Weight of the current frame.
	irr::s32 BlendWeight = 0;
	//! Use the velocity-limit variants, with VLimit as their "VLimit" parameter.
	bool VLimitEnabled = false;
	irr::f32 VLimit = 0.f;
};

#endif
