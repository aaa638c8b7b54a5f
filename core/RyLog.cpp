#include "RyLog.h"
#include "RyChildProcess.h"
#include "RyDeviceWatch.h"
#include "RyDialogProgram.h"
#include "RyDialogText.h"
#include "RyDisplay.h"
#include "RyEngineHooks.h"
#include "RyStopSignal.h"

#include <ILogger.h>
#include <IrrlichtDevice.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

irr::ILogger* ryEngineLogger = 0;

namespace
{
const int RY_LOG_TEXT_SIZE = 1024;
const size_t RY_BOX_TEXT_LENGTH = 1022; // bytes of a box's text, cut at a character's end

int LogThreshold = RY_LOG_INFO;
int MessageBoxesEnabled = 1;
char MessageText[RY_LOG_TEXT_SIZE];
int LastErrorPending = 0;
int LastErrorCode = -1;
char LastErrorText[RY_LOG_TEXT_SIZE];

const char* levelName(unsigned level)
{
	static const char* const names[] = { "DEBUG", "INFO", "WARN", "ERROR", "NONE" };
	return level < 5 ? names[level] : "???";
}

// vsnprintf cuts at size - 1 characters and always terminates (size > 0).
void formatInto(char* buffer, int size, const char* format, va_list args)
{
	if (std::vsnprintf(buffer, size, format, args) < 0)
		buffer[0] = 0;
}

bool debugOutputWanted()
{
	const char* value = std::getenv("RYNO_DEBUG_OUTPUT");
	return value && value[0] && std::strcmp(value, "0") != 0;
}

bool canShowMessageBox()
{
	// A program that is stopping waits for nobody.
	return ryHasDisplay() && !ryStopRequested();
}

//! The box through the desktop's dialog program, as the launcher and the file requester are
//! shown: it draws with the desktop's fonts and theme, and its process is ours to end.
SRyDialogRun showDialogProgramBox(const std::string& utf8Text)
{
	// The text is one argument of its own ("--text=..."), never read as an option or as markup.
	// Closing the box any way (OK, the window, a signal to the box) counts as a click.
	return ryRunDialogProgram({"--info", "--title=Ryno", "--no-markup", "--text=" + utf8Text});
}

//! SDL's own box, drawn in a child process of SDL's making with the X server's core fonts; it
//! fails where the server has none that fit.
bool showLibraryBox(const std::string& utf8Text)
{
	// The child sets its locale from the environment and draws only as much of a UTF-8 text as
	// that locale reads: under C, up to its first character that is not ASCII. It takes an
	// environment with a UTF-8 locale; the player's own stays as it is.
	const char* locale = ryDialogUtf8Locale();
	SRyChildEnvironment environment(locale ? std::vector<std::string>{std::string("LC_ALL=") + locale}
	                                       : std::vector<std::string>{});
	// MB_TOPMOST has no counterpart here; a box without a parent window is the closest.
	// The box runs in a child process of SDL's making: a stop signal must end it too.
	ryBeginStoppableChild(locale ? environment.entries() : nullptr);
	const bool shown = SDL_ShowSimpleMessageBox(0, "Ryno", utf8Text.c_str(), 0) == 0;
	ryEndStoppableChild();
	return shown;
}

//! The text as a box holds it: cut where a character ends.
std::string boxText(const char* text)
{
	return ryCutAtCharacter(text, RY_BOX_TEXT_LENGTH);
}

//! Shows the box and waits until it is closed; false when no box could be shown.
bool showMessageBox(const std::string& text)
{
	if (!canShowMessageBox())
		return false;
	// Both kinds of box take UTF-8 only; the player's texts may be Latin-1 (names from Windows).
	const std::string utf8Text = ryDialogText(text);
	ryEngineHideWindow();
	const SRyDialogRun dialog = showDialogProgramBox(utf8Text);
	bool shown = dialog.end != RY_DIALOG_NOT_SHOWN;
	// SDL's box cannot open a display that the dialog program could not open; trying, it would
	// also ask the dialog program, and take its failure for a box that was closed.
	if (!shown && !dialog.displayUnusable)
		shown = showLibraryBox(utf8Text);
	ryEngineShowWindow();
	return shown;
}
} // namespace

void ryOutputDebugString(const char* text)
{
	if (!debugOutputWanted())
		return;
	std::fputs(text, stderr);
	std::fflush(stderr);
}

void ryLogV(unsigned flags, int code, const char* format, va_list args)
{
	// Format into a local buffer first: an argument may be the message buffer or the
	// last-error text itself.
	char text[RY_LOG_TEXT_SIZE];
	formatInto(text, sizeof(text), format, args);
	std::memcpy(MessageText, text, sizeof(MessageText));

	if (flags & RY_LOG_LAST_ERROR)
	{
		LastErrorPending = 1;
		LastErrorCode = code;
		std::strncpy(LastErrorText, MessageText, sizeof(LastErrorText) - 1);
		LastErrorText[sizeof(LastErrorText) - 1] = 0;
	}

	const unsigned level = flags & 0xFFFFu;
	const bool printed = (int)level >= LogThreshold;
	if (printed)
		ryDebugPrint("%s : %s\n", levelName(level), text);

	if ((flags & RY_LOG_MESSAGE_BOX) && MessageBoxesEnabled)
	{
		// Where nobody sees a box, the text goes to the log.
		if (!showMessageBox(boxText(text)) && !printed)
			ryLog(RY_LOG_WARN, "%s", text);
	}
}

void ryLog(unsigned flags, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	ryLogV(flags, -1, format, args);
	va_end(args);
}

void rySetLastError(int code, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	ryLogV(RY_LOG_LAST_ERROR | RY_LOG_ERROR, code, format, args);
	va_end(args);
}

void rySetLastErrorBox(int code, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	ryLogV(RY_LOG_MESSAGE_BOX | RY_LOG_LAST_ERROR | RY_LOG_ERROR, code, format, args);
	va_end(args);
}

void ryErrorBox(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	ryLogV(RY_LOG_MESSAGE_BOX | RY_LOG_ERROR, -1, format, args);
	va_end(args);
}

const char* ryGetLastError(int* code)
{
	if (!LastErrorPending)
	{
		if (code)
			*code = -1;
		return 0;
	}
	if (code)
		*code = LastErrorCode;
	return LastErrorText;
}

void ryClearLastError()
{
	LastErrorPending = 0;
}

void rySetLogLevel(int threshold)
{
	LogThreshold = threshold;
}

int ryGetLogLevel()
{
	return LogThreshold;
}

void ryDisableErrorBoxes()
{
	MessageBoxesEnabled = 0;
}

void ryDebugPrint(const char* format, ...)
{
	char text[RY_LOG_TEXT_SIZE];
	va_list args;
	va_start(args, format);
	formatInto(text, sizeof(text), format, args);
	va_end(args);
	ryOutputDebugString(text);
	std::puts(text);
	std::fflush(stdout);
}

void ryMessageBox(const char* format, ...)
{
	char buffer[RY_LOG_TEXT_SIZE];
	va_list args;
	va_start(args, format);
	formatInto(buffer, sizeof(buffer), format, args);
	va_end(args);
	// A plain sink: the log's switch for its own boxes does not silence it.
	const std::string text = boxText(buffer);
	if (showMessageBox(text))
		return;
	// Where the log prints nothing (a script's run), standard error is the one channel left.
	if (RY_LOG_WARN >= LogThreshold)
		ryLog(RY_LOG_WARN, "%s", text.c_str());
	else
	{
		std::fprintf(stderr, "%s\n", text.c_str());
		std::fflush(stderr);
	}
}

// The file system of the device whose logger the engine layer uses. The library shares one
// logger among the devices alive at a time, so the device, not the logger, tells when to let go.
static irr::io::IFileSystem* EngineLoggerFileSystem = 0;

void ryClearEngineLogger(irr::ILogger* logger)
{
	if (logger && ryEngineLogger == logger)
	{
		ryEngineLogger = 0;
		EngineLoggerFileSystem = 0;
	}
}

static void forgetLoggerOfDevice(irr::io::IFileSystem* fileSystem, void*)
{
	if (fileSystem == EngineLoggerFileSystem)
	{
		ryEngineLogger = 0;
		EngineLoggerFileSystem = 0;
	}
}

void ryAttachEngineLogger(irr::IrrlichtDevice* device)
{
	ryEngineLogger = device ? device->getLogger() : 0;
	EngineLoggerFileSystem = ryEngineLogger ? device->getFileSystem() : 0;
	if (EngineLoggerFileSystem)
		ryWatchFileSystem(EngineLoggerFileSystem, forgetLoggerOfDevice, 0);
}

void ryEngineLog(int level, const char* format, ...)
{
	if (!ryEngineLogger || level < (int)ryEngineLogger->getLogLevel())
		return;
	char text[RY_LOG_TEXT_SIZE];
	va_list args;
	va_start(args, format);
	formatInto(text, sizeof(text), format, args);
	va_end(args);
	ryEngineLogger->log(text, (irr::ELOG_LEVEL)level);
}

void ryEngineLogAlways(const char* format, ...)
{
	if (!ryEngineLogger)
		return;
	char text[RY_LOG_TEXT_SIZE];
	va_list args;
	va_start(args, format);
	formatInto(text, sizeof(text), format, args);
	va_end(args);
	const irr::ELOG_LEVEL saved = ryEngineLogger->getLogLevel();
	ryEngineLogger->setLogLevel(irr::ELL_INFORMATION);
	ryEngineLogger->log(text, irr::ELL_INFORMATION);
	ryEngineLogger->setLogLevel(saved);
}
