// The built program, headless: each case stops with a message naming the file or option, a
// non-zero exit, and nothing written.
#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

TEST(ProgramTest, RefusedRunsSayWhyAndWriteNothing)
{
	const struct
	{
		const char* name;
		std::vector<std::string> args;
		int status;
		const char* message;
	} cases[] = {
		{"unsupported format", {"foo.txt"}, 255, "File format of 'foo.txt' is not supported"},
		{"no extension", {"noext"}, 255, "File format of 'noext' is not supported"},
		{"demo extension in capitals", {"X.DEMO.INI"}, 255, "File 'X.DEMO.INI' not found"},
		{"missing scene", {"missing.rscn"}, 255, "File 'missing.rscn' not found"},
		{"missing mesh", {"missing.x"}, 255, "File 'missing.x' not found"},
		{"missing demo", {"missing.demo.ini"}, 255, "File 'missing.demo.ini' not found"},
		{"capture rate nan", {"show.demo.ini", "-capfps", "nan"}, 255, "Option -capfps needs a finite rate"},
		{"non-numeric option", {"-vsync", "on", "show.demo.ini"}, 255, "Option -vsync needs a whole number, not 'on'"},
		{"no file and no display", {}, 255, "No file to play was given, and no file dialog can be shown"},
		{"binary on a broken scene", {"-binary", "broken.lws.ini"}, 1, "Failed to load scene broken.lws.ini"},
		{"binary with no scene and no display", {"-binary"}, 1, "No scene file was given"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		STempFolder folder;
		// A binary scene cut short: its form says 100 bytes, the file has 16.
		folder.write("broken.lws.ini", std::string("FORM\0\0\0\x64RYNFSCNE", 16));
		folder.write("show.demo.ini", "[a part]\ntime=0\n[end part]\ntime=100\n");
		const size_t files = folder.fileCount();
		const SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, c.args);
		EXPECT_EQ(run.status, c.status) << run.output;
		EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
		EXPECT_EQ(folder.fileCount(), files);
	}
}

TEST(ProgramTest, BinaryChecksAGoodScene)
{
	STempFolder folder;
	const SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, {"-binary", RYNO_TEST_DATA "/api/data/sample.lws.ini", "ignored"});
	EXPECT_EQ(run.status, 0) << run.output;
	EXPECT_NE(run.output.find("Ryno Engine scene viewer started"), std::string::npos) << run.output;
	EXPECT_EQ(folder.fileCount(), 0u);
}

TEST(ProgramTest, CancelledLauncherExits255)
{
	SFakeZenity zenity;
	setenv("ZENITY_EXIT", "1", 1);
	STempFolder folder;
	folder.write("show.demo.ini", "[a part]\ntime=0\n[end part]\ntime=100\n");
	// No setup file beside the demo or the program: the launcher asks, and is cancelled.
	const SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, {"show.demo.ini"}, "DISPLAY=:ryno-test-no-server RYNO_HEADLESS=0");
	EXPECT_EQ(run.status, 255) << run.output;
	EXPECT_NE(zenity.arguments().find("--forms"), std::string::npos);
	EXPECT_EQ(folder.fileCount(), 1u);
}

// Texts the dialog program would refuse (bytes that are no UTF-8, any non-ASCII text in the C
// locale) reach it as UTF-8, in a UTF-8 locale; a display it cannot open is told from a Cancel.
TEST(ProgramTest, DialogsGetTextTheyAcceptAndSayWhyTheyCannotShow)
{
	SFakeZenity zenity;
	STempFolder folder;
	const std::string fake = "DISPLAY=:ryno-test-no-server RYNO_HEADLESS=0 LC_ALL=C";
	SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, {"caf\xe9.txt"}, fake);
	EXPECT_EQ(run.status, 255) << run.output;
	EXPECT_EQ("--info\n--title=Ryno\n--no-markup\n--text=File format of 'caf\xc3\xa9.txt' is not supported\n",
	          zenity.arguments());
	EXPECT_EQ("C.UTF-8\n", zenity.locale());

	// GTK's words and status when it finds no display; the player's own check passed.
	setenv("ZENITY_EXIT", "1", 1);
	setenv("ZENITY_ERROR", "(zenity:7): Gtk-WARNING **: 10:00:00.000: cannot open display: :89", 1);
	run = runProgramIn(folder.path, RYNO_PROGRAM, {}, fake);
	EXPECT_EQ(run.status, 255) << run.output;
	EXPECT_NE(run.output.find("WARN : The file dialog cannot be shown: cannot open display: :89\n"), std::string::npos)
		<< run.output;
	EXPECT_EQ(run.output.find("Gtk-WARNING"), std::string::npos) << "the dialog program's own words stay its own";

	// The real dialog program, if the machine has it, with a display that is not there.
	if (access("/usr/bin/zenity", X_OK) == 0)
	{
		run = runProgramIn(folder.path, RYNO_PROGRAM, {}, "PATH=/usr/bin:/bin DISPLAY=:89 RYNO_HEADLESS=0");
		EXPECT_EQ(run.status, 255) << run.output;
		EXPECT_NE(run.output.find("The file dialog cannot be shown: cannot open display: :89"), std::string::npos)
			<< run.output;
	}
}

// A file chosen in the file dialog that the player cannot read is said in a box, with the reason:
// started from a desktop, nobody sees standard error. Run as an unprivileged user, for whom a
// file without rights is unreadable.
TEST(ProgramTest, ChosenFileThatCannotBeReadIsSaid)
{
	SFakeZenity zenity;
	STempFolder folder;
	folder.write("secret.lua", "print('never read')\n");
	chmod(folder.file("secret.lua").c_str(), 0);
	// The unprivileged user must reach the folders and the stand-in.
	chmod(folder.path.c_str(), 0755);
	chmod(zenity.folder.path.c_str(), 0777);
	const std::string asUser = geteuid() == 0 ? " setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
	const SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, {},
		"DISPLAY=:ryno-test-no-server RYNO_HEADLESS=0 ZENITY_REPLY='" + folder.file("secret.lua") + "'" + asUser);
	EXPECT_EQ(run.status, 255) << run.output;
	EXPECT_EQ("--info\n--title=Ryno\n--no-markup\n--text=The chosen file '" + folder.file("secret.lua") +
	              "' cannot be opened: Permission denied\n",
	          zenity.arguments());
}

// The dialog answers "(null)" for a chosen path it cannot hand back (not UTF-8 text): the box says
// so, and a file of that very name in the current folder is not played in its place.
TEST(ProgramTest, ChosenPathTheDialogCannotHandBackIsSaid)
{
	SFakeZenity zenity;
	STempFolder folder;
	folder.write("(null)", "assert(io.open('played', 'w')):close()\n");
	const SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, {},
		"DISPLAY=:ryno-test-no-server RYNO_HEADLESS=0 ZENITY_REPLY='(null)'");
	EXPECT_EQ(run.status, 255) << run.output;
	EXPECT_EQ("--info\n--title=Ryno\n--no-markup\n--text=The chosen file cannot be opened: zenity cannot hand back "
	          "its path, which is not UTF-8 text\n",
	          zenity.arguments());
	EXPECT_FALSE(std::filesystem::exists(folder.path / "played"));
}

// A script's MessageBox is the plain sink: a box where one can be shown, in the script's run too,
// and otherwise its text on standard error, the script's report channel.
TEST(ProgramTest, ScriptMessageBoxShowsItsTextOrReportsIt)
{
	STempFolder folder;
	folder.write("box.lua", "ry.MessageBox('hello', 1, true)\n");
	SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, {"box.lua"});
	EXPECT_EQ(run.status, 0) << run.output;
	EXPECT_EQ("hello 1 true\n", run.output);

	SFakeZenity zenity;
	run = runProgramIn(folder.path, RYNO_PROGRAM, {"box.lua"}, "DISPLAY=:ryno-test-no-server RYNO_HEADLESS=0");
	EXPECT_EQ(run.status, 0) << run.output;
	EXPECT_EQ("--info\n--title=Ryno\n--no-markup\n--text=hello 1 true\n", zenity.arguments());
	EXPECT_EQ("", run.output);
}

TEST(ProgramTest, NamedPipeCarriesTheOutputOnlyWithAReader)
{
	STempFolder folder;
	const std::string fifo = folder.file("ryno_engine");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	const std::string environment = "RYNO_PIPE='" + fifo + "'";

	// No reader: the program neither waits nor loses its output.
	SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, {"-namedpipe", "foo.txt"}, environment);
	EXPECT_EQ(run.status, 255);
	EXPECT_NE(run.output.find("File format of 'foo.txt' is not supported"), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("No reader on the pipe"), std::string::npos) << run.output;

	// With a reader, the log goes down the pipe.
	const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
	ASSERT_GE(reader, 0);
	run = runProgramIn(folder.path, RYNO_PROGRAM, {"-namedpipe", "foo.txt"}, environment);
	EXPECT_EQ(run.status, 255);
	EXPECT_EQ(run.output.find("File format of 'foo.txt'"), std::string::npos) << run.output;
	char buffer[512] = {};
	const ssize_t got = read(reader, buffer, sizeof(buffer) - 1);
	close(reader);
	ASSERT_GT(got, 0);
	EXPECT_NE(std::string(buffer).find("File format of 'foo.txt' is not supported"), std::string::npos) << buffer;

	// A plain file where the pipe should be is left alone: the output stays on standard output.
	folder.write("plain", "kept as it was\n");
	run = runProgramIn(folder.path, RYNO_PROGRAM, {"-namedpipe", "foo.txt"}, "RYNO_PIPE='" + folder.file("plain") + "'");
	EXPECT_EQ(run.status, 255);
	EXPECT_NE(run.output.find("File format of 'foo.txt' is not supported"), std::string::npos) << run.output;
	std::ifstream plain(folder.file("plain"));
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plain), std::istreambuf_iterator<char>()), "kept as it was\n");
}

TEST(ProgramTest, ScriptsRunInTheirOwnFolderAndReportTheirErrors)
{
	STempFolder folder;
	folder.write("sub/marker.lua", "local f = assert(io.open('marker.txt', 'w'))\nf:write('here')\nf:close()\n");
	folder.write("sub/syntax.lua", "local x = 1\nx = = 2\n");
	folder.write("sub/fails.lua", "local x = 1\nerror('boom ' .. x)\n");
	folder.write("sub/guard.lua", "ry.Box(1, 2, 3, 4)\n");
	folder.write("sub/empty.lua", "");

	SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, {"sub/marker.lua"});
	EXPECT_EQ(run.status, 0) << run.output;
	EXPECT_TRUE(std::filesystem::exists(folder.path / "sub" / "marker.txt"));
	EXPECT_FALSE(std::filesystem::exists(folder.path / "marker.txt"));

	run = runProgramIn(folder.path, RYNO_PROGRAM, {"sub/syntax.lua"});
	EXPECT_EQ(run.status, 1);
	EXPECT_EQ(run.output.rfind("syntax.lua:2:", 0), 0u) << run.output;

	run = runProgramIn(folder.path, RYNO_PROGRAM, {"sub/fails.lua"});
	EXPECT_EQ(run.status, 1);
	EXPECT_EQ(run.output, "fails.lua:2: boom 1\n");

	run = runProgramIn(folder.path, RYNO_PROGRAM, {"sub/guard.lua"});
	EXPECT_EQ(run.status, 1);
	EXPECT_EQ(run.output, "guard.lua:1: calling 'Box' without Setup first\n");

	run = runProgramIn(folder.path, RYNO_PROGRAM, {"sub/empty.lua"});
	EXPECT_EQ(run.status, 0) << run.output;
}
