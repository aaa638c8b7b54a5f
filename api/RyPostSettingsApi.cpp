/*
 * Flat setters for the post-processing and camera values of the render settings block in the
 * engine context. Each function looks the block up again through settings() and stores its
 * arguments exactly as given, with no range checks, clamping or conversion. Whatever reads the
 * block later sees these values as written. Integer flags are stored raw, so a value such as 2
 * stays 2 and is not folded to 1.
 */
#include "RyPostSettingsApi.h"

#include "RyEngineContext.h"

using namespace irr;

namespace
{
// Written also while the engine is down: the block lives in the context, which system start
// zeroes, so values set before a start are not kept.
SRyEngineRenderSettings& settings()
{
	// Called again by every setter instead of being cached, so each write goes to the block the
	// context holds at that moment.
	return ryGetEngineContext()->renderSettings;
}
} // namespace

void rySetViewerColorSpace(s32 gammaEnabled)
{
	settings().gammaEnabled = gammaEnabled;
}

void rySetGlowSettings(s32 enabled, f32 intensity, f32 radius, f32 surfaceIntensity)
{
	// A single look-up for all four glow fields, so they are written to the same block.
	SRyEngineRenderSettings& s = settings();
	s.glowEnabled = enabled;
	s.glowIntensity = intensity;
	s.glowRadius = radius;
	s.glowSurfaceIntensity = surfaceIntensity;
}

void rySetBloomEnable(s32 enabled)
{
	settings().bloomEnabled = enabled;
}

void rySetBloomSettings(f32 threshold, f32 intensity)
{
	// settings() is called twice, but nothing between the two calls changes the context, so both
	// values reach the same block.
	settings().bloomThreshold = threshold;
	settings().bloomIntensity = intensity;
}

void rySetStreakEnable(s32 enabled)
{
	settings().lightStreakEnabled = enabled;
}

void rySetStreakSettings(f32 threshold, f32 intensity, f32 tintRed, f32 tintGreen, f32 tintBlue, f32 attenuation,
	f32 angle)
{
	// The sixth argument is stored as attenuation and the seventh as angle, so callers must pass
	// attenuation before angle.
	SRyEngineRenderSettings& s = settings();
	s.lightStreakThreshold = threshold;
	s.lightStreakIntensity = intensity;
	s.lightStreakTintRed = tintRed;
	s.lightStreakTintGreen = tintGreen;
	s.lightStreakTintBlue = tintBlue;
	s.lightStreakAngle = angle;
	s.lightStreakAttenuation = attenuation;
}

void rySetSsaoEnable(s32 enabled)
{
	settings().ssaoEnabled = enabled;
}

void rySetSsaoSettings(f32 distanceReach, f32 maxDepthDecline, f32 depthAliasingEpsilon, f32 outputMultiplier)
{
	SRyEngineRenderSettings& s = settings();
	s.ssaoDistanceReach = distanceReach;
	s.ssaoMaxDepthDecline = maxDepthDecline;
	s.ssaoDepthAliasingEpsilon = depthAliasingEpsilon;
	s.ssaoOutputMultiplier = outputMultiplier;
}

void rySetShadowEnable(s32 enabled)
{
	settings().shadowsEnabled = enabled;
}

void rySetShadowEpsilon(f32 epsilon)
{
	settings().shadowEpsilon = epsilon;
}

void rySetAntialiasSettings(s32 jitter, s32 location, s32 mode, s32 blending, s32 blendWeight,
	s32 velocityLimitEnabled, f32 velocityLimit)
{
	// All seven values are stored raw; the integer location, mode and blending codes are not
	// checked against any allowed set here.
	SRyEngineRenderSettings& s = settings();
	s.antialiasJitter = jitter;
	s.antialiasLocation = location;
	s.antialiasMode = mode;
	s.antialiasBlending = blending;
	s.antialiasBlendWeight = blendWeight;
	s.antialiasVLimitEnabled = velocityLimitEnabled;
	s.antialiasVLimit = velocityLimit;
}

void rySetCameraDOF(s32 enabled, f32 focalDistance, f32 fStop)
{
	// Only the basic depth-of-field fields are written; the advanced flag and ranges set by
	// rySetCameraAdvancedDOF stay as they were, so both flags can be on at once.
	SRyEngineRenderSettings& s = settings();
	s.dofEnabled = enabled;
	s.focalDistance = focalDistance;
	s.fStop = fStop;
}

void rySetCameraAdvancedDOF(s32 enabled, f32 rangeMin, f32 rangeMax, f32 rangeFocused, f32 radiusScale)
{
	SRyEngineRenderSettings& s = settings();
	s.dofAdvancedEnabled = enabled;
	s.dofRangeMin = rangeMin;
	s.dofRangeMax = rangeMax;
	s.dofRangeFocused = rangeFocused;
	s.dofRadiusScale = radiusScale;
}

void rySetCameraStereo(s32 enabled, f32 separation, s32 useConvergencePoint, f32 convergencePoint)
{
	// The convergence point is stored even when useConvergencePoint is 0.
	SRyEngineRenderSettings& s = settings();
	s.stereoEnabled = enabled;
	s.stereoSeparation = separation;
	s.stereoUseConvergencePoint = useConvergencePoint;
	s.stereoConvergencePoint = convergencePoint;
}
