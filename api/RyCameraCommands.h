// Commands on the engine's one camera node.
#ifndef RY_CAMERA_COMMANDS_H_INCLUDED
#define RY_CAMERA_COMMANDS_H_INCLUDED

#include <irrTypes.h>

//! The camera's near and far planes; equal values mean the defaults 0.1 and 1000. Nothing
//! without a camera.
void rySetCameraRange(irr::f32 nearValue, irr::f32 farValue);

#endif
