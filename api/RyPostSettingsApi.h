// The post-effect settings scripts and scenes set: fields of the engine context's render
// settings block, which the frame cycle hands to the renderer before every frame. Each setter
// fills its fields in the order of its arguments.
#ifndef RY_POST_SETTINGS_API_H_INCLUDED
#define RY_POST_SETTINGS_API_H_INCLUDED

#include <irrTypes.h>

void rySetViewerColorSpace(irr::s32 gammaEnabled);
void rySetGlowSettings(irr::s32 enabled, irr::f32 intensity, irr::f32 radius, irr::f32 surfaceIntensity);
void rySetBloomEnable(irr::s32 enabled);
void rySetBloomSettings(irr::f32 threshold, irr::f32 intensity);
void rySetStreakEnable(irr::s32 enabled);
//! The angle in degrees.
void rySetStreakSettings(irr::f32 threshold, irr::f32 intensity, irr::f32 tintRed, irr::f32 tintGreen,
	irr::f32 tintBlue, irr::f32 attenuation, irr::f32 angle);
void rySetSsaoEnable(irr::s32 enabled);
void rySetSsaoSettings(irr::f32 distanceReach, irr::f32 maxDepthDecline, irr::f32 depthAliasingEpsilon,
	irr::f32 outputMultiplier);
void rySetShadowEnable(irr::s32 enabled);
void rySetShadowEpsilon(irr::f32 epsilon);
void rySetAntialiasSettings(irr::s32 jitter, irr::s32 location, irr::s32 mode, irr::s32 blending,
	irr::s32 blendWeight, irr::s32 velocityLimitEnabled, irr::f32 velocityLimit);

//! The depth-of-field, advanced depth-of-field and stereo camera values of the block.
void rySetCameraDOF(irr::s32 enabled, irr::f32 focalDistance, irr::f32 fStop);
void rySetCameraAdvancedDOF(irr::s32 enabled, irr::f32 rangeMin, irr::f32 rangeMax, irr::f32 rangeFocused,
	irr::f32 radiusScale);
void rySetCameraStereo(irr::s32 enabled, irr::f32 separation, irr::s32 useConvergencePoint,
	irr::f32 convergencePoint);

#endif
