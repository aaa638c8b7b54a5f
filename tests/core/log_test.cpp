#include "RyLog.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace irr;

namespace
{
// Nothing here may wait for a person, whatever the machine has.
class LogTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		setenv("RYNO_HEADLESS", "1", 1);
		unsetenv("RYNO_DEBUG_OUTPUT");
		rySetLogLevel(RY_LOG_INFO);
		ryClearLastError();
	}
	void TearDown() override { rySetLogLevel(RY_LOG_INFO); }

	template <class F> std::string capture(F f)
	{
		testing::internal::CaptureStdout();
		f();
		return testing::internal::GetCapturedStdout();
	}
};

struct LevelCase
{
	unsigned flags;
	const char* expected;
};
} // namespace

TEST_F(LogTest, LinesCarryTheLevelNameAndAnEmptyLine)
{
	const LevelCase cases[] = {
		{ 1, "INFO : x\n\n" }, { 2, "WARN : x\n\n" }, { 3, "ERROR : x\n\n" }, { 4, "NONE : x\n\n" },
		{ 7, "??? : x\n\n" }, { 0xFFFF, "??? : x\n\n" }, { 0x40002, "WARN : x\n\n" },
	};
	for (const LevelCase& c : cases)
		EXPECT_EQ(c.expected, capture([&] { ryLog(c.flags, "x"); })) << c.flags;
	rySetLogLevel(RY_LOG_DEBUG);
	EXPECT_EQ("DEBUG : 5 files\n\n", capture([] { ryLog(RY_LOG_DEBUG, "%d files", 5); }));
}

TEST_F(LogTest, ThresholdFiltersLinesButNotTheLastError)
{
	EXPECT_EQ("", capture([] { ryLog(RY_LOG_DEBUG, "hidden"); }));
	rySetLogLevel(RY_LOG_NONE);
	EXPECT_EQ(RY_LOG_NONE, ryGetLogLevel());
	EXPECT_EQ("", capture([] { ryLog(RY_LOG_ERROR, "quiet"); }));
	EXPECT_EQ("NONE : loud\n\n", capture([] { ryLog(RY_LOG_NONE, "loud"); }));

	EXPECT_EQ("", capture([] { ryLog(0x10003, "bad %s", "thing"); }));
	int code = 0;
	ASSERT_NE(nullptr, ryGetLastError(&code));
	EXPECT_STREQ("bad thing", ryGetLastError(&code));
	EXPECT_EQ(-1, code);

	// A box request with nobody to see it: nothing printed below the threshold, nothing waits.
	EXPECT_EQ("", capture([] { rySetLastErrorBox(3, "boxed"); }));
	EXPECT_STREQ("boxed", ryGetLastError(&code));
	EXPECT_EQ(3, code);
}

TEST_F(LogTest, PendingLastErrorKeepsTextAndCode)
{
	int code = 0;
	EXPECT_EQ(nullptr, ryGetLastError(&code));
	EXPECT_EQ(-1, code);

	std::string out = capture([] { rySetLastError(2, "first"); rySetLastError(4, "second %d", 9); });
	EXPECT_EQ("ERROR : first\n\nERROR : second 9\n\n", out);
	EXPECT_STREQ("second 9", ryGetLastError(&code));
	EXPECT_EQ(4, code);
	EXPECT_STREQ("second 9", ryGetLastError(nullptr));

	ryClearLastError();
	code = 0;
	EXPECT_EQ(nullptr, ryGetLastError(&code));
	EXPECT_EQ(-1, code);

	// An error box does not become the pending error.
	capture([] { ryErrorBox("box only"); });
	EXPECT_EQ(nullptr, ryGetLastError(&code));
}

TEST_F(LogTest, MessageMayNameTheLastErrorText)
{
	capture([] { rySetLastError(1, "inner"); });
	const char* pending = ryGetLastError(nullptr);
	std::string out = capture([&] { rySetLastError(5, "outer (%s) (%s)", pending, pending); });
	EXPECT_EQ("ERROR : outer (inner) (inner)\n\n", out);
	EXPECT_STREQ("outer (inner) (inner)", ryGetLastError(nullptr));
}

TEST_F(LogTest, LongMessagesAreCutAt1023Characters)
{
	const std::string longText(2000, 'a');
	std::string out = capture([&] { rySetLastError(1, "%s", longText.c_str()); });
	// "ERROR : " + text is cut to 1023 characters, losing its newline; puts adds one.
	EXPECT_EQ("ERROR : " + std::string(1023 - 8, 'a') + "\n", out);
	EXPECT_EQ(std::string(1023, 'a'), ryGetLastError(nullptr));
}

TEST_F(LogTest, DebugPrintWritesOneLineAndTheDebugSinkOnlyWhenAsked)
{
	EXPECT_EQ("plain 3\n", capture([] { ryDebugPrint("plain %d", 3); }));

	testing::internal::CaptureStderr();
	capture([] { ryDebugPrint("not to the debugger"); });
	EXPECT_EQ("", testing::internal::GetCapturedStderr());

	setenv("RYNO_DEBUG_OUTPUT", "1", 1);
	testing::internal::CaptureStderr();
	std::string out = capture([] { ryLog(RY_LOG_WARN, "both"); });
	EXPECT_EQ("WARN : both\n", testing::internal::GetCapturedStderr());
	EXPECT_EQ("WARN : both\n\n", out);
	unsetenv("RYNO_DEBUG_OUTPUT");
}

TEST_F(LogTest, MessageBoxWithoutDisplayGoesToTheLogOnce)
{
	EXPECT_EQ("WARN : 100% done\n\n", capture([] { ryMessageBox("%s", "100% done"); }));
	// A box raised by the log whose line was printed is not printed a second time.
	EXPECT_EQ("WARN : once %d\n\n", capture([] { ryLog(0x20002, "once %%d"); }));
}

// With a display: the desktop's dialog program shows the box when installed (here stand-ins that
// keep their arguments), the text one argument of its own, UTF-8 and cut at a character's end,
// and nothing goes to the log; a box that does not come up (no program, or one that refuses the
// text or finds no display) falls through to SDL's box, which finds no server here, and the
// text goes to the log, not lost.
TEST_F(LogTest, MessageBoxGoesToTheDialogProgramOrToTheLog)
{
	const char* path = std::getenv("PATH");
	const std::string oldPath = path ? path : "/usr/bin:/bin";
	// The stand-in keeps the arguments of the first call: SDL's box, tried after it, asks the
	// dialog program too.
	const std::string keepArguments = "#!/bin/sh\nkept=\"$(dirname \"$0\")/arguments\"\n"
		"[ -e \"$kept\" ] || for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$kept\"\n";
	const std::string cutInside = std::string(1021, 'a') + "\xc3\xa9";
	const struct
	{
		const char* name;
		std::string standIn; // empty: no dialog program
		std::string text;
		std::string expectedText;
		std::string expectedLog;
	} cases[] = {
		{"shown", keepArguments, "100% sure --title=x", "100% sure --title=x", ""},
		{"Latin-1 text", keepArguments, "caf\xe9.txt", "caf\xc3\xa9.txt", ""},
		{"cut inside a character", keepArguments, cutInside, std::string(1021, 'a'), ""},
		{"no dialog program", "", "100% sure", "", "WARN : 100% sure\n\n"},
		{"refused", keepArguments + "exit 255\n", "refused", "refused", "WARN : refused\n\n"},
		{"no display", keepArguments + "echo 'Gtk-WARNING **: cannot open display: :9' >&2; exit 1\n", "gone", "gone",
		 "WARN : gone\n\n"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		TempDir folder;
		if (!c.standIn.empty())
			chmod(folder.write("zenity", c.standIn).c_str(), 0755);
		// The stand-in's shell needs the system's programs; without it nothing is found.
		setenv("PATH", !c.standIn.empty() ? (folder.str() + ":" + oldPath).c_str() : folder.str().c_str(), 1);
		setenv("DISPLAY", ":ryno-test-no-server", 1);
		unsetenv("RYNO_HEADLESS");
		const std::string out = capture([&] { ryMessageBox("%s", c.text.c_str()); });
		setenv("PATH", oldPath.c_str(), 1);
		unsetenv("DISPLAY");
		setenv("RYNO_HEADLESS", "1", 1);
		std::ifstream in(folder.path / "arguments");
		const std::string given((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		EXPECT_EQ(c.standIn.empty() ? "" : "--info\n--title=Ryno\n--no-markup\n--text=" + c.expectedText + "\n", given);
		EXPECT_EQ(c.expectedLog, out);
	}
}

// Where the log prints no warnings (a script's run), a box's text that nobody can see goes to
// standard error; the log's own boxes are the log's to silence.
TEST_F(LogTest, MessageBoxTextGoesToStandardErrorWhereTheLogPrintsNothing)
{
	rySetLogLevel(RY_LOG_NONE);
	testing::internal::CaptureStderr();
	const std::string out = capture([] { ryMessageBox("%s %d %s", "hello", 1, "true"); });
	EXPECT_EQ("hello 1 true\n", testing::internal::GetCapturedStderr());
	EXPECT_EQ("", out);
}

namespace
{
struct LogCollector : public IEventReceiver
{
	std::vector<std::string> lines;
	std::vector<int> levels;
	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType != EET_LOG_TEXT_EVENT)
			return false;
		lines.push_back(event.LogEvent.Text);
		levels.push_back(event.LogEvent.Level);
		return true;
	}
};
} // namespace

TEST_F(LogTest, EngineLogFollowsTheDeviceLoggerAndForgetsItWithTheDevice)
{
	ryEngineLog(RY_LOG_ERROR, "dropped before any device");

	LogCollector collector;
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64), 32, false, false, false, &collector);
	ASSERT_NE(nullptr, device);
	collector.lines.clear();
	collector.levels.clear();
	ryAttachEngineLogger(device);
	ASSERT_EQ(device->getLogger(), ryEngineLogger);

	device->getLogger()->setLogLevel(ELL_INFORMATION);
	ryEngineLog(RY_LOG_DEBUG, "too low");
	ryEngineLog(RY_LOG_WARN, "CRyTest::run %d", 7);
	device->getLogger()->setLogLevel(ELL_ERROR);
	ryEngineLogAlways("table %s", "x");
	EXPECT_EQ(ELL_ERROR, device->getLogger()->getLogLevel());

	ASSERT_EQ(2u, collector.lines.size());
	EXPECT_EQ("CRyTest::run 7", collector.lines[0]);
	EXPECT_EQ(ELL_WARNING, collector.levels[0]);
	EXPECT_EQ("table x", collector.lines[1]);
	EXPECT_EQ(ELL_INFORMATION, collector.levels[1]);

	const std::string longText(2000, 'c');
	device->getLogger()->setLogLevel(ELL_INFORMATION);
	ryEngineLog(RY_LOG_ERROR, "%s", longText.c_str());
	ASSERT_EQ(3u, collector.lines.size());
	EXPECT_EQ(std::string(1023, 'c'), collector.lines[2]);

	device->drop();
	EXPECT_EQ(nullptr, ryEngineLogger);
	ryEngineLog(RY_LOG_ERROR, "after the device");
	ryEngineLogAlways("after the device");
	EXPECT_EQ(3u, collector.lines.size());
}

TEST_F(LogTest, EngineLoggerGoesWithTheDeviceItWasTakenFrom)
{
	// The library shares one logger among the devices alive at the same time.
	IrrlichtDevice* first = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	IrrlichtDevice* second = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_TRUE(first && second);
	ryAttachEngineLogger(first);
	ryAttachEngineLogger(second);
	first->drop();
	EXPECT_EQ(second->getLogger(), ryEngineLogger);
	second->drop();
	EXPECT_EQ(nullptr, ryEngineLogger);

	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	ryAttachEngineLogger(device);
	ryClearEngineLogger(device->getLogger());
	EXPECT_EQ(nullptr, ryEngineLogger);
	ryAttachEngineLogger(device);
	device->drop();
	EXPECT_EQ(nullptr, ryEngineLogger);
}
