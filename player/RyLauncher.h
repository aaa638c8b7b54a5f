// The launcher: the audience picks a display mode and full screen or windowed.
#ifndef RY_LAUNCHER_H_INCLUDED
#define RY_LAUNCHER_H_INCLUDED

#include "RyDisplayModes.h"

#include <string>
#include <vector>

//! True when the launcher can be shown: a display exists and zenity is installed.
bool ryLauncherAvailable();

//! The dialog's mode texts ("%4d x %4d", list order) and the preselected index: the desktop's
//! mode, else 1920 x 1080 x 32, else -1. Builds the list once (its filled flag).
int ryFillDisplayModeCombo(SRyDisplayModeList* list, std::vector<std::string>* items);

//! Shows the launcher: 0 with the choice in out (width, height, bits, windowed, vsync 1, fps,
//! antialias, shaders and stereo -1, centred 0; x and y untouched), or -1 when cancelled or
//! when it cannot be shown.
int ryRunLauncherDialog(SRyScreenMode* out);

//! The launcher, its confirmed choice kept for ryScreenModeOption.
int ryScreenModeDialog(SRyScreenMode* out);

//! A value of the last confirmed choice by name (width, height, windowed, bpp, vsync, fps,
//! antialias, shaders, stereo, centered; any case); 0 before any choice; -1 for another name.
int ryScreenModeOption(const char* name);

//! A warning for the dialog when the shader compiler is missing: null, since it is linked in.
const char* ryCheckD3DCompiler();

#endif
