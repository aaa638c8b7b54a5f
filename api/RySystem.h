// System start and stop: the device, the scene graph and its camera, the mesh loaders, the nine
// ID registries, and the bootstrap of the engine manager with its shader cache, asset folders,
// renderers, utility effects and curl-noise field.
#ifndef RY_SYSTEM_H_INCLUDED
#define RY_SYSTEM_H_INCLUDED

#include <irrTypes.h>

//! Size of the set-up and start-up error texts, terminator included.
const int RY_SYSTEM_ERROR_SIZE = 1024;

//! Starts the engine: 0, or 1 with the reason in the set-up error text; on failure nothing it
//! made is left (no device, no engine manager, no registries) and the engine context is zero.
int rySystemInit(irr::s32 windowX, irr::s32 windowY, irr::s32 width, irr::s32 height, irr::s32 bitsPerPixel,
	bool fullScreen, bool vsync, bool antialias, bool lightPrePass, irr::s32 stereo);
//! Stops the engine: every registry entry released through its family, the engine manager
//! deleted, the device dropped, the registries destroyed, the engine context zeroed. 0; also when
//! the engine is down.
int rySystemShutdown();

//! The bootstrap on the context's device: 0, or 1 with the reason in the start-up error text, the
//! engine manager then gone again.
int ryIrrlicht();
//! Releases the renderers, unchains the engine manager's event receiver, forgets the shader
//! folders and deletes the engine manager. Nothing when there is none.
void ryShutdownManager();

//! Device creation settings for the context's light pre-pass switch: driver type 5 with it, else
//! 2; the stencil buffer always on; the antialias level 0 with light pre-pass (else unchanged). 0.
int ryGetDriverSettings(irr::s32* driverType, bool* stencil, irr::u8* antialias);

const char* ryGetSetupError();
const char* ryGetStartupError();
void ryFormatSetupError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ryFormatStartupError(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
