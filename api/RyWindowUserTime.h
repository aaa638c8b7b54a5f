// A window mapped again gets the focus only when the window manager believes the user asked for
// it: metacity compares the window's _NET_WM_USER_TIME with the user's last doings and gives no
// focus to a window whose time is older. SDL sets that time from the window's own key and button
// presses only, so after a switch away and back it dates from before the switch. The engine shows
// its window again for the user (a box answered): the window's user time is made the X server's
// time now before it is mapped.
#ifndef RY_WINDOW_USER_TIME_H_INCLUDED
#define RY_WINDOW_USER_TIME_H_INCLUDED

struct SDL_Window;

//! Sets the window's _NET_WM_USER_TIME to the X server's time now. False when it could not (one
//! log line), and quietly for a window that is not an X11 one.
bool rySetWindowUserTimeNow(SDL_Window* window);

#endif
