/*
 * Script commands that do not fit the regular row form: variable argument counts, tables, two
 * results, arguments read out of order, or extra work around the engine call. Most start with
 * ryCheckSetup, read and convert their arguments with the shared checks, call one engine operation
 * and then raise any pending engine error. Setup, the file system, the dialogs and the message box
 * run without that guard. Errors leave through lua_error and its helpers, which do not return.
 */
#include "RyIrregularCommands.h"

#include "RyCameraCommands.h"
#include "RyCameraCollision.h"
#include "RyEffectApi.h"
#include "RyFileSystem.h"
#include "RyFrameCycle.h"
#include "RyLightApi.h"
#include "RyLog.h"
#include "RyObjectApi.h"
#include "RyScriptChecks.h"
#include "RySceneSlots.h"
#include "RyScriptDialogs.h"
#include "RySetup.h"
#include "RySurfaceApi.h"
#include "RyTextApi.h"

namespace
{
// The engine takes at most this many morph entries and effect floats in one call.
constexpr int MaxMorphEntries = 60;
constexpr int MaxEffectFloats = 16;

// Keeps the integer's low 32 bits, as the 'i' check letter does in regular rows.
int checkInt(lua_State* L, int arg)
{
	return ryIntegerLow32(luaL_checkinteger(L, arg));
}

// A fractional number is truncated to a 32-bit integer rather than rejected.
int checkNumberAsInt(lua_State* L, int arg)
{
	return ryNumberToInt32(luaL_checknumber(L, arg));
}

float checkFloat(lua_State* L, int arg)
{
	return ryNumberToFloat(luaL_checknumber(L, arg));
}

//! The table at `arg`, its raw length checked against the buffer.
int checkMorphTable(lua_State* L, int arg)
{
	luaL_checktype(L, arg, LUA_TTABLE);
	// The raw length ignores any __len metamethod and bounds the fixed arrays the entries are
	// copied into.
	const lua_Unsigned length = lua_rawlen(L, arg);
	if (length > lua_Unsigned(MaxMorphEntries))
	{
		// The count in the message is capped at the int range so %d gets a value it can print.
		lua_pushfstring(L, "Exceed buffer capacity %d>%d", int(length > 0x7fffffff ? 0x7fffffff : length),
			MaxMorphEntries);
		lua_error(L); // without the interpreter's position prefix
	}
	return int(length);
}

//! Pushes entry k (1-based) of the table at `arg`; raises when it does not read as a number.
void pushMorphEntry(lua_State* L, int arg, int k)
{
	lua_pushinteger(L, k);
	lua_gettable(L, arg);
	// lua_isnumber also accepts a string that converts to a number, such as "3". The message
	// counts entries from 0, so the first entry is #0.
	if (!lua_isnumber(L, -1))
	{
		lua_pushfstring(L, "invalid entry #%d in array argument #%d (expected number, got %s)", k - 1, arg,
			luaL_typename(L, -1));
		lua_error(L); // without the interpreter's position prefix
	}
}

//! The channel named by argument 3, raising when the engine knows no such channel.
irr::s32 checkChannel(lua_State* L)
{
	const irr::s32 channel = ryFindSurfaceChannel(luaL_checklstring(L, 3, nullptr));
	// -1 is the engine's answer for a name it does not know.
	if (channel == -1)
		luaL_argerror(L, 3, "the parameter does not exist");
	return channel;
}
}

int ryCmdRotationOrder(lua_State* L)
{
	// The engine has a single rotation order; there is nothing to select.
	ryCheckSetup(L);
	return 0;
}

int ryCmdRotationOrderOf(lua_State* L)
{
	ryCheckSetup(L);
	// The object ID must be an integer but is not used, and nothing is pushed.
	luaL_checkinteger(L, 1);
	return 0;
}

int ryCmdNotProvided(lua_State* L)
{
	ryCheckSetup(L);
	// Every call raises, so the command never returns to the script normally.
	return luaL_argerror(L, -1, "the function is not implemented");
}

int ryCmdPositionToScreen(lua_State* L)
{
	ryCheckSetup(L);
	const float x = checkFloat(L, 1);
	const float y = checkFloat(L, 2);
	const float z = checkFloat(L, 3);
	// Both coordinates start at 0, so whatever the engine leaves unwritten comes back as 0.
	int screenX = 0;
	int screenY = 0;
	ryPositionToScreen(x, y, z, &screenX, &screenY);
	lua_pushinteger(L, screenX);
	lua_pushinteger(L, screenY);
	// The results are pushed before the pending error is raised; when there is an error, the
	// script gets the error and not the values.
	ryRaisePendingError(L);
	return 2;
}

int ryCmdSetEffectConstantFloatN(lua_State* L)
{
	ryCheckSetup(L);
	const int top = lua_gettop(L);
	irr::f32 values[MaxEffectFloats];
	int count = 0;
	// The values from argument 3 onward are read before the ID and name are checked; lua_tonumberx
	// turns a non-number into 0 rather than raising. Called with an ID, a name and four numbers,
	// count ends at 4.
	for (int arg = 3; arg <= top; ++arg)
	{
		// Counted before it is stored, so a seventeenth value never lands in the buffer.
		if (count == MaxEffectFloats)
			luaL_argerror(L, -1, "too much floats parameters");
		values[count++] = ryNumberToFloat(lua_tonumberx(L, arg, nullptr));
	}
	const int effect = checkInt(L, 1);
	const char* name = luaL_checklstring(L, 2, nullptr);
	rySetEffectConstantFloatN(effect, name, values, irr::u32(count));
	ryRaisePendingError(L);
	return 0;
}

int ryCmdSetupFilesystemFromResource(lua_State* L)
{
	const char* file = luaL_checklstring(L, 1, nullptr);
	if (rySetupFilesystemFromResource(file) != 0)
		luaL_error(L, "failed to setup filesystem resource '%s'", file);
	// Reached only when the resource was set up, since luaL_error does not return; the data folder
	// then becomes "/".
	rySetDataDir("/");
	return 0;
}

int ryCmdGhostObjectOn(lua_State* L)
{
	ryCheckSetup(L);
	// Ghosting is alpha mapping with the value 0.
	rySetAlphaMappingOn(checkInt(L, 1), 0.f);
	ryRaisePendingError(L);
	return 0;
}

int ryCmdSetObjectMorph(lua_State* L)
{
	ryCheckSetup(L);
	const int object = checkInt(L, 1);
	irr::s32 morphs[MaxMorphEntries];
	irr::f32 weights[MaxMorphEntries];
	// Both tables are checked and copied before their counts are compared, so an over-long or
	// non-numeric weights table is reported ahead of a count mismatch.
	const int morphCount = checkMorphTable(L, 2);
	for (int k = 1; k <= morphCount; ++k)
	{
		pushMorphEntry(L, 2, k);
		// lua_tointegerx gives 0 for a number with a fraction, such as 2.5.
		morphs[k - 1] = irr::s32(ryIntegerLow32(lua_tointegerx(L, -1, nullptr)));
		lua_pop(L, 1);
	}
	const int weightCount = checkMorphTable(L, 3);
	for (int k = 1; k <= weightCount; ++k)
	{
		pushMorphEntry(L, 3, k);
		weights[k - 1] = ryNumberToFloat(lua_tonumberx(L, -1, nullptr));
		lua_pop(L, 1);
	}
	if (morphCount != weightCount)
	{
		// The message is pushed so that it stays alive on the stack while luaL_argerror uses it.
		const char* message = lua_pushfstring(L, "the number of morphs(%d) is not equals to the number of weights(%d)",
			morphCount, weightCount);
		luaL_argerror(L, 3, message);
	}
	rySetObjectMorph(object, irr::u32(morphCount), morphs, weights);
	ryRaisePendingError(L);
	return 0;
}

int ryCmdSetObjectSurfaceParamTex(lua_State* L)
{
	ryCheckSetup(L);
	// The channel name (argument 3) is checked first, then the value, the surface and the object,
	// so when several arguments are bad, the channel's error is the one reported.
	const irr::s32 channel = checkChannel(L);
	const char* file = luaL_checklstring(L, 4, nullptr);
	const int surface = checkInt(L, 2);
	rySetObjectSurfaceParamTex(checkInt(L, 1), surface, channel, file);
	ryRaisePendingError(L);
	return 0;
}

int ryCmdSetObjectSurfaceParamTexImg(lua_State* L)
{
	ryCheckSetup(L);
	const irr::s32 channel = checkChannel(L);
	const int image = checkInt(L, 4);
	const int surface = checkInt(L, 2);
	rySetObjectSurfaceParamTexImg(checkInt(L, 1), surface, channel, image);
	ryRaisePendingError(L);
	return 0;
}

int ryCmdSetObjectSurfaceParamInt(lua_State* L)
{
	ryCheckSetup(L);
	const irr::s32 channel = checkChannel(L);
	const int value = checkInt(L, 4);
	const int surface = checkInt(L, 2);
	rySetObjectSurfaceParamInt(checkInt(L, 1), surface, channel, value);
	ryRaisePendingError(L);
	return 0;
}

int ryCmdSetObjectSurfaceParamFloat(lua_State* L)
{
	ryCheckSetup(L);
	const irr::s32 channel = checkChannel(L);
	const float value = checkFloat(L, 4);
	const int surface = checkInt(L, 2);
	rySetObjectSurfaceParamFloat(checkInt(L, 1), surface, channel, value);
	ryRaisePendingError(L);
	return 0;
}

int ryCmdSetObjectSurfaceParamFloat3(lua_State* L)
{
	ryCheckSetup(L);
	const irr::s32 channel = checkChannel(L);
	const float x = checkFloat(L, 4);
	const float y = checkFloat(L, 5);
	const float z = checkFloat(L, 6);
	const int surface = checkInt(L, 2);
	rySetObjectSurfaceParamFloat3(checkInt(L, 1), surface, channel, x, y, z);
	ryRaisePendingError(L);
	return 0;
}

int ryCmdHasPrecalcRenderTargets(lua_State* L)
{
	ryCheckSetup(L);
	// The mark can only be set; a script that says "off" leaves it as it is.
	if (ryCheckBoolean(L, 1))
		ryHasPrecalcRenderTargets();
	ryRaisePendingError(L);
	return 0;
}

int ryCmdSetup(lua_State* L)
{
	// Only the first four arguments come from the script; the base folder, camera range and stereo
	// are fixed here.
	SRySetupParams params;
	params.baseFolder = nullptr;
	params.cameraNear = 0.1f;
	params.cameraFar = 1000.f;
	params.stereo = 0;
	const int top = lua_gettop(L);
	if (top >= 1)
		params.width = checkInt(L, 1);
	if (top >= 2)
		params.height = checkInt(L, 2);
	if (top >= 3)
		params.bitsPerPixel = checkInt(L, 3);
	if (top >= 4)
		params.windowed = ryCheckBoolean(L, 4);
	const int result = rySetup(&params);
	// A pending setup error is raised before the default scene is built, so the defaults follow
	// only a setup that answered 0 and left no error.
	ryRaisePendingError(L);
	if (result == 0)
	{
		// The default scene: camera at (0, 0, -5), light 0 made directional, then the ambient and
		// backdrop colours.
		ryPositionCamera(0.f, 0.f, -5.f);
		ryMakeLight(0);
		rySetDirectionalLight(0, 0.f, 0.f, 0.f);
		ryColorAmbientLight(0x050505);
		ryColorBackdrop(0x001122);
	}
	return 0;
}

int ryCmdText(lua_State* L)
{
	ryCheckSetup(L);
	const int x = checkNumberAsInt(L, 1);
	const int y = checkNumberAsInt(L, 2);
	// Arguments from 3 onward are joined into one text and passed through "%s", so a '%' in the
	// script's text is not read as a format.
	ryText(x, y, "%s", ryJoinArguments(L, 3));
	ryRaisePendingError(L);
	return 0;
}

int ryCmdTextWidth(lua_State* L)
{
	ryCheckSetup(L);
	lua_pushinteger(L, ryTextWidth("%s", ryJoinArguments(L, 1)));
	ryRaisePendingError(L);
	return 1;
}

int ryCmdTextHeight(lua_State* L)
{
	ryCheckSetup(L);
	lua_pushinteger(L, ryTextHeight("%s", ryJoinArguments(L, 1)));
	ryRaisePendingError(L);
	return 1;
}

int ryCmdFileRequester(lua_State* L)
{
	// With no argument the title is null; a first argument that is not text raises.
	const char* title = lua_gettop(L) >= 1 ? luaL_checklstring(L, 1, nullptr) : nullptr;
	lua_pushstring(L, ryScriptDialogs().fileRequester(title));
	return 1;
}

int ryCmdMessageBox(lua_State* L)
{
	ryMessageBox("%s", ryJoinArguments(L, 1));
	return 0;
}

int ryCmdScreenModeDialog(lua_State* L)
{
	// True when the dialog answers 0.
	lua_pushboolean(L, ryScriptDialogs().screenModeDialog() == 0);
	return 1;
}

int ryCmdScreenModeOption(lua_State* L)
{
	lua_pushinteger(L, ryScriptDialogs().screenModeOption(luaL_checklstring(L, 1, nullptr)));
	return 1;
}

int ryCmdLoadScene(lua_State* L)
{
	ryCheckSetup(L);
	const char* file = luaL_checklstring(L, 1, nullptr);
	const int scene = checkInt(L, 2);
	SRySceneIdBases bases = {};
	bases.object = checkInt(L, 3);
	bases.light = checkInt(L, 4);
	bases.fxEmitter = checkInt(L, 5);
	bases.cubeMap = checkInt(L, 6);
	bases.cameraShader = checkInt(L, 7);
	bases.renderer = checkInt(L, 8);
	bases.effect = checkInt(L, 9);
	bases.reuseObjects = ryCheckBoolean(L, 10) ? 1 : 0;
	const char* name = luaL_checklstring(L, 11, nullptr);
	// Any scene under the ID is deleted before the load, even when the load then fails.
	if (rySceneExist(scene))
		ryDeleteScene(scene);
	ryAimLoadSceneCallback(L);
	if (ryLoadScene(scene, file, name, &bases) != 0)
	{
		// The load's own report is in this error; left pending it would fail the next command.
		ryClearLastError();
		luaL_error(L, "Failed to load scene '%s'", file);
	}
	ryRaisePendingError(L);
	return 0;
}

int ryCmdSetLoadSceneCallback(lua_State* L)
{
	ryCheckSetup(L);
	// Keeps the value at argument 1; ryCmdLoadScene calls ryAimLoadSceneCallback with the script's
	// state before each load.
	ryKeepLoadSceneCallback(L, 1);
	return 0;
}
