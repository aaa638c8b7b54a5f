// "Crossed this frame": the test behind the time functions of conditions and the commands that
// run once at a given time.
#ifndef RY_CMD_TIME_CROSSED_H_INCLUDED
#define RY_CMD_TIME_CROSSED_H_INCLUDED

#include "SRyCmdConditionScope.h"

//! True when the step from previous to current passed over at (either way: time may run
//! backwards), or when a forced transition is on and at has been reached. Compared in f32.
bool isTimeCrossed(irr::f32 at, irr::f32 previous, irr::f32 current, bool transitionForced);

//! The three clocks, each as (previous, current) for the frame.
bool isSceneTimeCrossed(const SRyCmdFrameTimes& times, irr::f32 atSeconds);
bool isAbsoluteTimeCrossed(const SRyCmdFrameTimes& times, irr::f32 atSeconds);
bool isFrameCrossed(const SRyCmdFrameTimes& times, irr::f32 atFrame);

#endif
