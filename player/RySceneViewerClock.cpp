/*
 * Keeps the viewer's shown time against the engine timer: while playing it is now minus Base, and
 * while paused it is the fixed PausedTime. While playing with music loaded, the music's position
 * is used instead of the timer. start is called once, then frame once per loop turn: frame reads
 * the keys through held latches, toggles loop and pause, steps the time, then clamps it to the
 * animation, looping or pausing at its end. seekTo moves the time from outside, and the take*
 * calls hand each pending flag over once.
 */
#include "RySceneViewerClock.h"

#include "IRyPlayerEngine.h"

#include <climits>
#include <cstdio>
#include <string>
#include <sys/stat.h>

CRySceneViewerClock::CRySceneViewerClock(IRyPlayerEngine* engine, irr::s32 animationEnd)
	: Engine(engine), AnimationEnd(animationEnd)
{
}

void CRySceneViewerClock::setMusic(bool loaded, irr::s32 offset)
{
	MusicLoaded = loaded;
	MusicOffset = offset;
}

void CRySceneViewerClock::setMusicPosition(irr::s32 ms)
{
	if (MusicLoaded)
		Engine->setMusicPosition(RY_VIEWER_MUSIC_ID, ms);
}

void CRySceneViewerClock::pauseMusic()
{
	if (MusicLoaded && !MusicPausedByViewer)
	{
		Engine->pauseMusic(RY_VIEWER_MUSIC_ID);
		MusicPausedByViewer = true;
	}
}

void CRySceneViewerClock::start(irr::s32 now, irr::s32 startOffset, bool paused)
{
	// Example: now 10000 and offset 3000 give Base 7000, so the first shown time is 3000.
	Base = now - startOffset;
	Paused = paused;
	if (Paused)
		PausedTime = now - Base;
	else if (MusicLoaded)
	{
		setMusicPosition(MusicOffset + now - Base);
		Engine->playMusic(RY_VIEWER_MUSIC_ID);
	}
	Redraw = true;
}

bool CRySceneViewerClock::takeTimeChanged()
{
	const bool changed = TimeChanged;
	TimeChanged = false;
	return changed;
}

bool CRySceneViewerClock::takeRedraw()
{
	const bool redraw = Redraw;
	Redraw = false;
	return redraw;
}

void CRySceneViewerClock::seekTo(irr::s32 now, irr::s32 t)
{
	if (Paused)
		PausedTime = t;
	else
	{
		Base = now - t;
		setMusicPosition(t + MusicOffset);
	}
	Redraw = true;
}

irr::s32 CRySceneViewerClock::frame(irr::s32 now, const SRySceneViewerKeys& keys)
{
	irr::s32 t = now - Base;
	// While playing, the picture follows the sound; a position of -1 from the engine falls back to
	// the timer.
	if (MusicLoaded && !Paused)
	{
		const irr::s32 position = Engine->musicPosition(RY_VIEWER_MUSIC_ID);
		if (position != -1)
			t = position - MusicOffset;
	}
	Shown = Paused ? PausedTime : t;
	if (Shown > AnimationEnd)
		Shown = AnimationEnd;

	if (keys.returnKey && !ReturnHeld)
		Loop = !Loop;
	ReturnHeld = keys.returnKey;

	if (keys.space && !SpaceHeld)
	{
		Paused = !Paused;
		if (!Paused)
		{
			TimeChanged = true;
			irr::s32 position = 0;
			// Resuming at the very end starts again from 0.
			if (PausedTime == AnimationEnd)
			{
				Base = now;
				position = MusicOffset;
			}
			else
			{
				Base = now - PausedTime;
				position = MusicOffset + PausedTime;
			}
			if (MusicLoaded)
			{
				setMusicPosition(position);
				if (MusicPausedByViewer)
					Engine->resumeMusic(RY_VIEWER_MUSIC_ID);
				else
					Engine->playMusic(RY_VIEWER_MUSIC_ID);
			}
			MusicPausedByViewer = false;
		}
		else
		{
			pauseMusic();
			PausedTime = Shown;
		}
	}
	SpaceHeld = keys.space;

	const irr::s32 step = keys.shift ? 10 : 1;
	if (keys.forward || keys.backward)
	{
		const irr::s32 direction = keys.forward ? 1 : -1;
		TimeChanged = true;
		if (Paused)
		{
			// A held key moves the time every frame: paused by 5 ms (50 with shift), playing by
			// shifting Base 10 ms (100 with shift).
			PausedTime += direction * 5 * step;
			Shown = PausedTime;
		}
		else
		{
			Base -= direction * 10 * step;
			setMusicPosition(now - Base + MusicOffset);
		}
	}

	if (Paused)
	{
		if (PausedTime < 0)
			PausedTime = Shown = 0;
		else if (PausedTime >= AnimationEnd)
			PausedTime = Shown = AnimationEnd;
	}
	else if (Base > now)
	{
		Paused = true;
		PausedTime = Shown = 0;
		Base = now;
		Redraw = true;
		pauseMusic();
	}
	else if (now - Base >= AnimationEnd)
	{
		if (Loop)
			Base += AnimationEnd;
		else
		{
			Base = now - AnimationEnd;
			Paused = true;
			PausedTime = Shown = AnimationEnd;
			pauseMusic();
		}
	}
	return Shown;
}

irr::s32 rySceneFrameToMs(irr::f32 frame, irr::f32 frameStart, irr::f32 fps)
{
	if (!(fps > 0.0f))
		return 0;
	// A start frame from the command line may lie far outside the scene: such a time saturates
	// (the callers limit it to the animation), it never wraps to the other end.
	const irr::f32 ms = (frame - frameStart) * 1000.0f / fps;
	// Values at or above 2^31 do not fit an s32: they and positive infinity give INT_MAX, while
	// NaN fails both tests and gives 0.
	const irr::f32 limit = 2147483648.0f; // 2^31
	if (!(ms < limit))
		return ms > 0.0f ? INT_MAX : 0;
	if (ms < -limit)
		return INT_MIN;
	return static_cast<irr::s32>(ms);
}

const char* ryNextScreenshotName(const char* folder, irr::s32* number)
{
	static std::string name;
	// The loop ends only when stat fails for a name; the pointer returned is a static string that
	// the next call replaces.
	for (;; ++*number)
	{
		char file[32];
		std::snprintf(file, sizeof(file), "screenshot_%04d.png", *number);
		name = std::string(folder && *folder ? folder : ".") + "/" + file;
		struct stat info;
		if (stat(name.c_str(), &info) != 0)
			return name.c_str();
	}
}
