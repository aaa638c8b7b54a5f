#include "RyScriptChecks.h"

#include "RyLog.h"
#include "RySceneSlots.h"
#include "RySetup.h"
#include "RyStopSignal.h"

#include <cmath>
#include <cstring>
#include <limits>

char ryJoinBuffer[RyJoinBufferSize];
int ryLoadSceneCallbackRef = LUA_NOREF;

namespace
{
//! The main thread of the interpreter whose registry holds ryLoadSceneCallbackRef.
lua_State* CallbackOwner = nullptr;

lua_State* mainThread(lua_State* L)
{
	lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
	lua_State* main = lua_tothread(L, -1);
	lua_pop(L, 1);
	return main;
}
} // namespace

void ryCheckSetup(lua_State* L)
{
	if (ryIsSetup())
		return;
	lua_Debug info;
	const char* name = nullptr;
	if (lua_getstack(L, 0, &info) && lua_getinfo(L, "n", &info))
		name = info.name;
	luaL_error(L, "calling '%s' without Setup first", name ? name : "?");
}

int ryCheckBoolean(lua_State* L, int arg)
{
	const int type = lua_type(L, arg);
	if (type == LUA_TBOOLEAN)
		return lua_toboolean(L, arg);
	const char* message =
		lua_pushfstring(L, "%s expected, got %s", lua_typename(L, LUA_TBOOLEAN), lua_typename(L, type));
	return luaL_argerror(L, arg, message);
}

const char* ryJoinArguments(lua_State* L, int first)
{
	const int last = lua_gettop(L);
	size_t used = 0;
	ryJoinBuffer[0] = 0;
	lua_getglobal(L, "tostring");
	for (int arg = first; arg <= last; ++arg)
	{
		lua_pushvalue(L, -1);
		lua_pushvalue(L, arg);
		lua_call(L, 1, 1);
		if (lua_type(L, -1) != LUA_TSTRING)
			luaL_error(L, "'tostring' must return a string to 'Text'");
		size_t length = 0;
		const char* piece = lua_tolstring(L, -1, &length);
		// Bounded appends: what does not fit in the buffer is cut, never written past it.
		if (arg > first && used + 1 < RyJoinBufferSize)
			ryJoinBuffer[used++] = ' ';
		const size_t room = RyJoinBufferSize - 1 - used;
		const size_t take = length < room ? length : room;
		std::memcpy(ryJoinBuffer + used, piece, take);
		used += take;
		ryJoinBuffer[used] = 0;
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return ryJoinBuffer;
}

int ryCallLoadSceneCallback(int percent, void* state)
{
	lua_State* L = static_cast<lua_State*>(state);
	if (!L)
		return 0;
	const int top = lua_gettop(L);
	lua_rawgeti(L, LUA_REGISTRYINDEX, ryLoadSceneCallbackRef);
	lua_pushinteger(L, percent);
	// Protected, so that a failing script function never aborts the load nor unwinds through it.
	lua_pcall(L, 1, LUA_MULTRET, 0);
	lua_settop(L, top);
	return 0;
}

void ryKeepLoadSceneCallback(lua_State* L, int arg)
{
	// The reference of an earlier callback goes: it would otherwise stay in the registry for good.
	if (CallbackOwner == mainThread(L) && ryLoadSceneCallbackRef != LUA_NOREF && ryLoadSceneCallbackRef != LUA_REFNIL)
		luaL_unref(L, LUA_REGISTRYINDEX, ryLoadSceneCallbackRef);
	lua_pushvalue(L, arg);
	ryLoadSceneCallbackRef = luaL_ref(L, LUA_REGISTRYINDEX);
	CallbackOwner = mainThread(L);
	rySetLoadSceneCallback(ryCallLoadSceneCallback, L);
}

void ryAimLoadSceneCallback(lua_State* L)
{
	if (ryLoadSceneCallbackRef != LUA_NOREF && CallbackOwner == mainThread(L))
		rySetLoadSceneCallback(ryCallLoadSceneCallback, L);
}

void ryForgetLoadSceneCallback(lua_State* L)
{
	if (!CallbackOwner || CallbackOwner != mainThread(L))
		return;
	rySetLoadSceneCallback(nullptr, nullptr);
	ryLoadSceneCallbackRef = LUA_NOREF;
	CallbackOwner = nullptr;
}

void ryRaisePendingError(lua_State* L)
{
	int code = 0;
	const char* text = ryGetLastError(&code);
	if (!text)
		return;
	// The text is copied onto the stack before the engine forgets it.
	lua_pushstring(L, text);
	ryClearLastError();
	luaL_argerror(L, code, lua_tostring(L, -1));
}

namespace
{
// Its address is the stop's error value: no value a script makes can equal it.
const char StopErrorValue = 0;
int WaitsSinceStop = 0;
} // namespace

void ryEndScriptOnStop(lua_State* L)
{
	if (!ryStopRequested() || ++WaitsSinceStop < 2)
		return;
	lua_pushlightuserdata(L, const_cast<char*>(&StopErrorValue));
	lua_error(L);
}

bool ryIsScriptStop(lua_State* L, int index)
{
	return lua_touserdata(L, index) == &StopErrorValue;
}

int32_t ryNumberToInt32(lua_Number value)
{
	// 2^63 is the first value that no 64-bit integer holds.
	constexpr lua_Number limit = 9223372036854775808.0;
	if (!(value > -limit && value < limit))
		return 0;
	const int64_t whole = static_cast<int64_t>(value);
	return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

float ryNumberToFloat(lua_Number value)
{
	constexpr lua_Number largest = std::numeric_limits<float>::max();
	if (std::isfinite(value) && (value > largest || value < -largest))
		return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
	return static_cast<float>(value);
}
