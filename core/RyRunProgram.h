// Helper programs (the desktop's dialogs) started with an argument list, never through a shell.
#ifndef RY_RUN_PROGRAM_H_INCLUDED
#define RY_RUN_PROGRAM_H_INCLUDED

#include <string>
#include <vector>

//! True when the program is found as an executable file on PATH (or at its own path).
bool ryFindProgram(const char* name);

//! What ryRunProgram answers for a program that could not be started at all.
const int RY_PROGRAM_NOT_STARTED = -2;

//! Runs the program with the arguments (args[0] is looked up on PATH), its standard output
//! collected in output, and waits for it. The exit status, -1 when it did not end normally (a
//! signal ended it), or RY_PROGRAM_NOT_STARTED.
int ryRunProgram(const std::vector<std::string>& args, std::string& output);

#endif
