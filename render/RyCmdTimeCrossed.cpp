/*
 * Decides whether a moment was passed between the previous and the current frame. The three
 * wrappers turn millisecond clocks into scene seconds, absolute seconds (scene time plus the
 * scene's start time) or frame numbers, then share isTimeCrossed.
 */
#include "RyCmdTimeCrossed.h"

using namespace irr;

bool isTimeCrossed(f32 at, f32 previous, f32 current, bool transitionForced)
{
	const f32 low = previous < current ? previous : current;
	const f32 high = previous < current ? current : previous;
	// The range is half-open: with previous 1.0 and current 2.0, an at of 1.0 is crossed now and
	// 2.0 is not. When previous equals current the range is empty and only the forced case can
	// hold.
	if (low <= at && at < high)
		return true;
	return transitionForced && at <= current;
}

namespace
{
f64 absoluteSeconds(u32 sceneTime, u32 startTime)
{
	// startTime is converted to f64 before the addition, so the u32 sum cannot wrap.
	return (static_cast<f64>(sceneTime) + startTime) / 1000.0;
}
} // namespace

bool isSceneTimeCrossed(const SRyCmdFrameTimes& times, f32 atSeconds)
{
	return isTimeCrossed(atSeconds, static_cast<f32>(times.PrevSceneTime / 1000.0),
		static_cast<f32>(times.SceneTime / 1000.0), times.TransitionForced);
}

bool isAbsoluteTimeCrossed(const SRyCmdFrameTimes& times, f32 atSeconds)
{
	return isTimeCrossed(atSeconds, static_cast<f32>(absoluteSeconds(times.PrevSceneTime, times.SceneStartTime)),
		static_cast<f32>(absoluteSeconds(times.SceneTime, times.SceneStartTime)), times.TransitionForced);
}

bool isFrameCrossed(const SRyCmdFrameTimes& times, f32 atFrame)
{
	return isTimeCrossed(atFrame,
		static_cast<f32>(times.FrameRate * absoluteSeconds(times.PrevSceneTime, times.SceneStartTime)),
		static_cast<f32>(times.FrameRate * absoluteSeconds(times.SceneTime, times.SceneStartTime)),
		times.TransitionForced);
}
