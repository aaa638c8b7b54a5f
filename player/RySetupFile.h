// The setup file "ryno-setup.ini", the launcher when it is missing, and the command line's
// display overrides, which together set the engine up.
#ifndef RY_SETUP_FILE_H_INCLUDED
#define RY_SETUP_FILE_H_INCLUDED

#include "RyScreenMode.h"

//! What the setup file (or the launcher) and the overrides give; -1 = not given.
struct SRySetupValues
{
	SRyScreenMode mode;
	irr::s32 hideMouse = -1;
	irr::s32 lightPrePass = -1;
	irr::f32 cameraNear = 0.1f;
	irr::f32 cameraFar = 1000.0f;
};

//! Reads the values: the setup file found at its known locations, else the launcher when
//! allowed (cancelled: -1), else all -1; then every override that is not -1. A launcher that
//! cannot be shown (no display, no zenity) is no cancel: the values stay -1, with a log line.
//! baseFolder, when not null, becomes the data folder first.
int ryReadSetupValues(const char* name, const char* baseFolder, const SRyScreenMode* overrides, bool launcherAllowed,
                      SRySetupValues* out);

struct SRySetupParams;
//! The engine's set-up record from the values (the last word -1).
void ryFillSetupParams(const SRySetupValues& values, const char* baseFolder, SRySetupParams* params);

//! ryReadSetupValues, then the engine set up with them: 0, or -1 when the launcher was
//! cancelled or the engine did not start.
int ryReadSetupFile(const char* name, const char* baseFolder, const SRyScreenMode* overrides, bool launcherAllowed);

//! As ryReadSetupFile, with the setup file called name read from path, not looked for; a null
//! path is a setup file that is missing.
int ryReadSetupFileFrom(const char* name, const char* path, const char* baseFolder, const SRyScreenMode* overrides,
                        bool launcherAllowed);

//! Stops the engine: 0, or -1 when it reports a failure.
int ryTermPlayer();

#endif
