// Command lines against the decisions main takes from them.
#include "RyCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// One table row: the arguments, whether an archive is attached, and the expected job, file, viewer
// flags and run mode. File, flags and mode are checked only for jobs that play a file.
struct SCase
{
	const char* name;
	std::vector<const char*> args; // after the program name
	// Passed as ryParseCommandLine's archive argument. The extract rows show that -extract selects
	// a job only when this is true.
	bool archive;
	E_RY_PLAYER_JOB job;
	const char* file;
	// The expected viewer.flags. The rows expect 0x21 with no options, 0x01 when -nomusic is given
	// and 0x23 for -binary.
	irr::s32 flags;
	E_RY_RUN_MODE mode;
};

// Builds argv the way main receives it, with "ryno" in front, because the parser is given the full
// count and vector.
SRyCommandLine parse(const std::vector<const char*>& args, bool archive = false)
{
	std::vector<const char*> argv = {"ryno"};
	argv.insert(argv.end(), args.begin(), args.end());
	SRyCommandLine line;
	ryParseCommandLine(static_cast<int>(argv.size()), argv.data(), archive, &line);
	return line;
}

// The rows cover the run mode chosen by extension in any case, the first plain operand becoming
// the file, value options taking the next argument even when it starts with a dash, unknown
// options taking none, and jobs picked only by a leading option. For example, -binary after the
// file still gives RY_JOB_RUN.
const SCase Cases[] = {
	{"scene", {"a.rscn"}, false, RY_JOB_RUN, "a.rscn", 0x21, RY_RUN_SCENE_VIEWER},
	{"scene in capitals", {"a.RSCN"}, false, RY_JOB_RUN, "a.RSCN", 0x21, RY_RUN_SCENE_VIEWER},
	{"lws folder", {"x.lws.ini/model.dat"}, false, RY_JOB_RUN, "x.lws.ini/model.dat", 0x21, RY_RUN_SCENE_VIEWER},
	{"mesh", {"-nomusic", "m.X"}, false, RY_JOB_RUN, "m.X", 0x01, RY_RUN_OBJECT_VIEWER},
	{"demo", {"show.demo.ini"}, false, RY_JOB_RUN, "show.demo.ini", 0x21, RY_RUN_DEMO},
	{"demo in capitals", {"X.DEMO.INI"}, false, RY_JOB_RUN, "X.DEMO.INI", 0x21, RY_RUN_DEMO},
	{"demo in mixed case", {"Show.Demo.ini"}, false, RY_JOB_RUN, "Show.Demo.ini", 0x21, RY_RUN_DEMO},
	{"lws in capitals", {"S.LWS.INI"}, false, RY_JOB_RUN, "S.LWS.INI", 0x21, RY_RUN_SCENE_VIEWER},
	{"script", {"s.rlua"}, false, RY_JOB_RUN, "s.rlua", 0x21, RY_RUN_SCRIPT},
	{"no extension", {"noext"}, false, RY_JOB_RUN, "noext", 0x21, RY_RUN_NONE},
	{"other extension", {"foo.txt"}, false, RY_JOB_RUN, "foo.txt", 0x21, RY_RUN_NONE},
	{"all flags", {"-paused", "-ride", "-syncupdate", "-nosyncbake", "-nolwchild", "-noidleinactive", "-framestart", "12", "a.rscn"},
	 false, RY_JOB_RUN, "a.rscn", 0x3FD, RY_RUN_SCENE_VIEWER},
	{"first file wins", {"a.rscn", "b.x"}, false, RY_JOB_RUN, "a.rscn", 0x21, RY_RUN_SCENE_VIEWER},
	{"unknown option keeps its follower", {"-what", "a.rscn"}, false, RY_JOB_RUN, "a.rscn", 0x21, RY_RUN_SCENE_VIEWER},
	{"value option takes a dash value", {"-ridespeed", "-5", "a.rscn"}, false, RY_JOB_RUN, "a.rscn", 0x21, RY_RUN_SCENE_VIEWER},
	{"display 1280 consumes its value", {"-display", "1280", "a.rscn"}, false, RY_JOB_RUN, "a.rscn", 0x21, RY_RUN_SCENE_VIEWER},
	{"last value option ignored", {"a.rscn", "-vsync"}, false, RY_JOB_RUN, "a.rscn", 0x21, RY_RUN_SCENE_VIEWER},
	{"binary", {"-binary", "s.lws.ini", "more"}, false, RY_JOB_BINARY, "s.lws.ini", 0x23, RY_RUN_SCENE_VIEWER},
	{"binary alone", {"-binary"}, false, RY_JOB_BINARY, nullptr, 0x23, RY_RUN_NONE},
	{"binary not first", {"a.rscn", "-binary"}, false, RY_JOB_RUN, "a.rscn", 0x21, RY_RUN_SCENE_VIEWER},
	{"demoexe with one operand plays it", {"-demoexe", "onlyone"}, false, RY_JOB_RUN, "onlyone", 0x21, RY_RUN_NONE},
	{"demoexe", {"-demoexe", "s.demo.ini", "out"}, false, RY_JOB_PACK, nullptr, 0x21, RY_RUN_NONE},
	{"exersc", {"-exersc", "out"}, false, RY_JOB_PACK, nullptr, 0x21, RY_RUN_NONE},
	{"exersc alone asks for a file", {"-exersc"}, false, RY_JOB_RUN, nullptr, 0x21, RY_RUN_NONE},
	{"extract with archive", {"-extract"}, true, RY_JOB_EXTRACT, nullptr, 0x21, RY_RUN_NONE},
	{"extract and more plays the archive", {"-extract", "x"}, true, RY_JOB_PACKED, nullptr, 0x21, RY_RUN_NONE},
	{"extract without archive", {"-extract"}, false, RY_JOB_RUN, nullptr, 0x21, RY_RUN_NONE},
	{"non-numeric start part", {"-startpart", "two", "a.demo.ini"}, false, RY_JOB_ERROR, nullptr, 0x21, RY_RUN_NONE},
	{"capture rate nan", {"a.demo.ini", "-capfps", "nan"}, false, RY_JOB_ERROR, nullptr, 0x21, RY_RUN_NONE},
	{"capture rate negative", {"a.demo.ini", "-capfps", "-2"}, false, RY_JOB_ERROR, nullptr, 0x21, RY_RUN_NONE},
	{"capture rate infinite", {"a.demo.ini", "-capfps", "inf"}, false, RY_JOB_ERROR, nullptr, 0x21, RY_RUN_NONE},
};

} // namespace

// For each row the job must match. Error rows must also name the refused option, and rows for
// other jobs check the file, flags and mode.
TEST(CommandLineTest, DecisionsFromArguments)
{
	for (const SCase& c : Cases)
	{
		SCOPED_TRACE(c.name);
		const SRyCommandLine line = parse(c.args, c.archive);
		EXPECT_EQ(line.job, c.job);
		if (c.job == RY_JOB_ERROR)
		{
			// The index selects the option name: 0 for "-startpart two" because the option leads,
			// and 1 for "a.demo.ini -capfps nan". Either way, the message must contain the option.
			EXPECT_NE(std::string(line.message).find(c.args[c.args[0][0] == '-' ? 0 : 1]), std::string::npos) << line.message;
			continue;
		}
		// For these rows only the job is compared.
		if (c.job == RY_JOB_PACK || c.job == RY_JOB_EXTRACT || c.job == RY_JOB_PACKED)
			continue;
		EXPECT_STREQ(line.file, c.file);
		EXPECT_EQ(line.viewer.flags, c.flags);
		// The mode is derived from the parsed file name, so a wrongly chosen file also shows up as
		// a wrong mode.
		EXPECT_EQ(ryRunModeFromName(line.file), c.mode);
	}
}

TEST(CommandLineTest, OverridesAndValues)
{
	// Each value option takes the argument after it, so only a.rscn is left to become the file.
	SRyCommandLine line = parse({"-display", "800x600", "-windowpos", "10,20", "-windowed", "0", "-vsync", "0",
	                             "-stereo", "2", "-framestart", "25", "-rideopts", "5", "-ridespeed", "300", "a.rscn"});
	EXPECT_EQ(line.overrides.width, 800);
	EXPECT_EQ(line.overrides.height, 600);
	EXPECT_EQ(line.overrides.x, 10);
	EXPECT_EQ(line.overrides.y, 20);
	EXPECT_EQ(line.overrides.windowed, 0);
	EXPECT_EQ(line.overrides.vsync, 0);
	EXPECT_EQ(line.overrides.stereo, 2);
	// Settings not given on the command line stay at -1.
	EXPECT_EQ(line.overrides.bitsPerPixel, -1);
	EXPECT_EQ(line.overrides.fps, -1);
	EXPECT_EQ(line.viewer.startFrame, 25);
	EXPECT_EQ(line.viewer.rideOptions, 5);
	EXPECT_EQ(line.viewer.rideSpeed, 300);
	// 0x29 against the default 0x21 is what -framestart, -rideopts and -ridespeed add here.
	EXPECT_EQ(line.viewer.flags, 0x29);

	// A display with one number and a window position with one coordinate leave their overrides at
	// -1, yet still take their value, so the file is still a.rscn.
	line = parse({"-display", "1280", "-windowpos", "5", "a.rscn"});
	EXPECT_EQ(line.overrides.width, -1);
	EXPECT_EQ(line.overrides.height, -1);
	EXPECT_EQ(line.overrides.x, -1);
	EXPECT_STREQ(line.file, "a.rscn");
}

TEST(CommandLineTest, CaptureAndStartPart)
{
	// Before or after the file, the later occurrence winning; the values never become the file.
	SRyCommandLine line = parse({"-cap", "first.png", "d.demo.ini", "-cap", "out/f.png", "-capfps", "10", "-startpart", "2"});
	EXPECT_STREQ(line.file, "d.demo.ini");
	EXPECT_STREQ(line.captureBase, "out/f.png");
	EXPECT_FLOAT_EQ(line.captureFps, 10.0f);
	EXPECT_EQ(line.startPart, 2);

	// With no capture options: no capture base, 30 fps and start part -1.
	line = parse({"d.demo.ini"});
	EXPECT_EQ(line.captureBase, nullptr);
	EXPECT_FLOAT_EQ(line.captureFps, 30.0f);
	EXPECT_EQ(line.startPart, -1);

	// 0 is handed on; the demo capture makes it 30.
	line = parse({"-capfps", "0", "d.demo.ini"});
	EXPECT_EQ(line.job, RY_JOB_RUN);
	EXPECT_FLOAT_EQ(line.captureFps, 0.0f);

	// The packed program reads only the capture settings.
	line = parse({"-cap", "shot.png", "-capfps", "25", "-paused"}, true);
	EXPECT_EQ(line.job, RY_JOB_PACKED);
	EXPECT_STREQ(line.captureBase, "shot.png");
	EXPECT_FLOAT_EQ(line.captureFps, 25.0f);
	// -paused is not applied in the packed mode, so the flags stay 0x21.
	EXPECT_EQ(line.viewer.flags, 0x21);

	// -userlog sets userLog and takes no value: a.x is still an operand.
	line = parse({"-userlog", "a.x"});
	EXPECT_TRUE(line.userLog);
}

// A signed decimal that fits irr::s32 is accepted. Empty text, trailing text, a fraction, an
// overflow (99999999999 is above 2147483647) and no digits are all refused, and a refusal leaves
// the out value untouched.
TEST(CommandLineTest, WholeNumbers)
{
	irr::s32 value = 7;
	EXPECT_TRUE(ryParseWholeNumber("-12", &value));
	EXPECT_EQ(value, -12);
	for (const char* bad : {"", "12x", "1.5", "99999999999", "x"})
	{
		// Reset to 7 each time, so an untouched value can be told apart from a written one.
		value = 7;
		EXPECT_FALSE(ryParseWholeNumber(bad, &value)) << bad;
		EXPECT_EQ(value, 7);
	}
}
