// The run modes' engine calls, forwarded to the flat engine API functions of the same names.
#include "IRyPlayerEngine.h"

#include "MyEventReceiver.h"
#include "RyCameraCollision.h"
#include "RyCameraCommands.h"
#include "RyCameraEffectApi.h"
#include "RyEngineContext.h"
#include "RyFadeApi.h"
#include "RyFrameCommands.h"
#include "RyLightApi.h"
#include "RyObjectApi.h"
#include "RySceneSlots.h"
#include "RyTextApi.h"
#include "RyInputCommands.h"
#include "RyLayoutWindow.h"
#include "RyLoadingScreen.h"
#include "RyLog.h"
#include "RyMusic.h"
#include "RyScreenCommands.h"
#include "RyTimer.h"
#include "RyWindowCommands.h"

#include <IrrlichtDevice.h>
#include <ITimer.h>
#include <chrono>
#include <thread>

namespace
{

// Adapts the interface onto the flat engine API. Nearly every method passes its arguments straight
// to the flat function of the same meaning. A few methods do more: they copy ID bases, turn
// nonzero results into bools, give "" for a null name, clamp fade lengths, mask ink values, or
// make two calls in a row. The object holds no state of its own.
class CRyPlayerEngineFlatApi : public IRyPlayerEngine
{
public:
	// Only the eight ID bases go to the load. The bases' sceneSlot, palette and music fields are
	// not passed, so they do not affect where the scene's IDs start.
	int loadScene(irr::s32 slot, const char* fileName, const char* slotName, const SRyDemoIds& bases, int reuse,
	              int extra) override
	{
		SRySceneIdBases ids;
		ids.object = bases.object;
		ids.light = bases.light;
		ids.fxEmitter = bases.fxEmitter;
		ids.cubeMap = bases.cubeMap;
		ids.probes = bases.probes;
		ids.cameraShader = bases.cameraShader;
		ids.renderer = bases.renderer;
		ids.effect = bases.effect;
		ids.reuseObjects = reuse;
		ids.extra = extra;
		// The result is passed on unchanged. Per the interface, 0 is success, 1 is an abort by the
		// hook, and any other value is a failure.
		return ryLoadScene(slot, fileName, slotName, &ids);
	}
	void setLoadSceneHook(RyLoadSceneHook hook, void* user) override { rySetLoadSceneCallback(hook, user); }
	void setSceneLoadMessageBoxes(int on) override { rySetSceneLoadMessageBoxes(on); }
	void deleteScene(irr::s32 slot) override { ryDeleteScene(slot); }
	void prepareSceneRender(irr::s32 slot) override { ryPrepareSceneRender(slot); }
	void showScene(irr::s32 slot) override { ryShowScene(slot); }
	void hideScene(irr::s32 slot) override { ryHideScene(slot); }
	void parkScene(irr::s32 slot) override { ryParkScene(slot); }
	void showSceneFxEmitters(irr::s32 slot) override { ryShowSceneFxEmitters(slot); }
	void animateScene(irr::s32 slot, irr::s32 ms) override { ryAnimateScene(slot, ms); }
	void updateSceneRealtimeCubeMaps(irr::s32 slot, irr::s32 ms) override { ryUpdateSceneRealtimeCubeMaps(slot, ms); }
	// Builds the amounts to add to the running ID bases after this scene, so the next scene's IDs
	// start past this one's.
	SRyDemoIds sceneCounts(irr::s32 slot) override
	{
		SRyDemoIds counts;
		// One slot per scene, so adding these counts moves sceneSlot on by exactly one.
		counts.sceneSlot = 1;
		counts.object = rySceneTotalObjects(slot);
		counts.light = rySceneTotalLights(slot);
		counts.fxEmitter = rySceneTotalFxEmitters(slot);
		counts.cubeMap = rySceneTotalCubeMaps(slot);
		// Probes and render commands come from yes/no queries, so this scene adds 0 or 1 to those
		// bases. For example, a scene with probes moves the probes base from 0 to 1.
		counts.probes = rySceneHasProbes(slot);
		counts.cameraShader = rySceneTotalCameraShaders(slot);
		counts.renderer = rySceneHasRenderCommands(slot);
		counts.effect = rySceneTotalEffects(slot);
		// A scene adds nothing to the palette and music bases. Those bases stay where they
		// started, at 1 by default.
		counts.palette = counts.music = 0;
		return counts;
	}
	const char* sceneMusicName(irr::s32 slot) override
	{
		const char* name = rySceneMusicName(slot);
		// The interface promises "" when the scene names no music, so callers never get null.
		return name ? name : "";
	}
	irr::s32 sceneMusicOffset(irr::s32 slot) override { return rySceneMusicOffset(slot); }
	// The three frame values come back from the flat API in another numeric type and are converted
	// to f32 here.
	irr::f32 sceneFps(irr::s32 slot) override { return irr::f32(rySceneFps(slot)); }
	irr::f32 sceneFrameStart(irr::s32 slot) override { return irr::f32(rySceneFrameStart(slot)); }
	irr::f32 sceneFrameEnd(irr::s32 slot) override { return irr::f32(rySceneFrameEnd(slot)); }
	irr::s32 sceneAnimTimeEnd(irr::s32 slot) override { return rySceneAnimTimeEnd(slot); }
	// The flat API answers with an int; any nonzero value counts as true.
	bool sceneIsAnimated(irr::s32 slot) override { return rySceneIsAnimated(slot) != 0; }
	irr::s32 sceneTotalObjects(irr::s32 slot) override { return rySceneTotalObjects(slot); }
	int updateScene(const char* fileName, irr::s32 slot, int noBake) override
	{
		return ryUpdateScene(fileName, slot, noBake);
	}

	void loadMusic(const char* fileName, irr::s32 id) override { ryLoadMusic(fileName, id); }
	bool musicExists(irr::s32 id) override { return ryMusicExist(id) != 0; }
	void playMusic(irr::s32 id) override { ryPlayMusic(id); }
	void pauseMusic(irr::s32 id) override { ryPauseMusic(id); }
	void resumeMusic(irr::s32 id) override { ryResumeMusic(id); }
	void stopMusic(irr::s32 id) override { ryStopMusic(id); }
	void deleteMusic(irr::s32 id) override { ryDeleteMusic(id); }
	irr::s32 musicPosition(irr::s32 id) override { return ryGetMusicPosition(id); }
	void setMusicPosition(irr::s32 id, irr::s32 ms) override { rySetMusicPosition(id, ms); }

	void makeCameraEffectFromFile(irr::s32 id, const char* path) override { ryMakeCameraEffectFromFile(id, path); }
	bool cameraEffectExists(irr::s32 id) override { return ryCameraEffectExist(id); }
	void showCameraEffect(irr::s32 id) override { ryShowCameraEffect(id); }
	void hideCameraEffect(irr::s32 id) override { ryHideCameraEffect(id); }
	void deleteCameraEffect(irr::s32 id) override { ryDeleteCameraEffect(id); }
	// A negative length becomes 0 before the unsigned conversion, so -5 gives an instant fade
	// rather than wrapping to a length of about four billion. fadeOut below does the same.
	void fadeIn(irr::s32 length, irr::u32 colour) override { ryFadeIn(irr::u32(length < 0 ? 0 : length), colour); }
	void fadeOut(irr::s32 length, irr::u32 colour) override { ryFadeOut(irr::u32(length < 0 ? 0 : length), colour); }
	void stopFade() override { ryStopFade(); }

	void setCameraRange(irr::f32 nearValue, irr::f32 farValue) override { rySetCameraRange(nearValue, farValue); }
	void colorBackdrop(irr::u32 colour) override { rySetBackdropColor(colour); }
	void sync() override { rySync(); }
	void renderDummy() override { ryRenderDummy(); }
	int run() override { return ryRun(); }
	bool escapeEverPressed() override { return ryEscapeKeyEverPressed() != 0; }
	irr::s32 timer() override { return ryTimer(); }
	void sleep(irr::s32 ms) override { rySleep(ms); }
	void freezeTimer(int frozen) override { ryFreezeTimer(frozen); }
	void setTimerTime(irr::u32 ms) override { rySetTimerTime(ms); }
	int screenShot(const char* path) override { return ryScreenShot(path); }
	bool keyRight() override { return ryRightKey() != 0; }
	bool keyLeft() override { return ryLeftKey() != 0; }
	bool keyShift() override { return ryShiftKey() != 0; }

	void loadObject(const char* path, irr::s32 id) override { ryLoadObject(path, id); }
	bool objectExists(irr::s32 id) override { return ryObjectExist(id); }
	irr::f32 objectRadius(irr::s32 id) override { return ryGetObjectRadius(id); }
	void objectBoxCentre(irr::s32 id, irr::f32* x, irr::f32* y, irr::f32* z) override
	{
		ryGetObjectBoxCentre(id, x, y, z);
	}
	void positionObject(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) override { ryPositionObject(id, x, y, z); }
	irr::s32 totalObjectFrames(irr::s32 id) override { return ryTotalObjectFrames(id); }
	void setObjectFrame(irr::s32 id, irr::f32 frame) override { rySetObjectFrame(id, frame); }
	void rotateObject(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) override { ryRotateObject(id, x, y, z); }
	void deleteObject(irr::s32 id) override { ryDeleteObject(id); }
	void setObjectCollisionOn(irr::s32 id) override { rySetObjectCollisionOn(id); }
	// One interface call makes two flat calls. The light is created under id first, and then that
	// same id is made directional along x, y, z.
	void makeDirectionalLight(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) override
	{
		ryMakeLight(id);
		rySetDirectionalLight(id, x, y, z);
	}
	void positionCamera(irr::f32 x, irr::f32 y, irr::f32 z) override { ryPositionCamera(x, y, z); }
	void cameraPosition(irr::f32* x, irr::f32* y, irr::f32* z) override { ryGetCameraPosition(x, y, z); }
	// The flat call also reports a bank angle, which the interface does not carry. It is written
	// to a local and dropped. The pitch pointer is passed first and heading second, in the flat
	// call's order.
	void cameraAngles(irr::f32* heading, irr::f32* pitch) override
	{
		irr::f32 bank = 0.0f;
		ryGetCameraAngles(pitch, heading, &bank);
	}
	void setCameraMode(int mode) override { rySetCameraMode(mode); }
	void setCameraMoveSpeed(irr::f32 speed) override { rySetCameraMoveSpeed(speed); }
	void setCameraJumpSpeed(irr::f32 speed) override { rySetCameraJumpSpeed(speed); }
	void cameraCollisionOn(irr::f32 radius, irr::f32 gravity, irr::f32 height) override
	{
		ryAutomaticCameraCollisionOn(radius, gravity, height);
	}
	void cameraCollisionOff() override { ryAutomaticCameraCollisionOff(); }

	bool windowActive() override { return ryIsWindowActive() != 0; }
	// Windowed means the flat window mode is exactly 0. Any other mode answers false.
	bool windowed() override { return ryWindowMode() == 0; }
	void setWindowTopMost() override { rySetWindowTopMost(); }
	int attachToLayoutWindow() override { return ryAttachToLayoutWindow(); }
	bool keyDown(int code) override { return ryIsKeyDown(code); }
	int mouseX() override { return ryMouseX(); }
	int mouseY() override { return ryMouseY(); }
	int mouseZ() override { return ryMouseZ(); }
	int mouseClick() override { return ryMouseClick(); }
	void showMouse() override { ryShowMouse(); }
	void hideMouse() override { ryHideMouse(); }
	irr::s32 syncFrame() override { return ryGetSyncFrame(); }
	void playSyncMarker() override { ryPlaySyncMarker(); }
	void renderSetDebug(int value) override { ryRenderSetDebug(value); }
	// Only the low 24 bits reach the ink colour, so 0xFF336699 becomes 0x336699. Alpha is capped
	// at 255, so 300 gives 255, matching the interface's 0..255 range.
	void ink(irr::u32 colour, irr::u32 alpha) override
	{
		ryInk(colour & 0xFFFFFF);
		ryInkAlpha(int(alpha > 255 ? 255 : alpha));
	}
	void box(int x1, int y1, int x2, int y2) override { ryBox(x1, y1, x2, y2); }
	// The caller's text goes in as the argument to a fixed "%s" format, so percent signs in it
	// print as they are and are not read as format directives. A null pointer prints nothing.
	void text(int x, int y, const char* text) override { ryText(x, y, "%s", text ? text : ""); }

	void loadingScreenBegin() override { ryLoadingScreenBegin(); }
	void loadingScreenProgress(int percent) override { ryLoadingScreenProgress(percent); }
	void loadingScreenEnd() override { ryLoadingScreenEnd(); }
	void loadSceneProgress(int percent) override { ryLoadSceneProgress(percent); }
};

// The default engine, used whenever nothing else is installed. It lives for the whole program.
CRyPlayerEngineFlatApi FlatApi;
// Null until rySetPlayerEngine installs another engine. The pointer is borrowed and never deleted
// here.
IRyPlayerEngine* Installed = nullptr;

} // namespace

IRyPlayerEngine* ryGetPlayerEngine()
{
	// Whatever was installed last wins. With nothing installed, the flat API instance answers.
	return Installed ? Installed : &FlatApi;
}

void rySetPlayerEngine(IRyPlayerEngine* engine)
{
	// Passing null clears the override, so the next ryGetPlayerEngine returns the flat API again.
	// The caller must keep the installed engine alive for as long as it stays installed.
	Installed = engine;
}
