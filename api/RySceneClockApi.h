// The scene clock the engine scene manager keeps for time binds, and the camera-cut mark.
#ifndef RY_SCENE_CLOCK_API_H_INCLUDED
#define RY_SCENE_CLOCK_API_H_INCLUDED

#include <irrTypes.h>

void rySetSceneFrameRate(irr::f32 framesPerSecond);
void rySetSceneStartTime(irr::u32 ms);
void rySetSceneTime(irr::u32 ms);
//! The next frame does not reproject from the previous one (a scene was just shown).
void ryMarkCameraTransition();

#endif
