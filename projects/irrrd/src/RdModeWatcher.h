// The process that gives the desktop its display mode back once a full-screen player is gone,
// however it went (SIGKILL, a crash, its X connection killed). It is the player's own program run
// again under the name "ryno-display" (see RdModeWatch.h): a packed demo carries it too.
//
// It learns the desktop's mode (the screen's size and each CRTC's mode, place, rotation and
// outputs) through an X connection of its own, says so with one byte on descriptor 3, and
// waits for standard input to end: only the player holds the pipe's other end, so it ends when the
// player does, whatever ended it. A CRTC still at a mode of the player's size then gets the
// desktop's back; one the player put back itself, or that another program changed since, is left
// alone.
#ifndef RD_MODE_WATCHER_H_INCLUDED
#define RD_MODE_WATCHER_H_INCLUDED

//! The arguments the player starts its watcher with, after its name.
const char* const RD_MODE_WATCHER_NAME = "ryno-display";
const char* const RD_MODE_WATCHER_SWITCH = "--display-mode-watch";
//! Where the watcher says that it knows the desktop's mode; its standard output and error are the
//! player's, for its log lines.
const int RD_MODE_WATCHER_READY_FD = 3;

//! True when the program was started as the watcher: its name, the switch and the player's mode.
bool rdIsModeWatcherRun(int argc, char** argv);
//! Runs the watcher to its end; the exit status (0 also when there was nothing to restore).
int rdRunModeWatcher(int argc, char** argv);

#endif
