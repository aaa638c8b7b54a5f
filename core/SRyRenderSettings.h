// The renderer-wide settings the advanced renderer context carries: the frame cycle copies the
// engine's post settings into them before every frame, and the renderers, the post chain and
// the semantic map read them.
#ifndef S_RY_RENDER_SETTINGS_H_INCLUDED
#define S_RY_RENDER_SETTINGS_H_INCLUDED

#include <irrTypes.h>

struct SRyRenderSettings
{
	bool DofEnabled = false;
	irr::f32 FocalDistance = 0.f;
	irr::f32 FStop = 0.f;
	//! Used as a switch: nonzero selects the artist depth of field with its focal range, 0 the
	//! physical one.
	irr::f32 DofArtist = 0.f;
	irr::f32 DofFocalRangeMin = 0.f;
	irr::f32 DofFocalRangeMax = 0.f;
	irr::f32 DofFocalRangeFocused = 0.f;
	irr::f32 DofRadiusScale = 0.f;
	bool GlowEnabled = false;
	//! The glow runs only when this is not 0.
	irr::f32 GlowIntensity = 0.f;
	irr::f32 GlowRadius = 0.f;
	irr::f32 GlowSurfaceIntensity = 1.f;
	bool LightStreakEnabled = false;
	bool BloomEnabled = false;
	irr::f32 BloomThreshold = 0.f;
	irr::f32 BloomIntensity = 0.f;
	//! Carried from the scene; no renderer reads them.
	bool SsaoEnabled = false;
	irr::u32 SsaoParams[4] = { 0, 0, 0, 0 };
	bool ShadowsEnabled = false;
	irr::f32 ShadowEpsilon = 0.f;
	//! Carried from the engine context; not read.
	bool ExtraEnabled = false;
	irr::u32 ExtraParams[3] = { 0, 0, 0 };
	bool GammaEnabled = false;
	//! 1: temporal antialias at the end of the frame, 2: before the glow.
	irr::s32 AntialiasLocation = 1;
	//! Set by the frame cycle's velocity-output operation, not by the per-frame copy.
	bool VelocitySolid = false;
	bool VelocityTransparent = false;
	//! Set while a frame renders into a texture; depth of field, glow, streaks and gamma are
	//! then off.
	bool RenderToTarget = false;
};

#endif
