// The demo player against a recording engine: the demo file read, its timing derived, its steps
// with the engine calls they make, its capture.
#include "PlayerTestSupport.h"
#include "RecordingPlayerEngine.h"
#include "RyDemo.h"
#include "RyFileSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// Shared demo file. [notes] is not counted as a part, while [Part2] is and its name is stored in
// lower case, so the file yields three parts. extra.1 has no directory and is dropped, and
// shader.3's name differs from Tint.hlsl only in case.
const char* const ShowDemo = R"(; a demo of three parts and its end marker
[setup]
musicdirectory = music
shadersdirectory = fx
ignore_scene_music = 0

[intro part]
time = 0
music = theme.mp3
filename = a.rscn
directory = scenes
camerarange = 1 500
palette = pal.png
palette.g = 7
extra.0.directory = extras
extra.0.filename = e.rscn
extra.0.time = 100
extra.0.length = 200
extra.0.flushobjects = 1
extra.1.filename = incomplete.rscn
shader.0.name = Tint.hlsl
shader.0.time = 50
shader.0.length = 100
shader.1.name = other.hlsl
shader.1.time = 100
shader.1.length = 100
fader.0.time = 300
fader.0.length = 100
fader.0.fadelength = 50
fader.0.color = 0x112233

[notes]
time = 5

[Part2]
time = 1000
timereset = 1
filename = b.rscn
shader.3.name = TINT.hlsl
shader.3.time = 0
shader.3.length = 100
fader.2.time = 0
fader.2.fadein = 1

[end part]
time = 2000
)";

// Each test builds one: the folder reset, a temp folder, the recording engine, its installation
// and a fresh demo. They are torn down in reverse order.
struct SDemoFixture
{
	// The file layer joins even absolute names to its current folder, which the demo load moves.
	struct SFolderReset
	{
		// Declared first, so it is constructed before and destroyed after every other member: the
		// file layer's folder is emptied before any load and again once all else is gone.
		SFolderReset() { rySetDir(""); }
		~SFolderReset() { rySetDir(""); }
	} folderReset;
	STempFolder folder;
	CRecordingPlayerEngine engine;
	// Declared after engine, so the engine is uninstalled before it is destroyed.
	SInstalledEngine installed{&engine};
	// A new demo for each fixture, so parts from one case never reach another.
	std::unique_ptr<SRyDemo> demo{new SRyDemo()};

	// Writes the text under name in the temp folder and returns the full path, which the parse and
	// load calls take.
	std::string write(const std::string& text, const std::string& name = "show.demo.ini")
	{
		folder.write(name, text);
		return folder.file(name);
	}
};

// Runs call with standard output captured, stores its return value in result and returns what it
// printed, so refusal messages can be matched.
std::string captured(const std::function<int()>& call, int* result)
{
	testing::internal::CaptureStdout();
	*result = call();
	return testing::internal::GetCapturedStdout();
}

} // namespace

// Checks the shared file's records: defaults for setup folders and camera range that are not
// given, the palette channel from palette.g, only complete extras, shaders, and fader fields.
TEST(DemoParseTest, FileIntoRecords)
{
	SDemoFixture f;
	SRyDemo& demo = *f.demo;
	ASSERT_EQ(ryDemoParseIni(&demo, f.write(ShowDemo).c_str()), 0);
	EXPECT_STREQ(demo.musicDirectory, "music");
	EXPECT_STREQ(demo.shadersDirectory, "fx");
	EXPECT_STREQ(demo.paletteDirectory, "");
	EXPECT_EQ(demo.ignoreSceneMusic, 0);
	ASSERT_EQ(demo.partCount, 3);
	const SRyDemoPart& intro = demo.parts[0];
	EXPECT_STREQ(intro.name, "intro part");
	EXPECT_EQ(intro.time, 0);
	EXPECT_STREQ(intro.music, "theme.mp3");
	EXPECT_STREQ(intro.directory, "scenes");
	EXPECT_FLOAT_EQ(intro.cameraNear, 1.0f);
	EXPECT_FLOAT_EQ(intro.cameraFar, 500.0f);
	// palette.g = 7 gives channel 1 with value 7; a part with no palette has channel -1.
	EXPECT_EQ(intro.paletteChannel, 1);
	EXPECT_EQ(intro.paletteValue, 7);
	ASSERT_EQ(intro.extraCount, 1) << "an extra needs both folder and file";
	EXPECT_STREQ(intro.extras[0].filename, "e.rscn");
	EXPECT_EQ(intro.extras[0].time, 100);
	EXPECT_EQ(intro.extras[0].flush, 1);
	ASSERT_EQ(intro.shaderCount, 2);
	EXPECT_STREQ(intro.shaders[1].name, "other.hlsl");
	ASSERT_EQ(intro.faderCount, 1);
	// fader.0 has no fadein, so fadeOut is 1; fader.2 sets fadein = 1 and reads fadeOut 0.
	EXPECT_EQ(intro.faders[0].fadeOut, 1);
	EXPECT_EQ(intro.faders[0].fadeLength, 50);
	EXPECT_EQ(intro.faders[0].colour, 0x112233u);

	const SRyDemoPart& second = demo.parts[1];
	EXPECT_STREQ(second.name, "part2");
	// Part2 has time 1000, but timereset makes its begin time 0.
	EXPECT_EQ(second.beginTime, 0) << "timereset";
	// Part2 gives no camerarange, so it takes 0.1 and 1000.
	EXPECT_FLOAT_EQ(second.cameraNear, 0.1f);
	EXPECT_FLOAT_EQ(second.cameraFar, 1000.0f);
	ASSERT_EQ(second.faderCount, 1);
	EXPECT_EQ(second.faders[0].fadeOut, 0);
	// fader.2 gives no length, and 1000 is expected here.
	EXPECT_EQ(second.faders[0].length, 1000);
	EXPECT_EQ(second.paletteChannel, -1);
	EXPECT_STREQ(demo.parts[2].name, "end part");
}

// Each refused file must make ryDemoParseIni return -1 and print a message naming the cause.
TEST(DemoParseTest, RefusedFiles)
{
	std::string many = "[setup]\n";
	// Writes 65 part sections, one more than the limit of 64; the message names part64, the 65th
	// when counting from part0.
	for (int i = 0; i < 65; ++i)
		many += "[part" + std::to_string(i) + "]\ntime = " + std::to_string(i) + "\n";
	// 128 characters, one more than the 127 the messages give as the limit.
	const std::string longName(128, 'n');
	const struct
	{
		const char* name;
		std::string text;
		const char* message;
	} cases[] = {
		{"no parts", "[setup]\nmusicdirectory = m\n[intro]\ntime = 0\n", "No parts!"},
		{"65th part", many, "Part part64: a demo holds at most 64 parts"},
		{"long file name", "[p1 part]\nfilename = " + longName + "\n", "Part p1 part: the value of 'p1 part:filename' is longer than 127"},
		{"long extra name", "[p1 part]\nextra.2.directory = d\nextra.2.filename = " + longName + "\n",
		 "Part p1 part: the value of 'p1 part:extra.2.filename' is longer than 127"},
		{"long setup folder", "[setup]\nshadersdirectory = " + longName + "\n[a part]\ntime=0\n",
		 "Setup: the value of 'setup:shadersdirectory' is longer than 127"},
		{"long part name", "[part" + std::string(36, 'p') + "]\ntime = 0\n", "the part name is longer than 39 characters"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		SDemoFixture f;
		const std::string path = f.write(c.text);
		int result = 0;
		const std::string out = captured([&] { return ryDemoParseIni(f.demo.get(), path.c_str()); }, &result);
		EXPECT_EQ(result, -1);
		EXPECT_NE(out.find(c.message), std::string::npos) << out;
	}
	// A missing file fails the same way, with its own message.
	SDemoFixture f;
	int result = 0;
	const std::string out = captured([&] { return ryDemoParseIni(f.demo.get(), f.folder.file("missing.demo.ini").c_str()); }, &result);
	EXPECT_EQ(result, -1);
	EXPECT_NE(out.find("Fail to parse ini"), std::string::npos) << out;
}

// Each case parses a demo, loads its scenes into the recording engine and runs ryDemoCheckTiming.
// It then expects either the case's message or the accepted part's time, begin time and music.
TEST(DemoTimingTest, RulesAndMessages)
{
	const struct
	{
		const char* name;
		const char* parts;
		const char* setup;
		const char* message; // null: accepted
		int part;            // the part to check when accepted
		irr::s32 time;
		const char* music;
	} cases[] = {
		{"no time but music", "[p1 part]\ntime=0\nmusic=a.mp3\n[p2 part]\nmusic=b.mp3\n[end part]\ntime=9\n", "ignore_scene_music=0",
		 "Part p2 part: no time, but music specified in the part, impossible to determine time begin of the part", 0, 0, nullptr},
		{"no time and scene music ignored", "[p1 part]\ntime=0\nmusic=song.mp3\n[p2 part]\nfilename=withsong.rscn\n[end part]\ntime=9\n",
		 "", "Part p2 part: no time, and no music specified in scene, impossible to determine time begin of the part", 0, 0, nullptr},
		{"no time and a silent scene", "[p1 part]\ntime=0\nmusic=song.mp3\n[p2 part]\nfilename=silent.rscn\n[end part]\ntime=9\n",
		 "ignore_scene_music=0", "Part p2 part: no time, and no music specified in scene", 0, 0, nullptr},
		{"no time: derived from the scene music", "[p1 part]\ntime=500\nmusic=song.mp3\n[p2 part]\nfilename=withsong.rscn\n[end part]\ntime=9000\n",
		 "ignore_scene_music=0", nullptr, 1, 1700, ""},
		{"no time: another music before", "[p1 part]\ntime=0\nmusic=other.mp3\n[p2 part]\nfilename=withsong.rscn\n[end part]\ntime=9\n",
		 "ignore_scene_music=0", "Part p2 part: when no time in part, the music in the scene must be the same than the previous music", 0, 0, nullptr},
		{"no time: no music before", "[p1 part]\ntime=0\n[p2 part]\nfilename=withsong.rscn\n[end part]\ntime=9\n",
		 "ignore_scene_music=0", "Part p2 part: when no time in part and a music in the scene, there must be a music before", 0, 0, nullptr},
		{"no time: timereset between", "[p1 part]\ntime=0\nmusic=song.mp3\n[p2 part]\ntime=10\ntimereset=1\n[p3 part]\nfilename=withsong.rscn\n[end part]\ntime=9\n",
		 "ignore_scene_music=0", "Part p3 part: timereset no supported before a part that has a music within the scene", 0, 0, nullptr},
		{"time: the same music as before", "[p1 part]\ntime=0\nmusic=song.mp3\n[p2 part]\ntime=100\nfilename=withsong.rscn\n[end part]\ntime=9\n",
		 "ignore_scene_music=0", "Part p2 part: music within the scene, with a time in the part :the music must not be the same music than previous", 0, 0, nullptr},
		{"time: scene music offset", "[p1 part]\ntime=0\nmusic=a.mp3\n[p2 part]\ntime=100\nfilename=offsetsong.rscn\n[end part]\ntime=9\n",
		 "ignore_scene_music=0", "Part p2 part: music within the scene, with a time in the part :the music offset within the scene must be zero", 0, 0, nullptr},
		{"time: the scene's music becomes the part's", "[p1 part]\ntime=0\nmusic=a.mp3\n[p2 part]\ntime=100\nfilename=fresh.rscn\n[end part]\ntime=900\n",
		 "ignore_scene_music=0", nullptr, 1, 100, "fresh.mp3"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		SDemoFixture f;
		// withsong.rscn holds sounds\song.wav at offset 1200. The accepted case shows it counts as
		// the same music as song.mp3, so neither the folder nor the extension matters to the
		// comparison.
		f.engine.sceneMusic["withsong.rscn"] = "sounds\\song.wav";
		f.engine.sceneOffset["withsong.rscn"] = 1200;
		f.engine.sceneMusic["offsetsong.rscn"] = "song.wav";
		f.engine.sceneOffset["offsetsong.rscn"] = 40;
		f.engine.sceneMusic["fresh.rscn"] = "fresh.wav";
		// The case's setup line is placed under [setup]. An empty setup, as in the second case,
		// makes scene music ignored, whereas ignore_scene_music=0 makes it count.
		const std::string path = f.write(std::string("[setup]\n") + c.setup + "\n" + c.parts);
		SRyDemo& demo = *f.demo;
		ASSERT_EQ(ryDemoParseIni(&demo, path.c_str()), 0);
		SRyDemoIds ids;
		// Scenes are loaded before the check because the check asks the engine for each scene's
		// music and offset.
		ASSERT_EQ(ryDemoLoadScenes(&demo, f.folder.path.c_str(), &ids), 0);
		int result = 0;
		const std::string out = captured([&] { return ryDemoCheckTiming(&demo); }, &result);
		if (c.message)
		{
			EXPECT_EQ(result, -1);
			EXPECT_NE(out.find(c.message), std::string::npos) << out;
			continue;
		}
		EXPECT_EQ(result, 0) << out;
		// Derived case: p1's time 500 plus the scene offset 1200 gives 1700, and the music is
		// emptied. In the fresh.rscn case the time stays 100 and the part's music becomes
		// fresh.mp3.
		EXPECT_EQ(demo.parts[c.part].time, c.time);
		EXPECT_EQ(demo.parts[c.part].beginTime, c.time);
		EXPECT_STREQ(demo.parts[c.part].music, c.music);
	}
	rySetDir("");
}

TEST(DemoStepTest, PartsExtrasShadersFadersAndUnload)
{
	SDemoFixture f;
	SRyDemo& demo = *f.demo;
	SRyDemoIds ids;
	ASSERT_EQ(ryDemoLoad(&demo, f.write(ShowDemo).c_str(), &ids), 0);
	// Expected load order: each part's scene followed by its extras, with bases growing by the
	// engine's default counts, then the music and the distinct camera shaders, each path joined to
	// its setup folder.
	const std::vector<std::string> loading = {
		"loadingScreenBegin", "setLoadSceneHook on",
		"loadScene 0 a.rscn objects=1 lights=0 reuse=0 extra=0", "setLoadSceneHook off",
		"loadScene 1 e.rscn objects=3 lights=1 reuse=0 extra=1", "setLoadSceneHook on",
		"loadScene 2 b.rscn objects=5 lights=2 reuse=0 extra=0", "setLoadSceneHook off", "setLoadSceneHook off",
		"loadMusic music/theme.mp3 1", "makeCameraEffect 0 fx/Tint.hlsl", "makeCameraEffect 1 fx/other.hlsl",
		"loadingScreenEnd"};
	EXPECT_EQ(f.engine.calls, loading);
	EXPECT_EQ(demo.parts[0].paletteId, 1);
	EXPECT_EQ(demo.parts[1].shaders[0].cameraEffectId, 0) << "names compare without case";

	// With the start time and music base at 0, the times passed to ryDemoStep below act as demo
	// times.
	SRyDemoState state;
	state.startTime = 0;
	state.musicBase = 0;
	const struct
	{
		irr::s32 t;
		std::vector<std::string> calls;
	} steps[] = {
		{0, {"playMusic 1", "setCameraRange 1 500", "showScene 0", "parkScene 1", "showScene 1", "animateScene 0 0", "sync"}},
		{50, {"showCameraEffect 0", "animateScene 0 50", "sync"}},
		{100, {"showSceneFxEmitters 1", "animateScene 1 0", "showCameraEffect 1", "animateScene 0 100", "sync"}},
		{150, {"animateScene 1 50", "hideCameraEffect 0", "animateScene 0 150", "sync"}},
		{300, {"parkScene 1", "hideCameraEffect 1", "fadeOut 50 0x112233", "animateScene 0 300", "sync"}},
		{400, {"stopFade", "animateScene 0 400", "sync"}},
		// The second part: the demo clock restarts; the flushed extra goes; the shared shader shows again.
		{1000, {"hideScene 0", "hideScene 1", "deleteScene 1", "setCameraRange 0.1 1000", "showScene 2",
		        "showCameraEffect 0", "fadeIn 1000 0x000000", "animateScene 2 0", "sync"}},
		{1500, {"hideCameraEffect 0", "animateScene 2 500", "sync"}},
		// The end marker: nothing is drawn.
		{3000, {}},
	};
	// At 150, shader 0 (from 50 for 100) is hidden. At 300 the extra (from 100 for 200) is parked,
	// shader 1 is hidden and fader 0 starts its 50 ms fade. At 400 its length of 100 is over,
	// which gives stopFade.
	for (const auto& step : steps)
	{
		SCOPED_TRACE(step.t);
		// Cleared before each step, so only that step's calls are compared.
		f.engine.calls.clear();
		ryDemoStep(&demo, &state, step.t);
		EXPECT_EQ(f.engine.calls, step.calls);
	}
	// The end part began at 2000 within the demo, so the step at 3000 ends it.
	EXPECT_EQ(state.end, 1);

	f.engine.calls.clear();
	ryDemoUnload(&demo);
	// Expected unload: the music stops and is deleted before the scenes and effects go.
	const std::vector<std::string> unloading = {"stopMusic 1", "deleteMusic 1", "deleteScene 0", "deleteCameraEffect 0",
	                                            "deleteCameraEffect 1", "deleteScene 2"};
	EXPECT_EQ(f.engine.calls, unloading) << "the shared camera effect is deleted once";
	rySetDir("");
}

// Before the first part begins, only the backdrop is coloured; a jump across parts advances one
// part per call.
TEST(DemoStepTest, BackdropBeforeTheFirstPartAndOneSwitchPerFrame)
{
	SDemoFixture f;
	SRyDemo& demo = *f.demo;
	SRyDemoIds ids;
	ASSERT_EQ(ryDemoLoad(&demo, f.write("[a part]\ntime=500\nfilename=a.rscn\n[b part]\ntime=600\nfilename=b.rscn\n"
	                                     "[end part]\ntime=700\n").c_str(), &ids), 0);
	SRyDemoState state;
	state.startTime = 0;
	f.engine.calls.clear();
	ryDemoStep(&demo, &state, 100);
	EXPECT_EQ(f.engine.calls, (std::vector<std::string>{"colorBackdrop 0x000000", "sync"}));
	// A jump past two parts switches one part per frame.
	ryDemoStep(&demo, &state, 650);
	// At 650 both a (500) and b (600) have begun, yet the first call enters only part 0.
	EXPECT_EQ(state.part, 0);
	ryDemoStep(&demo, &state, 650);
	EXPECT_EQ(state.part, 1);
	EXPECT_EQ(state.end, 0);
	// 700 is the end marker's time, so this step ends the demo.
	ryDemoStep(&demo, &state, 700);
	EXPECT_EQ(state.end, 1);
	ryDemoUnload(&demo);
	rySetDir("");
}

TEST(DemoStepTest, MusicTimeAndSeek)
{
	SDemoFixture f;
	SRyDemo& demo = *f.demo;
	SRyDemoIds ids;
	ASSERT_EQ(ryDemoLoad(&demo, f.write("[a part]\ntime=0\nmusic=m.mp3\nfilename=a.rscn\n[b part]\ntime=4000\nfilename=b.rscn\n"
	                                     "[end part]\ntime=9000\n").c_str(), &ids), 0);
	SRyDemoState state;
	state.startTime = 0;
	state.musicBase = 0;
	f.engine.now = 10;
	f.engine.calls.clear();
	// With -1, the step takes its time from the engine instead of from its argument, as the next
	// step shows; the engine clock reads 10 here.
	ryDemoStep(&demo, &state, -1);
	// While the music reports a position, it is the demo's time.
	f.engine.musicPositions[1] = 250;
	f.engine.calls.clear();
	ryDemoStep(&demo, &state, -1);
	EXPECT_EQ(f.engine.callsStarting("animateScene"), (std::vector<std::string>{"animateScene 0 250"}));

	SRyDemoState seek;
	seek.startTime = 1000;
	seek.musicBase = 0;
	f.engine.calls.clear();
	// Part b starts at 4000, so a start of 1000 moves back to 1000 - 4000 and the music is set to
	// 4000; state.part is expected to stay 0.
	EXPECT_EQ(ryDemoSeekPart(&demo, &seek, 1), 0);
	EXPECT_EQ(seek.part, 0);
	EXPECT_EQ(seek.startTime, 1000 - 4000);
	EXPECT_EQ(f.engine.calls, (std::vector<std::string>{"playMusic 1", "setMusicPosition 1 4000"}));
	// The demo has three parts, so index 3 is past the end and refused.
	EXPECT_EQ(ryDemoSeekPart(&demo, &seek, 3), -1);
	ryDemoUnload(&demo);
	rySetDir("");
}

// At 10 fps over a demo ending at 1000 ms, frames fall at 0, 100, … 900, which makes ten shots;
// the fourth timer setting is 3 × 100 = 300. Names get a six-digit frame number before the
// extension.
TEST(DemoCaptureTest, FramesUntilTheEnd)
{
	SDemoFixture f;
	SRyDemo& demo = *f.demo;
	SRyDemoIds ids;
	ASSERT_EQ(ryDemoLoad(&demo, f.write("[a part]\ntime=0\nfilename=a.rscn\n[end part]\ntime=1000\n").c_str(), &ids), 0);
	f.engine.calls.clear();
	ASSERT_EQ(ryDemoCapture(&demo, -1, "out.d/f.png", 10.0f), 0);
	const std::vector<std::string> shots = f.engine.callsStarting("screenShot");
	ASSERT_EQ(shots.size(), 10u) << "the frame that ends the demo is not saved";
	EXPECT_EQ(shots.front(), "screenShot out.d/f_000000.png");
	EXPECT_EQ(shots.back(), "screenShot out.d/f_000009.png");
	EXPECT_EQ(f.engine.callsStarting("setTimerTime")[3], "setTimerTime 300");
	EXPECT_EQ(f.engine.calls.front(), "freezeTimer 1");
	EXPECT_EQ(f.engine.calls.back(), "freezeTimer 0");
	ryDemoUnload(&demo);

	// No extension: ".bmp"; a failed write ends the capture with -1.
	rySetDir("");
	ASSERT_EQ(ryDemoLoad(&demo, f.folder.file("show.demo.ini").c_str(), &ids), 0);
	f.engine.calls.clear();
	// The first screenshot fails, so exactly one is attempted and the timer is still unfrozen at
	// the end.
	f.engine.screenShotResult = -1;
	testing::internal::CaptureStdout();
	EXPECT_EQ(ryDemoCapture(&demo, -1, "shots/frame", 25.0f), -1);
	// Discards the failure message printed during the capture.
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(f.engine.callsStarting("screenShot"), (std::vector<std::string>{"screenShot shots/frame_000000.bmp"}));
	EXPECT_EQ(f.engine.calls.back(), "freezeTimer 0");
	ryDemoUnload(&demo);

	// A long extension is kept whole: a cut name would save the frames as other files.
	rySetDir("");
	ASSERT_EQ(ryDemoLoad(&demo, f.folder.file("show.demo.ini").c_str(), &ids), 0);
	f.engine.calls.clear();
	f.engine.screenShotResult = 0;
	const std::string extension(600, 'x');
	ASSERT_EQ(ryDemoCapture(&demo, -1, ("f." + extension).c_str(), 10.0f), 0);
	EXPECT_EQ(f.engine.callsStarting("screenShot").front(), "screenShot f_000000." + extension);
	ryDemoUnload(&demo);
	rySetDir("");
}

TEST(DemoCaptureTest, RateTooLowForTheClockStillEnds)
{
	// One frame at 1e-7 frames per second lasts 1e10 ms, past every time a demo holds: the time
	// stops at the largest one, and the parts switch one per frame up to the end marker.
	SDemoFixture f;
	SRyDemo& demo = *f.demo;
	SRyDemoIds ids;
	ASSERT_EQ(ryDemoLoad(&demo, f.write("[a part]\ntime=0\n[b part]\ntime=2000000000\n[end part]\ntime=2100000000\n").c_str(),
	                     &ids), 0);
	const struct
	{
		irr::s32 startPart;
		std::vector<std::string> shots;
	} cases[] = {
		{-1, {"screenShot slow_000000.png", "screenShot slow_000001.png"}},
		// From the second part its time is added to the clock's: still no wrap.
		{1, {"screenShot slow_000000.png"}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.startPart);
		f.engine.calls.clear();
		// Limits each capture to at most 50 message-pump turns.
		f.engine.runsLeft = 50;
		ASSERT_EQ(ryDemoCapture(&demo, c.startPart, "slow.png", 1e-7f), 0);
		EXPECT_EQ(f.engine.callsStarting("screenShot"), c.shots);
		// The second timer setting is expected clamped to 2147483647, the largest irr::s32, in
		// both cases; starting from part 1 gives one shot instead of two.
		EXPECT_EQ(f.engine.callsStarting("setTimerTime")[1], "setTimerTime 2147483647");
	}
	ryDemoUnload(&demo);
	rySetDir("");
}

TEST(DemoRunTest, StartPartPastTheEndAndFailedShader)
{
	SDemoFixture f;
	const std::string path = f.write("[setup]\nshadersdirectory=fx\n[a part]\ntime=0\n[b part]\ntime=100\n[end part]\ntime=200\n");
	int result = 0;
	// Start part 9 with three parts is refused before any frame, so no sync is logged.
	std::string out = captured([&] { return ryPlayDemo(path.c_str(), 9); }, &result);
	EXPECT_EQ(result, -1);
	EXPECT_NE(out.find("Start part 9 is past the last part"), std::string::npos) << out;
	EXPECT_TRUE(f.engine.callsStarting("sync").empty());

	// Keyed by the joined path the player passes, not by the bare shader name.
	f.engine.missingFiles.insert("fx/gone.hlsl");
	rySetDir("");
	const std::string broken = f.write("[setup]\nshadersdirectory=fx\n[a part]\ntime=0\nshader.0.name=gone.hlsl\n[end part]\ntime=200\n",
	                                   "broken.demo.ini");
	f.engine.calls.clear();
	out = captured([&] { return ryPlayDemo(broken.c_str(), -1); }, &result);
	EXPECT_EQ(result, -1) << "a camera shader that does not load ends the run";
	EXPECT_NE(out.find("Failed to load shader fx/gone.hlsl"), std::string::npos) << out;
	EXPECT_TRUE(f.engine.callsStarting("sync").empty());

	// An empty shader folder gives the name alone.
	EXPECT_EQ(ryDemoJoin("", "x.hlsl"), "x.hlsl");
	EXPECT_EQ(ryDemoJoin("fx/", "x.hlsl"), "fx/x.hlsl");
	rySetDir("");
}

TEST(DemoRunTest, ArrowsMoveTheMusicOnlyWithAStartPart)
{
	SDemoFixture f;
	const std::string path = f.write("[a part]\ntime=0\nmusic=m.mp3\n[end part]\ntime=90000\n");
	// The engine's position never moves, so both turns start from 1000 and both set 1120.
	f.engine.musicPositions[1] = 1000;
	f.engine.right = true;
	f.engine.shift = true;
	f.engine.runsLeft = 2;
	ASSERT_EQ(ryPlayDemo(path.c_str(), 0), 0);
	EXPECT_EQ(f.engine.callsStarting("setMusicPosition"), (std::vector<std::string>{"setMusicPosition 1 1120", "setMusicPosition 1 1120"}));

	f.engine.calls.clear();
	f.engine.right = false;
	f.engine.left = true;
	f.engine.shift = false;
	// Left from position 1 is expected to give 0, not a negative value.
	f.engine.musicPositions[1] = 1;
	f.engine.runsLeft = 1;
	rySetDir("");
	ASSERT_EQ(ryPlayDemo(path.c_str(), 0), 0);
	EXPECT_EQ(f.engine.callsStarting("setMusicPosition"), (std::vector<std::string>{"setMusicPosition 1 0"})) << "never below 0";

	f.engine.calls.clear();
	f.engine.runsLeft = 2;
	rySetDir("");
	// Start part -1: no music is moved, and the two turns give two syncs.
	ASSERT_EQ(ryPlayDemo(path.c_str(), -1), 0);
	EXPECT_TRUE(f.engine.callsStarting("setMusicPosition").empty()) << "without -startpart the arrows do nothing";
	EXPECT_EQ(f.engine.callsStarting("sync").size(), 2u);
}
