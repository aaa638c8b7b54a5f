// The engine's log channels: the core log with its pending last error, the engine-layer log
// that goes to the engine library's logger, and the two plain sinks.
#ifndef RY_LOG_H_INCLUDED
#define RY_LOG_H_INCLUDED

#include <cstdarg>

namespace irr { class ILogger; class IrrlichtDevice; }

//! Levels, in the low 16 bits of a flags word. The engine library's logger numbers them the same.
enum E_RY_LOG_LEVEL
{
	RY_LOG_DEBUG = 0,
	RY_LOG_INFO = 1,
	RY_LOG_WARN = 2,
	RY_LOG_ERROR = 3,
	RY_LOG_NONE = 4
};

//! The message also becomes the pending last error.
const unsigned RY_LOG_LAST_ERROR = 0x10000;
//! The message is also shown in a message box (unless boxes are off).
const unsigned RY_LOG_MESSAGE_BOX = 0x20000;

#define RY_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))

void ryLogV(unsigned flags, int code, const char* format, va_list args);
void ryLog(unsigned flags, const char* format, ...) RY_PRINTF_LIKE(2, 3);
void rySetLastError(int code, const char* format, ...) RY_PRINTF_LIKE(2, 3);
void rySetLastErrorBox(int code, const char* format, ...) RY_PRINTF_LIKE(2, 3);
void ryErrorBox(const char* format, ...) RY_PRINTF_LIKE(1, 2);
//! The pending text (and its code), or null and -1 when nothing is pending. code may be null.
const char* ryGetLastError(int* code);
void ryClearLastError();
void rySetLogLevel(int threshold);
int ryGetLogLevel();
//! Turns the log's own boxes off for the rest of the run; ryMessageBox still shows its boxes.
void ryDisableErrorBoxes();

//! Debugger output (when asked for) and standard output, one line.
void ryDebugPrint(const char* format, ...) RY_PRINTF_LIKE(1, 2);
//! A message box when a person can see it, its text cut at 1022 bytes (at a character's end);
//! otherwise the text goes to the log, or to standard error where the log prints no warnings,
//! and nothing waits. Turning the log's boxes off does not turn this one off.
void ryMessageBox(const char* format, ...) RY_PRINTF_LIKE(1, 2);

//! The running device's logger; not owned. Null while no engine manager exists.
extern irr::ILogger* ryEngineLogger;
void ryEngineLog(int level, const char* format, ...) RY_PRINTF_LIKE(2, 3);
void ryEngineLogAlways(const char* format, ...) RY_PRINTF_LIKE(1, 2);
//! Takes the device's logger for the engine layer (the engine manager does this when it is
//! created) and forgets it again when the device is destroyed, so it never dangles.
void ryAttachEngineLogger(irr::IrrlichtDevice* device);
//! Forgets the engine-layer logger when it is still this one (the engine manager's destructor).
void ryClearEngineLogger(irr::ILogger* logger);

//! The debugger-output sink: standard error, and only when RYNO_DEBUG_OUTPUT asks for it
//! (set and not "0"), so log lines are not printed twice by default.
void ryOutputDebugString(const char* text);

#endif
