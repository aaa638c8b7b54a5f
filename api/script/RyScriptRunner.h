// The script runner: one interpreter per run, with the standard libraries and the module "ry".
#ifndef RY_SCRIPT_RUNNER_H_INCLUDED
#define RY_SCRIPT_RUNNER_H_INCLUDED

#include <lua.hpp>

//! The commands by name, closed by a null pair.
extern const luaL_Reg ryCommandTable[];

//! Runs one script: 0 when it ran to its end, -1 when it cannot be read whole through the file
//! layer, otherwise the interpreter's load or call status; failures are written to stderr, but
//! for the end of a script that a stop signal ended (ryEndScriptOnStop).
int ryExecuteScript(const char* path, int readThroughFileLayer);
//! Registers the module as "ry", also as the global of that name.
void ryOpenCommandModule(lua_State* L);
//! The module's opener: leaves the table of commands on the stack.
int luaopen_ry(lua_State* L);

#endif
