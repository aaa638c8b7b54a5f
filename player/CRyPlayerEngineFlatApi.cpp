// The run modes' engine calls on the flat engine API. Families of the API that this build does
// not have yet (scene slots, camera effects, faders, the frame cycle's "Sync") answer failure
// with one log line naming what is missing, so a run mode stops cleanly instead of pretending.
#include "IRyPlayerEngine.h"

#include "MyEventReceiver.h"
#include "Ry2DQueue.h"
#include "RyCameraCommands.h"
#include "RyEngineContext.h"
#include "RyFrameCycle.h"
#include "RyInputCommands.h"
#include "RyLayoutWindow.h"
#include "RyLoadingScreen.h"
#include "RyLog.h"
#include "RyMusic.h"
#include "RyPlayerMain.h"
#include "RyScreenCommands.h"
#include "RyTimer.h"
#include "RyWindowCommands.h"

#include <IrrlichtDevice.h>
#include <ITimer.h>
#include <chrono>
#include <thread>

namespace
{

void missing(const char* what)
{
	ryLog(RY_LOG_ERROR, "%s: not available in this build of the engine", what);
}

irr::ITimer* deviceTimer()
{
	irr::IrrlichtDevice* device = ryGetEngineContext()->device;
	return device ? device->getTimer() : nullptr;
}

class CRyPlayerEngineFlatApi : public IRyPlayerEngine
{
public:
	int loadScene(irr::s32, const char*, const char*, const SRyDemoIds&, int, int) override
	{
		missing("Scene slots (loading a scene)");
		return -1;
	}
	void setLoadSceneHook(RyLoadSceneHook, void*) override {}
	void setSceneLoadMessageBoxes(int) override {}
	void deleteScene(irr::s32) override {}
	void prepareSceneRender(irr::s32) override {}
	void showScene(irr::s32) override {}
	void hideScene(irr::s32) override {}
	void parkScene(irr::s32) override {}
	void showSceneFxEmitters(irr::s32) override {}
	void animateScene(irr::s32, irr::s32) override {}
	void updateSceneRealtimeCubeMaps(irr::s32, irr::s32) override {}
	SRyDemoIds sceneCounts(irr::s32) override
	{
		SRyDemoIds none;
		none.sceneSlot = none.object = none.light = none.fxEmitter = none.cubeMap = 0;
		none.probes = none.cameraShader = none.renderer = none.effect = 0;
		return none;
	}
	const char* sceneMusicName(irr::s32) override { return ""; }
	irr::s32 sceneMusicOffset(irr::s32) override { return 0; }
	irr::f32 sceneFps(irr::s32) override { return 30.0f; }
	irr::f32 sceneFrameStart(irr::s32) override { return 0.0f; }
	irr::f32 sceneFrameEnd(irr::s32) override { return 0.0f; }
	irr::s32 sceneAnimTimeEnd(irr::s32) override { return 0; }
	bool sceneIsAnimated(irr::s32) override { return false; }
	irr::s32 sceneTotalObjects(irr::s32) override { return 0; }
	int updateScene(const char*, irr::s32, int) override
	{
		missing("Scene slots (updating a scene)");
		return 1;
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

	void makeCameraEffectFromFile(irr::s32, const char*) override { missing("Camera effects"); }
	bool cameraEffectExists(irr::s32) override { return false; }
	void showCameraEffect(irr::s32) override {}
	void hideCameraEffect(irr::s32) override {}
	void deleteCameraEffect(irr::s32) override {}
	void fadeIn(irr::s32, irr::u32) override { missing("Faders"); }
	void fadeOut(irr::s32, irr::u32) override { missing("Faders"); }
	void stopFade() override {}

	void setCameraRange(irr::f32 nearValue, irr::f32 farValue) override { rySetCameraRange(nearValue, farValue); }
	void colorBackdrop(irr::u32 colour) override { rySetBackdropColor(colour); }
	void sync() override { syncFrame(); }
	void renderDummy() override { renderDummyFrame(); }
	int run() override { return !ryPlayerStopRequested() && ryRun(); }
	bool escapeEverPressed() override { return ryEscapeKeyEverPressed() != 0; }
	irr::s32 timer() override { return ryTimer(); }
	void sleep(irr::s32 ms) override
	{
		if (ms > 0)
			std::this_thread::sleep_for(std::chrono::milliseconds(ms));
	}
	void freezeTimer(int frozen) override
	{
		if (irr::ITimer* timer = deviceTimer())
		{
			if (frozen && !timer->isStopped())
				timer->stop();
			else if (!frozen && timer->isStopped())
				timer->start();
		}
	}
	void setTimerTime(irr::u32 ms) override
	{
		if (irr::ITimer* timer = deviceTimer())
			timer->setTime(ms);
	}
	int screenShot(const char* path) override { return ryScreenShot(path); }
	bool keyRight() override { return ryRightKey() != 0; }
	bool keyLeft() override { return ryLeftKey() != 0; }
	bool keyShift() override { return ryShiftKey() != 0; }

	void loadObject(const char*, irr::s32) override { missing("Objects (loading a mesh)"); }
	bool objectExists(irr::s32) override { return false; }
	irr::f32 objectRadius(irr::s32) override { return 0.0f; }
	irr::s32 totalObjectFrames(irr::s32) override { return 0; }
	void setObjectFrame(irr::s32, irr::f32) override {}
	void rotateObject(irr::s32, irr::f32, irr::f32, irr::f32) override {}
	void deleteObject(irr::s32) override {}
	void setObjectCollisionOn(irr::s32) override {}
	void makeDirectionalLight(irr::s32, irr::f32, irr::f32, irr::f32) override {}
	void positionCamera(irr::f32, irr::f32, irr::f32) override {}
	void cameraPosition(irr::f32* x, irr::f32* y, irr::f32* z) override { *x = *y = *z = 0.0f; }
	void cameraAngles(irr::f32* heading, irr::f32* pitch) override { *heading = *pitch = 0.0f; }
	void setCameraMode(int) override {}
	void setCameraMoveSpeed(irr::f32) override {}
	void setCameraJumpSpeed(irr::f32) override {}
	void cameraCollisionOn(irr::f32, irr::f32, irr::f32) override {}
	void cameraCollisionOff() override {}

	bool windowActive() override { return ryIsWindowActive() != 0; }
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
	void renderSetDebug(int value) override { setRenderDebugMode(value); }
	void ink(irr::u32 colour, irr::u32 alpha) override { Ink = (alpha << 24) | (colour & 0xFFFFFF); }
	void box(int x1, int y1, int x2, int y2) override { ryQueue2DBox(x1, y1, x2, y2, Ink); }
	void text(int x, int y, const char* text) override
	{
		if (irr::gui::IGUIFont* font = ryGetEngineContext()->font)
			ryQueue2DText(font, x, y, text, Ink);
	}

	void loadingScreenBegin() override { ryLoadingScreenBegin(); }
	void loadingScreenProgress(int percent) override { ryLoadingScreenProgress(percent); }
	void loadingScreenEnd() override { ryLoadingScreenEnd(); }
	void loadSceneProgress(int percent) override { ryLoadSceneProgress(percent); }

private:
	irr::u32 Ink = 0xFFFFFFFF;
};

CRyPlayerEngineFlatApi FlatApi;
IRyPlayerEngine* Installed = nullptr;

} // namespace

IRyPlayerEngine* ryGetPlayerEngine()
{
	return Installed ? Installed : &FlatApi;
}

void rySetPlayerEngine(IRyPlayerEngine* engine)
{
	Installed = engine;
}
