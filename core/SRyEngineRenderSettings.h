// The engine's post-effect settings as the post-setting commands write them and the frame cycle
// copies them into the advanced renderer context before every frame. Switches count as on when
// nonzero. A plain record: the engine context that holds it is zeroed as a whole.
#ifndef S_RY_ENGINE_RENDER_SETTINGS_H_INCLUDED
#define S_RY_ENGINE_RENDER_SETTINGS_H_INCLUDED

#include <irrTypes.h>

struct SRyEngineRenderSettings
{
	//! The colour-space (gamma) switch.
	irr::s32 gammaEnabled;

	irr::s32 glowEnabled;
	irr::f32 glowIntensity;
	irr::f32 glowRadius;
	irr::f32 glowSurfaceIntensity;

	irr::s32 dofEnabled;
	irr::f32 focalDistance;
	irr::f32 fStop;

	irr::s32 dofAdvancedEnabled;
	irr::f32 dofRangeMin;
	irr::f32 dofRangeMax;
	irr::f32 dofRangeFocused;
	irr::f32 dofRadiusScale;

	irr::s32 lightStreakEnabled;
	irr::f32 lightStreakThreshold;
	irr::f32 lightStreakIntensity;
	irr::f32 lightStreakTintRed;
	irr::f32 lightStreakTintGreen;
	irr::f32 lightStreakTintBlue;
	//! Degrees.
	irr::f32 lightStreakAngle;
	irr::f32 lightStreakAttenuation;

	irr::s32 bloomEnabled;
	irr::f32 bloomThreshold;
	irr::f32 bloomIntensity;

	//! Ambient occlusion: carried to the renderer settings, read by no renderer.
	irr::s32 ssaoEnabled;
	irr::f32 ssaoDistanceReach;
	irr::f32 ssaoMaxDepthDecline;
	irr::f32 ssaoDepthAliasingEpsilon;
	irr::f32 ssaoOutputMultiplier;

	irr::s32 shadowsEnabled;
	irr::f32 shadowEpsilon;

	//! The stereo camera (written by the stereo camera command; not copied by the frame cycle).
	irr::s32 stereoEnabled;
	irr::f32 stereoSeparation;
	irr::s32 stereoUseConvergencePoint;
	irr::f32 stereoConvergencePoint;

	irr::s32 extraEnabled;
	irr::f32 extraParams[3];

	irr::s32 antialiasJitter;
	//! 1 at system start: temporal antialias at the end of the frame; 2 before the glow.
	irr::s32 antialiasLocation;
	//! 1 at system start.
	irr::s32 antialiasMode;
	irr::s32 antialiasBlending;
	irr::s32 antialiasBlendWeight;
	irr::s32 antialiasVLimitEnabled;
	irr::f32 antialiasVLimit;
};

#endif
