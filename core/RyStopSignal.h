// Stopping on SIGINT, SIGTERM and SIGHUP (the terminal closed): the first signal only raises a
// flag that the run loops read, so they end as when the window is closed and the program still
// cleans up, and it wakes every sleep taken through ryWaitForStop. A second signal ends the
// process at once, as the signal does by default: work that never looks at the flag (a loader
// that hangs, a script busy in its own loop) cannot keep the program alive. SIGQUIT ends the
// process at once, as by default (with its core dump). A child process that holds a modal box is
// ended with the stop (SIGTERM) and with a second stop or SIGQUIT (SIGKILL), so the box cannot
// keep the program waiting nor outlive it. The rules for children are in RyChildProcess.h.
#ifndef RY_STOP_SIGNAL_H_INCLUDED
#define RY_STOP_SIGNAL_H_INCLUDED

#include <sys/types.h>

//! Installs the handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT (once; later calls do nothing).
//! A SIGINT, SIGHUP or SIGQUIT that the process was started with ignored stays ignored, as a
//! shell's background job and nohup expect; the four are unblocked on the calling thread, and
//! SIGCHLD is put back at its default, whatever the process was started with.
void ryInstallStopSignals();

//! The stop signal that arrived first, 0 while none did.
int ryStopSignal();

//! True once a stop signal arrived.
bool ryStopRequested();

//! Sleeps for the time, or less when a stop signal arrives; at once when one arrived before.
//! True when a stop signal came. Without the handlers installed it is a plain sleep.
bool ryWaitForStop(int milliseconds);

//! The child process that a stop ends (SIGTERM), a process group as its negated ID (as kill
//! takes it), or 0 for none. When the stop came already, the child is ended at once.
void rySetStopChild(pid_t pid);

//! Between these, the next child forked by this process (a library's box forks one of its own)
//! is the one a stop ends; the child itself ends on the stop signals, and when this process dies.
//! The child takes the environment given (kept alive by the caller until the end), or this
//! process's own for null.
void ryBeginStoppableChild(char** environment = nullptr);
void ryEndStoppableChild();

#endif
