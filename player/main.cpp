#include "RdModeWatch.h"
#include "RdModeWatcher.h"
#include "RyPlayerMain.h"

int main(int argc, char** argv)
{
	// The player runs itself again as the watcher that gives the desktop its display mode back
	// however the player ends (a packed demo is this program too).
	if (rdIsModeWatcherRun(argc, argv))
		return rdRunModeWatcher(argc, argv);
	rdEnableModeWatch();
	return ryPlayerMain(argc, argv);
}
