// A stand-in engine for the run modes: every call is recorded as one line of text, and the
// answers (scenes, musics, clock, keys) are set by the test.
#ifndef RECORDING_PLAYER_ENGINE_H_INCLUDED
#define RECORDING_PLAYER_ENGINE_H_INCLUDED

#include "IRyPlayerEngine.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Implements IRyPlayerEngine without drawing anything. Each call whose effect a test checks
// appends one formatted line to calls, and each query returns a public field the test sets
// beforehand. A test can therefore compare the exact order of engine calls a player routine makes.
// Methods with empty bodies, such as setSceneLoadMessageBoxes or renderDummy, leave no line.
class CRecordingPlayerEngine : public IRyPlayerEngine
{
public:
	// Holds one line per logged call, in call order. Tests clear it between steps and compare it
	// whole or through callsStarting.
	std::vector<std::string> calls;
	// Answers.
	std::map<std::string, int> loadResults; // by file name; 0 when absent
	// Reached through slotFile, so the answer follows the file last loaded into the slot with
	// success. A file with no entry gives the empty name.
	std::map<std::string, std::string> sceneMusic; // by scene file name
	// Read through slotFile with operator[], so an unknown file gives an offset of 0.
	std::map<std::string, irr::s32> sceneOffset;
	// Records the file each slot last loaded with success; only loadScene fills it. Readers use
	// operator[], so a slot that was never filled maps to the empty name.
	std::map<irr::s32, std::string> slotFile;
	// Every sceneCounts call reports these counts, whatever the slot; the constructor sets them.
	SRyDemoIds countsPerScene;
	// Matched against the exact path the player passes, e.g. "fx/gone.hlsl", not the bare name.
	std::set<std::string> missingFiles; // musics and camera effects that fail to load
	// Holds the ids that loaded. loadMusic and makeCameraEffectFromFile add an id unless its path
	// is in missingFiles, and musicExists and cameraEffectExists answer from here.
	std::set<irr::s32> musics, effects;
	std::map<irr::s32, irr::s32> musicPositions; // absent: -1
	// The value timer() returns. It only changes when the test writes it, because sleep does
	// nothing.
	irr::s32 now = 0;
	// Counts the message-pump turns left. The loop ends when run returns 0: with 2, two turns
	// return 1 and the third returns 0.
	int runsLeft = 1000000;
	bool escape = false;
	// Answers for keyRight, keyLeft and keyShift.
	bool right = false, left = false, shift = false;
	// keyDown reports these codes as held.
	std::set<int> keys;
	// Every screenShot call returns this value; -1 makes a capture fail at its first frame.
	int screenShotResult = 0;
	// Length in ms of every scene's animation. 0 makes sceneIsAnimated false, and the frame end is
	// derived from it at a fixed 30 fps, e.g. 2000 ms gives frame 60.
	irr::s32 animationEnd = 0;
	// When false, animateScene lines are dropped from calls.
	bool recordAnimate = true;

	// Sets the steps by which the player's id bases grow from scene to scene. The demo tests
	// expect loadScene bases of objects=1, 3, 5 and lights=0, 1, 2, which rest on the 2 objects
	// and 1 light set here.
	CRecordingPlayerEngine()
	{
		countsPerScene.sceneSlot = 1;
		countsPerScene.object = 2;
		countsPerScene.light = 1;
		countsPerScene.fxEmitter = 0;
		countsPerScene.cubeMap = 0;
		countsPerScene.probes = 0;
		countsPerScene.cameraShader = 0;
		countsPerScene.renderer = 1;
		countsPerScene.effect = 0;
	}

	// Formats like printf and appends the result. The attribute names argument 2 as the format
	// (argument 1 is this), so the compiler checks each call's arguments.
	void log(const char* format, ...) __attribute__((format(printf, 2, 3)))
	{
		// Whole, however long: a call is compared with what the player asked for.
		va_list args, copy;
		va_start(args, format);
		va_copy(copy, args);
		// The pass with a null buffer and size 0 only measures the length. It uses up a va_list,
		// which is why it runs on a copy and args stays unread for the real write.
		const int length = std::vsnprintf(nullptr, 0, format, copy);
		va_end(copy);
		// A negative length, meaning a format error, gives an empty line instead of a huge
		// allocation.
		std::string text(length > 0 ? size_t(length) : 0, '\0');
		// The +1 leaves room for the terminating zero vsnprintf writes; without it the last
		// character of the call would be cut off.
		std::vsnprintf(&text[0], text.size() + 1, format, args);
		va_end(args);
		calls.push_back(text);
	}
	//! The calls whose text starts with prefix.
	std::vector<std::string> callsStarting(const std::string& prefix) const
	{
		std::vector<std::string> found;
		// compare(0, prefix.size(), prefix) matches only a leading prefix. A call shorter than
		// prefix never matches, and an empty prefix matches every call.
		for (const std::string& call : calls)
			if (call.compare(0, prefix.size(), prefix) == 0)
				found.push_back(call);
		return found;
	}

	int loadScene(irr::s32 slot, const char* fileName, const char* slotName, const SRyDemoIds& bases, int reuse,
	              int extra) override
	{
		// Logs the object and light bases the player passed, so tests can check how ids advance
		// between scenes.
		log("loadScene %d %s objects=%d lights=%d reuse=%d extra=%d", slot, fileName, bases.object, bases.light, reuse,
		    extra);
		const auto result = loadResults.find(fileName);
		// Only a nonzero entry fails, so an explicit 0 behaves like no entry.
		if (result != loadResults.end() && result->second != 0)
			return result->second;
		// Set only on success, so the music and offset queries for this slot answer for this file.
		slotFile[slot] = fileName;
		return 0;
	}
	// Logs only whether a hook is set; the demo load list shows it switched on and off around
	// scene loads.
	void setLoadSceneHook(RyLoadSceneHook hook, void*) override { log("setLoadSceneHook %s", hook ? "on" : "off"); }
	void setSceneLoadMessageBoxes(int) override {}
	void deleteScene(irr::s32 slot) override { log("deleteScene %d", slot); }
	void prepareSceneRender(irr::s32 slot) override { log("prepareSceneRender %d", slot); }
	void showScene(irr::s32 slot) override { log("showScene %d", slot); }
	void hideScene(irr::s32 slot) override { log("hideScene %d", slot); }
	void parkScene(irr::s32 slot) override { log("parkScene %d", slot); }
	void showSceneFxEmitters(irr::s32 slot) override { log("showSceneFxEmitters %d", slot); }
	void animateScene(irr::s32 slot, irr::s32 ms) override
	{
		if (recordAnimate)
			log("animateScene %d %d", slot, ms);
	}
	void updateSceneRealtimeCubeMaps(irr::s32, irr::s32) override {}
	SRyDemoIds sceneCounts(irr::s32) override { return countsPerScene; }
	// Looks up the file last loaded into slot, then that file's music. The returned pointer points
	// into sceneMusic and stays valid while that entry is unchanged.
	const char* sceneMusicName(irr::s32 slot) override
	{
		const auto found = sceneMusic.find(slotFile[slot]);
		return found == sceneMusic.end() ? "" : found->second.c_str();
	}
	// operator[] on both maps means a slot never loaded and a file with no offset both give 0.
	irr::s32 sceneMusicOffset(irr::s32 slot) override { return sceneOffset[slotFile[slot]]; }
	irr::f32 sceneFps(irr::s32) override { return 30.0f; }
	irr::f32 sceneFrameStart(irr::s32) override { return 0.0f; }
	// Converts at a fixed 30 frames per second: an animationEnd of 1500 ms gives frame 45.
	irr::f32 sceneFrameEnd(irr::s32) override { return animationEnd * 30.0f / 1000.0f; }
	irr::s32 sceneAnimTimeEnd(irr::s32) override { return animationEnd; }
	bool sceneIsAnimated(irr::s32) override { return animationEnd > 0; }
	irr::s32 sceneTotalObjects(irr::s32) override { return 2; }
	int updateScene(const char*, irr::s32, int) override { return 0; }

	// Logs even a missing file; only musicExists shows that the load failed.
	void loadMusic(const char* fileName, irr::s32 id) override
	{
		log("loadMusic %s %d", fileName, id);
		if (!missingFiles.count(fileName))
			musics.insert(id);
	}
	bool musicExists(irr::s32 id) override { return musics.count(id) != 0; }
	void playMusic(irr::s32 id) override { log("playMusic %d", id); }
	void pauseMusic(irr::s32 id) override { log("pauseMusic %d", id); }
	void resumeMusic(irr::s32 id) override { log("resumeMusic %d", id); }
	void stopMusic(irr::s32 id) override { log("stopMusic %d", id); }
	void deleteMusic(irr::s32 id) override { log("deleteMusic %d", id); }
	irr::s32 musicPosition(irr::s32 id) override
	{
		const auto found = musicPositions.find(id);
		// Gives -1 when the test set no position for this id.
		return found == musicPositions.end() ? -1 : found->second;
	}
	void setMusicPosition(irr::s32 id, irr::s32 ms) override { log("setMusicPosition %d %d", id, ms); }

	void makeCameraEffectFromFile(irr::s32 id, const char* path) override
	{
		// Logged as "makeCameraEffect", the name the demo tests' expected lists use.
		log("makeCameraEffect %d %s", id, path);
		if (!missingFiles.count(path))
			effects.insert(id);
	}
	bool cameraEffectExists(irr::s32 id) override { return effects.count(id) != 0; }
	void showCameraEffect(irr::s32 id) override { log("showCameraEffect %d", id); }
	void hideCameraEffect(irr::s32 id) override { log("hideCameraEffect %d", id); }
	void deleteCameraEffect(irr::s32 id) override { log("deleteCameraEffect %d", id); }
	// The colour prints as six hex digits, e.g. 0x112233; black prints 0x000000.
	void fadeIn(irr::s32 length, irr::u32 colour) override { log("fadeIn %d 0x%06X", length, colour); }
	void fadeOut(irr::s32 length, irr::u32 colour) override { log("fadeOut %d 0x%06X", length, colour); }
	void stopFade() override { log("stopFade"); }

	void setCameraRange(irr::f32 n, irr::f32 f) override { log("setCameraRange %g %g", n, f); }
	void colorBackdrop(irr::u32 colour) override { log("colorBackdrop 0x%06X", colour); }
	void sync() override { log("sync"); }
	void renderDummy() override {}
	//! Called at each turn of the message pump with its number (from 1), before the frame.
	std::function<void(int)> onRun;
	// Increases only when onRun is set, so without a hook it stays 0 and syncFrame always uses the
	// first entry.
	int runs = 0;
	int run() override
	{
		// The post-decrement compares the old value: runsLeft 2 gives two turns of 1, then 0.
		if (runsLeft-- <= 0)
			return 0;
		if (onRun)
			onRun(++runs);
		return 1;
	}
	bool escapeEverPressed() override { return escape; }
	irr::s32 timer() override { return now; }
	void sleep(irr::s32) override {}
	void freezeTimer(int frozen) override { log("freezeTimer %d", frozen); }
	// Logged as unsigned, so the capture test can expect "setTimerTime 2147483647".
	void setTimerTime(irr::u32 ms) override { log("setTimerTime %u", ms); }
	int screenShot(const char* path) override
	{
		log("screenShot %s", path);
		return screenShotResult;
	}
	bool keyRight() override { return right; }
	bool keyLeft() override { return left; }
	bool keyShift() override { return shift; }

	// objectExists returns this for every id.
	bool objectLoads = true;
	irr::f32 radius = 0.0f;
	irr::s32 frames = 0;
	void loadObject(const char* path, irr::s32 id) override { log("loadObject %s %d", path, id); }
	bool objectExists(irr::s32) override { return objectLoads; }
	irr::f32 objectRadius(irr::s32) override { return radius; }
	// The centre every objectBoxCentre call reports.
	irr::f32 boxCentre[3] = {0.0f, 0.0f, 0.0f};
	void objectBoxCentre(irr::s32, irr::f32* x, irr::f32* y, irr::f32* z) override
	{
		*x = boxCentre[0];
		*y = boxCentre[1];
		*z = boxCentre[2];
	}
	void positionObject(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) override
	{
		log("positionObject %d %g %g %g", id, x, y, z);
	}
	irr::s32 totalObjectFrames(irr::s32) override { return frames; }
	void setObjectFrame(irr::s32 id, irr::f32 frame) override { log("setObjectFrame %d %g", id, frame); }
	void rotateObject(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) override { log("rotateObject %d %g %g %g", id, x, y, z); }
	void deleteObject(irr::s32 id) override { log("deleteObject %d", id); }
	void setObjectCollisionOn(irr::s32) override {}
	void makeDirectionalLight(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) override
	{
		log("makeDirectionalLight %d %g %g %g", id, x, y, z);
	}
	void positionCamera(irr::f32 x, irr::f32 y, irr::f32 z) override { log("positionCamera %g %g %g", x, y, z); }
	// The camera is always reported at the origin, with both angles 0.
	void cameraPosition(irr::f32* x, irr::f32* y, irr::f32* z) override { *x = *y = *z = 0.0f; }
	void cameraAngles(irr::f32* h, irr::f32* p) override { *h = *p = 0.0f; }
	void setCameraMode(int mode) override { log("setCameraMode %d", mode); }
	void setCameraMoveSpeed(irr::f32) override {}
	void setCameraJumpSpeed(irr::f32) override {}
	void cameraCollisionOn(irr::f32, irr::f32, irr::f32) override {}
	void cameraCollisionOff() override {}

	// The answer of windowActive.
	bool active = true;
	bool windowActive() override { return active; }
	bool windowed() override { return true; }
	void setWindowTopMost() override {}
	int attachToLayoutWindow() override { return -1; }
	bool keyDown(int code) override { return keys.count(code) != 0; }
	int mouseX() override { return 0; }
	int mouseY() override { return 0; }
	int mouseZ() override { return 0; }
	int mouseClick() override { return 0; }
	void showMouse() override {}
	void hideMouse() override {}
	//! The outside frame of each turn (the last one repeats); empty: 0.
	std::vector<irr::s32> syncFrames;
	// Returns syncFrames[runs - 1], clamped to the last entry. With {10, 20}, turn 1 gives 10 and
	// turns 2 and later give 20; before any counted turn, index 0 is used.
	irr::s32 syncFrame() override
	{
		if (syncFrames.empty())
			return 0;
		const size_t turn = runs > 0 ? static_cast<size_t>(runs - 1) : 0;
		return syncFrames[turn < syncFrames.size() ? turn : syncFrames.size() - 1];
	}
	void playSyncMarker() override { log("playSyncMarker"); }
	void renderSetDebug(int) override {}
	void ink(irr::u32, irr::u32) override {}
	// Logs no coordinates, only that a box was drawn.
	void box(int, int, int, int) override { log("box"); }
	void text(int x, int y, const char* text) override { log("text %d %d %s", x, y, text); }

	void loadingScreenBegin() override { log("loadingScreenBegin"); }
	void loadingScreenProgress(int percent) override { log("loadingScreenProgress %d", percent); }
	void loadingScreenEnd() override { log("loadingScreenEnd"); }
	void loadSceneProgress(int) override {}
};

//! Installs the engine for the life of a scope.
struct SInstalledEngine
{
	// Installs this engine for the scope. The destructor installs null, so the player is not left
	// pointing at an engine whose scope has ended.
	explicit SInstalledEngine(IRyPlayerEngine* engine) { rySetPlayerEngine(engine); }
	~SInstalledEngine() { rySetPlayerEngine(nullptr); }
};

#endif
