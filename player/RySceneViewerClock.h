// The scene viewer's time: playing, paused, looping and seeking against the clock and the
// scene's music, one frame at a time.
#ifndef RY_SCENE_VIEWER_CLOCK_H_INCLUDED
#define RY_SCENE_VIEWER_CLOCK_H_INCLUDED

#include <irrTypes.h>

class IRyPlayerEngine;

//! The keys the clock reads in a frame (held state; presses are found with the latches).
struct SRySceneViewerKeys
{
	bool returnKey = false;
	bool space = false;
	bool shift = false;
	bool forward = false;
	bool backward = false;
};

//! The viewer's music is music 1.
const irr::s32 RY_VIEWER_MUSIC_ID = 1;

class CRySceneViewerClock
{
public:
	//! animationEnd: the scene's last animated ms. engine: where the music calls go; not owned.
	CRySceneViewerClock(IRyPlayerEngine* engine, irr::s32 animationEnd);

	//! Playing from now (base = now), or paused at the time playing would have shown.
	void start(irr::s32 now, irr::s32 startOffset, bool paused);

	//! One frame: the shown time, after the keys and the limits of the animation.
	irr::s32 frame(irr::s32 now, const SRySceneViewerKeys& keys);

	//! A frame posted from outside (or the same frame after a live update): shows time t.
	void seekTo(irr::s32 now, irr::s32 t);

	void setMusic(bool loaded, irr::s32 offset);
	void setAnimationEnd(irr::s32 animationEnd) { AnimationEnd = animationEnd; }

	irr::s32 base() const { return Base; }
	bool paused() const { return Paused; }
	irr::s32 pausedTime() const { return PausedTime; }
	irr::s32 shownTime() const { return Shown; }
	bool looping() const { return Loop; }
	//! True once per key move of the time (read clears it).
	bool takeTimeChanged();
	//! True when the next frame must animate although the time did not move (read clears it).
	bool takeRedraw();
	bool redrawPending() const { return Redraw; }
	void requestRedraw() { Redraw = true; }

private:
	void setMusicPosition(irr::s32 ms);
	void pauseMusic();

	IRyPlayerEngine* Engine;
	irr::s32 AnimationEnd;
	irr::s32 Base = 0;
	bool Paused = false;
	irr::s32 PausedTime = 0;
	irr::s32 Shown = 0;
	bool Loop = false;
	bool Redraw = true;
	bool TimeChanged = false;
	bool MusicLoaded = false;
	irr::s32 MusicOffset = 0;
	bool MusicPausedByViewer = false;
	bool ReturnHeld = false;
	bool SpaceHeld = false;
};

//! Time in ms of a frame: truncated (frame - frameStart) x 1000 / fps, 0 when fps is not above 0.
irr::s32 rySceneFrameToMs(irr::f32 frame, irr::f32 frameStart, irr::f32 fps);

//! The first free screenshot name "<folder>/screenshot_%04d.png" from number on: number is
//! raised past every existing file (on disk) and the name returned; nothing is overwritten.
const char* ryNextScreenshotName(const char* folder, irr::s32* number);

#endif
