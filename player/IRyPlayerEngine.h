// The engine calls the run modes make, in one interface: the flat engine API in the program,
// a recording stand-in in tests.
#ifndef I_RY_PLAYER_ENGINE_H_INCLUDED
#define I_RY_PLAYER_ENGINE_H_INCLUDED

#include <irrTypes.h>

//! The running ID bases a scene is loaded with; each load advances them by the scene's counts.
struct SRyDemoIds
{
	irr::s32 sceneSlot = 0;
	irr::s32 object = 1;
	irr::s32 light = 0;
	irr::s32 fxEmitter = 0;
	irr::s32 cubeMap = 0;
	irr::s32 probes = 0;
	irr::s32 cameraShader = 0;
	irr::s32 renderer = 0;
	irr::s32 effect = 0;
	irr::s32 palette = 1;
	irr::s32 music = 1;
};

//! A scene-load hook: percent done; nonzero aborts the load.
typedef int (*RyLoadSceneHook)(int percent, void* user);

class IRyPlayerEngine
{
public:
	virtual ~IRyPlayerEngine() {}

	// Scene slots.
	//! 0, 1 when the hook aborted, another value on failure.
	virtual int loadScene(irr::s32 slot, const char* fileName, const char* slotName, const SRyDemoIds& bases, int reuse,
	                      int extra) = 0;
	virtual void setLoadSceneHook(RyLoadSceneHook hook, void* user) = 0;
	virtual void setSceneLoadMessageBoxes(int on) = 0;
	virtual void deleteScene(irr::s32 slot) = 0;
	virtual void prepareSceneRender(irr::s32 slot) = 0;
	virtual void showScene(irr::s32 slot) = 0;
	virtual void hideScene(irr::s32 slot) = 0;
	virtual void parkScene(irr::s32 slot) = 0;
	virtual void showSceneFxEmitters(irr::s32 slot) = 0;
	virtual void animateScene(irr::s32 slot, irr::s32 ms) = 0;
	virtual void updateSceneRealtimeCubeMaps(irr::s32 slot, irr::s32 ms) = 0;
	//! The loaded scene's counts, for the next ID bases.
	virtual SRyDemoIds sceneCounts(irr::s32 slot) = 0;
	//! The music the scene names ("" for none) and its offset in ms.
	virtual const char* sceneMusicName(irr::s32 slot) = 0;
	virtual irr::s32 sceneMusicOffset(irr::s32 slot) = 0;
	virtual irr::f32 sceneFps(irr::s32 slot) = 0;
	virtual irr::f32 sceneFrameStart(irr::s32 slot) = 0;
	virtual irr::f32 sceneFrameEnd(irr::s32 slot) = 0;
	virtual irr::s32 sceneAnimTimeEnd(irr::s32 slot) = 0;
	virtual bool sceneIsAnimated(irr::s32 slot) = 0;
	virtual irr::s32 sceneTotalObjects(irr::s32 slot) = 0;
	//! Follows an edited scene file: 0, or nonzero when the scene changed too much.
	virtual int updateScene(const char* fileName, irr::s32 slot, int noBake) = 0;

	// Music.
	virtual void loadMusic(const char* fileName, irr::s32 id) = 0;
	virtual bool musicExists(irr::s32 id) = 0;
	virtual void playMusic(irr::s32 id) = 0;
	virtual void pauseMusic(irr::s32 id) = 0;
	virtual void resumeMusic(irr::s32 id) = 0;
	virtual void stopMusic(irr::s32 id) = 0;
	virtual void deleteMusic(irr::s32 id) = 0;
	//! -1 when the music has no position.
	virtual irr::s32 musicPosition(irr::s32 id) = 0;
	virtual void setMusicPosition(irr::s32 id, irr::s32 ms) = 0;

	// Camera effects and faders.
	virtual void makeCameraEffectFromFile(irr::s32 id, const char* path) = 0;
	virtual bool cameraEffectExists(irr::s32 id) = 0;
	virtual void showCameraEffect(irr::s32 id) = 0;
	virtual void hideCameraEffect(irr::s32 id) = 0;
	virtual void deleteCameraEffect(irr::s32 id) = 0;
	virtual void fadeIn(irr::s32 length, irr::u32 colour) = 0;
	virtual void fadeOut(irr::s32 length, irr::u32 colour) = 0;
	virtual void stopFade() = 0;

	// Frame, clock, screen.
	virtual void setCameraRange(irr::f32 nearValue, irr::f32 farValue) = 0;
	virtual void colorBackdrop(irr::u32 colour) = 0;
	virtual void sync() = 0;
	virtual void renderDummy() = 0;
	//! 1 while the window is open (the message pump's turn).
	virtual int run() = 0;
	virtual bool escapeEverPressed() = 0;
	virtual irr::s32 timer() = 0;
	virtual void sleep(irr::s32 ms) = 0;
	virtual void freezeTimer(int frozen) = 0;
	virtual void setTimerTime(irr::u32 ms) = 0;
	//! 0, or -1 when the file was not written.
	virtual int screenShot(const char* path) = 0;
	virtual bool keyRight() = 0;
	virtual bool keyLeft() = 0;
	virtual bool keyShift() = 0;

	// Objects, lights and the camera (the viewers).
	virtual void loadObject(const char* path, irr::s32 id) = 0;
	virtual bool objectExists(irr::s32 id) = 0;
	virtual irr::f32 objectRadius(irr::s32 id) = 0;
	//! The centre of the object's bounding box, in its own frame.
	virtual void objectBoxCentre(irr::s32 id, irr::f32* x, irr::f32* y, irr::f32* z) = 0;
	virtual void positionObject(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	virtual irr::s32 totalObjectFrames(irr::s32 id) = 0;
	virtual void setObjectFrame(irr::s32 id, irr::f32 frame) = 0;
	virtual void rotateObject(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	virtual void deleteObject(irr::s32 id) = 0;
	virtual void setObjectCollisionOn(irr::s32 id) = 0;
	virtual void makeDirectionalLight(irr::s32 id, irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	virtual void positionCamera(irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	virtual void cameraPosition(irr::f32* x, irr::f32* y, irr::f32* z) = 0;
	virtual void cameraAngles(irr::f32* heading, irr::f32* pitch) = 0;
	virtual void setCameraMode(int mode) = 0;
	virtual void setCameraMoveSpeed(irr::f32 speed) = 0;
	virtual void setCameraJumpSpeed(irr::f32 speed) = 0;
	virtual void cameraCollisionOn(irr::f32 radius, irr::f32 a, irr::f32 b) = 0;
	virtual void cameraCollisionOff() = 0;

	// Window, input and overlay (the viewers).
	virtual bool windowActive() = 0;
	virtual bool windowed() = 0;
	virtual void setWindowTopMost() = 0;
	//! 0 when attached to the Layout window, -1 otherwise.
	virtual int attachToLayoutWindow() = 0;
	virtual bool keyDown(int code) = 0;
	virtual int mouseX() = 0;
	virtual int mouseY() = 0;
	virtual int mouseZ() = 0;
	//! Bit 0 the left button, bit 1 the right.
	virtual int mouseClick() = 0;
	virtual void showMouse() = 0;
	virtual void hideMouse() = 0;
	virtual irr::s32 syncFrame() = 0;
	virtual void playSyncMarker() = 0;
	virtual void renderSetDebug(int value) = 0;
	//! Ink colour 0xRRGGBB and alpha 0..255 for the following texts and boxes.
	virtual void ink(irr::u32 colour, irr::u32 alpha) = 0;
	virtual void box(int x1, int y1, int x2, int y2) = 0;
	virtual void text(int x, int y, const char* text) = 0;

	// Loading screen.
	virtual void loadingScreenBegin() = 0;
	virtual void loadingScreenProgress(int percent) = 0;
	virtual void loadingScreenEnd() = 0;
	virtual void loadSceneProgress(int percent) = 0;
};

//! The engine the run modes call: the flat engine API unless another was installed. Not owned.
IRyPlayerEngine* ryGetPlayerEngine();
//! Installs another engine (tests); null puts the flat engine API back. Not owned.
void rySetPlayerEngine(IRyPlayerEngine* engine);

#endif
