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
// that ended, never undoes a mode that another player, or another program, set since.
//
// The player says what its window does (shown full screen, gone to the background, hidden); the
// watcher decides, while it holds the server, whether its player is the one in front
// (RdWindowInFront.h), and sets its mode only then. It follows what the server tells of the
// windows, the focus and the record: while the player's window is shown full screen, the watcher
// sets its mode when the window comes to the front (with no window manager: the window above it
// unmapped, destroyed or lowered), and again when another player gives the desktop its mode back
// while it is in front. With no window manager it also places the window over the display, which
// nothing else would do; a window below another's is never placed, sized or raised.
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

//! Commands. Take: the player's window is shown full screen; its mode is set while it is in front,
//! at once when it is. Give back: the window is hidden, minimised or gone; the desktop gets its mode
//! back, and the player's is not set again before the next take. To the background: the player
//! let the window go behind another; the desktop gets its mode back, and the player's is set again
//! once the window has left the front and comes back to it.
const char RD_MODE_TAKE = 'T';
const char RD_MODE_GIVE_BACK = 'G';
const char RD_MODE_TO_BACKGROUND = 'B';

//! The answer to a command: whether it was carried out (for a take: the display has the mode,
//! set now or once the player is in front), whether the display's configuration changed for it or
//! for the watcher's own take since the last answer, whether the player is in front, and the area
//! of the display the player's window is on now, in the screen's pixels.
struct SRdModeAnswer
{
	int32_t done = 0;
	int32_t changed = 0;
	int32_t front = 0;
	int32_t x = 0, y = 0, width = 0, height = 0;
};

//! The mode a player wants: the display whose top-left corner is at x, y is set to width x height
//! at the refresh rate closest to refresh (0: any), for the player's X window (0: unknown; the
//! player's word that it is in front is then taken for it).
struct SRdWantedMode
{
	unsigned width = 0, height = 0, refresh = 0;
	int x = 0, y = 0;
	unsigned long window = 0;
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
