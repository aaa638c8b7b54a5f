// The module without an engine: its names and handlers, the set-up guard, the commands that run
// without an engine, the shared checks and conversions, the scene-load hook and the runner.
#include "ScriptCommandCases.h"

#include "RyFileSystem.h"
#include "RyLauncher.h"
#include "RyLog.h"
#include "RyScriptChecks.h"
#include "RyScriptDialogs.h"
#include "RySceneSlots.h"
#include "RySetup.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

namespace
{
// Collects the command names in case-table order, dropping the ones listed in
// commandsWaitingForScenes. The registered table must equal this list element by element, so order
// counts as well as membership.
std::vector<std::string> expectedNames()
{
	std::vector<std::string> names;
	for (const SCommandCase& c : commandCases())
		if (!commandsWaitingForScenes().count(c.name))
			names.push_back(c.name);
	return names;
}

//! A call of the command written out in source text, so that Lua names it from the call site.
std::string guardedCall(const std::string& name)
{
	// Gives "ry.Box()" for "Box". Because the call is written as a field access, the error message
	// can name the command from the call site.
	return "ry." + name + "()";
}
}

TEST(ScriptModule, NamesInOrderAndSharedHandlers)
{
	// Pins the size of the case table, so a case row that is lost or added shows up here and not
	// as a quietly shorter expected list.
	ASSERT_EQ(commandCases().size(), 263u);
	std::vector<std::string> registered;
	// Walks the luaL_Reg array up to its closing row, the one whose name is null.
	for (const luaL_Reg* row = ryCommandTable; row->name; ++row)
		registered.push_back(row->name);
	EXPECT_EQ(registered, expectedNames());

	// Starts from a fresh interpreter whose global "ry" table holds what the module installed.
	ScriptState state;
	std::map<std::string, const void*> functions;
	lua_getglobal(state.L, "ry");
	// lua_next needs a nil key to begin. Each step pushes a key and its value above the table,
	// which is why the table is at -2.
	lua_pushnil(state.L);
	while (lua_next(state.L, -2))
	{
		EXPECT_EQ(lua_type(state.L, -1), LUA_TFUNCTION);
		// Keeps each function's identity so that names can be compared pairwise below. Popping
		// only the value leaves the key for the next lua_next.
		functions[lua_tostring(state.L, -2)] = lua_topointer(state.L, -1);
		lua_pop(state.L, 1);
	}
	// Pops the "ry" table so the stack is back to where it was.
	lua_pop(state.L, 1);
	// The table holds no extra entries beyond the registered names, even if some of them point at
	// the same function.
	EXPECT_EQ(functions.size(), expectedNames().size());

	// Names of one group share their handler; every other pair of names has its own.
	std::map<std::string, int> groupOf;
	// Maps each grouped name to the index of its group. A name in no group has no entry, so it can
	// share with nothing.
	for (size_t g = 0; g < sharedHandlerGroups().size(); ++g)
		for (const std::string& name : sharedHandlerGroups()[g])
			groupOf[name] = int(g);
	for (const auto& [a, fa] : functions)
		for (const auto& [b, fb] : functions)
		{
			// Visits each unordered pair once and skips a name paired with itself.
			if (a >= b)
				continue;
			// Two names count as shared only when both are grouped and their group indices match.
			// Otherwise the two functions must differ.
			const bool shared = groupOf.count(a) && groupOf.count(b) && groupOf[a] == groupOf[b];
			EXPECT_EQ(fa == fb, shared) << a << " and " << b;
		}
}

TEST(ScriptModule, EveryGuardedCommandNeedsSetup)
{
	// The guard messages below only appear with no engine running, so the test stops if an earlier
	// test left one set up.
	ASSERT_FALSE(ryIsSetup());
	ScriptState state;
	for (const std::string& name : expectedNames())
	{
		if (unguardedCommands().count(name))
			continue;
		// The "t:1:" prefix is the chunk's position, as reported for every error run through
		// state.run.
		EXPECT_EQ(state.run(guardedCall(name)), "t:1: calling '" + name + "' without Setup first");
	}
	// Called through a value, the interpreter knows no name.
	EXPECT_EQ(state.run("local f = ry.Box; f()"), "t:1: calling 'f' without Setup first");
	// Called through a table slot, Lua has no name to give and writes '?' in its place.
	EXPECT_EQ(state.run("local t = {ry.Box}; t[1]()"), "t:1: calling '?' without Setup first");
}

TEST(ScriptModule, UnguardedCommandsRunWithoutEngine)
{
	ryDisableErrorBoxes();
	// Both dialog hooks are null and only the screen-mode lookup is given. With that,
	// FileRequester answers nil and ScreenModeDialog answers false, as checked below.
	const SRyScriptDialogs dialogs = { nullptr, nullptr, ryScreenModeOption };
	// The pointer refers to a local struct, so it is cleared again before the test returns.
	rySetScriptDialogs(&dialogs);
	ScriptState state;
	// Results come back as "type:value" strings, one for each returned value.
	EXPECT_EQ(state.run("return ry.IsSetup()"), "");
	EXPECT_EQ(state.results, std::vector<std::string>{ "boolean:false" });
	// A known option name maps to its number, here 0; an unknown one gives -1 and raises no error.
	EXPECT_EQ(state.run("return ry.ScreenModeOption('CENTERED'), ry.ScreenModeOption('nope')"), "");
	EXPECT_EQ(state.results, (std::vector<std::string>{ "number:0", "number:-1" }));
	EXPECT_EQ(state.run("return ry.FileRequester('pick'), ry.ScreenModeDialog()"), "");
	EXPECT_EQ(state.results, (std::vector<std::string>{ "nil:nil", "boolean:false" }));
	EXPECT_EQ(state.run("ry.Term() ry.MessageBox('a', 1, true)"), "");
	// Commands that skip the setup guard still check the types of their arguments.
	EXPECT_EQ(state.run("ry.ScreenModeOption({})"), "t:1: bad argument #1 to 'ScreenModeOption' (string expected, got table)");
	rySetScriptDialogs(nullptr);
}

TEST(ScriptChecks, NumbersAsThirtyTwoBitIntegers)
{
	struct Case
	{
		double value;
		int32_t expected;
	};
	// Shows how doubles become int32. Fractions are cut toward zero (1.9 to 1, -1.9 to -1). Finite
	// values within 64 bits wrap modulo 2^32 (2^32 + 7 to 7, 2^31 to INT32_MIN). NaN, infinities
	// and values at or beyond ±2^63, such as 1e19 and 2^63 itself, give 0. The last literal rounds
	// to -2^53 as a double, and its low 32 bits are 0.
	const Case cases[] = {
		{ 1.9, 1 }, { -1.9, -1 }, { 4294967296.0 + 7, 7 }, { double(0xFF000000u), int32_t(0xFF000000u) },
		{ 2147483648.0, INT32_MIN }, { NAN, 0 }, { INFINITY, 0 }, { -INFINITY, 0 }, { 1e19, 0 }, { -1e19, 0 },
		{ 9223372036854775808.0, 0 }, { -9007199254740993.0, int32_t(uint32_t(uint64_t(int64_t(-9007199254740992)))) },
	};
	for (const Case& c : cases)
		EXPECT_EQ(ryNumberToInt32(c.value), c.expected) << c.value;
	// Keeps only the low 32 bits: 2^32 + 7 gives 7.
	EXPECT_EQ(ryIntegerLow32((lua_Integer(1) << 32) + 7), 7);
	// A double too large for a float becomes infinity and is not clamped.
	EXPECT_TRUE(std::isinf(ryNumberToFloat(1e300)));
	EXPECT_FLOAT_EQ(ryNumberToFloat(0.5), 0.5f);
}

namespace
{
int checkBooleanProbe(lua_State* L)
{
	// Pushes the checked boolean as an integer, so true reads back as "number:1".
	lua_pushinteger(L, ryCheckBoolean(L, 1));
	return 1;
}

int joinProbe(lua_State* L)
{
	lua_pushstring(L, ryJoinArguments(L, 1));
	return 1;
}

// Holds the percentages the scene-load hook passed in. Tests that read it clear it first, because
// it outlives each interpreter.
std::vector<int> Percents;
int recordPercent(lua_State* L)
{
	Percents.push_back(int(lua_tointeger(L, 1)));
	return 0;
}
}

TEST(ScriptChecks, BooleansRefuseOtherTypes)
{
	ScriptState state;
	lua_register(state.L, "probe", checkBooleanProbe);
	EXPECT_EQ(state.run("return probe(true), probe(false)"), "");
	EXPECT_EQ(state.results, (std::vector<std::string>{ "number:1", "number:0" }));
	// Shows how the type errors differ: a missing argument reads "no value", while an explicit nil
	// reads "nil".
	EXPECT_EQ(state.run("probe(1)"), "t:1: bad argument #1 to 'probe' (boolean expected, got number)");
	EXPECT_EQ(state.run("probe()"), "t:1: bad argument #1 to 'probe' (boolean expected, got no value)");
	EXPECT_EQ(state.run("probe(nil)"), "t:1: bad argument #1 to 'probe' (boolean expected, got nil)");
}

TEST(ScriptChecks, JoinedTexts)
{
	ScriptState state;
	lua_register(state.L, "join", joinProbe);
	struct Case
	{
		const char* source;
		std::string expected;
	};
	// Arguments are joined with single spaces. nil is written as "nil", and format specifiers are
	// copied as text. The result is cut at 1023 characters: 1022 x's plus the separator fill it
	// exactly, so "yy" is lost, and with 1023 x's the separator is lost too.
	const Case cases[] = {
		{ "return join()", "" },
		{ "return join('a', 1, true, nil, '%d %s')", "a 1 true nil %d %s" },
		{ "return join(string.rep('x', 2000))", std::string(1023, 'x') },
		{ "return join(string.rep('x', 1022), 'yy')", std::string(1022, 'x') + " " },
		{ "return join(string.rep('x', 1023), 'y')", std::string(1023, 'x') },
	};
	for (const Case& c : cases)
	{
		// ASSERT stops at the first case that fails to run, so later cases never compare stale
		// results.
		ASSERT_EQ(state.run(c.source), "") << c.source;
		EXPECT_EQ(state.results, std::vector<std::string>{ "string:" + c.expected }) << c.source;
	}
	// The join converts through the global tostring, so replacing it changes the outcome. A
	// non-string reply raises an error that names 'Text'.
	EXPECT_EQ(state.run("tostring = function() return {} end; join(1)"),
		"t:1: 'tostring' must return a string to 'Text'");
}

TEST(ScriptChecks, SceneLoadHookCallsTheKeptFunctionProtected)
{
	ScriptState state;
	lua_register(state.L, "record", recordPercent);
	Percents.clear();
	ASSERT_EQ(state.run("return record"), "");
	lua_getglobal(state.L, "record");
	// luaL_ref pops the function and stores it in the registry. The hook finds it through
	// ryLoadSceneCallbackRef.
	ryLoadSceneCallbackRef = luaL_ref(state.L, LUA_REGISTRYINDEX);
	// The stack height is noted after the ref so that the failing call below can be checked to
	// leave it unchanged.
	const int top = lua_gettop(state.L);
	// The hook passes the percentage as the function's only argument and answers 0.
	EXPECT_EQ(ryCallLoadSceneCallback(10, state.L), 0);
	EXPECT_EQ(ryCallLoadSceneCallback(100, state.L), 0);
	EXPECT_EQ(Percents, (std::vector<int>{ 10, 100 }));
	luaL_unref(state.L, LUA_REGISTRYINDEX, ryLoadSceneCallbackRef);

	// A failing function neither stops the caller nor leaves anything on the stack.
	ASSERT_EQ(state.run("function failing(p) error('no ' .. p) end"), "");
	lua_getglobal(state.L, "failing");
	ryLoadSceneCallbackRef = luaL_ref(state.L, LUA_REGISTRYINDEX);
	// The error raised inside the function is caught, so the hook still answers 0.
	EXPECT_EQ(ryCallLoadSceneCallback(50, state.L), 0);
	EXPECT_EQ(lua_gettop(state.L), top);
	luaL_unref(state.L, LUA_REGISTRYINDEX, ryLoadSceneCallbackRef);
	// Leaves no reference behind for later tests or for a hook call after this state is closed.
	ryLoadSceneCallbackRef = LUA_NOREF;
}

TEST(ScriptChecks, ClosingTheInterpreterForgetsItsSceneLoadFunction)
{
	Percents.clear();
	{
		ScriptState state;
		lua_register(state.L, "record", recordPercent);
		lua_getglobal(state.L, "record");
		ryKeepLoadSceneCallback(state.L, -1);
		lua_pop(state.L, 1);
		// While the interpreter is open a load reaches its function (0 % comes before the ID check).
		EXPECT_EQ(ryLoadScene(-1, "none.rscn", "none", nullptr), -1);
		EXPECT_EQ(Percents, std::vector<int>{ 0 });
	}
	// Closed, it is forgotten: a later load calls nothing in the freed interpreter, and the
	// reference does not stand for a value of the next one.
	EXPECT_EQ(ryLoadSceneCallbackRef, LUA_NOREF);
	EXPECT_EQ(ryLoadScene(-1, "none.rscn", "none", nullptr), -1);
	EXPECT_EQ(Percents, std::vector<int>{ 0 });
	// The refused loads leave an error behind, which is cleared here so later tests see none.
	ryClearLastError();
}

class ScriptRunner : public ::testing::Test
{
protected:
	std::string file(const char* name, const std::string& content)
	{
		data.write(name, content);
		// Gives the full path under the temporary folder, the form ryExecuteScript expects.
		return data.str() + "/" + name;
	}
	//! Runs the script, keeping what it wrote on standard error.
	int run(const std::string& path, int throughFileLayer)
	{
		// The capture collects everything written to standard error until GetCapturedStderr ends
		// it, so each run's text stands on its own.
		testing::internal::CaptureStderr();
		// With throughFileLayer 1 the chunk is named "mem" in messages; with 0 it is named by its
		// path, as checked below.
		const int result = ryExecuteScript(path.c_str(), throughFileLayer);
		stderrText = testing::internal::GetCapturedStderr();
		return result;
	}
	TempDir data;
	std::string stderrText;
};

TEST_F(ScriptRunner, ReportsLoadAndRunFailures)
{
	EXPECT_EQ(run(file("empty.lua", ""), 1), 0);
	EXPECT_EQ(stderrText, "");
	EXPECT_EQ(run(file("fine.lua", "local x = ry.IsSetup()\nassert(x == false)\n"), 1), 0);
	EXPECT_EQ(stderrText, "");

	const std::string missing = data.str() + "/missing.lua";
	// A file that cannot be read gives -1 and a "cannot load" line, not a Lua status code.
	EXPECT_EQ(run(missing, 1), -1);
	EXPECT_EQ(stderrText, "cannot load " + missing + "\n");

	const std::string broken = file("broken.lua", "x = = 1\n");
	EXPECT_EQ(run(broken, 1), LUA_ERRSYNTAX);
	// rfind with position 0 tests that the text starts with the given prefix.
	EXPECT_EQ(stderrText.rfind("[string \"mem\"]:1:", 0), 0u) << stderrText;
	EXPECT_EQ(run(broken, 0), LUA_ERRSYNTAX);
	EXPECT_EQ(stderrText.rfind(broken + ":1:", 0), 0u) << stderrText;

	EXPECT_EQ(run(file("guard.lua", "\nry.Box(1, 2, 3, 4)\n"), 0), LUA_ERRRUN);
	EXPECT_EQ(stderrText, data.str() + "/guard.lua:2: calling 'Box' without Setup first\n");
	// An error object that is not a string is reported by its type.
	EXPECT_EQ(run(file("table.lua", "error({})\n"), 1), LUA_ERRRUN);
	EXPECT_EQ(stderrText, "(error object is a table value)\n");
}
