// Scene time, the timeline figures and what the items take from their curves, on small scenes.
#include "RySceneNozzles.h"
#include "RySceneSampling.h"
#include "RySceneTime.h"
#include "SceneTextSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// A scene file from its "SceneInfo" lines and the rest of its "Scene" node.
ScenePtr loadScene(const std::string& info, const std::string& body = "")
{
	// Wraps the given lines in a minimal Scene node, so each case only spells out the keys it
	// tests. The whole text goes into the failure message, so a case that does not parse shows
	// exactly what was loaded.
	const std::string text = "{ Scene\n{ SceneInfo\n" + info + "\n}\n" + body + "\n}\n";
	ScenePtr desc = loadSceneText(text);
	// EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; callers
	// check the returned pointer themselves where it matters.
	EXPECT_NE(nullptr, desc.get()) << text;
	return desc;
}

float* firstFloat(const SRfNode* entry)
{
	// Reads the node's value as floats. The camera test uses this to overwrite the stored camera
	// index after loading, reaching values such as NaN and 1e30 directly.
	return static_cast<float*>(const_cast<SRfNode*>(entry)->value.data);
}

const float NaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(SceneTime, TimelineFiguresOfWorkedScenes)
{
	// Each case gives one SceneInfo text and the expected results of the five timeline queries
	// made on it.
	struct SCase
	{
		const char* name;
		const char* info;
		s32 animTimeEnd, musicOffset, fps;
		uint32_t startTimeMs;
		int animated;
	};
	const SCase cases[] = {
		{ "frames 0 to 250 at 25 fps", "frameEnd I4 250\nframesPerSecond FP 25", 10000, 0, 25, 0, 1 },
		{ "29.97 fps divides by 29", "frameEnd I4 250\nframesPerSecond FP 29.97", 8620, 0, 29, 0, 1 },
		{ "music starts 1.5 s into the timeline", "frameStart I4 50\nframeEnd I4 60\nframesPerSecond FP 25\naudioStartTime FP 1.5",
		  400, 500, 25, 2000, 1 },
		{ "music starting after the scene", "frameStart I4 25\nframeEnd I4 27\nframesPerSecond FP 25\naudioStartTime FP 3",
		  80, -2000, 25, 1000, 0 },
		{ "fps 0 answers 0 everywhere", "frameStart I4 50\nframeEnd I4 250\naudioStartTime FP 1.5", 0, 0, 0, 0, 1 },
		{ "fps below 1 truncates to 0", "frameEnd I4 250\nframesPerSecond FP 0.5", 0, 0, 0, 0, 1 },
		{ "a negative start has no start time", "frameStart I4 -10\nframeEnd I4 10\nframesPerSecond FP 10", 2000, -1000,
		  10, 0, 1 },
		{ "extreme frames stay in range", "frameStart I4 -2147483648\nframeEnd I4 2147483647\nframesPerSecond FP 1",
		  INT32_MAX, INT32_MIN, 1, 0, 1 },
	};
	// Every case loads its own scene, so the cases cannot affect each other.
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		ScenePtr desc = loadScene(c.info);
		ASSERT_TRUE(desc);
		// The end is the frame span divided by fps, in milliseconds. For example, 250 frames at 25
		// fps is 10000, and (60 - 50) / 25 = 0.4 s is 400. The extreme case spans 2^32 - 1 frames
		// and must clamp to INT32_MAX rather than wrap.
		EXPECT_EQ(c.animTimeEnd, rySceneDescAnimTimeEnd(desc.get()));
		// The offset is the start frame's time minus audioStartTime: 50 / 25 - 1.5 = 0.5 s gives
		// 500, 25 / 25 - 3 = -2 s gives -2000, and -10 / 10 - 0 gives -1000.
		EXPECT_EQ(c.musicOffset, rySceneDescMusicOffset(desc.get()));
		// Truncated, not rounded: 29.97 answers 29, so 250 / 29 s gives the 8620 above, and 0.5
		// answers 0. With fps 0 the other figures are expected to be 0 instead of coming from a
		// division by zero.
		EXPECT_EQ(c.fps, rySceneDescFps(desc.get()));
		// This result is unsigned, so a negative frameStart yields 0 here, while the music offset
		// above still goes negative.
		EXPECT_EQ(c.startTimeMs, rySceneDescStartTimeMs(desc.get()));
		// The two-frame scene (25 to 27) is expected to count as not animated, while ten frames
		// (50 to 60) already count as animated.
		EXPECT_EQ(c.animated, rySceneDescIsAnimated(desc.get()));
	}
}

TEST(SceneTime, CurveParameterAndFrameFromMilliseconds)
{
	ScenePtr stepped = loadScene("frameStart I4 10\nframeEnd I4 100\nframeStep I4 2\nframesPerSecond FP 25");
	// 100 ms is 0.1 s. t counts steps, 0.1 x 25 / 2 = 1.25, while f counts frames from frameStart,
	// 2.5 + 10 = 12.5.
	SRySceneTime time = rySceneTimeAt(stepped.get(), 100);
	EXPECT_FLOAT_EQ(1.25f, time.t) << "0.1 s x 25 fps / step 2";
	EXPECT_FLOAT_EQ(12.5f, time.f) << "25 x 0.1 + frameStart 10";
	// 0 because frameStep is present; the flag records only whether the key was missing.
	EXPECT_EQ(0, rySceneFrameStepMissing(stepped.get()));

	// Without "frameStep" the scene runs with step 1 (the load warns); nothing becomes infinite.
	ScenePtr unstepped = loadScene("frameEnd I4 100\nframesPerSecond FP 25");
	EXPECT_EQ(1, rySceneFrameStepMissing(unstepped.get()));
	EXPECT_EQ(1, rySceneFrameStep(unstepped.get()));
	// With step 1 and frameStart 0, t and f coincide at 0.1 x 25 = 2.5.
	time = rySceneTimeAt(unstepped.get(), 100);
	EXPECT_FLOAT_EQ(2.5f, time.t);
	EXPECT_FLOAT_EQ(2.5f, time.f);

	// A zero step and a missing fps together; 5000 ms must still give finite zeros.
	ScenePtr stopped = loadScene("frameStep I4 0\nframeEnd I4 100");
	time = rySceneTimeAt(stopped.get(), 5000);
	EXPECT_EQ(0.f, time.t) << "fps 0 stands still";
	EXPECT_EQ(0.f, time.f);
}

TEST(SceneTime, CubeMapAndProbeRenderTimes)
{
	ScenePtr desc = loadScene("frameStart I4 50\nframeEnd I4 100\nframesPerSecond FP 25");
	// Timeline seconds are shifted by the scene start, 50 / 25 = 2 s. So 3.5 s becomes 1500 ms and
	// 0 s becomes -2000 ms, which means times before frameStart are negative.
	EXPECT_EQ(1500, rySceneTimelineMs(desc.get(), 3.5f)) << "3.5 s on the timeline is 1.5 s after frame 50";
	EXPECT_EQ(-2000, rySceneTimelineMs(desc.get(), 0.f));
	ScenePtr still = loadScene("frameStart I4 50\nframeEnd I4 100");
	EXPECT_EQ(0, rySceneTimelineMs(still.get(), 3.5f)) << "fps 0 renders at 0 ms";
	// NaN becomes 0 and infinity saturates at INT32_MAX, the same rules ryClampToInt is held to
	// below.
	EXPECT_EQ(0, rySceneTimelineMs(desc.get(), NaN));
	EXPECT_EQ(INT32_MAX, rySceneTimelineMs(desc.get(), std::numeric_limits<float>::infinity()));
}

TEST(SceneTime, FloatsAreClampedBeforeTheyBecomeIntegers)
{
	// The value is truncated toward zero and then clamped into the given range.
	EXPECT_EQ(3, ryClampToInt(3.99, 0, 10));
	EXPECT_EQ(-3, ryClampToInt(-3.99, -10, 10)) << "truncation towards zero";
	EXPECT_EQ(0, ryClampToInt(NaN, -10, 10));
	// NaN first becomes 0 and is then clamped, so a range starting at 2 gives 2.
	EXPECT_EQ(2, ryClampToInt(NaN, 2, 10)) << "NaN gives 0, clamped into the range";
	EXPECT_EQ(10, ryClampToInt(1e30, 0, 10));
	EXPECT_EQ(INT32_MIN, ryClampToInt(-std::numeric_limits<double>::infinity(), INT32_MIN, INT32_MAX));
	// 2^32 lies outside the int32 range; the result must saturate at INT32_MAX, not come from a
	// raw cast.
	EXPECT_EQ(INT32_MAX, ryClampToInt(4294967296.0, INT32_MIN, INT32_MAX));
}

TEST(SceneTime, FirstAnimationAtZeroResetsEmittersOnce)
{
	// A reset is expected only when a slot changes to animation 0 from something else: from -1
	// (freshly loaded) and from 40, but never when it was already at 0.
	const s32 sequence[] = { 0, 0, 40, 0, 0 };
	const int resets[] = { 1, 0, 0, 1, 0 };
	s32 last = -1; // a freshly loaded slot
	for (size_t i = 0; i < sizeof(sequence) / sizeof(sequence[0]); ++i)
	{
		EXPECT_EQ(resets[i], rySceneResetsFxEmitters(sequence[i], last)) << "animation " << i;
		last = sequence[i];
	}
}

TEST(SceneTime, LoadHookPercentages)
{
	// The percentage is 100 x index / count, so 1 of 4 gives 25.
	const int seen[] = { rySceneLoadPercent(0, 4), rySceneLoadPercent(1, 4), rySceneLoadPercent(2, 4),
		                 rySceneLoadPercent(3, 4) };
	EXPECT_EQ(0, seen[0]);
	EXPECT_EQ(25, seen[1]);
	EXPECT_EQ(50, seen[2]);
	EXPECT_EQ(75, seen[3]);
	// A count of 0 answers 0 rather than dividing by zero.
	EXPECT_EQ(0, rySceneLoadPercent(0, 0));
	// 100 x 2147483646 does not fit in 32 bits. The expected 99 is the true quotient, so the
	// computation must not overflow.
	EXPECT_EQ(99, rySceneLoadPercent(2147483646, 2147483647)) << "no overflow in 100 x index";
}

TEST(SceneSampling, CameraChoice)
{
	const std::string twoCameras = "{ Cameras\n{ A\n}\n{ B\n}\n}";
	// renderCamera is either a constant or a curve. The body either names two cameras, A and B, or
	// names none.
	struct SCase
	{
		const char* renderCamera;
		const char* body;
		float t;
		int step, interpolated;
	};
	// 3.7 clamps to the last camera, 1, and -2 clamps to 0. For the curve, t = 1 gives camera 1 in
	// both modes and 0.5 gives 0 in both, but 1.5 gives 1 stepped and 0 interpolated, so the two
	// readings differ. No renderCamera key, or no cameras, gives 0.
	const SCase cases[] = {
		{ "renderCamera FP 3.7", "two", 0.f, 1, 1 },
		{ "renderCamera FP -2", "two", 0.f, 0, 0 },
		{ "renderCamera FP_C DAT 3 0 1 0.4", "two", 0.5f, 0, 0 },
		{ "renderCamera FP_C DAT 3 0 1 0.4", "two", 1.f, 1, 1 },
		{ "renderCamera FP_C DAT 3 0 1 0.4", "two", 1.5f, 1, 0 },
		{ "", "two", 7.f, 0, 0 },
		{ "renderCamera FP 1", "none", 0.f, 0, 0 },
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(std::string(c.renderCamera) + " at " + std::to_string(c.t));
		// framesPerSecond is fixed at 25. The camera line is appended after it, so an empty
		// renderCamera leaves the key absent.
		ScenePtr desc = loadScene(std::string("framesPerSecond FP 25\n") + c.renderCamera,
		                          std::strcmp(c.body, "two") == 0 ? twoCameras : "");
		EXPECT_EQ(c.step, rySceneCameraIndex(desc.get(), c.t));
		// Passing 1 as the third argument gives the interpolated reading; the call above without
		// it gives the stepped reading.
		EXPECT_EQ(c.interpolated, rySceneCameraIndex(desc.get(), c.t, 1));
	}

	// Loads normally with camera index 1, then the stored value is overwritten below.
	ScenePtr broken = loadScene("renderCamera FP 1", twoCameras);
	*firstFloat(broken->renderCamera) = NaN;
	EXPECT_EQ(0, rySceneCameraIndex(broken.get(), 0.f)) << "a NaN camera index gives camera 0";
	*firstFloat(broken->renderCamera) = 1e30f;
	// 1e30 clamps to the last camera, index 1, instead of overflowing the integer conversion.
	EXPECT_EQ(1, rySceneCameraIndex(broken.get(), 0.f));
}

TEST(SceneSampling, FieldOfView)
{
	// Four cameras: Wide has a 1280 x 720 resolution and a zoom curve from 3.2 to 1, Default has
	// no resolution, Zero has a zero size, and NoZoom has neither zoom nor resolution.
	ScenePtr desc = loadScene("", "{ Cameras\n"
	                              "{ Wide\nresolution I4 1280 720\nzoomFactor FP_C DAT 2 3.2 1\n}\n"
	                              "{ Default\nzoomFactor FP 1\n}\n"
	                              "{ Zero\nresolution I4 0 0\nzoomFactor FP 1\n}\n"
	                              "{ NoZoom\n}\n}");
	ASSERT_EQ(4, desc->cameraCount);
	// The field of view in degrees is 2 x atan(width / (height x zoom)) x 180/pi. Here 1280 / (720
	// x 3.2) = 0.556, atan gives 0.507 rad, doubled 1.014 rad, which is about 58.1 degrees.
	const float expected = 2.f * std::atan(1280.f / (720.f * 3.2f)) * 57.295776f;
	EXPECT_FLOAT_EQ(expected, rySceneCameraFov(&desc->cameraRecords[0], 0.f));
	EXPECT_NEAR(58.1, rySceneCameraFov(&desc->cameraRecords[0], 0.f), 0.05);
	// At t = 1 the zoom curve gives 1, so the angle is 2 x atan(16/9), wider than at t = 0.
	EXPECT_FLOAT_EQ(2.f * std::atan(1280.f / 720.f) * 57.295776f, rySceneCameraFov(&desc->cameraRecords[0], 1.f))
	    << "the zoom is a curve";
	// A missing or zero size falls back to 640 x 480: 2 x atan(4/3) is about 106.3 degrees.
	const float standard = 2.f * std::atan(640.f / 480.f) * 57.295776f;
	EXPECT_FLOAT_EQ(standard, rySceneCameraFov(&desc->cameraRecords[1], 0.f)) << "640 x 480 without resolution";
	EXPECT_FLOAT_EQ(standard, rySceneCameraFov(&desc->cameraRecords[2], 0.f)) << "a zero size is the default size";
	// With zoom 0 the ratio is infinite, atan gives pi/2, and the angle is 180 degrees. The test
	// requires a finite number, not NaN.
	EXPECT_NEAR(180.f, rySceneCameraFov(&desc->cameraRecords[3], 0.f), 1e-3) << "zoom 0 opens fully, finite";
}

TEST(SceneSampling, PointCacheTimes)
{
	// w is the cache time, length is the cache duration, and endBehavior says how times outside 0
	// to length are mapped.
	struct SCase
	{
		const char* name;
		float w, length;
		int endBehavior;
		float expected;
	};
	// Ping-pong reflects at the ends with a period of twice the length: 2.5 becomes 4 - 2.5 = 1.5,
	// -0.5 becomes 0.5, and 4.5 is 0.5 into the second lap. Loop wraps modulo the length, so -0.5
	// becomes 1.5 and 5 becomes 1. Reset gives 0 outside and keeps times inside; clamp pins to 0
	// or 2. A zero or negative length, infinity or NaN answers 0.
	const SCase cases[] = {
		{ "ping-pong past the end comes back", 2.5f, 2.f, RY_POINT_CACHE_PING_PONG, 1.5f },
		{ "ping-pong before the start", -0.5f, 2.f, RY_POINT_CACHE_PING_PONG, 0.5f },
		{ "ping-pong second lap forward", 4.5f, 2.f, RY_POINT_CACHE_PING_PONG, 0.5f },
		{ "loop before the start", -0.5f, 2.f, RY_POINT_CACHE_LOOP, 1.5f },
		{ "loop past the end", 5.f, 2.f, RY_POINT_CACHE_LOOP, 1.f },
		{ "reset outside, after", 2.5f, 2.f, RY_POINT_CACHE_RESET, 0.f },
		{ "reset outside, inside", 1.25f, 2.f, RY_POINT_CACHE_RESET, 1.25f },
		{ "clamp past the end", 2.5f, 2.f, RY_POINT_CACHE_CLAMP, 2.f },
		{ "clamp before the start", -1.f, 2.f, RY_POINT_CACHE_CLAMP, 0.f },
		{ "loop with length 0", 1.f, 0.f, RY_POINT_CACHE_LOOP, 0.f },
		{ "ping-pong with length 0", 1.f, 0.f, RY_POINT_CACHE_PING_PONG, 0.f },
		{ "negative length", 1.f, -2.f, RY_POINT_CACHE_CLAMP, 0.f },
		{ "infinite time", std::numeric_limits<float>::infinity(), 2.f, RY_POINT_CACHE_LOOP, 0.f },
		{ "NaN time", NaN, 2.f, RY_POINT_CACHE_PING_PONG, 0.f },
	};
	for (const SCase& c : cases)
		EXPECT_FLOAT_EQ(c.expected, ryScenePointCacheTime(c.w, c.length, c.endBehavior)) << c.name;
}

TEST(SceneSampling, PointCacheAndMeshFrames)
{
	// The frame is (frames - 1) x w / length, here 20 x 1.5 / 2 = 15. It is clamped to the last
	// frame, so w = 4 gives 20. Zero or one frame, length 0, or NaN all give 0.
	EXPECT_FLOAT_EQ(15.f, ryScenePointCacheFrame(1.5f, 21, 2.f)) << "(21 - 1) x 1.5 / 2";
	EXPECT_EQ(0.f, ryScenePointCacheFrame(1.5f, 1, 2.f)) << "one frame";
	EXPECT_EQ(0.f, ryScenePointCacheFrame(1.5f, 0, 2.f)) << "no frames";
	EXPECT_EQ(0.f, ryScenePointCacheFrame(1.5f, 21, 0.f)) << "a last frame at time 0";
	EXPECT_EQ(0.f, ryScenePointCacheFrame(NaN, 21, 2.f));
	EXPECT_EQ(20.f, ryScenePointCacheFrame(4.f, 21, 2.f)) << "a cache shorter than its stated length";

	// Mesh frames are clamped to 0 through count - 1: 30 of 30 gives 29, negatives and NaN give 0,
	// and a single-frame mesh always gives 0. Fractions inside the range pass through unchanged.
	EXPECT_FLOAT_EQ(12.5f, rySceneMeshFrame(12.5f, 30));
	EXPECT_EQ(29.f, rySceneMeshFrame(30.f, 30)) << "never one past the last frame";
	EXPECT_EQ(0.f, rySceneMeshFrame(-4.f, 30));
	EXPECT_EQ(0.f, rySceneMeshFrame(NaN, 30));
	EXPECT_EQ(0.f, rySceneMeshFrame(12.f, 1));

	// An object's cache: "times" at t through its end behaviour; "mddTotalTime" 0 gives frame 0.
	ScenePtr desc = loadScene("", "{ Objects\n"
	                              "{ Bounce\n{ MDD\nendBehavior I4 3\nmddTotalTime FP 2\ntimes FP_C DAT 2 0 5\n}\n}\n"
	                              "{ Flat\n{ MDD\nendBehavior I4 1\nmddTotalTime FP 0\ntimes FP_C DAT 2 0 5\n}\n}\n}");
	ASSERT_EQ(2, desc->objectCount);
	// The times curve gives 2.5 at t = 0.5; reflected off the end at 2, it plays at 1.5. Flat has
	// mddTotalTime 0 and answers 0.
	EXPECT_FLOAT_EQ(1.5f, rySceneObjectPointCacheTime(&desc->objectRecords[0], 0.5f)) << "w = 2.5 played at 1.5";
	EXPECT_EQ(0.f, rySceneObjectPointCacheTime(&desc->objectRecords[1], 0.5f));
}

TEST(SceneSampling, CubeMapBlend)
{
	// Five objects. Three uses Sky 0.2, Room 0.8 with a box, then Sky 0.5. Ties starts with an
	// unknown cube map of influence 9. Opposite has influences 1 and -1. Alone has Sky without an
	// influence plus an unknown name. None has no uses.
	ScenePtr desc = loadScene(
	    "", "{ CubeMaps\n{ C\nname STR Sky\n}\n{ C\nname STR Room\nuseLatLong I4 1\n}\n}\n"
	        "{ Objects\n"
	        "{ Three\n{ UseCubeMaps\n"
	        "{ U\nrenderCubeMap STR Sky\ninfluence FP 0.2\n}\n"
	        "{ U\nrenderCubeMap STR Room\ninfluence FP 0.8\naabbPosition FP 0 0 0\naabbScale FP 1 1 1\n}\n"
	        "{ U\nrenderCubeMap STR Sky\ninfluence FP 0.5\n}\n}\n}\n"
	        "{ Ties\n{ UseCubeMaps\n"
	        "{ U\nrenderCubeMap STR Nowhere\ninfluence FP 9\n}\n"
	        "{ U\nrenderCubeMap STR Sky\ninfluence FP 0.5\n}\n"
	        "{ U\nrenderCubeMap STR Room\ninfluence FP 0.5\n}\n}\n}\n"
	        "{ Opposite\n{ UseCubeMaps\n"
	        "{ U\nrenderCubeMap STR Sky\ninfluence FP 1\n}\n"
	        "{ U\nrenderCubeMap STR Room\ninfluence FP -1\n}\n}\n}\n"
	        "{ Alone\n{ UseCubeMaps\n{ U\nrenderCubeMap STR Sky\n}\n{ U\nrenderCubeMap STR Gone\n}\n}\n}\n"
	        "{ None\n}\n}");
	ASSERT_EQ(5, desc->objectCount);

	// first and second are indices of uses, not of cube maps. The two largest influences are 0.8
	// (use 1) and 0.5 (use 2), so blend = 1 - 0.8 / (0.8 + 0.5) = 0.3846.
	SRySceneCubeMapChoice choice = rySceneChooseCubeMaps(&desc->objectRecords[0], 0.f);
	EXPECT_EQ(1, choice.first);
	EXPECT_EQ(2, choice.second);
	EXPECT_FLOAT_EQ(1.f - 0.8f / 1.3f, choice.blend);
	EXPECT_NEAR(0.3846, choice.blend, 1e-4);

	// The influence of 9 is ignored because no cube map is named Nowhere. Sky and Room tie at 0.5,
	// the earlier use becomes first, and 1 - 0.5 / 1.0 = 0.5.
	choice = rySceneChooseCubeMaps(&desc->objectRecords[1], 0.f);
	EXPECT_EQ(1, choice.first) << "unknown cube maps are skipped, ties keep the earlier use";
	EXPECT_EQ(2, choice.second);
	EXPECT_FLOAT_EQ(0.5f, choice.blend);

	// The influences sum to 1 + -1 = 0; the expected blend is 0 rather than the result of dividing
	// by that sum.
	choice = rySceneChooseCubeMaps(&desc->objectRecords[2], 0.f);
	EXPECT_EQ(0, choice.first);
	EXPECT_EQ(1, choice.second);
	EXPECT_EQ(0.f, choice.blend) << "influences that cancel give blend 0";

	// Only one use names a known cube map, so second is -1 and the blend is 0.
	choice = rySceneChooseCubeMaps(&desc->objectRecords[3], 0.f);
	EXPECT_EQ(0, choice.first);
	EXPECT_EQ(-1, choice.second);
	EXPECT_EQ(0.f, choice.blend);

	choice = rySceneChooseCubeMaps(&desc->objectRecords[4], 0.f);
	EXPECT_EQ(-1, choice.first);
	EXPECT_EQ(-1, choice.second);

	// Three's use 1 has an aabb, so it is chosen over use 0. Ties has no box and falls back to the
	// first use with a known cube map, skipping Nowhere.
	EXPECT_EQ(1, rySceneInitialCubeMapUse(&desc->objectRecords[0])) << "the first use with a box";
	EXPECT_EQ(1, rySceneInitialCubeMapUse(&desc->objectRecords[1])) << "else the first known cube map";
	EXPECT_EQ(-1, rySceneInitialCubeMapUse(&desc->objectRecords[4]));
	EXPECT_EQ(1, rySceneObjectHasCubeMapBox(&desc->objectRecords[0]));
	EXPECT_EQ(0, rySceneObjectHasCubeMapBox(&desc->objectRecords[1]));
	// Ties refers to Room, which sets useLatLong; Alone refers only to Sky and an unknown name.
	EXPECT_EQ(1, rySceneObjectUsesLatLongCubeMap(&desc->objectRecords[1], desc.get()));
	EXPECT_EQ(0, rySceneObjectUsesLatLongCubeMap(&desc->objectRecords[3], desc.get()));
}

TEST(SceneSampling, FixedEmittersWaitForTheirStartFrame)
{
	// Both emitters have a birth-rate curve from 10 to 30 and start frame 50; only the first is
	// fixed.
	ScenePtr desc = loadScene("", "{ FxEmitters\n"
	                              "{ Fixed\n{ ParticleFx\nbirthRate FP_C DAT 2 10 30\nfixed I4 1\nstartFrame I4 50\n}\n}\n"
	                              "{ Free\n{ ParticleFx\nbirthRate FP_C DAT 2 10 30\nstartFrame I4 50\n}\n}\n}");
	ASSERT_EQ(2, desc->fxEmitterCount);
	const SRySceneFxEmitter* fixed = &desc->fxEmitterRecords[0];
	// At t = 0.5 the curve gives 20, but the fixed emitter answers 0 until the frame reaches 50.
	// The free emitter ignores its start frame.
	EXPECT_EQ(0.f, rySceneFxEmitterBirthRate(fixed, 0.5f, 49.5f));
	EXPECT_FLOAT_EQ(20.f, rySceneFxEmitterBirthRate(fixed, 0.5f, 50.f)) << "the curve value from frame 50";
	EXPECT_FLOAT_EQ(20.f, rySceneFxEmitterBirthRate(&desc->fxEmitterRecords[1], 0.5f, 49.5f));
	// A NaN frame never counts as reaching the start frame.
	EXPECT_EQ(0.f, rySceneFxEmitterBirthRate(fixed, 0.5f, NaN)) << "no frame, no particles";
}

TEST(SceneSampling, CameraShaderWindowsAndTheLimitOfTwenty)
{
	// The first shader is shown from frame 10 to 20, and the second has no window keys. The loop
	// adds 21 more with useframe 0, bringing the count to 23.
	std::string shaders = "{ RynoPostProcs\n{ S\nuseframe I4 1\nstartframe I4 10\nendframe I4 20\n}\n{ S\n}\n";
	for (int i = 2; i < 23; ++i)
		shaders += "{ S\nuseframe I4 0\n}\n";
	ScenePtr desc = loadScene("", shaders + "}");
	ASSERT_EQ(23, desc->cameraShaderCount);
	// 23 shaders are loaded but only 20 are used; all the loaded records stay in the scene.
	EXPECT_EQ(20, rySceneCameraShaderLimit(desc.get()));
	const SRySceneCameraShader* window = &desc->cameraShaderRecords[0];
	EXPECT_EQ(0, rySceneCameraShaderVisible(window, 9.9f));
	EXPECT_EQ(1, rySceneCameraShaderVisible(window, 10.f));
	EXPECT_EQ(1, rySceneCameraShaderVisible(window, 19.9f));
	// The window is half-open, from startframe up to but not including endframe.
	EXPECT_EQ(0, rySceneCameraShaderVisible(window, 20.f)) << "the end frame is excluded";
	EXPECT_EQ(0, rySceneCameraShaderVisible(window, NaN));
	// A shader without useframe is shown at any frame, even a negative one.
	EXPECT_EQ(1, rySceneCameraShaderVisible(&desc->cameraShaderRecords[1], -5.f)) << "no window: always";
}

TEST(SceneNozzles, SceneNozzlesReachTheirMakers)
{
	// type and nozzle select the emitter kind. maker and emitterNozzle are what the table maps
	// them to, and the two flags say whether the emitter needs an object or a parent emitter.
	struct SCase
	{
		int type, nozzle;
		int maker; // -1: nothing is made
		int emitterNozzle, needsObject, needsParent;
	};
	// For type 0, nozzles 4, 6, 7 and -1 make nothing, and the emitter nozzle numbers close the
	// gaps: 5 becomes 4, 8 becomes 5, 9 becomes 6. Nozzles 8 and 9 need a parent, and the mesh
	// nozzles need an object. Type 1 nozzle 8 makes a static mesh with emitter nozzle -1, and type
	// 2 makes nothing.
	const SCase cases[] = {
		{ 0, 0, RY_EMITTER_MAKE_BOX, 0, 0, 0 },
		{ 0, 1, RY_EMITTER_MAKE_SPHERE, 1, 0, 0 },
		{ 0, 2, RY_EMITTER_MAKE_MESH_VERTICES, 2, 1, 0 },
		{ 0, 3, RY_EMITTER_MAKE_MESH_NORMALS, 3, 1, 0 },
		{ 0, 4, -1, 0, 0, 0 },
		{ 0, 5, RY_EMITTER_MAKE_MESH_SURFACE, 4, 1, 0 },
		{ 0, 6, -1, 0, 0, 0 },
		{ 0, 7, -1, 0, 0, 0 }, // unsupported: neither made nor linked to a parent
		{ 0, 8, RY_EMITTER_MAKE_PARTICLES, 5, 0, 1 },
		{ 0, 9, RY_EMITTER_MAKE_PARTICLES_DEATH, 6, 0, 1 },
		{ 0, -1, -1, 0, 0, 0 },
		{ 1, 8, RY_EMITTER_MAKE_MESH_STATIC, -1, 1, 0 },
		{ 2, 0, -1, 0, 0, 0 },
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE("type " + std::to_string(c.type) + " nozzle " + std::to_string(c.nozzle));
		// Returns a table entry or nullptr. The two flags below are checked for every case,
		// including those that make nothing.
		const SRySceneNozzle* maker = rySceneFxEmitterMaker(c.type, c.nozzle);
		if (c.maker < 0)
			EXPECT_EQ(nullptr, maker);
		else
		{
			ASSERT_NE(nullptr, maker);
			EXPECT_EQ(c.maker, maker->maker);
			EXPECT_EQ(c.emitterNozzle, maker->emitterNozzle);
		}
		EXPECT_EQ(c.needsObject, rySceneFxEmitterNeedsObject(c.type, c.nozzle));
		EXPECT_EQ(c.needsParent, rySceneFxEmitterNeedsParent(c.type, c.nozzle));
	}
}
