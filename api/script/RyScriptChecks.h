// What every script command shares: the set-up guard, the argument checks and conversions, the
// engine's pending error turned into a script error, the joining of free arguments into one text
// and the scene-load hook that calls a script function.
#ifndef RY_SCRIPT_CHECKS_H_INCLUDED
#define RY_SCRIPT_CHECKS_H_INCLUDED

#include <lua.hpp>

#include <cstdint>

//! Room of the joined text, terminator included; longer joins are cut at 1,023 bytes.
constexpr int RyJoinBufferSize = 1024;
//! The text of the last join; valid until the next one.
extern char ryJoinBuffer[RyJoinBufferSize];
//! Registry reference of the script's scene-load function (LUA_NOREF when none was set).
extern int ryLoadSceneCallbackRef;

//! Returns when the engine is set up; otherwise raises "calling 'Name' without Setup first".
void ryCheckSetup(lua_State* L);
//! 1 or 0 for a boolean argument; any other type (numbers too) raises an argument error.
int ryCheckBoolean(lua_State* L, int arg);
//! The arguments from `first` on, each through the global tostring, joined with single blanks.
const char* ryJoinArguments(lua_State* L, int first);
//! The scene-load hook: calls the kept script function with the percent, protected; always 0.
int ryCallLoadSceneCallback(int percent, void* state);
//! Keeps the function at `arg` as the scene-load function of L's interpreter (the reference of an
//! earlier one is dropped) and installs the engine's hook to call it on thread L.
void ryKeepLoadSceneCallback(lua_State* L, int arg);
//! Points the engine's hook, when a script function is kept, at thread L: the thread that set it
//! may be a coroutine that is gone by the time a scene loads.
void ryAimLoadSceneCallback(lua_State* L);
//! L's interpreter is closing: when its function is the one kept, the engine's hook and the
//! reference go, so that no later load calls into a closed interpreter.
void ryForgetLoadSceneCallback(lua_State* L);

//! When the engine holds a pending error, drops it and raises it as an argument error whose
//! number is the error's code; returns otherwise.
void ryRaisePendingError(lua_State* L);

//! After a wait (Sync, Sleep): once a stop signal came, ry.Run() answers false and the first
//! wait still returns as usual (the frame the stop came in, or the sleep it cut short); every
//! later wait ends the script with the stop's own error value. So a script that checks ry.Run()
//! leaves its loops and runs to its end, and one that only waits ends as well.
void ryEndScriptOnStop(lua_State* L);
//! True when the value at index is the error value of a script ended by a stop.
bool ryIsScriptStop(lua_State* L, int index);

//! A script number as the 32-bit integer an operation takes: truncated toward zero keeping the
//! low 32 bits; NaN, infinities and values beyond 64 bits give 0.
int32_t ryNumberToInt32(lua_Number value);
//! A script number as a single-precision float; finite values beyond its range become infinite.
float ryNumberToFloat(lua_Number value);
//! The low 32 bits of a script integer.
inline int32_t ryIntegerLow32(lua_Integer value)
{
	return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

#endif
