// Every command of the module over an engine the script set up itself on lavapipe, headless:
// wrong types and missing arguments named by position, optional arguments left out, valid calls
// on free IDs answering their result kinds or the engine's own error; the irregular commands
// with their own messages; and the sample script drawing what it says into its screenshot.
#include "ScriptCommandCases.h"
#include "SystemTestSupport.h"

#include "RyFrameCommands.h"
#include "RyLauncher.h"
#include "RyRunModes.h"
#include "RyScriptDialogs.h"

#include <IImage.h>
#include <IVideoDriver.h>

#include <fstream>
#include <map>

namespace
{
//! A valid value for each check letter; IDs are free.
std::string validValue(char letter)
{
	// Free IDs make commands that need an existing object fail inside the engine rather than in
	// the argument check. 'T' and 'F' count as booleans; any other letter, 'f' included, becomes
	// nil. The file name is one no test creates, so loads fail with the engine's own error.
	switch (letter)
	{
	case 'i': case 'I': return "99";
	case 'n': case 'N': return "1.5";
	case 's': case 'S': return "'nofile.xyz'";
	case 'b': case 'B': case 'T': case 'F': return "false";
	case 't': return "{}";
	default: return "nil";
	}
}

//! A value of the wrong type for a letter, and the words the check answers with.
void wrongValue(char letter, std::string* value, std::string* expected, std::string* got)
{
	// A string check gets a table rather than a number because Lua's string check converts
	// numbers. Integer and number checks both fall to the default and both report "number
	// expected". E.g. 'b' gives the value 1 and "boolean expected, got number".
	switch (letter)
	{
	case 'b': case 'B': case 'T': case 'F':
		*value = "1"; *expected = "boolean"; *got = "number"; return;
	case 's': case 'S':
		*value = "{}"; *expected = "string"; *got = "table"; return;
	case 't':
		*value = "1"; *expected = "table"; *got = "number"; return;
	default:
		*value = "{}"; *expected = "number"; *got = "table"; return;
	}
}

//! Commands whose valid arguments must be particular to reach the engine.
std::map<std::string, std::map<size_t, std::string>> particularValues()
{
	// The inner key is the zero-based position, so 2 is argument #3. The surface-parameter
	// commands reject an unknown parameter name at argument #3, so a name that exists lets them
	// reach the engine. "SHOT" is a marker replaced by the fixture's shot path, which is known
	// only after SetUp.
	return {
		{ "SetObjectSurfaceParamTex", { { 2, "'Diffuse'" } } },
		{ "SetObjectSurfaceParamTexImg", { { 2, "'Diffuse'" } } },
		{ "SetObjectSurfaceParamInt", { { 2, "'Diffuse'" } } },
		{ "SetObjectSurfaceParamFloat", { { 2, "'Diffuse'" } } },
		{ "SetObjectSurfaceParamFloat3", { { 2, "'Diffuse'" } } },
		// The folder and the screenshot stay inside the test's own folder.
		{ "SetDir", { { 0, "'.'" } } },
		{ "ScreenShot", { { 0, "SHOT" } } },
	};
}

// Joins at most count values with ", ", clipping count to the size: {"99", "1.5"} with 1 gives
// "99", and with 0 gives "", a call without arguments.
std::string join(const std::vector<std::string>& values, size_t count)
{
	std::string text;
	for (size_t k = 0; k < count && k < values.size(); ++k)
		text += (k ? ", " : "") + values[k];
	return text;
}

//! The Lua source that calls the command with the arguments and answers its result kinds.
std::string kindsOfCall(const std::string& name, const std::string& args)
{
	// table.pack keeps r.n, so nil results are counted too, and math.type tells integers from
	// floats. A command returning two integers yields "integer,integer", one returning nothing
	// yields "", and either way the chunk returns a single string.
	return "local r = table.pack(ry." + name + "(" + args + "))\n"
		"local kinds = {}\n"
		"for k = 1, r.n do\n"
		"  local v = r[k]\n"
		"  kinds[k] = type(v) == 'number' and math.type(v) or type(v)\n"
		"end\n"
		"return table.concat(kinds, ',')\n";
}

//! The kinds a result letter allows.
bool kindMatches(char letter, const std::string& kind)
{
	// 's' also accepts nil, since a text result may be absent; 'n' accepts only floats, so an
	// integer returned where a number is listed fails. Letters without a case, '-' included, never
	// match.
	switch (letter)
	{
	case 'i': return kind == "integer";
	case 'n': return kind == "float";
	case 'b': return kind == "boolean";
	case 's': return kind == "string" || kind == "nil";
	default: return false;
	}
}

class ScriptCommandsGpuTest : public SystemFixture
{
protected:
	void SetUp() override
	{
		SystemFixture::SetUp();
		const SRyScriptDialogs dialogs = { nullptr, nullptr, ryScreenModeOption };
		// The hooks are installed before any script runs and are removed in TearDown, after the
		// state is closed.
		rySetScriptDialogs(&dialogs);
		ryDisableErrorBoxes();
		script = std::make_unique<ScriptState>();
		// The engine is set up by the script itself at 64 by 64; a fatal failure here ends SetUp,
		// and the test body does not run.
		ASSERT_EQ(script->run("ry.Setup(64, 64)"), "");
		ASSERT_TRUE(ryIsSetup());
		// The device may be absent, so the error callback is attached only when there is one.
		if (irr::IrrlichtDevice* device = ryGetEngineContext()->device)
			static_cast<irr::CRdD3D12Device*>(device)->getDeviceManager()->getDevice()->setErrorCallback(&errors);
		rySetLogLevel(RY_LOG_NONE);
		// Quoted as a Lua string literal, so it can stand in a call's argument list as it is.
		shot = "'" + data.str() + "/command-shot.png'";
	}
	void TearDown() override
	{
		// The Lua state goes first, while the engine and the dialog hooks still exist.
		script.reset();
		rySetScriptDialogs(nullptr);
		SystemFixture::TearDown();
	}

	std::string run(const std::string& source) { return script->run(source); }

	std::unique_ptr<ScriptState> script;
	std::string shot;
};
}

TEST_F(ScriptCommandsGpuTest, EveryCommandChecksItsArgumentsAndAnswersItsKinds)
{
	const auto particular = particularValues();
	for (const SCommandCase& command : commandCases())
	{
		const std::string name = command.name;
		// The load callback takes a value of any type; its own test follows.
		if (commandsWaitingForScenes().count(name) || name == "Setup" || name == "Term" ||
			name == "SetLoadSceneCallback")
			continue;
		SCOPED_TRACE(name);
		std::string checks = command.checks;
		// Only letters before '*' are checked: "nn*" becomes "nn" and "*" becomes "", so Text gets
		// two numbers and TextWidth none.
		const size_t star = checks.find('*');
		if (star != std::string::npos)
			checks.erase(star);
		std::vector<std::string> values;
		for (size_t k = 0; k < checks.size(); ++k)
		{
			values.push_back(validValue(checks[k]));
			if (particular.count(name) && particular.at(name).count(k))
				values.back() = particular.at(name).at(k);
			if (values.back() == "SHOT")
				values.back() = shot;
		}
		// The leading lower-case run counts the required arguments: "inN" gives 2, "sB" gives 1,
		// "IIIB" gives 0.
		size_t required = 0;
		while (required < checks.size() && std::islower(static_cast<unsigned char>(checks[required])))
			++required;
		// Every call stands on the first line of chunk "t".
		const std::string prefix = "t:1: bad argument #";

		// A wrong type at every position names that position.
		for (size_t k = 0; k < checks.size(); ++k)
		{
			// All other positions stay valid, so position k is the one rejected: for "isb" with k
			// 2 the call is ry.SetEffectConstantBoolean(99, 'nofile.xyz', 1), and the error must
			// name #3 with "boolean expected, got number".
			std::vector<std::string> wrong = values;
			std::string expected, got;
			wrongValue(checks[k], &wrong[k], &expected, &got);
			EXPECT_EQ(run("ry." + name + "(" + join(wrong, wrong.size()) + ")"),
				prefix + std::to_string(k + 1) + " to '" + name + "' (" + expected + " expected, got " + got + ")")
				<< "argument " << k + 1;
		}
		// One argument short names the missing one.
		if (required > 0)
		{
			std::string expected, got;
			// Only expected is used; the value and got outputs share one throwaway string.
			wrongValue(checks[required - 1], &got, &expected, &got);
			// All but the last required argument are passed: for "isn" the call is (99,
			// 'nofile.xyz'), and the error names #3 with "got no value".
			EXPECT_EQ(run("ry." + name + "(" + join(values, required - 1) + ")"),
				prefix + std::to_string(required) + " to '" + name + "' (" + expected + " expected, got no value)");
		}
		// Valid arguments, optional ones left out and then given: the result kinds, or the
		// engine's own error passed on as an argument error.
		for (size_t count : { required, checks.size() })
		{
			// With no optional letters both counts are equal, and the same call runs twice.
			const std::string error = run(kindsOfCall(name, join(values, count)));
			if (!error.empty())
			{
				// Any argument error naming this command passes, the "#-1" form included, since
				// the prefix already ends in "#".
				const bool engineError = error.rfind(prefix, 0) == 0 &&
					error.find(" to '" + name + "' (") != std::string::npos && error.back() == ')';
				// These two commands report failure as plain errors without an argument number.
				const bool ownError = (name == "SetupFilesystemFromResource" &&
										  error == "t:1: failed to setup filesystem resource 'nofile.xyz'") ||
					(name == "LoadScene" && error == "t:1: Failed to load scene 'nofile.xyz'");
				EXPECT_TRUE(engineError || ownError) << error;
				continue;
			}
			// The chunk built by kindsOfCall returns exactly one string.
			ASSERT_EQ(script->results.size(), 1u);
			const std::string kinds = script->results[0].substr(std::string("string:").size());
			std::string expectedKinds;
			for (const char letter : std::string(command.results))
				if (letter != '-')
					expectedKinds += std::string(expectedKinds.empty() ? "" : ",") + letter;
			std::vector<std::string> got;
			size_t start = 0;
			// Splits on commas, so "integer,integer" gives two entries; an empty string yields
			// none, which matches a command returning nothing.
			while (start <= kinds.size() && !kinds.empty())
			{
				const size_t comma = kinds.find(',', start);
				got.push_back(kinds.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
				if (comma == std::string::npos)
					break;
				start = comma + 1;
			}
			// A '-' stands for no result, so it is compared against zero kinds.
			const std::string letters = command.results[0] == '-' ? "" : command.results;
			ASSERT_EQ(got.size(), letters.size()) << kinds;
			for (size_t k = 0; k < got.size(); ++k)
				EXPECT_TRUE(kindMatches(letters[k], got[k])) << kinds;
		}
	}
	// Skipping Setup and Term kept the fixture's engine alive through every call.
	EXPECT_TRUE(ryIsSetup());
}

TEST_F(ScriptCommandsGpuTest, IrregularCommands)
{
	// A one-triangle mesh in text format gives LoadObject a file it can read.
	std::ofstream(data.path / "cube.x") << "xof 0303txt 0032\nMesh cube {\n 3;\n 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n"
										   " 1;\n 3;0,1,2;;\n}\n";
	const std::string cube = "'" + data.str() + "/cube.x'";
	// Each case holds a source, the expected error and the expected results. An empty error
	// demands success and exactly these "type:text" results; an error ending in '(' or '.' is
	// matched as a prefix, and any other in full. The cases share one state and engine in order:
	// the LoadObject case creates object 1, which the later ObjectExist(1) and collision cases
	// rely on.
	const struct
	{
		std::string source;
		std::string error;
		std::vector<std::string> results;
	} cases[] = {
		{ "return ry.RGB(300, 2, 3), ry.RGBf(1.0, 0.5, 0.0), ry.RGB(0xFF, 0, 0)", "",
			{ "number:2884099", "number:16744192", "number:16711680" } },
		{ "return ry.PathFilename('a/b/c.txt', false), ry.PathFilename('a/b/c.txt'), ry.PathPath('a/b/c.txt')", "",
			{ "string:c", "string:c.txt", "string:a/b" } },
		{ "ry.SetEffectConstantFloatN(99, 'p')", "t:1: bad argument #1 to 'SetEffectConstantFloatN' (", {} },
		{ "ry.SetEffectConstantFloatN(99, 'p', 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)",
			"t:1: bad argument #1 to 'SetEffectConstantFloatN' (", {} },
		{ "ry.SetEffectConstantFloatN(99, 'p', 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)",
			"t:1: bad argument #-1 to 'SetEffectConstantFloatN' (too much floats parameters)", {} },
		{ "local m, w = {}, {} for k = 1, 60 do m[k] = k w[k] = 0.5 end ry.SetObjectMorph(99, m, w)",
			"t:1: bad argument #1 to 'SetObjectMorph' (", {} },
		{ "local m, w = {}, {} for k = 1, 61 do m[k] = k w[k] = 0.5 end ry.SetObjectMorph(99, m, w)",
			"Exceed buffer capacity 61>60", {} },
		{ "ry.SetObjectMorph(99, {1, 2, 3}, {0.5, 0.5})",
			"t:1: bad argument #3 to 'SetObjectMorph' (the number of morphs(3) is not equals to the number of weights(2))",
			{} },
		{ "ry.SetObjectMorph(99, {1, 'x', 3}, {0.5, 0.5, 0.5})",
			"invalid entry #1 in array argument #2 (expected number, got string)", {} },
		{ "ry.SetObjectMorph(99, {1, 2}, {0.5, {}})", "invalid entry #1 in array argument #3 (expected number, got table)",
			{} },
		{ "ry.SetCameraEffectParameters(1, 2)",
			"t:1: bad argument #-1 to 'SetCameraEffectParameters' (the function is not implemented)", {} },
		{ "ry.SetFxEmitterSizeGradient()",
			"t:1: bad argument #-1 to 'SetFxEmitterSizeGradient' (the function is not implemented)", {} },
		{ "ry.SetFxEmitterColorGradient()",
			"t:1: bad argument #-1 to 'SetFxEmitterColorGradient' (the function is not implemented)", {} },
		{ "ry.SetFxEmitterEffectParameters()",
			"t:1: bad argument #-1 to 'SetFxEmitterEffectParameters' (the function is not implemented)", {} },
		{ "ry.SetObjectSurfaces()", "t:1: bad argument #-1 to 'SetObjectSurfaces' (the function is not implemented)",
			{} },
		{ "ry.SetObjectSurfaceParamInt(99, 0, 'NoSuchChannel', 1)",
			"t:1: bad argument #3 to 'SetObjectSurfaceParamInt' (the parameter does not exist)", {} },
		{ "return ry.LightExist(0)", "", { "boolean:true" } },
		{ "ry.MakeLight(0)", "t:1: bad argument #1 to 'MakeLight' (", {} },
		{ "ry.ShowObject(5)", "t:1: bad argument #1 to 'ShowObject' (Object ID 5 does not exist.", {} },
		{ "ry.LoadObject(" + cube + ", 1) ry.LoadObject(" + cube + ", 1) return ry.ObjectExist(1)", "",
			{ "boolean:true" } },
		{ "ry.LoadObject({}, 1)", "t:1: bad argument #1 to 'LoadObject' (string expected, got table)", {} },
		{ "return ry.ObjectExist(1)", "", { "boolean:true" } },
		{ "ry.SetObjectCollisionOff(1) ry.SetObjectCollisionOn(1) return ry.ObjectExist(1)", "", { "boolean:true" } },
		{ "ry.RenderToImage(1, 0)", "t:1: bad argument #2 to 'RenderToImage' (boolean expected, got number)", {} },
		{ "ry.Text(1, 2, nil) ry.Text(1, 2, '100%', '%s') ry.Text(1, 2, string.rep('x', 2000)) ry.Text(1, 2)", "", {} },
		{ "return ry.TextWidth('ab') > 0, ry.TextWidth() == 0", "", { "boolean:true", "boolean:true" } },
		{ "return ry.ScreenModeOption('width'), ry.ScreenModeOption('nope')", "", { "number:0", "number:-1" } },
		{ "ry.SetupFilesystemFromResource('missing.zip')", "t:1: failed to setup filesystem resource 'missing.zip'",
			{} },
		{ "return ry.IsSetup(), ry.Run()", "", { "boolean:true", "boolean:true" } },
		{ "return ry.PositionToScreen(0, 0, 0)", "", { "number:32", "number:32" } },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.source);
		const std::string error = run(c.source);
		if (c.error.empty())
		{
			EXPECT_EQ(error, "");
			EXPECT_EQ(script->results, c.results);
		}
		else if (c.error.back() == '(' || c.error.back() == '.')
			EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
		else
			EXPECT_EQ(error, c.error);
	}
}

TEST_F(ScriptCommandsGpuTest, SampleScriptDrawsIntoItsScreenshot)
{
	// The fixture's state and engine are closed so that the sample script sets up and ends an
	// engine of its own.
	script.reset();
	ryTerm();
	// Copied into the test folder, where the script's screenshot show.png is later read from.
	std::filesystem::copy_file(RYNO_SAMPLE_SCRIPT, data.path / "show.lua");
	// Anything the run writes to stderr counts as a failure.
	testing::internal::CaptureStderr();
	const int result = ryRunScriptFile((data.path / "show.lua").c_str(), 0);
	const std::string stderrText = testing::internal::GetCapturedStderr();
	ASSERT_EQ(result, 0) << stderrText;
	EXPECT_EQ(stderrText, "");
	EXPECT_FALSE(ryIsSetup());

	// The shot is read back by an engine of the test's own.
	params.width = 64;
	params.height = 64;
	ASSERT_EQ(setup(), 0);
	irr::video::IImage* image =
		ryGetEngineContext()->driver->createImageFromFile((data.path / "show.png").c_str());
	ASSERT_NE(image, nullptr);
	const irr::video::SColor box = image->getPixel(20, 20);
	const irr::video::SColor backdrop = image->getPixel(60, 4);
	// createImageFromFile hands back a reference the caller must drop; the two colors were copied
	// out first.
	image->drop();
	// The mask drops SColor's alpha byte, leaving the red, green and blue bytes.
	EXPECT_EQ(box.color & 0xFFFFFF, 0xFF8000u) << std::hex << box.color;
	EXPECT_EQ(backdrop.color & 0xFFFFFF, 0x001122u) << std::hex << backdrop.color;
}

TEST_F(ScriptCommandsGpuTest, LoadSceneReportsItsProgressToTheScriptsCallback)
{
	// A scene of one object, a triangle.
	std::ofstream(data.path / "tri.x") << "xof 0303txt 0032\nMesh tri {\n 3;\n 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n"
										 " 1;\n 3;0,1,2;;\n}\n";
	// The scene holds one object whose mesh file name carries no folder; SetDir to the test folder
	// lets the scene itself be named without a path.
	std::ofstream(data.path / "tri.rscn") << "{ Scene\n{ SceneInfo\nframeStep I4 1\nframesPerSecond FP 30\n}\n"
											 "{ Objects\n{ Object\nname STR Tri\nxfilename STR tri.x\nscale FP 1 1 1\n}\n}\n}\n";
	const std::string scenes = data.str();
	// A callback that fails is called and ignored; the one set after it replaces it.
	EXPECT_EQ(run("ry.SetLoadSceneCallback(function(p) error('not this one') end)\n"
				  "seen = {}\n"
				  "ry.SetLoadSceneCallback(function(p) seen[#seen + 1] = p end)\n"
				  "ry.SetDir('" + scenes + "')\n"
				  "ry.LoadScene('tri.rscn', 3, 10, 10, 10, 10, 10, 10, 10, false, 'tri')\n"
				  "return table.concat(seen, ','), ry.SceneExist(3), ry.SceneTotalObjects(3)"),
		"");
	// The joined reports, SceneExist(3) and SceneTotalObjects(3).
	ASSERT_EQ(3u, script->results.size());
	const std::string seen = script->results[0].substr(std::string("string:").size());
	EXPECT_FALSE(seen.empty());
	EXPECT_EQ(0u, seen.rfind("0", 0)) << seen; // the first report is 0 %
	EXPECT_EQ("boolean:true", script->results[1]);
	EXPECT_EQ("number:1", script->results[2]);

	// Loading into a slot in use replaces the scene; a callback failing during the load never
	// aborts it.
	EXPECT_EQ(run("ry.SetLoadSceneCallback(function(p) error('boom') end)\n"
				  "ry.LoadScene('tri.rscn', 3, 20, 20, 20, 20, 20, 20, 20, false, 'tri')\n"
				  "return ry.SceneExist(3)"),
		"");
	// The scene loaded in spite of the raising callback and still answers for slot 3.
	ASSERT_EQ(1u, script->results.size());
	EXPECT_EQ("boolean:true", script->results[0]);
	EXPECT_EQ(run("ry.LoadScene('missing.rscn', 4, 30, 30, 30, 30, 30, 30, 30, false, 'x')"),
		"t:1: Failed to load scene 'missing.rscn'");
	// The failed load's report went with its error: the next command does not repeat it.
	EXPECT_EQ(run("return ry.SceneExist(4)"), "");
	EXPECT_EQ("boolean:false", script->results[0]);

	// A callback set inside a coroutine that is gone is called on the thread that loads.
	EXPECT_EQ(run("seen = {}\n"
				  "local co = coroutine.create(function()\n"
				  "  ry.SetLoadSceneCallback(function(p) seen[#seen + 1] = p end)\n"
				  "end)\n"
				  "coroutine.resume(co)\n"
				  "co = nil\n"
				  "collectgarbage() collectgarbage()\n"
				  "ry.LoadScene('tri.rscn', 3, 20, 20, 20, 20, 20, 20, 20, false, 'tri')\n"
				  "return #seen > 0, ry.SceneExist(3)"),
		"");
	EXPECT_EQ((std::vector<std::string>{ "boolean:true", "boolean:true" }), script->results);
}
