#include "RySetup.h"

#include "RySceneSlots.h"

#include "RyCameraCommands.h"
#include "RyEngineContext.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RyMusic.h"
#include "RyScreenCommands.h"
#include "RySystem.h"

#include <ICursorControl.h>
#include <IrrlichtDevice.h>

using namespace irr;

namespace
{
u8 SetupDone = 0;

s32 givenOr(s32 value, s32 fallback)
{
	return value == -1 ? fallback : value;
}

// Music first (its players outlive nothing of the device), then the system.
void stopEngine()
{
	// Slots hold registry items and descriptions: they go while the engine still exists.
	ryDeleteAllScenes();
	ryShutdownMusic();
	rySystemShutdown();
	SetupDone = 0;
}

// Thread jobs need no set-up here; the step keeps its place (and its message) in the start.
bool setupThreadJobs()
{
	return true;
}
} // namespace

int rySetup(const SRySetupParams* given)
{
	const SRySetupParams defaults;
	const SRySetupParams& params = given ? *given : defaults;
	if (SetupDone)
		stopEngine();
	if (!setupThreadJobs())
	{
		rySetLastErrorBox(-1, "Failed to setup the thread jobs");
		return -1;
	}
	if (params.baseFolder)
		rySetDataDir(params.baseFolder);

	ryInstallEngineHooks();
	if (rySystemInit(params.windowX, params.windowY, givenOr(params.width, 640), givenOr(params.height, 480),
		    givenOr(params.bitsPerPixel, 32), params.windowed == 0, params.vsync != 0, params.antialias != 0,
		    params.lightPrePass != 0, givenOr(params.stereo, 0)) != 0)
	{
		rySetLastErrorBox(-1, "Setup failed: %s", ryGetSetupError());
		return -1;
	}

	rySetBackdropColor(0);
	if (params.hideMouse != 0 && params.hideMouse != -1)
		if (gui::ICursorControl* cursor = ryGetEngineContext()->device->getCursorControl())
			cursor->setVisible(false);
	rySetCameraRange(params.cameraNear, params.cameraFar);

	if (rySetupMusic() != 0)
	{
		// Nothing half-started stays behind: the next start makes one device, not a second.
		stopEngine();
		rySetLastErrorBox(-1, "Failed to setup music replay");
		return -1;
	}
	SetupDone = 1;
	return 0;
}

int ryTerm()
{
	if (SetupDone)
		stopEngine();
	return 0;
}

u8 ryIsSetup()
{
	return SetupDone;
}
