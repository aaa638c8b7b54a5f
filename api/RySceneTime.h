// Scene time: from a slot's milliseconds to the curve parameter and the scene frame, and the
// scene's timeline figures (frame rate, length, music offset, start time, render times).
// Every float is clamped before it becomes an integer, so degenerate scenes (no frame step, a
// frame rate of 0) answer finite values.
#ifndef RY_SCENE_TIME_H_INCLUDED
#define RY_SCENE_TIME_H_INCLUDED

#include "RySceneDesc.h"

//! Camera shaders a slot keeps a shown flag for; every loop over a slot's camera shaders stops here.
const int RY_SCENE_MAX_CAMERA_SHADERS = 20;
//! Scene rotations are radians, the engine takes degrees.
const float RY_SCENE_DEGREES_PER_RADIAN = 57.295776f;

//! A slot's time as the items sample it.
struct SRySceneTime
{
	//! Curve parameter: sample i of a curve sits at t = i.
	f32 t;
	//! Scene frame, for frame windows, particle start frames and mesh frames.
	f32 f;
};

//! A float truncated towards zero into [low, high]; NaN gives 0 (clamped into the range).
s32 ryClampToInt(double value, s32 low, s32 high);

//! The scene's frame step; a scene without one (or with 0) is animated with step 1.
s32 rySceneFrameStep(const SRySceneDesc* desc);
//! Whether the scene lacks a usable frame step (the load warns once).
int rySceneFrameStepMissing(const SRySceneDesc* desc);
//! t = (ms / 1000) x fps / frameStep and f = fps x ms / 1000 + frameStart.
SRySceneTime rySceneTimeAt(const SRySceneDesc* desc, s32 ms);

//! framesPerSecond truncated.
s32 rySceneDescFps(const SRySceneDesc* desc);
//! 1 when frameEnd - frameStart > 2.
int rySceneDescIsAnimated(const SRySceneDesc* desc);
//! (frameEnd - frameStart) x 1000 / fps in ms, fps truncated; 0 when that fps is 0.
s32 rySceneDescAnimTimeEnd(const SRySceneDesc* desc);
//! (frameStart / fps - "audioStartTime") x 1000 in ms, truncated; 0 with fps 0.
s32 rySceneDescMusicOffset(const SRySceneDesc* desc);
//! The engine scene's start time: frameStart x 1000 / fps ms; 0 with fps 0.
uint32_t rySceneDescStartTimeMs(const SRySceneDesc* desc);
//! A timeline time in seconds (frame / fps, as cube maps and probes give their render time) as
//! milliseconds since the scene's start: (seconds - frameStart / fps) x 1000; 0 with fps 0.
s32 rySceneTimelineMs(const SRySceneDesc* desc, float seconds);

//! Whether animating at ms resets the slot's FX emitters: ms < 1 and ms differs from the last
//! animated time. A slot's last time starts at -1, so its first animation at 0 resets them.
int rySceneResetsFxEmitters(s32 ms, s32 lastMs);
//! The load hook's percentage before object `index` of `count`: 100 x index / count.
int rySceneLoadPercent(int index, int count);

#endif
