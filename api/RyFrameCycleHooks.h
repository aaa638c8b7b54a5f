// Hands the frame cycle (in the rendering pipeline below the engine API) what it reads of the
// running engine: the context's post settings and switches, the backdrop colour, the 2D queue
// and the active camera effects. The engine's start-up installs them with its services.
#ifndef RY_FRAME_CYCLE_HOOKS_H_INCLUDED
#define RY_FRAME_CYCLE_HOOKS_H_INCLUDED

void ryInstallFrameCycleHooks();

#endif
