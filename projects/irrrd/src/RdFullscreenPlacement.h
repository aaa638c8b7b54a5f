// Full screen with no window manager. SDL asks the window manager for full screen (the
// _NET_WM_STATE message) and, on X11, does nothing else: with none running (a bare X server
// started with xinit) the window stays where it was made, and after a change of display mode to
// a smaller size part of it lies off the screen. The engine places it over the display itself.
// And where the full-screen window is, for the check that it covers its display
// (RdFullscreenCheck.h).
#ifndef RD_FULLSCREEN_PLACEMENT_H_INCLUDED
#define RD_FULLSCREEN_PLACEMENT_H_INCLUDED

#include "RdFullscreenCheck.h"

#include <SDL2/SDL_rect.h>

struct SDL_Window;

//! Moves and sizes the full-screen window to cover its display's area (at the display's current
//! mode, in the screen's pixels) when no window manager runs and the window is the one in front
//! (RdWindowInFront.h): true then. Nothing (false) when one runs, when the window is below another
//! (it is never raised over it) or is not an X11 one.
bool rdCoverDisplayWithoutWindowManager(SDL_Window* window, const SDL_Rect& area);

//! The engine's full-screen window as the X server has it. Its display is the monitor (RandR's,
//! which follows the display mode the watcher set; SDL's idea of it stays the desktop's) that the
//! window overlaps most. A window that is no X11 one reads as covering its display.
class CRdFullscreenWindow : public IRdFullscreenWindow
{
public:
	explicit CRdFullscreenWindow(SDL_Window* window) : m_window(window) {}
	bool isShownFullscreen() override;
	bool isInFront() override;
	bool coversItsDisplay() override;
	//! With no window manager, the engine places the window itself; otherwise it leaves full
	//! screen and asks for it again, the one request every window manager acts on anew (one asked
	//! for a state the window has already does nothing).
	void askAgain() override;

private:
	SDL_Window* m_window;
	//! Where coversItsDisplay found the window and its display.
	SDL_Rect m_placed = {};
	SDL_Rect m_display = {};
};

#endif
