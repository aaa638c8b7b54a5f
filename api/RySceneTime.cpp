// Scene time and the timeline figures of a scene description.
#include "RySceneTime.h"

#include <cmath>
#include <cstdint>

// NaN fails both comparisons below and would reach the cast, so it becomes 0 first and is then
// clamped; clamped into [5, 9] it gives 5.
s32 ryClampToInt(double value, s32 low, s32 high)
{
	if (std::isnan(value))
		value = 0.0;
	// The bounds are compared as doubles before any cast, so an out-of-range value never reaches
	// the conversion: 3e9 into the s32 range gives INT32_MAX, and 7.9 gives 7.
	if (value <= static_cast<double>(low))
		return low;
	if (value >= static_cast<double>(high))
		return high;
	return static_cast<s32>(value);
}

s32 rySceneFrameStep(const SRySceneDesc* desc)
{
	return rySceneFrameStepMissing(desc) ? 1 : desc->frameStep;
}

int rySceneFrameStepMissing(const SRySceneDesc* desc)
{
	return !desc || desc->frameStep == 0;
}

SRySceneTime rySceneTimeAt(const SRySceneDesc* desc, s32 ms)
{
	SRySceneTime time = { 0.f, 0.f };
	if (!desc)
		return time;
	const f32 fps = desc->framesPerSecond;
	// With ms 1500, fps 30 and frame step 2, t = 1.5 x 30 / 2 = 22.5 and f = 45 + frameStart.
	time.t = (static_cast<f32>(ms) / 1000.f) * fps / static_cast<f32>(rySceneFrameStep(desc));
	time.f = fps * static_cast<f32>(ms) / 1000.f + static_cast<f32>(desc->frameStart);
	return time;
}

s32 rySceneDescFps(const SRySceneDesc* desc)
{
	return desc ? ryClampToInt(desc->framesPerSecond, INT32_MIN, INT32_MAX) : 0;
}

int rySceneDescIsAnimated(const SRySceneDesc* desc)
{
	// The difference is taken in 64 bits, so extreme frame numbers cannot overflow it.
	return desc && static_cast<int64_t>(desc->frameEnd) - desc->frameStart > 2;
}

s32 rySceneDescAnimTimeEnd(const SRySceneDesc* desc)
{
	const s32 fps = rySceneDescFps(desc);
	if (fps == 0)
		return 0;
	const int64_t span = static_cast<int64_t>(desc->frameEnd) - desc->frameStart;
	// With frames 0 to 90 and an fps of 29.97 truncated to 29, the result is 90000 / 29 = 3103 ms;
	// the 64-bit product keeps span x 1000 from overflowing.
	return ryClampToInt(static_cast<double>(span * 1000 / fps), INT32_MIN, INT32_MAX);
}

s32 rySceneDescMusicOffset(const SRySceneDesc* desc)
{
	if (!desc || desc->framesPerSecond == 0.f)
		return 0;
	const f32 audioStart = RF_GetFloat(desc->audioStartTime, 0);
	const f32 offset = (static_cast<f32>(desc->frameStart) / desc->framesPerSecond - audioStart) * 1000.f;
	return ryClampToInt(offset, INT32_MIN, INT32_MAX);
}

uint32_t rySceneDescStartTimeMs(const SRySceneDesc* desc)
{
	if (!desc || desc->framesPerSecond == 0.f)
		return 0;
	const double ms = static_cast<f32>(desc->frameStart) * 1000.f / desc->framesPerSecond;
	// This test also turns a NaN or a negative start into 0.
	if (!(ms > 0.0))
		return 0;
	return ms >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(ms);
}

s32 rySceneTimelineMs(const SRySceneDesc* desc, float seconds)
{
	if (!desc || desc->framesPerSecond == 0.f)
		return 0;
	const f32 ms = (seconds - static_cast<f32>(desc->frameStart) / desc->framesPerSecond) * 1000.f;
	return ryClampToInt(ms, INT32_MIN, INT32_MAX);
}

int rySceneResetsFxEmitters(s32 ms, s32 lastMs)
{
	// Negative times count as below 1 as well.
	return ms < 1 && ms != lastMs;
}

int rySceneLoadPercent(int index, int count)
{
	if (count <= 0)
		return 0;
	// Index 3 of 8 gives 37; the 64-bit product keeps 100 x index from overflowing.
	return static_cast<int>(100 * static_cast<int64_t>(index) / count);
}
