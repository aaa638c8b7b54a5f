// Setup files, display modes and the launcher.
#include "PlayerTestSupport.h"
#include "RyDisplayModes.h"
#include "RyFileSystem.h"
#include "RyLauncher.h"
#include "RySetup.h"
#include "RySetupFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One table row: the setup file's text, the screen mode given as if from the command line, and the
// values the read must give for them.
struct SSetupCase
{
	const char* name;
	const char* file; // null: no setup file
	// Fields set here win over the file; fields left at -1 leave the file's value, as the "command
	// line overrides size, not depth" row shows: 800 x 600 and vsync 0 replace the file's 1280 x
	// 720 and vsync 1, while its depth of 32 stays.
	SRyScreenMode overrides;
	SRySetupValues expected;
};

// Arguments run width, height, windowed, x, y, depth, vsync, fps, antialias, shaders, stereo, so
// windowed comes third and depth sixth, unlike the order of the file's display key.
SRyScreenMode mode(irr::s32 w, irr::s32 h, irr::s32 windowed, irr::s32 x, irr::s32 y, irr::s32 bpp, irr::s32 vsync,
                   irr::s32 fps, irr::s32 aa, irr::s32 shaders, irr::s32 stereo)
{
	SRyScreenMode m;
	m.width = w, m.height = h, m.windowed = windowed, m.x = x, m.y = y, m.bitsPerPixel = bpp, m.vsync = vsync;
	m.fps = fps, m.antialias = aa, m.shaders = shaders, m.stereo = stereo;
	return m;
}

// The defaults are what a file without hide_mouse, lightprepass or camerarange gives, so rows that
// leave those keys out pass only the mode.
SRySetupValues values(const SRyScreenMode& m, irr::s32 hideMouse = -1, irr::s32 lightPrePass = -1, irr::f32 cameraNear = 0.1f,
                      irr::f32 cameraFar = 1000.0f)
{
	SRySetupValues v;
	v.mode = m, v.hideMouse = hideMouse, v.lightPrePass = lightPrePass, v.cameraNear = cameraNear, v.cameraFar = cameraFar;
	return v;
}

// A default mode passed where the command line sets nothing; with no file and no display the read
// hands back exactly this mode.
const SRyScreenMode None;

// Compares field by field, the floats within EXPECT_FLOAT_EQ's tolerance, so a failure names the
// field that differs.
void expectSame(const SRySetupValues& got, const SRySetupValues& want)
{
	const SRyScreenMode& a = got.mode;
	const SRyScreenMode& b = want.mode;
	EXPECT_EQ(a.width, b.width);
	EXPECT_EQ(a.height, b.height);
	EXPECT_EQ(a.windowed, b.windowed);
	EXPECT_EQ(a.x, b.x);
	EXPECT_EQ(a.y, b.y);
	EXPECT_EQ(a.bitsPerPixel, b.bitsPerPixel);
	EXPECT_EQ(a.vsync, b.vsync);
	EXPECT_EQ(a.fps, b.fps);
	EXPECT_EQ(a.antialias, b.antialias);
	EXPECT_EQ(a.shaders, b.shaders);
	EXPECT_EQ(a.stereo, b.stereo);
	EXPECT_EQ(got.hideMouse, want.hideMouse);
	EXPECT_EQ(got.lightPrePass, want.lightPrePass);
	EXPECT_FLOAT_EQ(got.cameraNear, want.cameraNear);
	EXPECT_FLOAT_EQ(got.cameraFar, want.cameraFar);
}

} // namespace

TEST(SetupFileTest, FilesAgainstTheValuesTheyGive)
{
	// The hex and octal row reads 0x10 as 16 and 010 as 8; "YES" and "y" give windowed 1 while
	// "true" gives 0, and a section named in lower case is still found.
	const SSetupCase cases[] = {
		{"camera range only", "[Setup]\ncamerarange = 1 500\n", None,
		 values(mode(-1, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1), -1, -1, 1.0f, 500.0f)},
		{"every key", "[Setup]\ndisplay = 1024 768 32\nwindowed = 0\nwindowpos = 5 6\nvsync = 0\nhide_mouse = 1\nfps = 60\n"
		              "antialias = 0\nlightprepass = 0\nshaders = 2\nstereo = 1\ncamerarange = 0.5 2000\n",
		 None, values(mode(1024, 768, 0, 5, 6, 32, 0, 60, 0, 2, 1), 1, 0, 0.5f, 2000.0f)},
		{"YES is windowed", "[Setup]\nwindowed = YES\n", None, values(mode(-1, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1))},
		{"y is windowed", "[setup]\nWindowed = y\n", None, values(mode(-1, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1))},
		{"true is full screen", "[Setup]\nwindowed = true\n", None, values(mode(-1, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1))},
		{"two display numbers leave the depth", "[Setup]\ndisplay = 1280 720\n", None,
		 values(mode(1280, 720, 1, -1, -1, -1, -1, -1, -1, -1, -1))},
		{"one position number", "[Setup]\nwindowpos = 40\n", None, values(mode(-1, -1, 1, 40, -1, -1, -1, -1, -1, -1, -1))},
		{"hex and octal as the ini library reads them", "[Setup]\nfps = 0x10\nstereo = 010\n", None,
		 values(mode(-1, -1, 1, -1, -1, -1, -1, 16, -1, -1, 8))},
		{"command line overrides size, not depth", "[Setup]\ndisplay = 1280 720 32\nvsync = 1\n",
		 mode(800, 600, -1, -1, -1, -1, 0, -1, -1, -1, -1), values(mode(800, 600, 1, -1, -1, 32, 0, -1, -1, -1, -1))},
		{"no file and no launcher", nullptr, mode(-1, -1, 0, 3, 4, -1, -1, -1, -1, -1, -1),
		 values(mode(-1, -1, 0, 3, 4, -1, -1, -1, -1, -1, -1))},
	};
	for (const SSetupCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		STempFolder folder;
		// With no file written the folder stays empty, so only the overrides and the defaults
		// shape the result.
		if (c.file)
			folder.write("ryno-setup.ini", c.file);
		// Found under the data folder, not the current one.
		const std::string base = folder.path.string() + "/";
		SRySetupValues got;
		ASSERT_EQ(ryReadSetupValues("ryno-setup.ini", base.c_str(), &c.overrides, false, &got), 0);
		expectSame(got, c.expected);
		// Puts the data folder back to empty so a later read does not look under this case's
		// folder, which goes away with it.
		rySetDataDir("");
	}
}

TEST(DisplayModesTest, KeptModes)
{
	SRyDisplayModeList list;
	// Duplicates of width, height and depth are kept once; 16-bit modes never.
	const std::vector<SRyDisplayMode> mixed = {{1920, 1080, 32, 60}, {800, 600, 32, 60}, {1920, 1080, 32, 50},
	                                           {1024, 768, 16, 60},  {800, 600, 32, 75}, {800, 480, 32, 60}};
	// Six modes keep three: the two 1920 x 1080 x 32 entries and the two 800 x 600 x 32 entries
	// collapse to one each (the first found, here 60 Hz), the 16-bit one goes, and the rest sort
	// as 800 x 480, 800 x 600, 1920 x 1080.
	ryKeepDisplayModes(&list, mixed.data(), static_cast<int>(mixed.size()));
	ASSERT_EQ(list.count, 3);
	EXPECT_EQ(list.modes[0].width, 800);
	EXPECT_EQ(list.modes[0].height, 480);
	EXPECT_EQ(list.modes[1].height, 600);
	EXPECT_EQ(list.modes[2].width, 1920);
	EXPECT_EQ(list.modes[2].frequency, 60);

	const std::vector<SRyDisplayMode> sixteen = {{1024, 768, 16, 60}, {640, 480, 16, 60}};
	// Each call replaces the list; with every mode 16-bit nothing is kept and the four fallback
	// modes at 32 bits fill it.
	ryKeepDisplayModes(&list, sixteen.data(), static_cast<int>(sixteen.size()));
	ASSERT_EQ(list.count, 4);
	const int fallback[4][2] = {{640, 360}, {640, 480}, {1280, 720}, {1920, 1080}};
	for (int i = 0; i < 4; ++i)
	{
		EXPECT_EQ(list.modes[i].width, fallback[i][0]);
		EXPECT_EQ(list.modes[i].height, fallback[i][1]);
		EXPECT_EQ(list.modes[i].bitsPerPixel, 32);
	}

	std::vector<SRyDisplayMode> many;
	for (int i = 0; i < 300; ++i)
		many.push_back({1000 - i, 500, 32, 60});
	// 300 widths from 1000 down to 701: the first 200 found are 1000 down to 801, which sorted put
	// 801 first and 1000 at index 199.
	ryKeepDisplayModes(&list, many.data(), static_cast<int>(many.size()));
	ASSERT_EQ(list.count, RY_MAX_DISPLAY_MODES);
	// The first 200 found are the ones kept, sorted.
	EXPECT_EQ(list.modes[0].width, 801);
	EXPECT_EQ(list.modes[199].width, 1000);
}

TEST(DisplayModesTest, WithoutVideoTheFallbackModes)
{
	// Without either display variable no modes are listed, leaving the fallback four.
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	SRyDisplayModeList list;
	ryListDisplayModes(&list);
	ASSERT_EQ(list.count, 4);
	EXPECT_EQ(list.modes[3].width, 1920);
	EXPECT_EQ(ryCheckD3DCompiler(), nullptr);
}

TEST(LauncherTest, ChoiceReachesTheSetupValues)
{
	// The fake dialog answers with ZENITY_REPLY, exits with ZENITY_EXIT and records the arguments
	// it was given.
	SFakeZenity zenity;
	EXPECT_EQ(ryScreenModeOption("width"), 0) << "before any dialog";
	EXPECT_EQ(ryScreenModeOption("Centered"), 0);

	setenv("ZENITY_REPLY", "1280 x  720|Windowed", 1);
	STempFolder empty;
	SRySetupValues got;
	const std::string base = empty.path.string() + "/";
	ASSERT_EQ(ryReadSetupValues("ryno-setup.ini", base.c_str(), &None, true, &got), 0);
	// The reply's combo text, spaces and all, becomes 1280 x 720 windowed at 32 bits with vsync 1;
	// a windowed choice gives hideMouse 0.
	expectSame(got, values(mode(1280, 720, 1, -1, -1, 32, 1, -1, -1, -1, -1), 0));
	const std::string args = zenity.arguments();
	// What an untouched field gives is said, since the dialog cannot preselect it.
	EXPECT_EQ("--forms\n--title=Ryno\n--text=Choose how to play. A field left empty means 1920 x 1080 at full screen.\n"
	          "--separator=|\n--add-combo=Display mode\n--combo-values= 640 x  360| 640 x  480|1280 x  720|1920 x 1080\n"
	          "--add-combo=Screen\n--combo-values=Full screen|Windowed\n",
	          args);
	// Option names match in any letter case; an unknown name or null gives -1.
	EXPECT_EQ(ryScreenModeOption("WIDTH"), 1280);
	EXPECT_EQ(ryScreenModeOption("windowed"), 1);
	EXPECT_EQ(ryScreenModeOption("CENTERED"), 0);
	EXPECT_EQ(ryScreenModeOption("bpp"), 32);
	EXPECT_EQ(ryScreenModeOption("colour"), -1);
	EXPECT_EQ(ryScreenModeOption(nullptr), -1);

	// Untouched fields, answered with a blank each, keep the preselection: 1920 x 1080 (no
	// desktop without a display), full screen.
	setenv("ZENITY_REPLY", " | ", 1);
	ASSERT_EQ(ryReadSetupValues("ryno-setup.ini", base.c_str(), &None, true, &got), 0);
	// Full screen gives hideMouse 1, unlike the windowed choice above.
	expectSame(got, values(mode(1920, 1080, 0, -1, -1, 32, 1, -1, -1, -1, -1), 1));

	// Cancel.
	setenv("ZENITY_EXIT", "1", 1);
	unsetenv("ZENITY_REPLY");
	// Exit status 1 counts as a cancel: the read fails with -1, and the options still report the
	// previous answer.
	EXPECT_EQ(ryReadSetupValues("ryno-setup.ini", base.c_str(), &None, true, &got), -1);
	EXPECT_EQ(ryScreenModeOption("width"), 1920) << "a cancelled dialog keeps the last choice";

	// A dialog that never came up is no cancel: the player says why it stops.
	setenv("ZENITY_EXIT", "255", 1);
	testing::internal::CaptureStdout();
	// Exit status 255 also fails the read, but with a warning printed, unlike the silent cancel.
	EXPECT_EQ(ryReadSetupValues("ryno-setup.ini", base.c_str(), &None, true, &got), -1);
	const std::string said = testing::internal::GetCapturedStdout();
	EXPECT_NE(said.find("WARN : The launcher cannot be shown: zenity refused the dialog\n"), std::string::npos) << said;
	rySetDataDir("");
}

TEST(LauncherTest, WithoutDisplayItAnswersAtOnce)
{
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	EXPECT_FALSE(ryLauncherAvailable());
	SRyScreenMode chosen;
	EXPECT_EQ(ryRunLauncherDialog(&chosen), -1);
	// Not a cancel: the set-up goes on with its defaults.
	SRySetupValues got;
	STempFolder empty;
	const std::string base = empty.path.string() + "/";
	// A launcher that cannot come up returns -1 from the dialog, yet the read still succeeds with
	// the default values.
	EXPECT_EQ(ryReadSetupValues("ryno-setup.ini", base.c_str(), &None, true, &got), 0);
	expectSame(got, values(None));
	rySetDataDir("");
}

TEST(SetupFileTest, ValuesBecomeTheEngineRecord)
{
	SRySetupValues v = values(mode(1024, 768, 0, 5, 6, 32, 0, 60, 1, 2, 3), 1, 0, 0.5f, 2000.0f);
	SRySetupParams params;
	// Set beforehand so the expected -1 shows the fill writes this field too, rather than leaving
	// what was there.
	params.last = 7;
	ryFillSetupParams(v, "data/", &params);
	EXPECT_STREQ(params.baseFolder, "data/");
	EXPECT_FLOAT_EQ(params.cameraNear, 0.5f);
	EXPECT_FLOAT_EQ(params.cameraFar, 2000.0f);
	const irr::s32 got[] = {params.width, params.height, params.bitsPerPixel, params.windowed, params.windowX,
	                        params.windowY, params.vsync, params.fps, params.antialias, params.lightPrePass,
	                        params.hideMouse, params.shaders, params.stereo, params.last};
	// Order matches got; antialias 1, lightPrePass 0 and hideMouse 1 come from the values, and the
	// last field becomes -1.
	const irr::s32 want[] = {1024, 768, 32, 0, 5, 6, 0, 60, 1, 0, 1, 2, 3, -1};
	// Counted by sizeof, so a field added to both arrays is checked too; the index in the message
	// names which field differs.
	for (size_t i = 0; i < sizeof(want) / sizeof(want[0]); ++i)
		EXPECT_EQ(got[i], want[i]) << "field " << i;
}
