// The desktop's dialog program (zenity), which shows the engine's boxes, the launcher and the
// file requester. It is run in a UTF-8 locale whatever the player's own: it refuses texts that
// are not valid in its locale, and under the C locale it answers file names with '?' in place
// of every other character. On an X display it is shown there, as the player's window is.
#ifndef RY_DIALOG_PROGRAM_H_INCLUDED
#define RY_DIALOG_PROGRAM_H_INCLUDED

#include <string>
#include <vector>

enum E_RY_DIALOG_END
{
	//! OK: the answer holds what the dialog printed.
	RY_DIALOG_ANSWERED,
	//! Cancelled or closed by the person, or ended by a stop or a signal.
	RY_DIALOG_CLOSED,
	//! The dialog never came up: the program is missing, refused its arguments, could not open
	//! the display or crashed. The reason says which.
	RY_DIALOG_NOT_SHOWN
};

struct SRyDialogRun
{
	E_RY_DIALOG_END end = RY_DIALOG_NOT_SHOWN;
	//! What the dialog printed, without the newline that ends its answer.
	std::string answer;
	std::string reason;
	//! Not shown because the display could not be opened: no other kind of dialog can be either.
	bool displayUnusable = false;
};

//! The locale a dialog must run in to take UTF-8 texts, where the player's own (from the
//! environment) is not a UTF-8 one; null when it is.
const char* ryDialogUtf8Locale();

//! True when a dialog can be tried: a display is there and the dialog program is installed.
bool ryDialogProgramAvailable();

//! Runs the dialog program with the options and waits until the dialog ends. Texts among the
//! options must be UTF-8 (ryDialogText).
SRyDialogRun ryRunDialogProgram(const std::vector<std::string>& options);

#endif
