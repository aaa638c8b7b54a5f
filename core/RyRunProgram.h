// Helper programs (the desktop's dialogs) started with an argument list, never through a shell.
#ifndef RY_RUN_PROGRAM_H_INCLUDED
#define RY_RUN_PROGRAM_H_INCLUDED

#include <string>
#include <vector>

//! The path of the program as an executable file found on PATH (or at its own path, when the
//! name holds a '/'); empty when there is none.
std::string ryProgramPath(const char* name);

//! True when the program is found as an executable file on PATH (or at its own path).
bool ryFindProgram(const char* name);

//! What ryRunProgram answers for a program that could not be started at all.
const int RY_PROGRAM_NOT_STARTED = -2;

//! How a program ended, and what it wrote.
struct SRyProgramRun
{
	//! The exit status, -1 when a signal ended it, or RY_PROGRAM_NOT_STARTED.
	int status = RY_PROGRAM_NOT_STARTED;
	//! The signal that ended the program (status -1), 0 when it is not known.
	int signal = 0;
	std::string output;
	//! Its standard error, kept off the player's own (a dialog's toolkit warns freely).
	std::string errors;
};

//! Runs the program with the arguments (args[0] is looked up on PATH) and waits for it. settings
//! are NAME=VALUE pairs put into its environment over the player's own. The program starts as a
//! shell would start it (RyChildProcess.h), under a guard process ("ryno-dialog") that leads its
//! process group: when the program ends, the call returns at once with what it wrote, and the
//! guard ends whatever the program left running (its group with SIGTERM, then everything left,
//! in the group or not, with SIGKILL after a grace). The group ends as a whole with the player
//! however the player ends: a stop ends it, and so does the player's death, even where no handler
//! can run (SIGKILL), and the guard's.
SRyProgramRun ryRunProgram(const std::vector<std::string>& args, const std::vector<std::string>& settings = {});

#endif
