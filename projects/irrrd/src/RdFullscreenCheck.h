// Whether the full-screen window really covers its display once the window manager has acted on
// the request for full screen, and the request made again when it does not. A window manager may
// take the request and still leave the window framed, and does not act again on its own: fluxbox,
// asked by a window it framed already and that has the display's size, moves and sizes the frame
// over the screen with the window still under the title bar; metacity, when busy, has shown a
// full-screen window that was switched back to framed at its windowed place.
#ifndef RD_FULLSCREEN_CHECK_H_INCLUDED
#define RD_FULLSCREEN_CHECK_H_INCLUDED

#include <cstdint>

//! The full-screen window as the check sees it.
class IRdFullscreenWindow
{
public:
	virtual ~IRdFullscreenWindow() = default;
	//! Full screen, neither hidden nor minimised.
	virtual bool isShownFullscreen() = 0;
	//! The window is the one in front (RdWindowInFront.h).
	virtual bool isInFront() = 0;
	//! The window covers the display it is on, from its corner.
	virtual bool coversItsDisplay() = 0;
	//! Makes the request for full screen again.
	virtual void askAgain() = 0;
};

//! From a request for full screen, or the full-screen window's show again, until the window
//! manager is done: once the window did not change for a moment, it covers its display or the
//! request is made again, a few times at most (a window manager that never lets it cover its
//! display would otherwise make it flicker for ever).
class CRdFullscreenCheck
{
public:
	//! No window change for this long (SDL's ticks): the window manager is done with the window.
	static const uint64_t QuietMs = 300;
	//! Requests made again at most after each request or show.
	static const int MostAsks = 3;

	//! Full screen was just asked for.
	void expect(uint64_t now);
	//! An SDL window event of the window: a show again (or a restore) expects anew once the last
	//! judgement is done; any other puts the judgement to come off, the window manager still being
	//! at work.
	void noteWindowEvent(uint8_t windowEvent, uint64_t now);
	//! At each turn of the message pump: judges the window once it has been quiet long enough.
	//! A window hidden, minimised or no longer full screen by then is not judged. A window behind
	//! another is judged once it comes to the front, looked at again each quiet time: placing it
	//! or asking again for full screen would put it over the one in front.
	void check(IRdFullscreenWindow& window, uint64_t now);
	//! A judgement is still to come.
	bool isPending() const { return m_pending; }

private:
	bool m_pending = false;
	//! The last change of the window, or request made again (SDL's ticks).
	uint64_t m_changedAt = 0;
	int m_asked = 0;
};

#endif
