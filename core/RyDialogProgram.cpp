#include "RyDialogProgram.h"

#include "RyDisplay.h"
#include "RyRunProgram.h"
#include "RyStopSignal.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace
{
const char* const DialogProgram = "zenity";
// zenity's status for an error of its own, such as an argument it does not accept.
const int RefusedStatus = 255;
// GTK's status, and its one line, when the display cannot be opened; the same status as Cancel.
const int CancelledStatus = 1;
const char* const NoDisplayText = "cannot open display";

//! The locale a program started now would take for its character set, from the environment
//! as the C library reads it.
const char* characterLocaleName()
{
	for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
	{
		const char* value = std::getenv(name);
		if (value && *value)
			return value;
	}
	return "C";
}

bool isUtf8Locale(const char* name)
{
	locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
	if (!locale)
		return false; // not installed: the program would fall back to the C locale
	const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
	freelocale(locale);
	return utf8;
}

//! The settings the dialog program runs with: a UTF-8 locale when the player's is none, and the
//! X display the player's window and SDL's box use when there is one, whatever toolkit backend
//! the environment asks for (a GDK backend inherited from a Wayland session would not find a
//! display where the player's window is).
std::vector<std::string> dialogSettings()
{
	std::vector<std::string> settings;
	if (const char* locale = ryDialogUtf8Locale())
		settings.push_back(std::string("LC_ALL=") + locale);
	const char* display = std::getenv("DISPLAY");
	if (display && *display)
		settings.push_back("GDK_BACKEND=x11");
	return settings;
}

//! Signals that say the program failed on its own, not that someone ended it.
bool isCrashSignal(int signal)
{
	switch (signal)
	{
	case SIGSEGV:
	case SIGBUS:
	case SIGILL:
	case SIGFPE:
	case SIGABRT:
	case SIGTRAP:
	case SIGSYS:
		return true;
	default:
		return false;
	}
}

//! The line of text that holds what, or the last line that says anything.
std::string lineWith(const std::string& text, const char* what)
{
	std::string last;
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		const std::string line = text.substr(start, end - start);
		if (what && line.find(what) != std::string::npos)
			return line;
		if (line.find_first_not_of(" \t\r") != std::string::npos)
			last = line;
		start = end + 1;
	}
	return what ? std::string() : last;
}
} // namespace

const char* ryDialogUtf8Locale()
{
	// The C library always has this one.
	return isUtf8Locale(characterLocaleName()) ? nullptr : "C.UTF-8";
}

bool ryDialogProgramAvailable()
{
	return ryHasDisplay() && ryFindProgram(DialogProgram);
}

SRyDialogRun ryRunDialogProgram(const std::vector<std::string>& options)
{
	std::vector<std::string> args = {DialogProgram};
	args.insert(args.end(), options.begin(), options.end());
	const SRyProgramRun run = ryRunProgram(args, dialogSettings());

	SRyDialogRun dialog;
	dialog.answer = run.output;
	if (!dialog.answer.empty() && dialog.answer.back() == '\n')
		dialog.answer.pop_back();
	if (run.status == RY_PROGRAM_NOT_STARTED)
	{
		dialog.reason = std::string(DialogProgram) + " could not be started";
		return dialog;
	}
	// A dialog program that crashed showed nothing a person could answer; another kind of
	// dialog may still be shown.
	if (run.status == -1 && isCrashSignal(run.signal) && !ryStopRequested())
	{
		dialog.reason = std::string(DialogProgram) + " ended with signal SIG" + sigabbrev_np(run.signal);
		return dialog;
	}
	// A stop ends the dialog as a person closing it does, whatever it answered on the way.
	if (run.status == -1 || ryStopRequested())
	{
		dialog.end = RY_DIALOG_CLOSED;
		return dialog;
	}
	if (run.status == 0)
	{
		dialog.end = RY_DIALOG_ANSWERED;
		return dialog;
	}
	const std::string noDisplay = lineWith(run.errors, NoDisplayText);
	if (run.status == CancelledStatus && noDisplay.empty())
	{
		dialog.end = RY_DIALOG_CLOSED;
		return dialog;
	}
	dialog.displayUnusable = !noDisplay.empty();
	if (dialog.displayUnusable)
		dialog.reason = noDisplay.substr(noDisplay.find(NoDisplayText));
	else
	{
		const std::string said = lineWith(run.errors, nullptr);
		dialog.reason = std::string(DialogProgram) +
			(run.status == RefusedStatus ? " refused the dialog" : " ended with status " + std::to_string(run.status)) +
			(said.empty() ? std::string() : ": " + said);
	}
	return dialog;
}
