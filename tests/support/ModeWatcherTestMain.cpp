// The main of a test program whose engine goes full screen at a display mode of its own: the
// engine sets modes through its watcher, which is the running program started again
// (/proc/self/exe), so this program must hand such a run to the watcher, as the player does.
#include "RdModeWatch.h"
#include "RdModeWatcher.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
	if (rdIsModeWatcherRun(argc, argv))
		return rdRunModeWatcher(argc, argv);
	rdEnableModeWatch();
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
