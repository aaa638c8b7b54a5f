#include "RyScriptRunner.h"

#include "RyFile.h"
#include "RyScriptChecks.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Scripts larger than this are not a script we mean to run; refusing them keeps a bad size
// from becoming a huge allocation.
constexpr long MaxScriptBytes = 256L * 1024 * 1024;

//! Reads the whole file through the file layer; false when any step fails. A zero-length file
//! reads as an empty buffer.
bool readWhole(const char* path, char** data, size_t* size)
{
	*data = nullptr;
	*size = 0;
	SRyFile* file = rfile_fopen(path, "rb");
	if (!file)
		return false;
	bool ok = rfile_fseek(file, 0, SEEK_END) == 0;
	const long length = ok ? rfile_ftell(file) : -1;
	ok = ok && length >= 0 && length <= MaxScriptBytes && rfile_fseek(file, 0, SEEK_SET) == 0;
	if (ok && length > 0)
	{
		*data = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
		ok = *data && rfile_fread(*data, 1, static_cast<unsigned>(length), file) == static_cast<unsigned>(length);
	}
	rfile_fclose(file);
	if (!ok)
	{
		std::free(*data);
		*data = nullptr;
		return false;
	}
	*size = static_cast<size_t>(length);
	return true;
}

//! The error value as text; a value that is none names its type instead of printing a null.
const char* errorText(lua_State* L)
{
	if (const char* text = lua_tostring(L, -1))
		return text;
	return lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, -1));
}
}

namespace
{
//! Runs when the interpreter closes.
int forgetOnClose(lua_State* L)
{
	ryForgetLoadSceneCallback(L);
	return 0;
}

//! A value kept in the registry whose finaliser runs at lua_close, however the interpreter was
//! opened and closed.
void guardClose(lua_State* L)
{
	lua_newuserdata(L, 1);
	lua_createtable(L, 0, 1);
	lua_pushcfunction(L, forgetOnClose);
	lua_setfield(L, -2, "__gc");
	lua_setmetatable(L, -2);
	luaL_ref(L, LUA_REGISTRYINDEX);
}
} // namespace

int luaopen_ry(lua_State* L)
{
	luaL_checkversion(L);
	guardClose(L);
	int count = 0;
	while (ryCommandTable[count].name)
		++count;
	lua_createtable(L, 0, count);
	luaL_setfuncs(L, ryCommandTable, 0);
	return 1;
}

void ryOpenCommandModule(lua_State* L)
{
	luaL_requiref(L, "ry", luaopen_ry, 1);
	lua_pop(L, 1);
}

int ryExecuteScript(const char* path, int readThroughFileLayer)
{
	lua_State* L = luaL_newstate();
	if (!L)
	{
		std::fprintf(stderr, "cannot load %s\n", path);
		return -1;
	}
	luaL_openlibs(L);
	ryOpenCommandModule(L);

	char* data = nullptr;
	int status = 0;
	if (readThroughFileLayer)
	{
		size_t size = 0;
		if (!readWhole(path, &data, &size))
		{
			std::fprintf(stderr, "cannot load %s\n", path);
			lua_close(L);
			return -1;
		}
		status = luaL_loadbufferx(L, data ? data : "", size, "mem", nullptr);
	}
	else
		status = luaL_loadfilex(L, path, nullptr);

	if (status == LUA_OK)
		status = lua_pcall(L, 0, LUA_MULTRET, 0);
	// A script ended by a stop signal did nothing wrong: the exit status tells of the stop.
	if (status != LUA_OK && !ryIsScriptStop(L, -1))
	{
		std::fprintf(stderr, "%s\n", errorText(L));
		lua_pop(L, 1);
	}
	lua_close(L);
	std::free(data);
	return status;
}
