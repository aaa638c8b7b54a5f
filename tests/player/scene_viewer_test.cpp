// The scene viewer's clock (keys and time against the shown time, the paused flag and the music
// calls), its screenshots and its overlay.
#include "PlayerTestSupport.h"
#include "RecordingPlayerEngine.h"
#include "RyFile.h"
#include "RyRunModes.h"
#include "RySceneViewerClock.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{

struct SRow
{
	const char* what;
	irr::s32 now;
	irr::s32 musicPosition; // -1: none
	const char* keys;       // R return, S space, H shift, F forward, B backward
	irr::s32 shown;
	bool paused;
	std::vector<std::string> calls;
};

SRySceneViewerKeys keysOf(const char* text)
{
	SRySceneViewerKeys keys;
	for (const char* c = text; *c; ++c)
	{
		keys.returnKey |= *c == 'R';
		keys.space |= *c == 'S';
		keys.shift |= *c == 'H';
		keys.forward |= *c == 'F';
		keys.backward |= *c == 'B';
	}
	return keys;
}

void play(CRecordingPlayerEngine& engine, CRySceneViewerClock& clock, const std::vector<SRow>& rows)
{
	for (const SRow& row : rows)
	{
		SCOPED_TRACE(row.what);
		engine.calls.clear();
		if (row.musicPosition >= 0)
			engine.musicPositions[1] = row.musicPosition;
		else
			engine.musicPositions.erase(1);
		EXPECT_EQ(clock.frame(row.now, keysOf(row.keys)), row.shown);
		EXPECT_EQ(clock.paused(), row.paused);
		EXPECT_EQ(engine.calls, row.calls);
	}
}

} // namespace

TEST(SceneViewerClockTest, PauseSeekEndAndLoopWithMusic)
{
	CRecordingPlayerEngine engine;
	CRySceneViewerClock clock(&engine, 1000);
	clock.setMusic(true, 100);
	clock.start(0, 0, false);
	EXPECT_EQ(engine.calls, (std::vector<std::string>{"setMusicPosition 1 100", "playMusic 1"}));
	play(engine, clock,
	     {
		     {"clock time", 200, -1, "", 200, false, {}},
		     {"music time less its offset", 300, 400, "", 300, false, {}},
		     {"space pauses", 310, 410, "S", 310, true, {"pauseMusic 1"}},
		     {"held space does nothing", 400, -1, "S", 310, true, {}},
		     {"forward while paused", 420, -1, "F", 315, true, {}},
		     {"ten times with shift", 430, -1, "HF", 365, true, {}},
		     {"shift backward", 440, -1, "HB", 315, true, {}},
		     {"forward again", 450, -1, "HF", 365, true, {}},
		     {"space resumes the music", 1000, -1, "S", 365, false, {"setMusicPosition 1 465", "resumeMusic 1"}},
		     {"playing", 1100, -1, "", 465, false, {}},
		     {"forward while playing moves the music", 1200, -1, "F", 565, false, {"setMusicPosition 1 675"}},
		     {"the end pauses", 2000, -1, "", 1000, true, {"pauseMusic 1"}},
		     {"forward past the end stays at the end", 2100, -1, "F", 1000, true, {}},
		     {"space at the end restarts from 0", 2200, -1, "S", 1000, false, {"setMusicPosition 1 100", "resumeMusic 1"}},
		     {"return loops", 2300, -1, "R", 100, false, {}},
		     {"the loop does not move the music", 3250, -1, "", 1000, false, {}},
		     {"after the loop", 3250, -1, "", 50, false, {}},
		     {"back past the start while playing pauses at 0", 3260, -1, "HB", 0, true,
		      {"setMusicPosition 1 60", "pauseMusic 1"}},
	     });
	EXPECT_TRUE(clock.looping());
	EXPECT_TRUE(clock.takeTimeChanged());
	EXPECT_FALSE(clock.takeTimeChanged());
}

TEST(SceneViewerClockTest, StillSceneAndStartFrame)
{
	CRecordingPlayerEngine engine;
	CRySceneViewerClock still(&engine, 0);
	still.start(500, 0, false);
	EXPECT_TRUE(engine.calls.empty()) << "no music: no music calls";
	EXPECT_EQ(still.frame(500, SRySceneViewerKeys()), 0);
	EXPECT_TRUE(still.paused()) << "a scene whose animation ends at 0 pauses at once";

	CRySceneViewerClock early(&engine, 5000);
	early.start(0, 20, true);
	SRySceneViewerKeys back = keysOf("HB");
	EXPECT_EQ(early.frame(10, back), 0) << "seeking back past the start while paused stops at 0";
	EXPECT_EQ(early.pausedTime(), 0);

	CRySceneViewerClock paused(&engine, 5000);
	paused.start(1000, 2000, true);
	EXPECT_EQ(paused.frame(1500, SRySceneViewerKeys()), 2000);
	paused.seekTo(1500, 2500);
	EXPECT_EQ(paused.frame(1600, SRySceneViewerKeys()), 2500);

	EXPECT_EQ(rySceneFrameToMs(45.0f, 15.0f, 30.0f), 1000);
	EXPECT_EQ(rySceneFrameToMs(45.0f, 15.0f, 0.0f), 0) << "a frame rate of 0 never divides";
	EXPECT_EQ(rySceneFrameToMs(45.0f, 15.0f, -25.0f), 0);
}

TEST(SceneViewerScreenshotTest, NamesNeverOverwrite)
{
	STempFolder folder;
	irr::s32 number = 0;
	std::string first = ryNextScreenshotName(folder.path.c_str(), &number);
	EXPECT_EQ(first, folder.file("screenshot_0000.png"));
	folder.write("screenshot_0000.png", "x");
	// The number is not raised after saving: the next one tries the same name first.
	EXPECT_EQ(std::string(ryNextScreenshotName(folder.path.c_str(), &number)), folder.file("screenshot_0001.png"));
	folder.write("screenshot_0001.png", "x");
	folder.write("screenshot_0002.png", "x");
	EXPECT_EQ(std::string(ryNextScreenshotName(folder.path.c_str(), &number)), folder.file("screenshot_0003.png"));
	EXPECT_EQ(number, 3);
}

TEST(SceneViewerTest, ScreenshotFrameHasNoOverlay)
{
	STempFolder folder;
	folder.write("scenes/a.rscn", "not read by the stand-in engine");
	CRecordingPlayerEngine engine;
	SInstalledEngine installed(&engine);
	engine.animationEnd = 10000;
	engine.runsLeft = 3;
	engine.onRun = [&](int frame) {
		engine.now = frame * 40;
		engine.keys.clear();
		if (frame == 2)
			engine.keys.insert(0x53); // 'S'
	};
	SRyViewerOptions options;
	options.flags = RY_VIEWER_RUN | RY_VIEWER_PAUSED | RY_VIEWER_NOIDLEINACTIVE;
	testing::internal::CaptureStdout();
	ASSERT_EQ(ryRunSceneViewer(folder.file("scenes/a.rscn").c_str(), &options), 0);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("Ryno Engine scene viewer started"), std::string::npos);
	EXPECT_NE(out.find("Ryno Engine scene viewer ended"), std::string::npos);

	// Split the calls by frame: each frame ends with its sync.
	std::vector<std::vector<std::string>> frames(1);
	for (const std::string& call : engine.calls)
	{
		frames.back().push_back(call);
		if (call == "sync")
			frames.emplace_back();
	}
	ASSERT_GE(frames.size(), 4u);
	auto hasOverlay = [](const std::vector<std::string>& calls) {
		for (const std::string& call : calls)
			if (call == "box" || call.compare(0, 5, "text ") == 0)
				return true;
		return false;
	};
	EXPECT_TRUE(hasOverlay(frames[0]));
	EXPECT_NE(std::find(frames[0].begin(), frames[0].end(), "text 0 0 Frame=0.00 time=0mn0sec0 millisec=0"), frames[0].end());
	EXPECT_FALSE(hasOverlay(frames[1])) << "the frame saved has no overlay";
	EXPECT_TRUE(hasOverlay(frames[2]));
	// Saved after that frame's sync, "../" of the scene folder.
	EXPECT_EQ(frames[2].front(), "screenShot " + folder.path.string() + "/scenes/../screenshot_0000.png");
	EXPECT_EQ(engine.callsStarting("screenShot").size(), 1u);
	EXPECT_EQ(engine.calls.back(), "deleteScene 1");
}

TEST(SceneViewerTest, ScreenshotBesideTheSceneFolderNamedFromTheStartFolder)
{
	// On the engine library's file layer, entering the scene's folder moves the process's folder:
	// a scene named relative to where the program started still has its screenshot in the
	// folder above its own.
	STempFolder folder;
	folder.write("scenes/a.rscn", "not read by the stand-in engine");
	const std::filesystem::path started = std::filesystem::current_path();
	std::filesystem::current_path(folder.path);
	irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	rfile_setup_irrstd(device->getFileSystem());
	CRecordingPlayerEngine engine;
	SInstalledEngine installed(&engine);
	engine.animationEnd = 10000;
	engine.runsLeft = 1;
	engine.keys.insert(0x53); // 'S'
	SRyViewerOptions options;
	options.flags = RY_VIEWER_RUN | RY_VIEWER_PAUSED | RY_VIEWER_NOIDLEINACTIVE;
	testing::internal::CaptureStdout();
	const int result = ryRunSceneViewer("scenes/a.rscn", &options);
	testing::internal::GetCapturedStdout();
	const std::filesystem::path during = std::filesystem::current_path();
	rfile_setup_stdio();
	device->drop();
	std::filesystem::current_path(started);
	EXPECT_EQ(result, 0);
	EXPECT_EQ(during, folder.path / "scenes") << "the file layer entered the scene folder";
	EXPECT_EQ(engine.callsStarting("screenShot"),
	          (std::vector<std::string>{"screenShot " + folder.path.string() + "/scenes/../screenshot_0000.png"}));
}

TEST(SceneViewerTest, StartFrameWithinTheAnimation)
{
	// "-framestart" at 30 frames per second over an animation of 10 s, paused: the first frame
	// shows the start time, limited to 0 .. the end however far outside the value lies.
	const struct
	{
		irr::s32 startFrame;
		const char* firstAnimate;
	} cases[] = {
		{150, "animateScene 1 5000"},
		{2000000000, "animateScene 1 10000"},
		{-2000000000, "animateScene 1 0"},
	};
	STempFolder folder;
	folder.write("a.rscn", "not read by the stand-in engine");
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.startFrame);
		CRecordingPlayerEngine engine;
		SInstalledEngine installed(&engine);
		engine.animationEnd = 10000;
		engine.runsLeft = 1;
		SRyViewerOptions options;
		options.flags = RY_VIEWER_RUN | RY_VIEWER_PAUSED | RY_VIEWER_FRAMESTART | RY_VIEWER_NOIDLEINACTIVE;
		options.startFrame = c.startFrame;
		testing::internal::CaptureStdout();
		ASSERT_EQ(ryRunSceneViewer(folder.file("a.rscn").c_str(), &options), 0);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(engine.callsStarting("animateScene"), (std::vector<std::string>{c.firstAnimate}));
	}
}

TEST(ObjectViewerTest, RadiusZeroAndAnimation)
{
	CRecordingPlayerEngine engine;
	SInstalledEngine installed(&engine);
	engine.frames = 60; // two seconds at 30 frames per second
	engine.boxCentre[1] = 5.0f; // standing on its origin
	engine.runsLeft = 2;
	engine.onRun = [&](int frame) {
		engine.now = frame == 1 ? 0 : 2500;
		if (frame == 2)
			engine.keys.insert(0x26); // up: the distance lowered by radius / 40
	};
	ASSERT_EQ(ryRunObjectViewer("mesh.x"), 0);
	// The box's centre at the origin; the camera's range holds the sphere of radius 20 about it
	// seen from 30 (and 30.5) with 5 % to spare.
	const std::vector<std::string> expected = {"loadObject mesh.x 1", "makeDirectionalLight 1 0 0 1",
		"colorBackdrop 0x113366", "rotateObject 1 0 0 0", "positionObject 1 0 -5 0", "setCameraRange 9.5 52.5",
		"positionCamera 0 0 -30", "setObjectFrame 1 0", "sync", "setCameraRange 9.975 53.025", "positionCamera 0 0 -30.5",
		"setObjectFrame 1 15", "sync", "deleteObject 1"};
	EXPECT_EQ(engine.calls, expected);

	// A mesh claiming 2^29 frames: a loop of 2^29 x 1000 / 30 ms, not one wrapped to 0.
	CRecordingPlayerEngine huge;
	SInstalledEngine hugeInstalled(&huge);
	huge.frames = 536870912;
	huge.runsLeft = 1;
	huge.onRun = [&](int) { huge.now = 2500; };
	ASSERT_EQ(ryRunObjectViewer("mesh.x"), 0);
	EXPECT_EQ(huge.callsStarting("setObjectFrame"), (std::vector<std::string>{"setObjectFrame 1 75"}));

	CRecordingPlayerEngine missing;
	missing.objectLoads = false;
	SInstalledEngine again(&missing);
	testing::internal::CaptureStdout();
	EXPECT_EQ(ryRunObjectViewer("gone.x"), -1);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to load object gone.x"), std::string::npos);
}

TEST(ObjectViewerTest, FarReachingObjectsAreSeenFromOutsideWithinTheFloatRange)
{
	// The camera 1.5 radii away, then a fortieth of a radius farther (the Up arrow); its range
	// finite around the object. A radius near the largest float put the camera at infinity, and
	// an infinite one (an object beyond the float range) inside the object, 30 from its centre.
	const irr::f32 largest = std::numeric_limits<irr::f32>::max();
	const struct
	{
		irr::f32 radius;
		double first, second; //!< the camera's distance before and after the Up arrow
	} cases[] = {
		{1.7320508e20f, 1.5 * 1.7320508e20, 1.525 * 1.7320508e20},
		{2e38f, 3e38, 3.05e38},
		{3e38f, largest, largest},
		{std::numeric_limits<irr::f32>::infinity(), largest, largest},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.radius);
		CRecordingPlayerEngine engine;
		SInstalledEngine installed(&engine);
		engine.radius = c.radius;
		engine.runsLeft = 2;
		engine.onRun = [&](int frame) {
			if (frame == 2)
				engine.keys.insert(0x26);
		};
		ASSERT_EQ(ryRunObjectViewer("mesh.x"), 0);
		const std::vector<std::string> places = engine.callsStarting("positionCamera");
		const std::vector<std::string> ranges = engine.callsStarting("setCameraRange");
		ASSERT_EQ(2u, places.size());
		ASSERT_EQ(2u, ranges.size());
		for (size_t i = 0; i < 2; ++i)
		{
			float x = 1, y = 1, z = 0, nearValue = 0, farValue = 0;
			ASSERT_EQ(3, std::sscanf(places[i].c_str(), "positionCamera %g %g %g", &x, &y, &z)) << places[i];
			ASSERT_EQ(2, std::sscanf(ranges[i].c_str(), "setCameraRange %g %g", &nearValue, &farValue)) << ranges[i];
			const double expected = i == 0 ? c.first : c.second;
			EXPECT_TRUE(std::isfinite(z)) << places[i];
			EXPECT_NEAR(-expected, z, expected * 1e-5) << places[i];
			EXPECT_TRUE(std::isfinite(farValue)) << ranges[i];
			EXPECT_GT(nearValue, 0.0f) << ranges[i];
			EXPECT_LT(nearValue, -z - std::min(c.radius, largest) * 0.9) << "the near plane cuts the object: " << ranges[i];
			EXPECT_GE(farValue, std::min(-double(z) + c.radius, double(largest)) * 0.99999) << ranges[i];
		}
	}
}

TEST(SceneViewerTest, OutsideFramesWithinTheSceneOnly)
{
	STempFolder folder;
	folder.write("a.rscn", "not read by the stand-in engine");
	CRecordingPlayerEngine engine;
	SInstalledEngine installed(&engine);
	engine.animationEnd = 2000; // frames 0 to 60 at 30 per second
	// Before the loop the viewer notes frame 0; then 10, two frames past the end and one before
	// the start (ignored, not remembered), 10 again (still the last one taken) and 45.
	engine.syncFrames = {0, 10, 100, 100, -5, 10, 45};
	engine.runsLeft = 7;
	engine.onRun = [&](int frame) { engine.now = 1000 + frame * 40; };
	SRyViewerOptions options;
	options.flags = RY_VIEWER_RUN | RY_VIEWER_PAUSED | RY_VIEWER_SYNCUPDATE | RY_VIEWER_NOLWCHILD | RY_VIEWER_NOIDLEINACTIVE;
	testing::internal::CaptureStdout();
	ASSERT_EQ(ryRunSceneViewer(folder.file("a.rscn").c_str(), &options), 0);
	testing::internal::GetCapturedStdout();
	// Paused: only a moved time (or a redraw) animates; 10 frames at 30 per second is 334 ms
	// (rounded up), and the frames outside the scene are ignored.
	EXPECT_EQ(engine.callsStarting("animateScene"),
	          (std::vector<std::string>{"animateScene 1 0", "animateScene 1 334", "animateScene 1 1500"}));
}

TEST(SceneViewerTest, InactivePausedViewerDrawsOneTurnInTenButRedrawsAtOnce)
{
	// Paused in an inactive window, the viewer idles; its first frame needs drawing, so it is
	// drawn on the first turn, and then one turn in ten.
	STempFolder folder;
	folder.write("a.rscn", "not read by the stand-in engine");
	CRecordingPlayerEngine engine;
	SInstalledEngine installed(&engine);
	engine.animationEnd = 10000;
	engine.active = false;
	engine.runsLeft = 21;
	engine.onRun = [&](int turn) { engine.calls.push_back("turn " + std::to_string(turn)); };
	SRyViewerOptions options;
	options.flags = RY_VIEWER_RUN | RY_VIEWER_PAUSED;
	testing::internal::CaptureStdout();
	ASSERT_EQ(ryRunSceneViewer(folder.file("a.rscn").c_str(), &options), 0);
	testing::internal::GetCapturedStdout();
	std::vector<std::string> drawnTurns;
	std::string turn;
	for (const std::string& call : engine.calls)
	{
		if (call.compare(0, 5, "turn ") == 0)
			turn = call;
		else if (call == "sync")
			drawnTurns.push_back(turn);
	}
	EXPECT_EQ(drawnTurns, (std::vector<std::string>{"turn 1", "turn 11", "turn 21"}));
	EXPECT_EQ(engine.callsStarting("animateScene"), (std::vector<std::string>{"animateScene 1 0"}));
}

TEST(SceneViewerTest, SceneThatDoesNotLoadEndsTheViewer)
{
	// The scene loader names the file and the reason itself; the viewer's box says only that the
	// scene failed. A load the hook aborted ends without a message.
	STempFolder folder;
	folder.write("a.rscn", "not read by the stand-in engine");
	const struct
	{
		int loadResult;
		const char* message;
	} cases[] = {{2, "Failed to load scene"}, {1, ""}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.loadResult);
		CRecordingPlayerEngine engine;
		SInstalledEngine installed(&engine);
		engine.loadResults["a.rscn"] = c.loadResult;
		SRyViewerOptions options;
		testing::internal::CaptureStdout();
		EXPECT_EQ(ryRunSceneViewer(folder.file("a.rscn").c_str(), &options), -1);
		const std::string out = testing::internal::GetCapturedStdout();
		const size_t failed = out.find("Failed to load scene");
		if (*c.message)
			EXPECT_EQ(failed == std::string::npos ? "" : out.substr(failed, out.find('\n', failed) - failed), c.message)
				<< out;
		else
			EXPECT_EQ(failed, std::string::npos) << out;
		EXPECT_TRUE(engine.callsStarting("showScene").empty());
	}
}
