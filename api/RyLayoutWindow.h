// The link to a running LightWave Layout: its window becomes the owner of the engine window, so
// the engine window stays above it and goes with it.
#ifndef RY_LAYOUT_WINDOW_H_INCLUDED
#define RY_LAYOUT_WINDOW_H_INCLUDED

//! True for a Layout window's title: within its first 80 characters it names "LightWave",
//! "NewTek" and "Layout", and not ".exe" (a file manager showing the program is no Layout).
bool ryIsLayoutWindowTitle(const char* title);

//! Makes the first top-level window whose title passes ryIsLayoutWindowTitle the owner of the
//! engine window (X11: the engine window becomes transient for it). 0, or -1 without an engine
//! window on X11 or without such a window.
int ryAttachToLayoutWindow();

#endif
