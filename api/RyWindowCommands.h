// Window commands over the engine context's video driver.
#ifndef RY_WINDOW_COMMANDS_H_INCLUDED
#define RY_WINDOW_COMMANDS_H_INCLUDED

namespace irr { namespace video { class IVideoDriver; } }

//! The engine window of a driver: the device layer keeps its SDL window in the window-handle
//! slot of the driver's exposed video data (D3D9.HWnd). Null when there is none.
void* ryGetDriverWindow(irr::video::IVideoDriver* driver);

//! Hides the engine window; nothing without a driver or window.
void ryHideWindow();
//! Shows the engine window again; nothing without a driver or window.
void ryShowWindow();

#endif
