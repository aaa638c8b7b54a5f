// The player's side of its display mode watcher (RdModeWatcher.h), which sets the player's
// display mode and gives the desktop its own back, also when the player ends without asking. The
// watcher is the player's own program run again (/proc/self/exe), so only a program whose main
// hands such a run to rdRunModeWatcher may start one: it says so with rdEnableModeWatch. It is started through posix_spawn, which runs
// nothing of this process's in the child, in a process group of its own: a Ctrl+C in the terminal
// or a stop sent to the player's group leaves it to its work.
#ifndef RD_MODE_WATCH_H_INCLUDED
#define RD_MODE_WATCH_H_INCLUDED

#include "RdModeWatcher.h"

#include <sys/types.h>

//! A running watcher: its process, and the player's end of the socket the commands go on and the
//! answers come back on, whose closing tells the watcher the player is done.
struct SRdModeWatch
{
	pid_t pid = 0;
	int control = -1;
};

//! The program runs the watcher when started as one (rdIsModeWatcherRun); without this call no
//! watcher is started.
void rdEnableModeWatch();

//! Starts the watcher for the wanted mode and waits until it knows the desktop's mode. False (and
//! one log line) when no watcher runs: the player then cannot change the display's mode.
bool rdStartModeWatch(SRdModeWatch& watch, const SRdWantedMode& wanted);
//! True while a watcher runs.
inline bool rdModeWatchRuns(const SRdModeWatch& watch)
{
	return watch.pid > 0;
}
//! The player's window is shown full screen: its mode on its display, set now when the window is
//! in front (nothing is done when the display is at it already), else by the watcher once it comes
//! to the front (area.front tells which). False when the display has no such mode or it could not
//! be set; area is then left as it was.
bool rdTakeDisplayMode(SRdModeWatch& watch, SRdModeAnswer& area);
//! The player's window is hidden, minimised or gone: the desktop's mode back, if the display is
//! still at the player's; the player's is not set again before the next take.
void rdGiveBackDisplayMode(SRdModeWatch& watch);
//! The player let its window go behind another: the desktop's mode back, if the display is still
//! at the player's; the watcher sets the player's again when the window comes back to the front.
void rdSendDisplayModeToBackground(SRdModeWatch& watch);
//! The player is done with full screen: the watcher gives the desktop its mode back if the display
//! is still at the player's, and ends; waits for that. Nothing when none runs.
void rdEndModeWatch(SRdModeWatch& watch);

#endif
