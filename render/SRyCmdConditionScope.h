// What the "#IF " conditions of one renderer read: four variables and the figures of the frame
// that the time functions compare.
#ifndef S_RY_CMD_CONDITION_SCOPE_H_INCLUDED
#define S_RY_CMD_CONDITION_SCOPE_H_INCLUDED

#include <irrTypes.h>

//! The frame's clock as the time functions see it, filled from the scene manager and the
//! last-frame information before conditions are evaluated.
struct SRyCmdFrameTimes
{
	//! Milliseconds since the scene started, this frame and the previous displayed frame.
	irr::u32 SceneTime = 0;
	irr::u32 PrevSceneTime = 0;
	//! Milliseconds at which the scene started.
	irr::u32 SceneStartTime = 0;
	irr::f32 FrameRate = 0.f;
	//! A camera transition is forced: every time already reached counts as crossed.
	bool TransitionForced = false;
};

//! Compiled conditions hold the addresses of these members, so a scope must outlive them and
//! never move (the renderer owns one for all its commands).
struct SRyCmdConditionScope
{
	// The variables, named "baking", "time", "timeabs" and "frame" in conditions.
	irr::f64 Baking = 0.0;
	irr::f64 Time = 0.0;
	irr::f64 TimeAbs = 0.0;
	irr::f64 Frame = 0.0;
	//! Read by "attime", "attimeabs" and "atframe".
	SRyCmdFrameTimes Times;

	//! Sets the variables and the time functions' figures for one frame; baking is true when the
	//! frame renders into a texture.
	void setFrame(const SRyCmdFrameTimes& times, bool baking)
	{
		Times = times;
		Baking = baking ? 1.0 : 0.0;
		Time = times.SceneTime / 1000.0;
		TimeAbs = (static_cast<irr::f64>(times.SceneStartTime) + times.SceneTime) / 1000.0;
		Frame = times.FrameRate * TimeAbs;
	}
};

#endif
