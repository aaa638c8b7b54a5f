// The script's frame commands "Sync", "RenderDummy" and "RenderSetDebug" over the frame cycle.
#ifndef RY_FRAME_COMMANDS_H_INCLUDED
#define RY_FRAME_COMMANDS_H_INCLUDED

#include <irrTypes.h>

//! Ends the frame: renders it to the screen and presents it.
void rySync();
//! Renders a frame into the dummy target without presenting it.
void ryRenderDummy();
//! The debug view value the renderers read from the frame parameters.
void ryRenderSetDebug(irr::s32 value);

#endif
