/*
 * Turns the argument vector into one SRyCommandLine job, tried in a fixed order: "-binary" first,
 * then the packer commands matched by their exact argument count, then "-extract" (only with an
 * appended archive), then the capture options, which are read for every job left, and last either
 * the packed job or a run of the named file with its viewer and screen options. Each path starts
 * from a freshly built result, so fields it does not set keep their defaults. A bad capture rate
 * or whole number stops with RY_JOB_ERROR and a message, while unknown options are skipped.
 */
#include "RyCommandLine.h"

#include "RyFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{

struct SPackCommand
{
	// The exact argument count the command needs; given with any other count it is not a pack job,
	// and its option is later ignored as unknown.
	int argc;
	const char* option;
};

// The packer's commands: the argument count (program name included) and the exact option.
const SPackCommand PackCommands[] = {
	{4, "-demoexe"}, {4, "-demodat"}, {4, "-direxe"}, {4, "-dirlistexe"},
	{4, "-dirdat"}, {4, "-dirlistdat"}, {3, "-exersc"}};

bool isOption(const char* arg, const char* name)
{
	return std::strcmp(arg, name) == 0;
}

// Turns the whole result into RY_JOB_ERROR; snprintf keeps the message within the 256-byte buffer,
// cutting a long value short.
void refuse(SRyCommandLine* out, const char* option, const char* value, const char* what)
{
	out->job = RY_JOB_ERROR;
	std::snprintf(out->message, sizeof(out->message), "Option %s needs %s, not '%s'", option, what, value);
}

// A capture rate: finite and not negative (0 asks for the default rate). A negative or NaN rate
// would never reach the end of the demo and fill the disk with frames.
bool parseCaptureRate(const char* text, float* rate)
{
	char* end = nullptr;
	// errno is cleared first because strtof sets it only on failure; end == text catches a text
	// with no number, *end a tail such as "30fps", and "inf" or "nan" parse but are then refused
	// by isfinite.
	errno = 0;
	const float value = std::strtof(text, &end);
	if (end == text || *end != 0 || errno == ERANGE || !std::isfinite(value) || value < 0.0f)
		return false;
	*rate = value;
	return true;
}

// Options that take a whole number, and where it goes.
irr::s32* integerTarget(SRyCommandLine* out, const char* arg)
{
	// Null means the option takes no whole number, which lets the caller's chain of checks fall
	// through to ignoring it.
	if (isOption(arg, "-framestart"))
		return &out->viewer.startFrame;
	if (isOption(arg, "-rideopts"))
		return &out->viewer.rideOptions;
	if (isOption(arg, "-ridespeed"))
		return &out->viewer.rideSpeed;
	if (isOption(arg, "-windowed"))
		return &out->overrides.windowed;
	if (isOption(arg, "-stereo"))
		return &out->overrides.stereo;
	if (isOption(arg, "-vsync"))
		return &out->overrides.vsync;
	if (isOption(arg, "-startpart"))
		return &out->startPart;
	return nullptr;
}

//! The path holds the text, letters compared without regard to case, as the player compares
//! every other file type.
bool holdsNoCase(const char* path, const char* text)
{
	const size_t length = std::strlen(text);
	// Tries the text at every position, so it may stand anywhere in the path: "a.demo.ini.bak"
	// still matches.
	for (; *path; ++path)
		if (strncasecmp(path, text, length) == 0)
			return true;
	return false;
}

bool scansTwo(const char* text, const char* format, int* a, int* b)
{
	// sscanf needs only a matching prefix: "1280x720p" gives 1280 and 720, while "1280" alone
	// fills one value and fails.
	return std::sscanf(text, format, a, b) == 2;
}

} // namespace

bool ryParseWholeNumber(const char* text, irr::s32* value)
{
	// An empty text is refused here because strtol would leave end at its start, on the
	// terminator, and pass the next check with 0.
	if (!text || !*text)
		return false;
	char* end = nullptr;
	errno = 0;
	const long number = std::strtol(text, &end, 10);
	// long may be wider than int, so the range is checked on top of ERANGE; strtol skips leading
	// spaces, so " 5" gives 5 while "5 " fails.
	if (*end != 0 || errno == ERANGE || number < INT_MIN || number > INT_MAX)
		return false;
	*value = static_cast<irr::s32>(number);
	return true;
}

E_RY_RUN_MODE ryRunModeFromName(const char* path)
{
	if (!path)
		return RY_RUN_NONE;
	// Checked before the last dot, which in "x.demo.ini" would give only ".ini".
	if (holdsNoCase(path, ".demo.ini"))
		return RY_RUN_DEMO;
	if (holdsNoCase(path, ".lws.ini"))
		return RY_RUN_SCENE_VIEWER;
	const char* dot = std::strrchr(path, '.');
	if (!dot)
		return RY_RUN_NONE;
	if (ryStrICmp(dot, ".ryno") == 0 || ryStrICmp(dot, ".rscn") == 0)
		return RY_RUN_SCENE_VIEWER;
	if (ryStrICmp(dot, ".x") == 0 || ryStrICmp(dot, ".lwo") == 0 || ryStrICmp(dot, ".obj") == 0)
		return RY_RUN_OBJECT_VIEWER;
	if (ryStrICmp(dot, ".lua") == 0 || ryStrICmp(dot, ".rlua") == 0)
		return RY_RUN_SCRIPT;
	return RY_RUN_NONE;
}

void ryParseCommandLine(int argc, const char* const* argv, bool archivePresent, SRyCommandLine* out)
{
	*out = SRyCommandLine();

	// "-binary" wins whatever follows; without a third argument file stays null.
	if (argc >= 2 && isOption(argv[1], "-binary"))
	{
		out->job = RY_JOB_BINARY;
		out->file = argc >= 3 ? argv[2] : nullptr;
		out->viewer.flags = RY_VIEWER_RUN | RY_VIEWER_BINARY | RY_VIEWER_MUSIC;
		return;
	}

	for (const SPackCommand& command : PackCommands)
	{
		// argc is compared first, so argv[1] and argv[2] exist whenever they are read.
		if (argc == command.argc && isOption(argv[1], command.option))
		{
			out->job = RY_JOB_PACK;
			out->packCommand = command.option;
			out->source = argv[2];
			// Only the 4-argument commands have a target; "-exersc" leaves it null.
			out->target = argc >= 4 ? argv[3] : nullptr;
			return;
		}
	}

	// Without an appended archive, "-extract" falls through to the run loop and is ignored there.
	if (archivePresent && argc == 2 && isOption(argv[1], "-extract"))
	{
		out->job = RY_JOB_EXTRACT;
		return;
	}

	// The capture settings hold in every mode, the packed one included.
	for (int i = 1; i + 1 < argc; ++i)
	{
		if (isOption(argv[i], "-cap"))
			out->captureBase = argv[++i];
		else if (isOption(argv[i], "-capfps"))
		{
			if (!parseCaptureRate(argv[i + 1], &out->captureFps))
			{
				refuse(out, "-capfps", argv[i + 1], "a finite rate of 0 or more frames per second");
				return;
			}
			++i;
		}
	}

	// The packed job keeps only the capture settings; every other option is left unread.
	if (archivePresent)
	{
		out->job = RY_JOB_PACKED;
		return;
	}

	out->job = RY_JOB_RUN;
	// The first argument not starting with '-' is the file; later ones are dropped.
	for (int i = 1; i < argc; ++i)
	{
		const char* arg = argv[i];
		if (arg[0] != '-')
		{
			if (!out->file)
				out->file = arg;
			continue;
		}
		const bool hasValue = i + 1 < argc;
		if (isOption(arg, "-paused"))
			out->viewer.flags |= RY_VIEWER_PAUSED;
		else if (isOption(arg, "-ride"))
			out->viewer.flags |= RY_VIEWER_RIDE;
		else if (isOption(arg, "-nomusic"))
			out->viewer.flags &= ~RY_VIEWER_MUSIC;
		else if (isOption(arg, "-syncupdate"))
			out->viewer.flags |= RY_VIEWER_SYNCUPDATE;
		else if (isOption(arg, "-nosyncbake"))
			out->viewer.flags |= RY_VIEWER_NOSYNCBAKE;
		else if (isOption(arg, "-nolwchild"))
			out->viewer.flags |= RY_VIEWER_NOLWCHILD;
		else if (isOption(arg, "-noidleinactive"))
			out->viewer.flags |= RY_VIEWER_NOIDLEINACTIVE;
		else if (isOption(arg, "-userlog"))
			out->userLog = true;
		else if (isOption(arg, "-cap") || isOption(arg, "-capfps"))
			i += hasValue ? 1 : 0;
		else if (isOption(arg, "-display"))
		{
			if (!hasValue)
				continue;
			int w = 0, h = 0;
			// "-display 1280" consumes its value and changes nothing.
			if (scansTwo(argv[++i], "%dx%d", &w, &h))
			{
				out->overrides.width = w;
				out->overrides.height = h;
			}
		}
		else if (isOption(arg, "-windowpos"))
		{
			if (!hasValue)
				continue;
			int x = 0, y = 0;
			if (scansTwo(argv[++i], "%d,%d", &x, &y))
			{
				out->overrides.x = x;
				out->overrides.y = y;
			}
		}
		else if (irr::s32* target = integerTarget(out, arg))
		{
			// An integer option as the last argument is ignored and its field keeps its default.
			if (!hasValue)
				continue;
			const char* value = argv[++i];
			// A bad number ends parsing with RY_JOB_ERROR; fields set by earlier options stay as
			// they are.
			if (!ryParseWholeNumber(value, target))
			{
				refuse(out, arg, value, "a whole number");
				return;
			}
			// The flag is set only once the start frame parsed.
			if (isOption(arg, "-framestart"))
				out->viewer.flags |= RY_VIEWER_FRAMESTART;
		}
		// Any other option is ignored, and what follows it is read as usual.
	}
}
