// Full screen with no window manager. SDL asks the window manager for full screen (the
// _NET_WM_STATE message) and, on X11, does nothing else: with none running (a bare X server
// started with xinit) the window stays where it was made, and after a change of display mode to
// a smaller size part of it lies off the screen. The engine places it over the display itself.
#ifndef RD_FULLSCREEN_PLACEMENT_H_INCLUDED
#define RD_FULLSCREEN_PLACEMENT_H_INCLUDED

struct SDL_Window;
struct SDL_Rect;

//! Moves and sizes the full-screen window to cover its display's area (at the display's current
//! mode, in the screen's pixels) and raises it, when no window manager runs; nothing when one does
//! or the window is not an X11 one.
void rdCoverDisplayWithoutWindowManager(SDL_Window* window, const SDL_Rect& area);

//! True when the window is the one in front: it has the focus, or, with no window manager (where
//! nothing gives the focus), it is the topmost window shown on the screen.
bool rdIsWindowInFront(SDL_Window* window);

#endif
