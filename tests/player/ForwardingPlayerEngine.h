// A player engine that hands every call to another one: tests override the few calls they
// watch or drive (the loop's turn, say) and leave the rest to the engine underneath.
#ifndef FORWARDING_PLAYER_ENGINE_H_INCLUDED
#define FORWARDING_PLAYER_ENGINE_H_INCLUDED

#include "IRyPlayerEngine.h"

// Wraps another IRyPlayerEngine and passes each method defined here straight through to it, with
// the same arguments in the same order, handing back whatever the wrapped engine returns. The only
// state kept here is the pointer to the wrapped engine, so calls reach that engine in exactly the
// order callers make them, and any call order it needs is its own to enforce. Every method is a
// virtual override, so a subclass that replaces one gets its own version called while the rest
// keep forwarding. Such an override can still reach the wrapped engine through the protected
// pointer and call through to it.
class CForwardingPlayerEngine : public IRyPlayerEngine
{
public:
	//! inner: not owned.
	explicit CForwardingPlayerEngine(IRyPlayerEngine* inner) : inner(inner) {}

	// All six arguments go through unchanged, and bases is passed on by reference, so the inner
	// engine sees the caller's own SRyDemoIds object rather than a copy made here.
	int loadScene(irr::s32 slot, const char* fileName, const char* slotName, const SRyDemoIds& bases, int reuse,
				  int extra) override
	{
		return inner->loadScene(slot, fileName, slotName, bases, reuse, extra);
	}
	// The hook and its user pointer are handed to the inner engine, and this wrapper keeps no copy
	// of either, so it never invokes the hook itself.
	void setLoadSceneHook(RyLoadSceneHook hook, void* user) override { inner->setLoadSceneHook(hook, user); }
	void setSceneLoadMessageBoxes(int on) override { inner->setSceneLoadMessageBoxes(on); }
	void deleteScene(irr::s32 slot) override { inner->deleteScene(slot); }
	void prepareSceneRender(irr::s32 slot) override { inner->prepareSceneRender(slot); }
	void showScene(irr::s32 slot) override { inner->showScene(slot); }
	void hideScene(irr::s32 slot) override { inner->hideScene(slot); }
	void parkScene(irr::s32 slot) override { inner->parkScene(slot); }
	void showSceneFxEmitters(irr::s32 slot) override { inner->showSceneFxEmitters(slot); }
	void animateScene(irr::s32 slot, irr::s32 ms) override { inner->animateScene(slot, ms); }
	void updateSceneRealtimeCubeMaps(irr::s32 slot, irr::s32 ms) override
	{
		inner->updateSceneRealtimeCubeMaps(slot, ms);
	}
	// The SRyDemoIds value the inner engine returns is passed back to the caller as is.
	SRyDemoIds sceneCounts(irr::s32 slot) override { return inner->sceneCounts(slot); }
	// The inner engine's pointer is returned untouched, so the string lives for as long as the
	// inner engine keeps it valid.
	const char* sceneMusicName(irr::s32 slot) override { return inner->sceneMusicName(slot); }
	irr::s32 sceneMusicOffset(irr::s32 slot) override { return inner->sceneMusicOffset(slot); }
	irr::f32 sceneFps(irr::s32 slot) override { return inner->sceneFps(slot); }
	irr::f32 sceneFrameStart(irr::s32 slot) override { return inner->sceneFrameStart(slot); }
	irr::f32 sceneFrameEnd(irr::s32 slot) override { return inner->sceneFrameEnd(slot); }
	irr::s32 sceneAnimTimeEnd(irr::s32 slot) override { return inner->sceneAnimTimeEnd(slot); }
	bool sceneIsAnimated(irr::s32 slot) override { return inner->sceneIsAnimated(slot); }
	irr::s32 sceneTotalObjects(irr::s32 slot) override { return inner->sceneTotalObjects(slot); }
	// The file name, slot and noBake flag go through in that order, and the inner engine's int
	// result is returned unchanged.
	int updateScene(const char* fileName, irr::s32 slot, int noBake) override
	{
		return inner->updateScene(fileName, slot, noBake);
	}
	void loadMusic(const char* fileName, irr::s32 id) override { inner->loadMusic(fileName, id); }
	bool musicExists(irr::s32 id) override { return inner->musicExists(id); }
	void playMusic(irr::s32 id) override { inner->playMusic(id); }
	void pauseMusic(irr::s32 id) override { inner->pauseMusic(id); }
	void resumeMusic(irr::s32 id) override { inner->resumeMusic(id); }
	void stopMusic(irr::s32 id) override { inner->stopMusic(id); }
	void deleteMusic(irr::s32 id) override { inner->deleteMusic(id); }
	irr::s32 musicPosition(irr::s32 id) override { return inner->musicPosition(id); }
	void setMusicPosition(irr::s32 id, irr::s32 ms) override { inner->setMusicPosition(id, ms); }
	void makeCameraEffectFromFile(irr::s32 id, const char* path) override { inner->makeCameraEffectFromFile(id, path); }
	bool cameraEffectExists(irr::s32 id) override { return inner->cameraEffectExists(id); }
	void showCameraEffect(irr::s32 id) override { inner->showCameraEffect(id); }
	void hideCameraEffect(irr::s32 id) override { inner->hideCameraEffect(id); }
	void deleteCameraEffect(irr::s32 id) override { inner->deleteCameraEffect(id); }
	void fadeIn(irr::s32 length, irr::u32 colour) override { inner->fadeIn(length, colour); }
	void fadeOut(irr::s32 length, irr::u32 colour) override { inner->fadeOut(length, colour); }
	void stopFade() override { inner->stopFade(); }
	void setCameraRange(irr::f32 nearValue, irr::f32 farValue) override { inner->setCameraRange(nearValue, farValue); }
	void colorBackdrop(irr::u32 colour) override { inner->colorBackdrop(colour); }
	// sync and run are plain forwards here; a subclass that replaces either one decides for itself
	// whether the inner engine still gets the call.
	void sync() override { inner->sync(); }
	void renderDummy() override { inner->renderDummy(); }
	int run() override { return inner->run(); }
	bool escapeEverPressed() override { return inner->escapeEverPressed(); }
	// timer, sleep, freezeTimer and setTimerTime each forward separately, so a subclass that
	// overrides only timer leaves the other three still acting on the inner engine's clock.
	irr::s32 timer() override { return inner->timer(); }
	void sleep(irr::s32 ms) override { inner->sleep(ms); }
	void freezeTimer(int frozen) override { inner->freezeTimer(frozen); }
	void setTimerTime(irr::u32 ms) override { inner->setTimerTime(ms); }
	int screenShot(const char* path) override { return inner->screenShot(path); }
	bool keyRight() override { return inner->keyRight(); }
	bool keyLeft() override { return inner->keyLeft(); }
	bool keyShift() override { return inner->keyShift(); }
	void loadObject(const char* path, irr::s32 id) override { inner->loadObject(path, id); }
	bool objectExists(irr::s32 id) override { return inner->objectExists(id); }
	irr::f32 objectRadius(irr::s32 id) override { return inner->objectRadius(id); }
	// The three output pointers are handed over unchanged; this wrapper writes nothing through
	// them, so the caller sees only what the inner engine stored.
	void objectBoxCentre(irr::s32 id, irr::f32* x, irr::f32* y, irr::f32* z) override
	{
		inner->objectBoxCentre(id, x, y, z);
	}
	void positionObject(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) override { inner->positionObject(id, x, y, z); }
	irr::s32 totalObjectFrames(irr::s32 id) override { return inner->totalObjectFrames(id); }
	void setObjectFrame(irr::s32 id, irr::f32 frame) override { inner->setObjectFrame(id, frame); }
	void rotateObject(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) override { inner->rotateObject(id, x, y, z); }
	void deleteObject(irr::s32 id) override { inner->deleteObject(id); }
	void setObjectCollisionOn(irr::s32 id) override { inner->setObjectCollisionOn(id); }
	void makeDirectionalLight(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) override
	{
		inner->makeDirectionalLight(id, x, y, z);
	}
	void positionCamera(irr::f32 x, irr::f32 y, irr::f32 z) override { inner->positionCamera(x, y, z); }
	// cameraPosition and cameraAngles fill their out parameters the same way, entirely through the
	// inner engine.
	void cameraPosition(irr::f32* x, irr::f32* y, irr::f32* z) override { inner->cameraPosition(x, y, z); }
	void cameraAngles(irr::f32* heading, irr::f32* pitch) override { inner->cameraAngles(heading, pitch); }
	void setCameraMode(int mode) override { inner->setCameraMode(mode); }
	void setCameraMoveSpeed(irr::f32 speed) override { inner->setCameraMoveSpeed(speed); }
	void setCameraJumpSpeed(irr::f32 speed) override { inner->setCameraJumpSpeed(speed); }
	void cameraCollisionOn(irr::f32 radius, irr::f32 a, irr::f32 b) override { inner->cameraCollisionOn(radius, a, b); }
	void cameraCollisionOff() override { inner->cameraCollisionOff(); }
	bool windowActive() override { return inner->windowActive(); }
	bool windowed() override { return inner->windowed(); }
	void setWindowTopMost() override { inner->setWindowTopMost(); }
	int attachToLayoutWindow() override { return inner->attachToLayoutWindow(); }
	// keyDown and the mouse queries return the inner engine's answer untouched, so code that must
	// fake input has to override them here.
	bool keyDown(int code) override { return inner->keyDown(code); }
	int mouseX() override { return inner->mouseX(); }
	int mouseY() override { return inner->mouseY(); }
	int mouseZ() override { return inner->mouseZ(); }
	int mouseClick() override { return inner->mouseClick(); }
	void showMouse() override { inner->showMouse(); }
	void hideMouse() override { inner->hideMouse(); }
	irr::s32 syncFrame() override { return inner->syncFrame(); }
	void playSyncMarker() override { inner->playSyncMarker(); }
	void renderSetDebug(int value) override { inner->renderSetDebug(value); }
	void ink(irr::u32 colour, irr::u32 alpha) override { inner->ink(colour, alpha); }
	void box(int x1, int y1, int x2, int y2) override { inner->box(x1, y1, x2, y2); }
	// Inside this body the parameter named text hides the method name, but inner->text is a member
	// access through the pointer and still reaches the inner engine's method.
	void text(int x, int y, const char* text) override { inner->text(x, y, text); }
	void loadingScreenBegin() override { inner->loadingScreenBegin(); }
	void loadingScreenProgress(int percent) override { inner->loadingScreenProgress(percent); }
	void loadingScreenEnd() override { inner->loadingScreenEnd(); }
	// Like loadingScreenProgress, the percent is forwarded without any range check, so whatever
	// bounds apply are kept by the inner engine.
	void loadSceneProgress(int percent) override { inner->loadSceneProgress(percent); }

protected:
	// Set once by the constructor and never reassigned in this class. It is protected so that
	// subclass overrides can call through to the wrapped engine. Every method dereferences it
	// without a null check, so it must point to a live engine whenever any method here runs.
	IRyPlayerEngine* inner;
};

#endif
