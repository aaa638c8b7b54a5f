// The player's side of the watcher that gives the desktop its display mode back when the player
// ends without doing so itself (RdModeWatcher.h). The watcher is the player's own program run
// again (/proc/self/exe), so only a program whose main hands such a run to rdRunModeWatcher may
// start one: it says so with rdEnableModeWatch. It is started through posix_spawn, which runs
// nothing of this process's in the child, in a process group of its own: a Ctrl+C in the terminal
// or a stop sent to the player's group leaves it to its work.
#ifndef RD_MODE_WATCH_H_INCLUDED
#define RD_MODE_WATCH_H_INCLUDED

#include <sys/types.h>

//! A running watcher: its process and the pipe end whose closing tells it the player is done.
struct SRdModeWatch
{
	pid_t pid = 0;
	int control = -1;
};

//! The program runs the watcher when started as one (rdIsModeWatcherRun); without this call no
//! watcher is started.
void rdEnableModeWatch();

//! Starts the watcher and waits until it knows the desktop's mode: call before changing the mode
//! to width x height. False (and one log line) when no watcher runs; the mode may still change.
bool rdStartModeWatch(SRdModeWatch& watch, unsigned width, unsigned height);
//! The player has given the desktop its mode back (or never changed it): lets the watcher look a
//! last time and end, and waits for that. Nothing when none runs.
void rdEndModeWatch(SRdModeWatch& watch);

#endif
