// The desktop's dialog program, played by stand-ins that end as the real one does, and the
// texts handed to it.
#include "RyDialogProgram.h"
#include "RyDialogText.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>

TEST(DialogTextTest, CutsAtACharacterBoundary)
{
	const std::string a1020(1020, 'a');
	const struct
	{
		std::string text;
		size_t max;
		std::string expected;
	} cases[] = {
		{"short", 1022, "short"},
		{a1020 + "bb" + "c", 1022, a1020 + "bb"},
		// A two-byte character over the cut goes whole, wherever the cut falls in it.
		{a1020 + "b\xc3\xa9", 1022, a1020 + "b"},
		{a1020 + "\xc3\xa9\xc3\xa9", 1022, a1020 + "\xc3\xa9"},
		{a1020 + "\xe2\x82\xac", 1022, a1020},
		{"\xf0\x9f\x99\x82z", 3, ""},
		// Latin-1 bytes stand alone: the cut keeps them up to the limit.
		{a1020 + "\xe9\xe9\xe9", 1022, a1020 + "\xe9\xe9"},
		{a1020 + "\xe9" + "x", 1021, a1020 + "\xe9"},
		// A character an earlier cut already split at the text's end is dropped too.
		{a1020 + "b\xe2\x82", 1022, a1020 + "b"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, ryCutAtCharacter(c.text, c.max)) << c.text.size() << " bytes, cut at " << c.max;
}

TEST(DialogTextTest, BytesThatAreNoUtf8BecomeTheirLatin1Characters)
{
	const struct
	{
		const char* text;
		const char* expected;
	} cases[] = {
		{"plain", "plain"},
		{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
		{"caf\xe9.txt", "caf\xc3\xa9.txt"},
		{"cr\xe2te.x", "cr\xc3\xa2te.x"},
		// Forms that are no UTF-8: an overlong slash, a surrogate, a lone continuation byte.
		{"\xc0\xaf", "\xc3\x80\xc2\xaf"},
		{"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
		{"\x80", "\xc2\x80"},
		{"\xff", "\xc3\xbf"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, ryDialogText(c.text)) << c.text;
}

namespace
{
// A stand-in "zenity" first on PATH whose body is the case's shell; it keeps the locale it
// was given in <folder>/locale.
class DialogProgramTest : public ::testing::Test
{
protected:
	TempDir folder;
	std::string oldPath;
	void SetUp() override
	{
		const char* path = std::getenv("PATH");
		oldPath = path ? path : "/usr/bin:/bin";
		setenv("PATH", (folder.str() + ":" + oldPath).c_str(), 1);
	}
	void TearDown() override
	{
		setenv("PATH", oldPath.c_str(), 1);
		unsetenv("LC_ALL");
		unsetenv("GDK_BACKEND");
		unsetenv("DISPLAY");
	}
	std::string given(const char* name)
	{
		std::ifstream in(folder.path / name);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	void standIn(const std::string& body)
	{
		chmod(folder.write("zenity", "#!/bin/sh\nprintf '%s' \"${LC_ALL:-}\" > \"$(dirname \"$0\")/locale\"\n"
		                             "printf '%s' \"${GDK_BACKEND:-}\" > \"$(dirname \"$0\")/backend\"\n" +
		                                 body + "\n").c_str(),
		      0755);
	}
};
} // namespace

TEST_F(DialogProgramTest, HowTheDialogEndedIsToldFromWhatReallyHappened)
{
	const struct
	{
		const char* body;
		E_RY_DIALOG_END end;
		const char* answer;
		const char* reason;
	} cases[] = {
		{"printf '/a/b c\\n\\n'; exit 0", RY_DIALOG_ANSWERED, "/a/b c\n", ""},
		{"echo '(zenity:1): dconf-WARNING **: failed' >&2; exit 1", RY_DIALOG_CLOSED, "", ""},
		{"kill -TERM $$", RY_DIALOG_CLOSED, "", ""},
		// GTK ends with Cancel's status when it finds no display.
		{"echo '(zenity:1): Gtk-WARNING **: 10:00: cannot open display: :89' >&2; exit 1", RY_DIALOG_NOT_SHOWN, "",
		 "cannot open display: :89"},
		{"echo 'This option is not available. Please see --help for all possible usages.' >&2; exit 255",
		 RY_DIALOG_NOT_SHOWN, "", "zenity refused the dialog: This option is not available. Please see --help for all possible usages."},
		{"exit 127", RY_DIALOG_NOT_SHOWN, "", "zenity ended with status 127"},
		// A crash is no answer of a person's: another kind of dialog may still show.
		{"kill -SEGV $$", RY_DIALOG_NOT_SHOWN, "", "zenity ended with signal SIGSEGV"},
		{"kill -ABRT $$", RY_DIALOG_NOT_SHOWN, "", "zenity ended with signal SIGABRT"},
		{"kill -KILL $$", RY_DIALOG_CLOSED, "", ""},
	};
	for (const auto& c : cases)
	{
		standIn(c.body);
		const SRyDialogRun run = ryRunDialogProgram({"--info"});
		EXPECT_EQ(c.end, run.end) << c.body;
		EXPECT_EQ(c.answer, run.answer) << c.body;
		EXPECT_EQ(c.reason, run.reason) << c.body;
	}
	setenv("PATH", folder.str().c_str(), 1);
	std::remove((folder.path / "zenity").c_str());
	const SRyDialogRun missing = ryRunDialogProgram({"--info"});
	EXPECT_EQ(RY_DIALOG_NOT_SHOWN, missing.end);
	EXPECT_EQ("zenity could not be started", missing.reason);
}

TEST_F(DialogProgramTest, RunsInAUtf8LocaleWhateverThePlayersOwn)
{
	standIn("exit 0");
	const struct
	{
		const char* playerLocale;
		const char* given;
	} cases[] = {
		{"C", "C.UTF-8"},
		{"POSIX", "C.UTF-8"},
		// Not installed: the program would fall back to C.
		{"xx_YY.UTF-8", "C.UTF-8"},
		{"C.UTF-8", "C.UTF-8"},
		{"C.utf8", "C.utf8"},
	};
	for (const auto& c : cases)
	{
		setenv("LC_ALL", c.playerLocale, 1);
		ryRunDialogProgram({"--info"});
		std::ifstream in(folder.path / "locale");
		EXPECT_EQ(c.given, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
			<< c.playerLocale;
	}
}

// The dialog program starts with SIGPIPE at its default, as a shell starts a program, whatever
// the player and the guard between them hold: a player that writes to a named pipe ignores it, and
// so does the guard, which outlives a report to a player that is gone.
TEST_F(DialogProgramTest, StartsWithSIGPIPEAtItsDefault)
{
	standIn("grep '^SigIgn:' /proc/$$/status > \"$(dirname \"$0\")/ignored\"");
	struct sigaction ignore = {}, before = {};
	ignore.sa_handler = SIG_IGN;
	sigaction(SIGPIPE, &ignore, &before);
	ryRunDialogProgram({"--info"});
	sigaction(SIGPIPE, &before, nullptr);
	std::istringstream line(given("ignored"));
	std::string name;
	unsigned long long ignored = ~0ull;
	line >> name >> std::hex >> ignored;
	EXPECT_EQ(0u, ignored & (1ull << (SIGPIPE - 1))) << given("ignored");
}

// The dialog shows where the player's window is: on an X display, whatever toolkit backend an
// inherited environment asks for (a Wayland session's would not find the display).
TEST_F(DialogProgramTest, ShownOnTheXDisplayWhateverBackendIsInherited)
{
	standIn("exit 0");
	const struct
	{
		const char* display;
		const char* inherited;
		const char* given;
	} cases[] = {
		{":0", "wayland", "x11"},
		{":0", nullptr, "x11"},
		{nullptr, "wayland", "wayland"},
	};
	for (const auto& c : cases)
	{
		if (c.display)
			setenv("DISPLAY", c.display, 1);
		else
			unsetenv("DISPLAY");
		if (c.inherited)
			setenv("GDK_BACKEND", c.inherited, 1);
		else
			unsetenv("GDK_BACKEND");
		ryRunDialogProgram({"--info"});
		EXPECT_EQ(c.given, given("backend")) << (c.display ? c.display : "no display") << ", "
		                                     << (c.inherited ? c.inherited : "none inherited");
	}
}
