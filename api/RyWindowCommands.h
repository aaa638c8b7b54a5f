// Window commands over the engine context's device and video driver.
#ifndef RY_WINDOW_COMMANDS_H_INCLUDED
#define RY_WINDOW_COMMANDS_H_INCLUDED

namespace irr { namespace video { class IVideoDriver; } }

//! The engine window of a driver: the device layer keeps its SDL window in the window-handle
//! slot of the driver's exposed video data (D3D9.HWnd). Null when there is none.
void* ryGetDriverWindow(irr::video::IVideoDriver* driver);
//! The engine context's window (an SDL_Window) while SDL's video part runs; null otherwise.
void* ryGetEngineWindow();

//! Hides the engine window; nothing without a driver or window.
void ryHideWindow();
//! Shows the engine window again; nothing without a driver or window.
void ryShowWindow();
void ryRestoreWindow();
void ryMaximizeWindow();
void ryMinimizeWindow();
//! 1 while the device reports its window active (it has the input focus).
int ryIsWindowActive();
//! 1 full screen, 0 windowed (also without a device).
int ryWindowMode();
//! One turn of the device's message pump: 1, or 0 once the window was closed (or without a
//! device).
int ryRun();
//! Keeps the engine window above all others.
void rySetWindowTopMost();

//! Writes the marker "PLAYSYNC" to the debugger output.
void ryPlaySyncMarker();

#endif
