// The scene viewer: one scene file in scene slot 1 with its music, pause, seek, loop, ride,
// overlay, screenshots, shader hot reload and live update; and the scene check of "-binary".
#include "RyRunModes.h"

#include "IRyPlayerEngine.h"
#include "RyFileRequester.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RyPlayerMain.h"
#include "RySceneDesc.h"
#include "RySceneViewerClock.h"
#include "RyShaderWatches.h"
#include "RyStopSignal.h"
#include "RySysInit.h"
#include "RyWatches.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

// Key codes of the engine library (Windows virtual keys).
const int KeyReturn = 0x0D, KeyShift = 0x10, KeySpace = 0x20, KeyLeft = 0x25, KeyRight = 0x27;
const int Key1 = 0x31, Key2 = 0x32, KeyS = 0x53, KeyF12 = 0x7B;
// Either plus key steps the time forward and either minus key steps it back, while riding too,
// when the arrows are not read for time.
const int KeyPlus = 187, KeyPadPlus = 107, KeyMinus = 189, KeyPadMinus = 109;

// The one slot every scene call of the viewer names.
const irr::s32 SceneSlot = 1;

// Kept for the life of the process, as the viewer may run more than once.
int IdleSkip = 0;
// Tracks whether the viewer hid the mouse, so hideMouse and showMouse call the engine only on a
// change.
bool MouseShown = true;
// Held states of the last frame: an action fires only on the frame its key or button goes down,
// not while it stays down.
bool F12Held = false;
int DebugView = 0;
bool SHeld = false;
bool RightButtonHeld = false;
// The FPS line is measured over 30 frames: a sample 500 ms after the last one shows 30000 / 500 =
// 60.00 FPS and 16.67 ms/frm.
int FrameCounter = 0;
irr::s32 LastFpsSample = 0;
std::string FpsText;
// The next screenshot number to try; it stays raised across viewer runs.
irr::s32 ScreenshotNumber = 0;

//! The idle skip's pause, not an engine call: a stop signal cuts it short.
void sleepMs(int ms)
{
	ryWaitForStop(ms);
}

// The load hook: with a non-null user, each percent goes to the engine's progress display; it
// always returns 0.
int viewerLoadProgress(int percent, void* user)
{
	if (user)
		ryGetPlayerEngine()->loadSceneProgress(percent);
	return 0;
}

// "-binary": the scene file read and checked by the scene reader and schema, no engine.
int checkSceneFile(const char* path)
{
	SRySceneDesc* desc = ryLoadSceneFile(path);
	// A null description means the read or the check failed; the reader's reason goes into the box
	// only when it is not empty.
	if (!desc)
	{
		const char* reason = ryGetSceneFileError();
		ryErrorBox("Failed to load scene %s: %s", path, reason && *reason ? reason : "not a scene file");
		return -1;
	}
	ryFreeSceneFile(desc);
	return 0;
}

void hideMouse(IRyPlayerEngine* e)
{
	if (MouseShown)
	{
		e->hideMouse();
		MouseShown = false;
	}
}

void showMouse(IRyPlayerEngine* e)
{
	if (!MouseShown)
	{
		e->showMouse();
		MouseShown = true;
	}
}

void enterRide(IRyPlayerEngine* e, const SRyViewerOptions& options)
{
	// With bit 0x04 the mouse is hidden and camera mode 1 set, otherwise mode 2; bit 0x01 turns
	// camera collision on, and 0x02 adds the two non-zero values to that call.
	if (options.rideOptions & 0x04)
	{
		hideMouse(e);
		e->setCameraMode(1);
	}
	else
		e->setCameraMode(2);
	if (options.rideOptions & 0x01)
	{
		const bool response = (options.rideOptions & 0x02) != 0;
		e->cameraCollisionOn(0.2f, response ? 0.05f : 0.0f, response ? 0.6f : 0.0f);
	}
}

void leaveRide(IRyPlayerEngine* e, const SRyViewerOptions& options)
{
	if (options.rideOptions & 0x04)
		showMouse(e);
	if (options.rideOptions & 0x01)
		e->cameraCollisionOff();
	e->setCameraMode(0);
}

void drawOverlay(IRyPlayerEngine* e, irr::s32 now, irr::s32 shown, irr::f32 frameStart, irr::f32 fps, bool riding,
                 const SRyViewerOptions& options, int rideSpeed)
{
	char text[160];
	e->ink(0, 20);
	e->box(0, 0, 180, 30);
	e->ink(0xFFFFFF, 255);
	// Example: shown 75300 at 30 fps from frame 0 prints frame 2259.00 and time 1mn15sec3,
	// millisec 75300.
	std::snprintf(text, sizeof(text), "Frame=%4.2f time=%dmn%dsec%d millisec=%d", frameStart + fps * shown / 1000.0,
	              shown / 60000, (shown / 1000) % 60, (shown / 100) % 10, shown);
	e->text(0, 0, text);
	if (++FrameCounter % 30 == 0)
	{
		const irr::s32 elapsed = now - LastFpsSample;
		// An elapsed time of 0 or less keeps the previous text, so nothing is divided by zero.
		if (elapsed > 0)
		{
			std::snprintf(text, sizeof(text), "FPS=%.2f (%.2f ms/frm)", 30000.0 / elapsed, elapsed / 30.0);
			FpsText = text;
		}
		LastFpsSample = now;
	}
	e->text(0, 15, FpsText.c_str());
	if (!riding)
		return;
	std::snprintf(text, sizeof(text), "%s %dcm/s", (options.rideOptions & 0x04) ? "Ride FPS" : "Ride", rideSpeed);
	e->text(105, 15, text);
	e->ink(0, 20);
	e->box(0, 30, 90, 60);
	e->ink(0xFFFFFF, 255);
	irr::f32 x, y, z, heading, pitch;
	e->cameraPosition(&x, &y, &z);
	e->cameraAngles(&heading, &pitch);
	// Angles above 180 are shown as negative: 270 is shown as -90.
	heading = heading > 180.0f ? heading - 360.0f : heading;
	pitch = pitch > 180.0f ? pitch - 360.0f : pitch;
	std::snprintf(text, sizeof(text), "X %.3f", x);
	e->text(0, 30, text);
	std::snprintf(text, sizeof(text), "Y %.3f", y);
	e->text(0, 40, text);
	std::snprintf(text, sizeof(text), "Z %.3f", z);
	e->text(0, 50, text);
	std::snprintf(text, sizeof(text), "H %.1f", heading);
	e->text(50, 30, text);
	std::snprintf(text, sizeof(text), "P %.1f", pitch);
	e->text(50, 40, text);
	e->text(50, 50, "B 0.0");
}

bool loadViewerMusic(IRyPlayerEngine* e, irr::s32* offset)
{
	const char* sceneMusic = e->sceneMusicName(SceneSlot);
	// A scene that names no music is no error: false, and no box.
	if (!sceneMusic || !*sceneMusic)
		return false;
	std::string name(ryPathFilename(sceneMusic, 0));
	const char* const folders[] = {"../music", "../data", "../sounds"};
	for (const char* folder : folders)
	{
		const std::string file = std::string(folder) + "/" + name + ".mp3";
		// Relative folders are tried in this order from the current folder, which rySetDir set to
		// the scene folder before the load.
		if (!ryFileExist(file.c_str()))
			continue;
		e->loadMusic(file.c_str(), RY_VIEWER_MUSIC_ID);
		// A file that exists but does not load ends the search; the later folders are not tried.
		if (!e->musicExists(RY_VIEWER_MUSIC_ID))
		{
			ryErrorBox("Fail to load music %s", file.c_str());
			return false;
		}
		ryDebugPrint("Loaded Music %s\n", file.c_str());
		*offset = e->sceneMusicOffset(SceneSlot);
		return true;
	}
	ryErrorBox("Fail to find %s.mp3 in ../music or ../data or ../sounds", name.c_str());
	return false;
}

} // namespace

int ryRunSceneViewer(const char* path, const SRyViewerOptions* optionsIn)
{
	const SRyViewerOptions options = optionsIn ? *optionsIn : SRyViewerOptions();
	ryDebugPrint("Ryno Engine scene viewer started\n");
	// The file dialog is shown only when both the run and the binary flags are set and no path was
	// given.
	if ((options.flags & RY_VIEWER_RUN) && (options.flags & RY_VIEWER_BINARY) && !path)
	{
		const SRyFileFilter filters[] = {{"Ryno Scene (lws.ini)", "*.lws.ini"}, {"All", "*.*"}};
		path = ryFileRequester("Open Ryno scene for binary convert", filters, 2);
		if (!path)
		{
			ryErrorBox("No scene file was given for the check, and none was chosen");
			return -1;
		}
	}
	if (options.flags & RY_VIEWER_BINARY)
	{
		// No engine runs in this step: the scene is read and checked, nothing is created.
		const int result = checkSceneFile(path);
		ryDebugPrint("Ryno Engine scene viewer ended\n");
		return result;
	}

	IRyPlayerEngine* e = ryGetPlayerEngine();
	const std::string fileName = ryPathFilename(path, 1);
	const std::string folder = ryPathPath(path);
	// Resolved now: while the engine runs, entering the scene folder moves the process's folder,
	// against which a relative path would name another one.
	const std::string shotFolder = std::string(ryGetFileDirectory(path)) + "..";
	const bool live = (options.flags & RY_VIEWER_SYNCUPDATE) != 0;
	// For a live update in a window, the viewer is made top-most when RY_VIEWER_NOLWCHILD is set
	// or when attaching to the layout window returns non-zero.
	if (live && e->windowed())
	{
		if (options.flags & RY_VIEWER_NOLWCHILD)
			e->setWindowTopMost();
		else if (e->attachToLayoutWindow() != 0)
			e->setWindowTopMost();
	}
	// Shader hot reload is used only when files come from disk, not from an archive; the same flag
	// gates the polling in the loop.
	const bool archive = ryIsFilesystemArchive() != 0;
	if (!archive)
		ryWatchShaderFolders(folder.c_str());

	// Static, so the pointer handed to the hook stays valid; viewerLoadProgress only tests it for
	// null.
	static int progressUser = 1;
	e->setLoadSceneHook(viewerLoadProgress, &progressUser);
	rySetDir(folder.c_str());
	e->setSceneLoadMessageBoxes(1);
	SRyDemoIds bases;
	bases.sceneSlot = SceneSlot;
	bases.object = 1;
	// bases.object 1 matches the collision loop below, which walks object ids 1 to
	// sceneTotalObjects.
	const int loaded = e->loadScene(SceneSlot, fileName.c_str(), folder.c_str(), bases, 0, 0);
	e->setLoadSceneHook(nullptr, nullptr);
	// A result of 1 returns -1 with no box here; any other non-zero result adds the generic box.
	if (loaded == 1)
		return -1;
	if (loaded != 0)
	{
		// The scene loader has already named the file and the reason.
		ryErrorBox("Failed to load scene");
		return -1;
	}

	irr::s32 musicOffset = 0;
	// Music is looked for only with RY_VIEWER_MUSIC; when none loads, the clock runs on the timer
	// alone.
	const bool music = (options.flags & RY_VIEWER_MUSIC) && loadViewerMusic(e, &musicOffset);
	e->prepareSceneRender(SceneSlot);
	irr::s32 lastOutsideFrame = 0;
	if (live)
	{
		ryMakeFileWatch(fileName.c_str(), 0);
		// The outside frame at start is noted, so only a later change of it moves the time.
		lastOutsideFrame = e->syncFrame();
	}
	e->showScene(SceneSlot);

	irr::f32 frameStart = e->sceneFrameStart(SceneSlot);
	irr::f32 fps = e->sceneFps(SceneSlot);
	CRySceneViewerClock clock(e, e->sceneAnimTimeEnd(SceneSlot));
	clock.setMusic(music, musicOffset);
	irr::s32 startOffset = 0;
	if (options.flags & RY_VIEWER_FRAMESTART)
	{
		// Example: startFrame 90 from frame 0 at 30 fps is 3000 ms; below 0 gives 0, and the
		// animation's end is the limit.
		const irr::s32 wanted = std::max(0, rySceneFrameToMs(static_cast<irr::f32>(options.startFrame), frameStart, fps));
		startOffset = std::min(e->sceneAnimTimeEnd(SceneSlot), wanted);
	}
	clock.start(e->timer(), startOffset, (options.flags & RY_VIEWER_PAUSED) != 0);

	bool riding = (options.flags & RY_VIEWER_RIDE) != 0;
	if (riding)
	{
		// A ride from the start animates once at the clock's time and renders a dummy frame before
		// the camera mode is set.
		e->animateScene(SceneSlot, e->timer() - clock.base());
		e->renderDummy();
		if (options.rideOptions & 0x04)
		{
			hideMouse(e);
			e->setCameraMode(1);
		}
		else
			e->setCameraMode(2);
	}
	if (options.rideOptions & 0x01)
	{
		// Every scene object gets collision even when not riding yet, so a later right click can
		// turn the camera's collision on.
		for (irr::s32 id = 1; id <= e->sceneTotalObjects(SceneSlot); ++id)
			e->setObjectCollisionOn(id);
		e->setCameraJumpSpeed(0.05f);
		if (riding)
		{
			const bool response = (options.rideOptions & 0x02) != 0;
			e->cameraCollisionOn(0.2f, response ? 0.05f : 0.0f, response ? 0.6f : 0.0f);
		}
	}
	// A ride speed of 0 means 1000; the engine gets it times 0.00001, so 1000 becomes 0.01.
	int rideSpeed = options.rideSpeed ? options.rideSpeed : 1000;
	e->setCameraMoveSpeed(rideSpeed * 0.00001f);
	clock.requestRedraw();

	int liveStatus = 0;
	// Compared each frame to tell a seek made while paused from a pause that stands still.
	irr::s32 lastPausedTime = clock.pausedTime();
	bool screenshot = false;
	while (e->run())
	{
		if (e->escapeEverPressed())
			break;
		const irr::s32 now = e->timer();
		if (!archive)
			ryPollShaderWatches();
		if (live)
		{
			if (ryFileWatchChanged(0))
			{
				// When opening the changed file fails within 3000, a waiting note shows until a
				// later change updates the scene.
				if (ryOpenFileWatchFile(0, 3000) != 0)
				{
					ryDebugPrint("Scene takes long time to update... please wait\n");
					liveStatus = -1;
				}
				else
				{
					// The shown time is saved as a frame and turned back into ms with the new
					// start and rate: 2000 ms at 30 fps is frame 60, which at 25 fps is 2400 ms.
					const irr::f32 frame = frameStart + fps * clock.shownTime() / 1000.0f;
					ryDebugPrint("Update Scene...\n");
					const int updated = e->updateScene(fileName.c_str(), SceneSlot, (options.flags & RY_VIEWER_NOSYNCBAKE) ? 1 : 0);
					ryCloseFileWatchFile(0);
					if (updated != 0)
					{
						ryDebugPrint("ERROR : UPDATE SCENE FAILED\n");
						liveStatus = 1;
					}
					else
					{
						liveStatus = 0;
						if (options.flags & RY_VIEWER_MUSIC)
							musicOffset = e->sceneMusicOffset(SceneSlot);
						clock.setMusic(music, musicOffset);
						frameStart = e->sceneFrameStart(SceneSlot);
						fps = e->sceneFps(SceneSlot);
						clock.setAnimationEnd(e->sceneAnimTimeEnd(SceneSlot));
						clock.seekTo(now, rySceneFrameToMs(frame, frameStart, fps));
					}
				}
				// The watch is reset whatever the result, so the next change is seen.
				ryResetFileWatch(0);
			}
			if (liveStatus != 0)
				e->text(0, 30, liveStatus == -1 ? "Scene takes long time to update... please wait"
				                                : "UPDATE SCENE FAILED: the scene has changed too much. Restart the engine.");
			const irr::s32 s = e->syncFrame();
			// Only a changed outside frame within the scene's frames is followed: frame 45 from
			// start 30 at 30 fps gives ceil(15 x 1000 / 30) = 500 ms.
			if (s != lastOutsideFrame && s >= frameStart && s <= e->sceneFrameEnd(SceneSlot) && fps > 0.0f)
			{
				const irr::s32 t = std::max(0, static_cast<irr::s32>(std::ceil((s - frameStart) * 1000.0f / fps)));
				clock.seekTo(now, t);
				lastOutsideFrame = s;
			}
		}

		if (!(options.flags & RY_VIEWER_NOIDLEINACTIVE))
		{
			// An inactive, paused viewer with nothing to redraw draws one frame in ten; a live update
			// or a jump to an outside frame still shows at once.
			if (!screenshot && !clock.redrawPending() && clock.paused() && !e->windowActive() &&
			    clock.pausedTime() == lastPausedTime)
			{
				// Nine loop turns in ten sleep 10 ms and skip the frame; the tenth falls through
				// and resets the count.
				if (++IdleSkip < 10)
				{
					sleepMs(10);
					continue;
				}
			}
			IdleSkip = 0;
		}

		SRySceneViewerKeys keys;
		keys.returnKey = e->keyDown(KeyReturn);
		keys.space = e->keyDown(KeySpace);
		keys.shift = e->keyDown(KeyShift);
		keys.forward = (!riding && e->keyDown(KeyRight)) || e->keyDown(KeyPlus) || e->keyDown(KeyPadPlus);
		// Forward wins when both directions are held.
		keys.backward = !keys.forward && ((!riding && e->keyDown(KeyLeft)) || e->keyDown(KeyMinus) || e->keyDown(KeyPadMinus));
		const irr::s32 shown = clock.frame(now, keys);

		if (riding)
		{
			// Keys 1 and 2 change the ride speed by 10 on every frame they are held; it never
			// falls below 1.
			if (e->keyDown(Key1) && rideSpeed > 1)
				e->setCameraMoveSpeed((rideSpeed = std::max(1, rideSpeed - 10)) * 0.00001f);
			else if (e->keyDown(Key2))
				e->setCameraMoveSpeed((rideSpeed += 10) * 0.00001f);
		}
		// Bit 2 of the click state toggles the ride, on the press only.
		const bool rightButton = (e->mouseClick() & 2) != 0;
		if (rightButton && !RightButtonHeld)
		{
			riding = !riding;
			if (riding)
				enterRide(e, options);
			else
				leaveRide(e, options);
		}
		RightButtonHeld = rightButton;
		// In a ride with bit 0x04, the mouse shows while the window is inactive and hides again
		// when it is active.
		if (riding && (options.rideOptions & 0x04))
		{
			if (e->windowActive())
				hideMouse(e);
			else
				showMouse(e);
		}
		const bool f12 = e->keyDown(KeyF12);
		if (f12 && !F12Held)
			e->renderSetDebug(DebugView = 1 - DebugView);
		F12Held = f12;
		const bool s = e->keyDown(KeyS);
		if (s && !SHeld)
			screenshot = true;
		SHeld = s;

		// A key move of the time plays the sync marker only when the scene is not animated.
		if (clock.takeTimeChanged() && !e->sceneIsAnimated(SceneSlot))
			e->playSyncMarker();
		const bool redraw = clock.takeRedraw();
		// While paused, the scene is animated again only when the paused time moved or a redraw
		// was asked for.
		if (!clock.paused() || clock.pausedTime() != lastPausedTime || redraw)
			e->animateScene(SceneSlot, shown);
		lastPausedTime = clock.pausedTime();
		e->updateSceneRealtimeCubeMaps(SceneSlot, shown);
		if (!screenshot)
			drawOverlay(e, now, shown, frameStart, fps, riding, options, rideSpeed);
		e->sync();
		if (screenshot)
		{
			// "../" of the scene folder, tested and written at the same disk path: the file layer
			// may see only an archive, or another current folder than the process.
			e->screenShot(ryNextScreenshotName(shotFolder.c_str(), &ScreenshotNumber));
			screenshot = false;
		}
	}
	// Music 1 is stopped and deleted only when this run loaded it; the scene slot is always freed.
	if (music)
	{
		e->stopMusic(RY_VIEWER_MUSIC_ID);
		e->deleteMusic(RY_VIEWER_MUSIC_ID);
	}
	e->deleteScene(SceneSlot);
	ryDebugPrint("Ryno Engine scene viewer ended\n");
	return 0;
}
