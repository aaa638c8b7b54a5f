// The desktop's dialogs as a person meets them: the real zenity on a virtual X server, answered
// with xdotool while the call under test waits. Texts and file names that are not ASCII, a
// player whose locale is not UTF-8, and a display that cannot be opened.
#include "PlayerTestSupport.h"
#include "RyDisplayModes.h"
#include "RyFileRequester.h"
#include "RyLauncher.h"
#include "RyLog.h"
#include "ScopedSetting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

// Long enough for a dialog to come up on a busy machine; a dialog still up then is killed.
const auto DialogDeadline = std::chrono::seconds(20);
// How long an answer is given to close its dialog before it is played again: a file list that
// is still being read takes no keys.
const auto AnswerTakesEffect = std::chrono::seconds(2);

//! The text in single quotes for the shell.
std::string quoted(const std::string& text)
{
	std::string out = "'";
	for (const char c : text)
		out += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return out + "'";
}

struct SCommandRun
{
	int status;
	std::string output;
};

//! Runs xdotool with the arguments (already quoted for the shell). It reads the text it types
//! in its own locale, which must be UTF-8 whatever the player's; a stuck call is ended.
SCommandRun xdotool(const std::string& args)
{
	const std::string command = "env LC_ALL=C.UTF-8 timeout 15 xdotool " + args + " 2>/dev/null";
	SCommandRun run{-1, std::string()};
	FILE* pipe = popen(command.c_str(), "r");
	if (!pipe)
		return run;
	char buffer[256];
	size_t got = 0;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		run.output.append(buffer, got);
	const int status = pclose(pipe);
	run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return run;
}

//! The first shown window of exactly that title, or "".
std::string shownWindow(const std::string& title)
{
	const std::string found = xdotool("search --onlyvisible --name " + quoted("^" + title + "$")).output;
	return found.substr(0, found.find('\n'));
}

bool windowShown(const std::string& title, const std::string& window)
{
	const std::string found = "\n" + xdotool("search --onlyvisible --name " + quoted("^" + title + "$")).output;
	return found.find("\n" + window + "\n") != std::string::npos;
}

using FAnswerStep = std::function<void(const std::string& window)>;

FAnswerStep keys(const std::string& names)
{
	return [names](const std::string&) { xdotool("key " + names); };
}

//! A name typed into the file dialog's location field: relative to the folder it shows.
FAnswerStep typedName(const std::string& name)
{
	return [name](const std::string&) {
		// Anything an earlier try left in the field is replaced.
		xdotool("key ctrl+l ctrl+a");
		// xdotool types a character the keyboard lacks by mapping it onto a spare key for the
		// moment of its press: a dialog that reads the press later, on a loaded machine, would see
		// whatever the key holds then. Slow typing gives it that moment.
		xdotool("type --delay 120 " + quoted(name));
		xdotool("key Return");
	};
}

//! The forms dialog takes no Return for OK: its button is clicked, at the window's lower right.
void clickOk(const std::string& window)
{
	const std::string geometry = xdotool("getwindowgeometry --shell " + window).output;
	const auto value = [&geometry](const std::string& name) {
		const size_t at = geometry.find(name + "=");
		return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + name.size() + 1);
	};
	xdotool("mousemove --window " + window + " " + std::to_string(value("WIDTH") - 40) + " " +
	        std::to_string(value("HEIGHT") - 22) + " click 1");
}

//! Answers the next dialog of the title as a person would, from a thread of its own while the
//! call under test waits: waits for its window, focuses it (there is no window manager to do
//! it), makes the choice once, then confirms until the window goes. A window still up at the
//! deadline is killed, so that no call waits for a person.
class CDialogAnswerer
{
public:
	CDialogAnswerer(std::string title, FAnswerStep confirm, FAnswerStep choose = nullptr)
		: Title(std::move(title)), Confirm(std::move(confirm)), Choose(std::move(choose)), Worker([this] { run(); })
	{
	}
	~CDialogAnswerer() { finish(); }
	//! Called once the call under test has returned: a dialog that never came up is waited for
	//! no longer.
	void finish()
	{
		Returned = true;
		if (Worker.joinable())
			Worker.join();
	}
	bool cameUp() const { return CameUp; }
	//! The dialog came up and went with the answer, not killed.
	bool answered() const { return CameUp && !Killed; }

private:
	bool focus(const std::string& window) const { return xdotool("windowfocus --sync " + window).status == 0; }

	void run()
	{
		const Clock::time_point deadline = Clock::now() + DialogDeadline;
		std::string window;
		while ((window = shownWindow(Title)).empty())
		{
			if (Returned || Clock::now() > deadline)
				return;
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		CameUp = true;
		if (Choose && focus(window))
			Choose(window);
		while (windowShown(Title, window))
		{
			if (Clock::now() > deadline)
			{
				Killed = true;
				xdotool("windowkill " + window);
				return;
			}
			// A window that took the answer and is going takes no focus: nothing is played
			// into whatever comes next.
			if (focus(window))
				Confirm(window);
			const Clock::time_point tried = Clock::now();
			while (windowShown(Title, window) && Clock::now() - tried < AnswerTakesEffect)
				std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
	}

	const std::string Title;
	const FAnswerStep Confirm;
	const FAnswerStep Choose;
	std::atomic<bool> Returned{false};
	std::atomic<bool> CameUp{false};
	std::atomic<bool> Killed{false};
	std::thread Worker; // last: it starts with everything above in place
};

//! The process in the folder for the scope.
struct SInFolder
{
	std::filesystem::path previous = std::filesystem::current_path();
	explicit SInFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
	~SInFolder() { std::filesystem::current_path(previous); }
};

//! A "zenity" first on PATH that keeps the arguments of each call (call-0, call-1, ...) and then
//! runs the real one: the dialog still comes up, and what it was given can be read.
struct SRecordingZenity
{
	STempFolder folder;
	std::unique_ptr<SScopedSetting> path;
	SRecordingZenity()
	{
		folder.write("zenity", "#!/bin/sh\n"
		                       "dir=$(dirname \"$0\")\n"
		                       "n=$(ls \"$dir\" | grep -c '^call-')\n"
		                       "printf '%s\\0' \"$@\" > \"$dir/call-$n\"\n"
		                       "exec " RYNO_ZENITY " \"$@\"\n");
		chmod(folder.file("zenity").c_str(), 0755);
		const char* old = std::getenv("PATH");
		path = std::make_unique<SScopedSetting>("PATH", (folder.path.string() + ":" + (old ? old : "/usr/bin:/bin")).c_str());
	}
	//! The arguments of every call so far, in order.
	std::vector<std::vector<std::string>> calls() const
	{
		std::vector<std::vector<std::string>> all;
		for (int n = 0; std::filesystem::exists(folder.path / ("call-" + std::to_string(n))); ++n)
		{
			std::ifstream in(folder.path / ("call-" + std::to_string(n)), std::ios::binary);
			std::vector<std::string> args;
			std::string arg;
			while (std::getline(in, arg, '\0'))
				args.push_back(arg);
			all.push_back(args);
		}
		return all;
	}
	//! The value of the option in the call ("" when it has none).
	static std::string option(const std::vector<std::string>& call, const std::string& name)
	{
		for (const std::string& arg : call)
			if (arg.rfind(name + "=", 0) == 0)
				return arg.substr(name.size() + 1);
		return std::string();
	}
};

// The player's own list, first entry selected: every kind it plays, in any case.
const SRyFileFilter PlayerFilters[] = {{"All supported", "*.rscn;*.x;*.demo.ini;*.lua;*.rlua"},
                                       {"Ryno Scene (.rscn)", "*.rscn"},
                                       {"Ryno Demo (demo.ini)", "*.demo.ini"},
                                       {"DirectX Object(.x)", "*.x"},
                                       {"Lua script(.lua)", "*.lua;*.rlua"},
                                       {"All", "*.*"}};
const int PlayerFilterCount = sizeof(PlayerFilters) / sizeof(PlayerFilters[0]);

// A list whose selected entry is every file: on Windows "*.*" matches names without a dot too.
const SRyFileFilter EveryFileFirst[] = {{"All", "*.*"}, {"Lua script(.lua)", "*.lua"}};

const char* const FileDialogTitle = "Open Ryno file";

//! A run of its own for the dialogs: a home with no recent files (the file dialog would open
//! there without a folder of its own), a private runtime folder, the recording zenity, and a
//! player that may show boxes.
class DesktopDialogTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::filesystem::create_directories(home.path / "runtime");
		std::filesystem::permissions(home.path / "runtime", std::filesystem::perms::owner_all);
		const auto set = [this](const char* name, const std::filesystem::path& value) {
			settings.push_back(std::make_unique<SScopedSetting>(name, value.string().c_str()));
		};
		set("HOME", home.path);
		set("XDG_DATA_HOME", home.path / "data");
		set("XDG_CONFIG_HOME", home.path / "config");
		set("XDG_CACHE_HOME", home.path / "cache");
		set("XDG_RUNTIME_DIR", home.path / "runtime");
		settings.push_back(std::make_unique<SScopedSetting>("RYNO_HEADLESS", nullptr));
		rySetLogLevel(RY_LOG_INFO);
	}

	//! Calls what with standard output (the log) captured while answerer plays its part; the log.
	std::string logOf(const std::function<void()>& what, CDialogAnswerer& answerer)
	{
		testing::internal::CaptureStdout();
		what();
		const std::string log = testing::internal::GetCapturedStdout();
		answerer.finish();
		return log;
	}

	STempFolder home;
	std::vector<std::unique_ptr<SScopedSetting>> settings;
	SRecordingZenity zenity;
};

//! The cases that need the virtual X server the test runs under.
class DesktopDialogOnServerTest : public DesktopDialogTest
{
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs a display: the test runs under xvfb-run";
		DesktopDialogTest::SetUp();
	}
};

//! A display name with no server behind it.
std::string displayWithoutServer()
{
	for (int number = 89;; ++number)
	{
		const std::string n = std::to_string(number);
		if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) && !std::filesystem::exists("/tmp/.X" + n + "-lock"))
			return ":" + n;
	}
}

} // namespace

// zenity refuses a text that is not valid in its locale: a Latin-1 name, any non-ASCII text when
// the player runs under the C locale, and a text cut inside a character. Each box must come up
// all the same, with the text as UTF-8, cut where a character ends, and nothing in the log.
TEST_F(DesktopDialogOnServerTest, BoxesShowTextsZenityWouldRefuse)
{
	const std::string a1020(1020, 'a'), a1021(1021, 'a');
	const struct
	{
		const char* what;
		std::string text;
		const char* locale; // LC_ALL of the player; null: the run's own
		std::string shown;
	} cases[] = {
		{"a Latin-1 byte", "caf\xe9.txt", nullptr, "caf\xc3\xa9.txt"},
		{"UTF-8 under the C locale", "caf\xc3\xa9 \xe2\x80\x93 na\xc3\xafve", "C", "caf\xc3\xa9 \xe2\x80\x93 na\xc3\xafve"},
		{"the cut inside a two-byte character", a1021 + "\xc3\xa9 and more", "C", a1021},
		{"the cut inside a three-byte character", a1020 + "\xe2\x82\xac and more", nullptr, a1020},
		// Cut at the next character: a character that ends at the limit is kept.
		{"a two-byte character up to the cut", a1020 + "\xc3\xa9\xc3\xa9", "C", a1020 + "\xc3\xa9"},
		// A Latin-1 byte splits nothing: kept at the limit, then shown as its character.
		{"a Latin-1 byte at the cut", a1021 + "\xe9\xe9", nullptr, a1021 + "\xc3\xa9"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const size_t callsBefore = zenity.calls().size();
		SScopedSetting locale("LC_ALL", c.locale ? c.locale : std::getenv("LC_ALL"));
		CDialogAnswerer box("Ryno", keys("Return"));
		const std::string log = logOf([&] { ryMessageBox("%s", c.text.c_str()); }, box);
		EXPECT_TRUE(box.answered()) << "no box came up";
		EXPECT_EQ(log, "");
		const auto calls = zenity.calls();
		ASSERT_EQ(calls.size(), callsBefore + 1);
		EXPECT_EQ(SRecordingZenity::option(calls.back(), "--text"), c.shown);
	}
}

// A box closed with Escape was seen: it is not written to the log as well.
TEST_F(DesktopDialogOnServerTest, BoxClosedIsNotLogged)
{
	CDialogAnswerer box("Ryno", keys("Escape"));
	const std::string log = logOf([] { ryMessageBox("Closed by its window"); }, box);
	EXPECT_TRUE(box.answered());
	EXPECT_EQ(log, "");
}

// zenity ends as Cancel does when it cannot open the display: the text must reach the log, and
// the file requester must say why no dialog came.
TEST_F(DesktopDialogTest, DisplayThatCannotBeOpened)
{
	const std::string display = displayWithoutServer();
	SScopedSetting noServer("DISPLAY", display.c_str());

	testing::internal::CaptureStdout();
	ryMessageBox("x");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARN : x\n\n");

	testing::internal::CaptureStdout();
	const char* chosen = ryFileRequester(FileDialogTitle, PlayerFilters, PlayerFilterCount);
	const std::string log = testing::internal::GetCapturedStdout();
	EXPECT_EQ(chosen, nullptr);
	EXPECT_NE(log.find("WARN : "), std::string::npos) << log;
	EXPECT_NE(log.find("cannot open display: " + display), std::string::npos) << log;
}

// The launcher on the real forms dialog. A field left untouched answers a blank, which means
// the preselected mode (the desktop's) at full screen.
TEST_F(DesktopDialogOnServerTest, Launcher)
{
	SRyDisplayMode desktop = {};
	ASSERT_TRUE(ryDesktopDisplayMode(&desktop));
	const struct
	{
		const char* what;
		FAnswerStep choose;
		FAnswerStep confirm;
		int result;
		int windowed;
	} cases[] = {
		{"untouched", nullptr, clickOk, 0, 0},
		// The first field has the focus; Tab goes to the screen field, whose second entry is Windowed.
		{"Windowed picked", keys("Tab Down Down"), clickOk, 0, 1},
		{"closed with Escape", nullptr, keys("Escape"), -1, 0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		SRyScreenMode mode;
		int result = 99;
		CDialogAnswerer launcher("Ryno", c.confirm, c.choose);
		const std::string log = logOf([&] { result = ryRunLauncherDialog(&mode); }, launcher);
		EXPECT_TRUE(launcher.answered());
		EXPECT_EQ(log, "");
		ASSERT_EQ(result, c.result);
		if (result != 0)
			continue;
		EXPECT_EQ(mode.width, desktop.width);
		EXPECT_EQ(mode.height, desktop.height);
		EXPECT_EQ(mode.bitsPerPixel, 32);
		EXPECT_EQ(mode.windowed, c.windowed);
	}
}

// The file requester for a player under the C locale. It opens in the current folder, finds
// the player's files whatever the case of their names, hands back a name that is not ASCII
// exactly, and says so when the chosen file cannot be opened; a cancel stays silent.
TEST_F(DesktopDialogOnServerTest, FileRequester)
{
	const std::string named = "chosen caf\xc3\xa9.lua";
	const struct
	{
		const char* what;
		std::vector<std::string> files;
		const SRyFileFilter* filters;
		int filterCount;
		FAnswerStep answer;
		const char* chosen; // null: none
		const char* saying; // what the box that follows says; null: no box
	} cases[] = {
		{"a name typed in the current folder", {named, "other.lua"}, PlayerFilters, PlayerFilterCount, typedName(named),
		 named.c_str(), nullptr},
		// Home selects the first name the list shows: the one the filter lets through.
		{"the player's filters in capitals", {"UPPER.LUA", "zz.txt"}, PlayerFilters, PlayerFilterCount,
		 keys("Home Return"), "UPPER.LUA", nullptr},
		{"every file, a name without a dot", {"nodot"}, EveryFileFirst, 2, keys("Home Return"), "nodot", nullptr},
		// zenity answers "(null)" for a name it cannot read as UTF-8. The dialog filters the name
		// it shows, which ends in " (invalid encoding)": only every file lets it through.
		{"a name that is not UTF-8", {"lat\xe9.lua"}, EveryFileFirst, 2, keys("Home Return"), nullptr,
		 "cannot be opened"},
		{"cancelled", {"UPPER.LUA"}, PlayerFilters, PlayerFilterCount, keys("Escape"), nullptr, nullptr},
	};
	SScopedSetting locale("LC_ALL", "C");
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		STempFolder folder;
		for (const std::string& name : c.files)
			folder.write(name, "-- a file to choose\n");
		SInFolder inFolder(folder.path);
		const size_t callsBefore = zenity.calls().size();

		CDialogAnswerer dialog(FileDialogTitle, c.answer);
		// Whatever comes after the dialog is answered too: nothing may wait.
		CDialogAnswerer followingBox("Ryno", keys("Return"));
		const char* chosen = nullptr;
		const std::string log = logOf(
			[&] {
				chosen = ryFileRequester(FileDialogTitle, c.filters, c.filterCount);
				followingBox.finish();
			},
			dialog);
		EXPECT_TRUE(dialog.answered()) << "the file dialog did not take its answer";
		EXPECT_EQ(log, "");
		if (c.chosen)
		{
			EXPECT_EQ(chosen ? std::string(chosen) : "(null)", folder.file(c.chosen));
		}
		else
		{
			EXPECT_EQ(chosen, nullptr);
		}

		const auto calls = zenity.calls();
		ASSERT_GE(calls.size(), callsBefore + 1);
		EXPECT_EQ(followingBox.cameUp(), c.saying != nullptr);
		EXPECT_EQ(calls.size(), callsBefore + (c.saying ? 2 : 1));
		if (c.saying && calls.size() == callsBefore + 2)
		{
			const std::string said = SRecordingZenity::option(calls.back(), "--text");
			EXPECT_NE(said.find(c.saying), std::string::npos) << said;
		}
	}
}
