// The run modes main starts once the engine is set up (the "-binary" check without engine).
#ifndef RY_RUN_MODES_H_INCLUDED
#define RY_RUN_MODES_H_INCLUDED

#include "RyCommandLine.h"

//! Plays a scene file in scene slot 1; with RY_VIEWER_BINARY only reads and checks it.
int ryRunSceneViewer(const char* path, const SRyViewerOptions* options);
//! Shows one mesh file to turn with the mouse.
int ryRunObjectViewer(const char* path);
//! Hands a script file to the script runner.
int ryRunScriptFile(const char* path, int argument);

#endif
