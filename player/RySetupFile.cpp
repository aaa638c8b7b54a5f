/*
 * Builds the engine's set-up values from sources in order: a setup file read with iniparser, or
 * else the launcher's screen-mode dialog when allowed, and then the command line's overrides
 * wherever they are not -1. ryFillSetupParams copies the result into the engine's set-up record
 * and rySetup is called with it. ryReadSetupFile looks the file up at its known locations, while
 * ryReadSetupFileFrom takes the path it is given.
 */
#include "RySetupFile.h"

#include "RyFile.h"
#include "RyFileSystem.h"
#include "RyIniLoad.h"
#include "RyLauncher.h"
#include "RyLog.h"
#include "RySetup.h"

#include <cstdio>
#include <iniparser.h>

namespace
{

// "1", or "yes"/"y" in any case, is windowed; any other text (also "true") is full screen.
irr::s32 windowedFrom(const char* text)
{
	// A missing key means windowed: "Yes" gives 1, while "true" or "2" give 0.
	if (!text)
		return 1;
	return (std::string(text) == "1" || ryStrICmp(text, "yes") == 0 || ryStrICmp(text, "y") == 0) ? 1 : 0;
}

void readSetupKeys(const dictionary* ini, SRySetupValues* values)
{
	SRyScreenMode& mode = values->mode;
	int numbers[3] = {-1, -1, -1};
	const char* display = ryIniGetString(ini, "Setup:display", nullptr);
	// Each number counts only when it scanned: "1280 720" leaves the depth unset.
	const int displayCount = display ? std::sscanf(display, "%d %d %d", &numbers[0], &numbers[1], &numbers[2]) : 0;
	mode.width = displayCount >= 1 ? numbers[0] : -1;
	mode.height = displayCount >= 2 ? numbers[1] : -1;
	mode.bitsPerPixel = displayCount >= 3 ? numbers[2] : -1;

	// Unlike the other keys, windowed is never left at -1 by a read file.
	mode.windowed = windowedFrom(ryIniGetString(ini, "Setup:windowed", nullptr));

	int position[2] = {-1, -1};
	const char* windowPos = ryIniGetString(ini, "Setup:windowpos", nullptr);
	const int positionCount = windowPos ? std::sscanf(windowPos, "%d %d", &position[0], &position[1]) : 0;
	mode.x = positionCount >= 1 ? position[0] : -1;
	mode.y = positionCount >= 2 ? position[1] : -1;

	// Integer keys keep -1 when missing, so a later override or the engine's default decides.
	mode.vsync = ryIniGetInt(ini, "Setup:vsync", -1);
	values->hideMouse = ryIniGetInt(ini, "Setup:hide_mouse", -1);
	mode.fps = ryIniGetInt(ini, "Setup:fps", -1);
	mode.antialias = ryIniGetInt(ini, "Setup:antialias", -1);
	values->lightPrePass = ryIniGetInt(ini, "Setup:lightprepass", -1);
	mode.shaders = ryIniGetInt(ini, "Setup:shaders", -1);
	mode.stereo = ryIniGetInt(ini, "Setup:stereo", -1);

	// A number of the camera range that does not scan keeps its default: "0.5" alone gives near
	// 0.5 and far 1000.
	float range[2] = {0.1f, 1000.0f};
	const char* cameraRange = ryIniGetString(ini, "Setup:camerarange", nullptr);
	if (cameraRange)
		std::sscanf(cameraRange, "%f %f", &range[0], &range[1]);
	values->cameraNear = range[0];
	values->cameraFar = range[1];
}

void applyOverride(irr::s32& value, irr::s32 override)
{
	if (override != -1)
		value = override;
}

// lookUp: the file is looked for at its known locations; otherwise it is read from path (none
// when null). name is what the log calls it.
int readSetupValues(const char* name, const char* path, bool lookUp, const char* baseFolder,
                    const SRyScreenMode* overrides, bool launcherAllowed, SRySetupValues* out)
{
	*out = SRySetupValues();
	// The data folder is set first, before the setup file is looked for.
	if (baseFolder)
		rySetDataDir(baseFolder);

	if (lookUp)
		path = name ? ryFilePathKnownLocation(name) : nullptr;
	// A path that does not exist, or that iniparser does not load, counts as a missing file.
	dictionary* ini = path && ryFileExist(path) ? ryIniparserLoad(path) : nullptr;
	if (ini)
	{
		readSetupKeys(ini, out);
		iniparser_freedict(ini);
	}
	else if (launcherAllowed && ryLauncherAvailable())
	{
		// A cancelled dialog is the only -1 of the read; the launcher's values get vsync 1, and a
		// hidden mouse when full screen.
		if (ryScreenModeDialog(&out->mode) != 0)
			return -1;
		out->mode.vsync = 1;
		out->hideMouse = out->mode.windowed == 0 ? 1 : 0;
	}
	else if (launcherAllowed)
		ryLog(RY_LOG_INFO, "No setup file '%s' and no launcher (it needs a display and zenity): default display settings",
		      name ? name : "");

	// Only the eleven screen-mode words below take overrides; centred, hideMouse, lightPrePass and
	// the camera range stay as read.
	if (overrides)
	{
		SRyScreenMode& mode = out->mode;
		applyOverride(mode.width, overrides->width);
		applyOverride(mode.height, overrides->height);
		applyOverride(mode.bitsPerPixel, overrides->bitsPerPixel);
		applyOverride(mode.windowed, overrides->windowed);
		applyOverride(mode.x, overrides->x);
		applyOverride(mode.y, overrides->y);
		applyOverride(mode.vsync, overrides->vsync);
		applyOverride(mode.fps, overrides->fps);
		applyOverride(mode.antialias, overrides->antialias);
		applyOverride(mode.shaders, overrides->shaders);
		applyOverride(mode.stereo, overrides->stereo);
	}
	return 0;
}

int setUpFrom(const SRySetupValues& values, const char* baseFolder)
{
	SRySetupParams params;
	ryFillSetupParams(values, baseFolder, &params);
	// Any non-zero result of rySetup becomes -1.
	return rySetup(&params) == 0 ? 0 : -1;
}

} // namespace

int ryReadSetupValues(const char* name, const char* baseFolder, const SRyScreenMode* overrides, bool launcherAllowed,
                      SRySetupValues* out)
{
	return readSetupValues(name, nullptr, true, baseFolder, overrides, launcherAllowed, out);
}

int ryReadSetupFile(const char* name, const char* baseFolder, const SRyScreenMode* overrides, bool launcherAllowed)
{
	SRySetupValues values;
	if (ryReadSetupValues(name, baseFolder, overrides, launcherAllowed, &values) != 0)
		return -1;
	return setUpFrom(values, baseFolder);
}

int ryReadSetupFileFrom(const char* name, const char* path, const char* baseFolder, const SRyScreenMode* overrides,
                        bool launcherAllowed)
{
	SRySetupValues values;
	if (readSetupValues(name, path, false, baseFolder, overrides, launcherAllowed, &values) != 0)
		return -1;
	return setUpFrom(values, baseFolder);
}

void ryFillSetupParams(const SRySetupValues& values, const char* baseFolder, SRySetupParams* params)
{
	*params = SRySetupParams();
	params->baseFolder = baseFolder;
	params->cameraNear = values.cameraNear;
	params->cameraFar = values.cameraFar;
	params->width = values.mode.width;
	params->height = values.mode.height;
	params->bitsPerPixel = values.mode.bitsPerPixel;
	params->windowed = values.mode.windowed;
	params->windowX = values.mode.x;
	params->windowY = values.mode.y;
	params->vsync = values.mode.vsync;
	params->fps = values.mode.fps;
	params->antialias = values.mode.antialias;
	params->lightPrePass = values.lightPrePass;
	params->hideMouse = values.hideMouse;
	params->shaders = values.mode.shaders;
	params->stereo = values.mode.stereo;
	params->last = -1;
}

int ryTermPlayer()
{
	// Any non-zero result of ryTerm becomes -1.
	return ryTerm() != 0 ? -1 : 0;
}
