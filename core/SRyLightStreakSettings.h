// The light streaks' settings, copied from the engine's post settings before each frame.
#ifndef S_RY_LIGHT_STREAK_SETTINGS_H_INCLUDED
#define S_RY_LIGHT_STREAK_SETTINGS_H_INCLUDED

#include <irrTypes.h>

struct SRyLightStreakSettings
{
	irr::f32 Threshold = 0.f;
	irr::f32 Intensity = 1.8f;
	//! Degrees.
	irr::f32 Angle = 0.f;
	//! Red, green, blue and alpha; alpha is always 1.
	irr::f32 Tint[4] = { 0.f, 0.5f, 1.f, 1.f };
	irr::f32 Attenuation = 0.5f;
};

#endif
