// What the command line asks the player to do, decided from the arguments alone.
#ifndef RY_COMMAND_LINE_H_INCLUDED
#define RY_COMMAND_LINE_H_INCLUDED

#include "RyScreenMode.h"

//! Handed to the scene viewer.
struct SRyViewerOptions
{
	irr::s32 flags = 0x21;
	irr::s32 startFrame = 0;
	irr::s32 rideSpeed = 0;
	irr::s32 rideOptions = 0;
};

enum E_RY_VIEWER_FLAG
{
	RY_VIEWER_RUN = 0x01,
	RY_VIEWER_BINARY = 0x02,
	RY_VIEWER_PAUSED = 0x04,
	RY_VIEWER_FRAMESTART = 0x08,
	RY_VIEWER_RIDE = 0x10,
	RY_VIEWER_MUSIC = 0x20,
	RY_VIEWER_SYNCUPDATE = 0x40,
	RY_VIEWER_NOSYNCBAKE = 0x80,
	RY_VIEWER_NOLWCHILD = 0x100,
	RY_VIEWER_NOIDLEINACTIVE = 0x200
};

enum E_RY_RUN_MODE
{
	RY_RUN_NONE = 0,
	RY_RUN_OBJECT_VIEWER = 1,
	RY_RUN_SCENE_VIEWER = 2,
	RY_RUN_DEMO = 3,
	RY_RUN_PACKED = 4,
	RY_RUN_SCRIPT = 5
};

enum E_RY_PLAYER_JOB
{
	//! Load and check one scene file, nothing else.
	RY_JOB_BINARY,
	//! A packer command (packCommand names it, source and target its operands).
	RY_JOB_PACK,
	//! Extract the archive appended to the program.
	RY_JOB_EXTRACT,
	//! Play the archive appended to the program.
	RY_JOB_PACKED,
	//! Play a file (or ask for one when file is null).
	RY_JOB_RUN,
	//! The command line itself is refused (message names the option).
	RY_JOB_ERROR
};

//! Everything main decides before anything starts. Texts point into the argument vector.
struct SRyCommandLine
{
	E_RY_PLAYER_JOB job = RY_JOB_RUN;
	//! The packer option ("-demoexe", ..., "-exersc") for RY_JOB_PACK.
	const char* packCommand = nullptr;
	const char* source = nullptr;
	const char* target = nullptr;
	//! The file to play (or to check with RY_JOB_BINARY); null when none was given.
	const char* file = nullptr;
	SRyViewerOptions viewer;
	SRyScreenMode overrides;
	//! -1 when not given.
	irr::s32 startPart = -1;
	const char* captureBase = nullptr;
	float captureFps = 30.0f;
	//! "-userlog": log threshold WARN and no message boxes.
	bool userLog = false;
	//! For RY_JOB_ERROR.
	char message[256] = {};
};

//! Decides the job. archivePresent tells whether an archive is appended to the program.
void ryParseCommandLine(int argc, const char* const* argv, bool archivePresent, SRyCommandLine* out);

//! The run mode a file's name asks for, or RY_RUN_NONE when its format is not supported.
E_RY_RUN_MODE ryRunModeFromName(const char* path);

//! A whole decimal number filling the text (sign allowed, within int); false otherwise.
bool ryParseWholeNumber(const char* text, irr::s32* value);

#endif
