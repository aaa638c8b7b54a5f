// Commands on the engine's one camera node and its animator. Each does nothing without a
// camera (or animator).
#ifndef RY_CAMERA_COMMANDS_H_INCLUDED
#define RY_CAMERA_COMMANDS_H_INCLUDED

#include <irrTypes.h>

//! The camera's near and far planes; equal values mean the defaults 0.1 and 1000. Nothing
//! without a camera.
void rySetCameraRange(irr::f32 nearValue, irr::f32 farValue);

//! The camera node's position (zeros without a camera).
void ryGetCameraPosition(irr::f32* x, irr::f32* y, irr::f32* z);
//! Pitch and heading in degrees, each in [0, 360), from the camera's look direction; bank 0.
void ryGetCameraAngles(irr::f32* pitch, irr::f32* heading, irr::f32* bank);
void ryPositionCamera(irr::f32 x, irr::f32 y, irr::f32 z);
//! Degrees.
void ryRotateCamera(irr::f32 x, irr::f32 y, irr::f32 z);
//! 1 walks or flies with centred mouse look, 2 looks while dragging, anything else places the
//! camera where the commands put it.
void rySetCameraMode(int mode);
void rySetCameraMoveSpeed(irr::f32 speed);
void rySetCameraJumpSpeed(irr::f32 speed);
//! The vertical field of view that gives this horizontal one (degrees) on the engine's
//! width x height; nothing without a size.
void rySetCameraFOV(irr::f32 horizontalDegrees);
//! Where the position shows on the screen through the active camera (the viewport not
//! counted); (-10000, -10000) when it cannot show.
void ryPositionToScreen(irr::f32 x, irr::f32 y, irr::f32 z, int* screenX, int* screenY);

#endif
