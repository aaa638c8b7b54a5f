// File and folder watches on scratch folders, polled for up to 2 s as a viewer polls each frame.
#include "RyIdTable.h"
#include "RyLog.h"
#include "RyWatches.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

void sleepMs(int ms)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int elapsedMs(Clock::time_point since)
{
	return (int)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

//! True once the condition holds, polling for up to 2 s.
bool within2s(const std::function<bool()>& condition)
{
	const Clock::time_point start = Clock::now();
	while (elapsedMs(start) < 2000)
	{
		if (condition())
			return true;
		sleepMs(5);
	}
	return condition();
}

std::string lastError(int* code)
{
	const char* text = ryGetLastError(code);
	return text ? text : "";
}

size_t count(const std::string& text, const std::string& what)
{
	size_t n = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		++n;
	return n;
}

class WatchTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_EQ(0, rySetupWatches());
		ryClearLastError();
		// File times are kept at the kernel's tick: writes must come after the reference.
		sleepMs(15);
	}
	void TearDown() override { ryShutdownWatches(); }

	SRyFileWatch* fileWatch(int id) { return static_cast<SRyFileWatch*>(ryIdTableGet(ryGetFileWatchList(), id)); }
	//! Waits until the worker saw something, so a 0 afterwards is the main thread's filter.
	bool workerSignalled(int id)
	{
		return within2s([&] { return fileWatch(id)->signalled.load() != 0; });
	}
	TempDir dir;
};

TEST_F(WatchTest, AWrittenFileIsReportedOnceAndLatchedUntilReset)
{
	const std::string scene = dir.write("scene.rscn", "first");
	ryMakeFileWatch(scene.c_str(), 0);
	ASSERT_EQ(nullptr, ryGetLastError(0));
	EXPECT_EQ(0, ryFileWatchChanged(0));

	dir.write("scene.rscn", "second");
	dir.write("scene.rscn", "third");
	EXPECT_TRUE(within2s([] { return ryFileWatchChanged(0) == 1; }));
	sleepMs(50);
	EXPECT_EQ(1, ryFileWatchChanged(0));
	EXPECT_EQ(1, ryFileWatchChanged(0));
	ryResetFileWatch(0);
	EXPECT_EQ(0, ryFileWatchChanged(0));

	// A sibling in the same folder wakes the worker, but the file's own time did not move.
	sleepMs(15);
	dir.write("other.txt", "x");
	ASSERT_TRUE(workerSignalled(0));
	EXPECT_EQ(0, ryFileWatchChanged(0));
	EXPECT_EQ(0, fileWatch(0)->signalled.load());

	// Saved by writing a new file and renaming it over the old one.
	sleepMs(15);
	dir.write("scene.rscn.new", "fourth");
	ASSERT_EQ(0, std::rename((dir.str() + "/scene.rscn.new").c_str(), scene.c_str()));
	EXPECT_TRUE(within2s([] { return ryFileWatchChanged(0) == 1; }));
}

TEST_F(WatchTest, AFileThatDoesNotExistYetIsReportedWhenItAppears)
{
	const std::string scene = dir.str() + "/later.rscn";
	ryMakeFileWatch(scene.c_str(), 3);
	ASSERT_EQ(nullptr, ryGetLastError(0));
	EXPECT_EQ(0, fileWatch(3)->reference);
	dir.write("unrelated.txt", "x");
	ASSERT_TRUE(workerSignalled(3));
	EXPECT_EQ(0, ryFileWatchChanged(3));
	dir.write("later.rscn", "now");
	EXPECT_TRUE(within2s([] { return ryFileWatchChanged(3) == 1; }));
}

TEST_F(WatchTest, OpeningWaitsForAWriterToLetGo)
{
	const std::string scene = dir.write("busy.rscn", "content");
	ryMakeFileWatch(scene.c_str(), 1);
	const int writer = ::open(scene.c_str(), O_WRONLY | O_APPEND);
	ASSERT_GE(writer, 0);

	Clock::time_point start = Clock::now();
	EXPECT_EQ(-1, ryOpenFileWatchFile(1, 300));
	const int waited = elapsedMs(start);
	// The upper bounds only tell "gave up near its time" from "waited for something else": they
	// leave room for a loaded machine, where a sleeping thread wakes late.
	EXPECT_GE(waited, 300);
	EXPECT_LT(waited, 1500);

	std::thread closer([writer] {
		sleepMs(200);
		::close(writer);
	});
	start = Clock::now();
	EXPECT_EQ(0, ryOpenFileWatchFile(1, 3000));
	const int opened = elapsedMs(start);
	closer.join();
	EXPECT_GE(opened, 190);
	EXPECT_LT(opened, 2000); // well short of the 3 s it was allowed
	char text[8] = {};
	EXPECT_EQ(7, ::read(fileWatch(1)->openFile, text, sizeof(text)));
	EXPECT_STREQ("content", text);
	EXPECT_EQ(0, ryCloseFileWatchFile(1));
	EXPECT_EQ(-1, fileWatch(1)->openFile);

	// A reader alone does not make the file busy; a missing file never opens.
	const int reader = ::open(scene.c_str(), O_RDONLY);
	EXPECT_EQ(0, ryOpenFileWatchFile(1, 0));
	::close(reader);
	ASSERT_EQ(0, std::remove(scene.c_str()));
	EXPECT_EQ(-1, ryOpenFileWatchFile(1, 20));
}

TEST_F(WatchTest, FolderChangesAreListedTwoLevelsDownAtMostTen)
{
	const std::string root = dir.str() + "/shaders";
	dir.write("shaders/a/b/c/keep", "");
	dir.write("shaders/.x/keep", "");
	dir.write("shaders/old.hlsl", "");
	sleepMs(15);
	ryMakeFolderWatch(root.c_str(), 0);
	ASSERT_EQ(nullptr, ryGetLastError(0));
	EXPECT_EQ(0, ryFolderWatchChanged(0));
	char** names = 0;
	EXPECT_EQ(0, ryGetFolderWatchChanges(0, &names));

	// Three levels down wakes the watch but is not listed; the hidden folder is not walked.
	sleepMs(15);
	dir.write("shaders/a/b/c/deep.hlsl", "x");
	dir.write("shaders/.x/hidden.hlsl", "x");
	ASSERT_TRUE(within2s([] { return ryFolderWatchChanged(0) == 1; }));
	EXPECT_EQ(0, ryGetFolderWatchChanges(0, &names));
	ryResetFolderWatch(0);
	EXPECT_EQ(0, ryFolderWatchChanged(0));

	sleepMs(15);
	const std::set<std::string> expected = { root + "/a/b/two.hlsl", root + "/a/one.hlsl", root + "/.file",
		root + "/top.hlsl" };
	for (const std::string& name : expected)
		dir.write(name.substr(dir.str().size() + 1), "x");
	// A folder made after the watch is watched too.
	dir.write("shaders/new/late.hlsl", "x");
	ASSERT_TRUE(within2s([] { return ryFolderWatchChanged(0) == 1; }));
	std::set<std::string> listed;
	within2s([&] {
		const int n = ryGetFolderWatchChanges(0, &names);
		listed = std::set<std::string>(names, names + n);
		return n == 5;
	});
	std::set<std::string> all = expected;
	all.insert(root + "/new/late.hlsl");
	EXPECT_EQ(all, listed);
	EXPECT_EQ(1, ryFolderWatchChanged(0)); // the caller resets when done

	// Files written in the reset's own clock tick are listed again: let that tick pass.
	sleepMs(15);
	ryResetFolderWatch(0);
	sleepMs(15);
	dir.write("shaders/new/deeper/x.hlsl", "x"); // in a folder that appeared after the watch
	EXPECT_TRUE(within2s([] { return ryFolderWatchChanged(0) == 1; }));
	EXPECT_EQ(1, ryGetFolderWatchChanges(0, &names));
	EXPECT_EQ(root + "/new/deeper/x.hlsl", names[0]);
}

// File times come from the kernel's coarse clock, a tick behind the precise one: a file written
// at once after a reset (a save right after the viewer reloaded) was older than the reset and lost.
TEST_F(WatchTest, AFileWrittenAtOnceAfterAResetIsListed)
{
	ryMakeFolderWatch(dir.str().c_str(), 3);
	char** names = 0;
	for (int i = 0; i < 20; ++i)
	{
		ryResetFolderWatch(3);
		const std::string name = "save" + std::to_string(i) + ".hlsl";
		dir.write(name, "x");
		ASSERT_TRUE(within2s([] { return ryFolderWatchChanged(3) == 1; })) << name;
		const int n = ryGetFolderWatchChanges(3, &names);
		ASSERT_EQ(std::set<std::string>({dir.str() + "/" + name}), std::set<std::string>(names, names + n))
			<< "written at once after reset " << i;
		// The last write is older than the next reset: wait for the coarse clock to pass it.
		sleepMs(25);
	}
}

TEST_F(WatchTest, TwelveChangedFilesGiveTenNamesAndTwoWarnings)
{
	ryMakeFolderWatch(dir.str().c_str(), 4);
	sleepMs(15);
	for (int i = 0; i < 12; ++i)
		dir.write("f" + std::to_string(i) + ".hlsl", "x");
	ASSERT_TRUE(within2s([] { return ryFolderWatchChanged(4) == 1; }));
	char** names = 0;
	::testing::internal::CaptureStdout();
	const int n = ryGetFolderWatchChanges(4, &names);
	const std::string log = ::testing::internal::GetCapturedStdout();
	EXPECT_EQ(10, n);
	EXPECT_EQ(2u, count(log, "WARN : ryGetFolderWatchChanges too much changes\n"));
	std::set<std::string> distinct(names, names + n);
	EXPECT_EQ(10u, distinct.size());
	for (const std::string& name : distinct)
		EXPECT_EQ(dir.str() + "/f", name.substr(0, dir.str().size() + 2));
}

TEST_F(WatchTest, WalkingMatchesThePatternAndVisitsSubFoldersFirst)
{
	dir.write("a.hlsl", "");
	dir.write("b.txt", "");
	dir.write("sub/c.hlsl", "");
	dir.write(".hid/d.hlsl", "");
	std::vector<std::string> seen;
	ryWalkFolder(dir.str().c_str(), "*.hlsl", 1,
		[](const char* path, const struct stat*, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(path); },
		&seen);
	const std::vector<std::string> expected = { dir.str() + "/sub/c.hlsl", dir.str() + "/a.hlsl" };
	EXPECT_EQ(expected, seen);
}

TEST_F(WatchTest, MakersRefuseWithTheirMessageAndLeaveTheIdFree)
{
	const std::string file = dir.write("f.txt", "");
	ryMakeFileWatch(file.c_str(), 7);
	ryMakeFolderWatch(dir.str().c_str(), 7);
	const std::string tooLong = dir.str() + "/" + std::string(PATH_MAX, 'n');
	const std::string missing = dir.str() + "/missing";
	const struct
	{
		std::function<void()> make;
		std::string message;
		int code;
		bool fileKind;
		int id;
	} rows[] = {
		{ [&] { ryMakeFileWatch(file.c_str(), 100); }, "invalid FileWatch ID 100 : invalid ID 100 greater or equals than 100", 2, true, -1 },
		{ [&] { ryMakeFolderWatch(dir.str().c_str(), 100); }, "invalid FileWatch ID 100 : invalid ID 100 greater or equals than 100", 2, false, -1 },
		{ [&] { ryMakeFileWatch(file.c_str(), 7); }, "invalid FileWatch ID 7 : id 7 already exist", 2, true, -1 },
		{ [&] { ryMakeFolderWatch(dir.str().c_str(), 7); }, "invalid FileWatch ID 7 : id 7 already exist", 2, false, -1 },
		{ [&] { ryMakeFileWatch((missing + "/f.txt").c_str(), 8); },
			"Cannot create change notification handle\nFile: '" + missing + "/f.txt'\nSystem reports: No such file or directory", 1, true, 8 },
		{ [&] { ryMakeFolderWatch(missing.c_str(), 8); },
			"Cannot create change notification handle\nFile: '" + missing + "'\nSystem reports: No such file or directory", 1, false, 8 },
		{ [&] { ryMakeFolderWatch(file.c_str(), 8); },
			"Cannot create change notification handle\nFile: '" + file + "'\nSystem reports: Not a directory", 1, false, 8 },
		// The message keeps its first 1023 characters only.
		{ [&] { ryMakeFolderWatch(tooLong.c_str(), 8); },
			("Cannot create change notification handle\nFile: '" + tooLong).substr(0, 1023), 1, false, 8 },
	};
	for (const auto& row : rows)
	{
		ryClearLastError();
		row.make();
		int code = 0;
		EXPECT_EQ(row.message, lastError(&code).substr(0, 2000));
		EXPECT_EQ(row.code, code);
		if (row.id >= 0)
		{
			EXPECT_EQ(nullptr, ryIdTableGet(row.fileKind ? ryGetFileWatchList() : ryGetFolderWatchList(), row.id));
		}
	}
	// The refused ID is free for a watch that works.
	ryClearLastError();
	ryMakeFolderWatch(dir.str().c_str(), 8);
	ryMakeFileWatch(file.c_str(), 8);
	EXPECT_EQ(nullptr, ryGetLastError(0));
}

TEST_F(WatchTest, OperationsOnFreeIdsSetTheError)
{
	char** names = 0;
	const struct { std::function<int()> call; int result; const char* kind; } rows[] = {
		{ [] { return ryFileWatchChanged(5); }, 0, "FileWatch" },
		{ [] { return ryOpenFileWatchFile(5, 0); }, -1, "FileWatch" },
		{ [] { return ryCloseFileWatchFile(5); }, -1, "FileWatch" },
		{ [] { ryResetFileWatch(5); return 0; }, 0, "FileWatch" },
		{ [] { return ryFolderWatchChanged(5); }, 0, "FolderWatch" },
		{ [&] { return ryGetFolderWatchChanges(5, &names); }, 0, "FolderWatch" },
		{ [] { ryResetFolderWatch(5); return 0; }, 0, "FolderWatch" },
	};
	for (const auto& row : rows)
	{
		ryClearLastError();
		EXPECT_EQ(row.result, row.call());
		int code = 0;
		EXPECT_EQ(std::string(row.kind) + " ID 5 does not exist. id 5 does not exist", lastError(&code));
		EXPECT_EQ(1, code);
	}
}

TEST_F(WatchTest, AWatchedFolderThatGoesAwayEndsItsWorkerWithAnError)
{
	dir.write("gone/sub/f", "");
	const std::string gone = dir.str() + "/gone";
	ryMakeFolderWatch(gone.c_str(), 2);
	::testing::internal::CaptureStdout();
	std::filesystem::remove_all(gone);
	sleepMs(800); // the worker's report cannot be polled for while the output is captured
	const std::string log = ::testing::internal::GetCapturedStdout();
	EXPECT_EQ(1u, count(log, "ERROR : Cannot detect changes in folder\nFile: '" + gone + "'\nSystem reports: "));
	ryShutdownWatches(); // the ended worker is joined at once
	EXPECT_EQ(nullptr, ryGetFolderWatchList());
}

TEST(FileErrorBox, ShowsTheTextTheFileAndTheSystemsReason)
{
	// Headless, the box's text becomes the ERROR line.
	::testing::internal::CaptureStdout();
	errno = EACCES;
	ryShowFileError("Cannot open", "/some/file.txt");
	const std::string log = ::testing::internal::GetCapturedStdout();
	EXPECT_EQ("ERROR : Cannot open\nFile: '/some/file.txt'\nSystem reports: Permission denied\n", log.substr(0, log.find("\n\n") + 1));
	EXPECT_EQ(nullptr, ryGetLastError(0)) << "a box is not the pending error";
}

TEST(WatchesAtExit, AProcessWithWatchesExitsAtOnce)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const Clock::time_point start = Clock::now();
	// Folders that outlive the child, which cannot clean up after itself.
	EXPECT_EXIT(
		{
			ryMakeFileWatch("/tmp/ryno-watch-exit-test-none", 0);
			ryMakeFolderWatch(RYNO_TEST_DATA "/core", 0);
			ryMakeFolderWatch(RYNO_TEST_DATA, 1);
			std::exit(ryGetLastError(0) ? 3 : 0);
		},
		::testing::ExitedWithCode(0), "");
	// A worker that held the exit up would hold it for good; the bound leaves room for the
	// re-executed test program to start on a loaded machine.
	EXPECT_LT(elapsedMs(start), 5000);
}
} // namespace
