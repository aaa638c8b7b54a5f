// The process that sets a full-screen player's display mode and gives the desktop its own back,
// the player's agent for the display's modes: the player asks it to take its mode when it comes
// to the front and to give the desktop's back when it leaves it, and when the player is gone,
// however it went (SIGKILL, a crash, its X connection killed), it gives the desktop its mode back
// if the player left the display at its own. It is the player's own program run again under the
// name "ryno-display" (see RdModeWatch.h): a packed demo carries it too.
//
// Every player's watcher on one display keeps to one record on the root window
// (RdDesktopModeRecord.h), read and changed only while it holds the X server: the desktop's own
// mode is what the display shows whenever it is not at a configuration a player set, and the record
// is forgotten when the last player that may give it back has ended. A player gives the desktop its
// mode back only while the display is still at the configuration it set itself (RandR's
// configuration time, and the player that set it): a player that went to the background, or one
// that ended, never undoes a mode that another player, or another program, set since. While its
// player is in front (its last command was to take its mode), the watcher follows the record: when
// another player gives the desktop its mode back, it sets its player's mode again at once.
//
// It talks with the player through two pipes: commands come on standard input, one byte each;
// each is answered with an SRdModeAnswer on descriptor 3, the first (unasked) once it knows the
// desktop's mode. The end of standard input is the player's end.
#ifndef RD_MODE_WATCHER_H_INCLUDED
#define RD_MODE_WATCHER_H_INCLUDED

#include <cstdint>

//! The arguments the player starts its watcher with: its name, the switch, and the mode it wants
//! (rdFormatWantedMode).
const char* const RD_MODE_WATCHER_NAME = "ryno-display";
const char* const RD_MODE_WATCHER_SWITCH = "--display-mode-watch";
//! Where the watcher answers; its standard output and error are the player's, for its log lines.
const int RD_MODE_WATCHER_ANSWER_FD = 3;

//! Commands: set the player's mode (it came to the front), give the desktop's back (it left the
//! front).
const char RD_MODE_TAKE = 'T';
const char RD_MODE_GIVE_BACK = 'G';

//! The answer to a command: whether it was carried out, whether the display's configuration
//! changed for it, and the area of the display the player's window is on now, in the screen's
//! pixels.
struct SRdModeAnswer
{
	int32_t done = 0;
	int32_t changed = 0;
	int32_t x = 0, y = 0, width = 0, height = 0;
};

//! The mode a player wants: the display whose top-left corner is at x, y is set to width x height
//! at the refresh rate closest to refresh (0: any).
struct SRdWantedMode
{
	unsigned width = 0, height = 0, refresh = 0;
	int x = 0, y = 0;
};

//! The wanted mode as the watcher's argument; false when it does not fit the buffer.
bool rdFormatWantedMode(const SRdWantedMode& wanted, char* text, unsigned size);
//! The wanted mode from the watcher's argument; false when it is not one.
bool rdParseWantedMode(const char* text, SRdWantedMode& wanted);

//! True when the program was started as the watcher: its name, the switch and the wanted mode.
bool rdIsModeWatcherRun(int argc, char** argv);
//! Runs the watcher to its end; the exit status (0 also when there was nothing to give back).
int rdRunModeWatcher(int argc, char** argv);

#endif
