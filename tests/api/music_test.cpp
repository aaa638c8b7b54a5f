// The music commands over the registry: playback on the dummy driver's clock, volume, bad
// inputs with their messages, and the temporary copies, which have no name on disk and never
// outlive their musics.
#include "CRyMp3Player.h"
#include "MusicTestSupport.h"
#include "RyFile.h"
#include "RyIdTable.h"
#include "RyLog.h"
#include "RyMusic.h"
#include "RyMusicTempFiles.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

int elapsedMs(Clock::time_point since)
{
	return (int)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

void sleepMs(int ms)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string lastError(int* code)
{
	const char* text = ryGetLastError(code);
	return text ? text : "";
}

//! Slots of the process's table that hold a copy.
int usedSlots()
{
	int used = 0;
	for (int i = 0; i < RY_MUSIC_TEMP_FILE_SLOTS; ++i)
		used += ryGetMusicTempDescriptor(ryGetMusicTempFiles(), i) >= 0 ? 1 : 0;
	return used;
}

//! The whole file open under the descriptor; empty when it cannot be read.
std::string bytesOf(int fd)
{
	struct stat info;
	if (fd < 0 || fstat(fd, &info) != 0)
		return std::string();
	std::string bytes((size_t)info.st_size, '\0');
	return pread(fd, &bytes[0], bytes.size(), 0) == (ssize_t)bytes.size() ? bytes : std::string();
}

std::string bytesOfSlot(int index)
{
	return bytesOf(ryGetMusicTempDescriptor(ryGetMusicTempFiles(), index));
}

class MusicTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		rfile_setup_stdio();
		ASSERT_EQ(0, rySetupMusic());
		ryClearLastError();
	}
	void TearDown() override
	{
		ryShutdownMusic();
		EXPECT_EQ(0, usedSlots());
		EXPECT_TRUE(tmp.leftovers().empty());
	}
	CRyMp3Player* player(int id)
	{
		SRyMusic* music = static_cast<SRyMusic*>(ryIdTableGet(ryGetMusicList(), id));
		return music ? music->player : 0;
	}
	TempFolderAsTmpdir tmp;
};

// The device buffer is 1024 frames (23 ms). The dummy driver paces itself by sleeping one
// buffer per callback and never catches up, so on a busy machine it falls behind the wall clock
// by some milliseconds per tenth of a second: the bound is one buffer plus that slack.
const int kClockSlackMs = 23 + 60;

TEST_F(MusicTest, PositionFollowsTheDeviceClockPausesAndStaysAtTheEnd)
{
	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 3));
	EXPECT_EQ(0, ryGetMusicPosition(3));

	const Clock::time_point start = Clock::now();
	ASSERT_EQ(0, ryPlayMusic(3));
	for (int i = 0; i < 5; ++i)
	{
		sleepMs(100);
		const int position = ryGetMusicPosition(3);
		const int elapsed = elapsedMs(start);
		EXPECT_NEAR(elapsed, position, kClockSlackMs) << "after " << elapsed << " ms";
	}

	ASSERT_EQ(0, ryPauseMusic(3));
	const int paused = ryGetMusicPosition(3);
	sleepMs(150);
	EXPECT_EQ(paused, ryGetMusicPosition(3));

	// The viewer seeks while paused and reads the position back.
	ASSERT_EQ(0, rySetMusicPosition(3, 1500));
	EXPECT_EQ(1500, ryGetMusicPosition(3));
	sleepMs(50);
	EXPECT_EQ(1500, ryGetMusicPosition(3));

	// Stop keeps the position: play continues from it.
	ASSERT_EQ(0, ryStopMusic(3));
	EXPECT_EQ(1500, ryGetMusicPosition(3));
	const Clock::time_point resumed = Clock::now();
	ASSERT_EQ(0, ryPlayMusic(3));
	sleepMs(200);
	EXPECT_NEAR(1500 + elapsedMs(resumed), ryGetMusicPosition(3), kClockSlackMs);

	// The rest is 300 ms: at the end the position stays at the length.
	sleepMs(400);
	EXPECT_EQ(2000, ryGetMusicPosition(3));
	sleepMs(100);
	EXPECT_EQ(2000, ryGetMusicPosition(3));

	// Resume after pause only runs on; play after pause stops and runs.
	ASSERT_EQ(0, rySetMusicPosition(3, 200));
	ASSERT_EQ(0, ryPauseMusic(3));
	ASSERT_EQ(0, ryResumeMusic(3));
	sleepMs(100);
	EXPECT_GT(ryGetMusicPosition(3), 200);
	ASSERT_EQ(0, ryPauseMusic(3));
	const int before = ryGetMusicPosition(3);
	ASSERT_EQ(0, ryPlayMusic(3));
	sleepMs(100);
	EXPECT_GT(ryGetMusicPosition(3), before);
}

TEST_F(MusicTest, VolumeInPercentMapsToHundredthsOfADecibel)
{
	const struct { float percent; int volume; } rows[] = {
		{ 100, 0 }, { 50, -602 }, { 0, -10000 }, { -5, -10000 }, { 150, 0 }, { 25, -1204 },
	};
	for (const auto& row : rows)
		EXPECT_EQ(row.volume, ryMusicPercentToVolume(row.percent)) << row.percent << " %";

	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 0));
	EXPECT_EQ(100, ryMusicVolume(0));
	for (const auto& row : rows)
	{
		rySetMusicVolume(0, row.percent);
		EXPECT_EQ(row.volume, player(0)->getVolume()) << row.percent << " %";
	}
	rySetMusicVolume(0, 50);
	EXPECT_EQ(50, ryMusicVolume(0));
	rySetMusicVolume(0, 0);
	EXPECT_EQ(0, ryMusicVolume(0));
}

TEST_F(MusicTest, CommandsOnFreeIdsSetTheErrorAndDoNothing)
{
	const struct { int id; const char* tableText; } ids[] = {
		{ -1, "invalid negative ID -1" }, { 50, "invalid ID 50 greater or equals than 50" }, { 7, "id 7 does not exist" },
	};
	for (const auto& row : ids)
	{
		SCOPED_TRACE(row.id);
		const std::string expected = "Music ID " + std::to_string(row.id) + " does not exist. " + row.tableText;
		const std::function<int()> calls[] = {
			[&] { return ryPlayMusic(row.id); }, [&] { return ryResumeMusic(row.id); },
			[&] { return ryPauseMusic(row.id); }, [&] { return ryStopMusic(row.id); },
			[&] { return ryGetMusicPosition(row.id); }, [&] { return rySetMusicPosition(row.id, 10); },
		};
		for (const auto& call : calls)
		{
			ryClearLastError();
			EXPECT_EQ(-1, call());
			int code = 0;
			EXPECT_EQ(expected, lastError(&code));
			EXPECT_EQ(1, code);
		}
		ryClearLastError();
		EXPECT_EQ(0, ryMusicVolume(row.id));
		EXPECT_EQ(expected, lastError(0));
		ryClearLastError();
		rySetMusicVolume(row.id, 50);
		EXPECT_EQ(expected, lastError(0));

		ryClearLastError();
		EXPECT_EQ(-1, ryDeleteMusic(row.id));
		EXPECT_EQ(0, ryMusicExist(row.id));
		EXPECT_EQ(nullptr, ryGetLastError(0)); // both silent
	}
}

TEST_F(MusicTest, BadFilesAreRefusedWithTheirMessageAndLeaveNoCopy)
{
	const std::string tone = readFileBytes(RYNO_TONE_MP3);
	std::string random(20000, 0);
	uint32_t seed = 12345;
	for (char& c : random)
		c = (char)((seed = seed * 1664525u + 1013904223u) >> 24);
	// An ID3v2 tag (version 3, 100 bytes of frames) and nothing after it.
	std::string id3("ID3\x03\x00\x00\x00\x00\x00\x64", 10);
	id3 += "TIT2" + std::string("\x00\x00\x00\x05\x00\x00", 6) + std::string("\x00tone", 5);
	id3.resize(110, '\0');

	const struct { const char* name; std::string bytes; int code; const char* message; } rows[] = {
		{ "empty.mp3", "", -1, "Failed to load mp3" },
		{ "notes.mp3", "these are not the frames you are looking for\n", -1, "Failed to load mp3" },
		{ "noise.mp3", random, -1, "Failed to load mp3" },
		{ "tag.mp3", id3, -1, "Failed to load mp3" },
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.name);
		const std::string path = tmp.write(std::string("in/") + row.name, row.bytes);
		ryClearLastError();
		EXPECT_EQ(-1, ryLoadMusic(path.c_str(), 4));
		int code = 0;
		EXPECT_EQ(row.message, lastError(&code));
		EXPECT_EQ(row.code, code);
		EXPECT_EQ(0, ryMusicExist(4));
		EXPECT_EQ(0, usedSlots());
	}

	const std::string missing = tmp.str() + "/in/missing.mp3";
	EXPECT_EQ(-1, ryLoadMusic(missing.c_str(), 4));
	int code = 0;
	EXPECT_EQ("LoadMusic ID 4 : Cannot load file '" + missing + "'", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_EQ(0, ryMusicExist(4));

	// Out of range IDs are refused before anything is read.
	for (int id : { -1, 50 })
	{
		EXPECT_EQ(-1, ryLoadMusic(RYNO_TONE_MP3, id));
		EXPECT_EQ(std::string("invalid Music ID ") + std::to_string(id) + " : " + ryIdTableGetError(), lastError(&code));
		EXPECT_EQ(2, code);
	}
	EXPECT_EQ(0, usedSlots());
}

TEST_F(MusicTest, LoadingOverAUsedIdLeavesTheFirstMusicPlaying)
{
	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 1));
	ASSERT_EQ(0, ryPlayMusic(1));
	int code = 0;
	EXPECT_EQ(-1, ryLoadMusic(RYNO_TONE_MP3, 1));
	EXPECT_EQ("invalid Music ID 1 : id 1 already exist", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_EQ(1, usedSlots());
	const int position = ryGetMusicPosition(1);
	sleepMs(100);
	EXPECT_GT(ryGetMusicPosition(1), position);
}

TEST_F(MusicTest, CopiesHaveNoNameAndGoWithTheirMusic)
{
	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 1));
	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 2));
	EXPECT_EQ(2, usedSlots());
	EXPECT_TRUE(tmp.leftovers().empty());
	const int first = ryGetMusicTempDescriptor(ryGetMusicTempFiles(), 0);
	const int second = ryGetMusicTempDescriptor(ryGetMusicTempFiles(), 1);
	ASSERT_GE(first, 0);
	ASSERT_GE(second, 0);
	EXPECT_NE(first, second);
	EXPECT_EQ(readFileBytes(RYNO_TONE_MP3), bytesOf(first));
	// A file of the temp folder's file system (not memory), with no name, that only its owner
	// may read and that children started by the program do not get.
	struct stat copy, folder;
	ASSERT_EQ(0, fstat(first, &copy));
	ASSERT_EQ(0, stat(tmp.tempFolder().c_str(), &folder));
	EXPECT_TRUE(S_ISREG(copy.st_mode));
	EXPECT_EQ(folder.st_dev, copy.st_dev);
	EXPECT_EQ(0u, (unsigned)copy.st_nlink);
	EXPECT_EQ(0600u, (unsigned)copy.st_mode & 0777u);
	EXPECT_EQ(FD_CLOEXEC, fcntl(first, F_GETFD) & FD_CLOEXEC);

	// The music's end closes its copy and frees its slot; the other music keeps its own.
	ASSERT_EQ(0, ryDeleteMusic(1));
	EXPECT_EQ(-1, ryGetMusicTempDescriptor(ryGetMusicTempFiles(), 0));
	struct stat after;
	EXPECT_TRUE(fstat(first, &after) != 0 || after.st_ino != copy.st_ino) << "the copy is still open";
	EXPECT_EQ(second, ryGetMusicTempDescriptor(ryGetMusicTempFiles(), 1));

	// A '.' in a folder name and no extension: the music loads, into the freed slot.
	const std::string tone = readFileBytes(RYNO_TONE_MP3);
	tmp.write("music.v2/track", tone);
	tmp.write("work/keep", "");
	rfile_set_dir((tmp.str() + "/work/").c_str());
	ASSERT_EQ(0, ryLoadMusic("../music.v2/track", 5));
	rfile_set_dir("");
	EXPECT_EQ(tone, bytesOfSlot(0));
	EXPECT_TRUE(tmp.leftovers().empty());

	ryShutdownMusic();
	EXPECT_EQ(0, usedSlots());
	EXPECT_EQ(nullptr, ryGetMusicList());
}

TEST(MusicTempFiles, BothWaysMakeANamelessPrivateFileInTheFolder)
{
	// O_TMPFILE, and the unique name removed at once that file systems without it get.
	TempFolderAsTmpdir tmp;
	struct stat folder;
	ASSERT_EQ(0, stat(tmp.tempFolder().c_str(), &folder));
	for (bool tmpfile : { true, false })
	{
		SCOPED_TRACE(tmpfile ? "O_TMPFILE" : "removed at once");
		const int fd = ryCreateNamelessFile(tmp.tempFolder().c_str(), tmpfile);
		ASSERT_GE(fd, 0);
		EXPECT_TRUE(tmp.leftovers().empty());
		struct stat file;
		ASSERT_EQ(0, fstat(fd, &file));
		EXPECT_EQ(folder.st_dev, file.st_dev);
		EXPECT_EQ(0u, (unsigned)file.st_nlink);
		EXPECT_EQ(0600u, (unsigned)file.st_mode & 0777u);
		EXPECT_EQ(FD_CLOEXEC, fcntl(fd, F_GETFD) & FD_CLOEXEC);
		ASSERT_EQ(5, write(fd, "bytes", 5));
		EXPECT_EQ("bytes", bytesOf(fd));
		close(fd);
		EXPECT_EQ(-1, ryCreateNamelessFile((tmp.tempFolder() + "/missing").c_str(), tmpfile));
	}
	EXPECT_TRUE(tmp.leftovers().empty());
}

//! The folder a nameless copy was made in, as the kernel names an open file with no name.
std::string folderOfCopy(int fd)
{
	std::error_code error;
	const std::filesystem::path link = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
	return error ? std::string() : link.parent_path().string();
}

// A $TMPDIR whose folder takes no file costs the music nothing: the copy goes to the system's temp
// folder, which a warning naming $TMPDIR's folder says once. Where neither folder takes one, the
// error names each folder and why.
TEST(MusicTempFiles, ATempFolderThatTakesNoCopyFallsBackOrSaysWhy)
{
	TempFolderAsTmpdir tmp;
	const std::string plainFile = tmp.write("plain", "");
	const std::string missing = tmp.str() + "/missing";
	const std::string system = tmp.tempFolder();

	// Through the music's own path, twice: one warning.
	setenv("TMPDIR", missing.c_str(), 1);
	SRyMusicTempFiles table = {};
	::testing::internal::CaptureStdout();
	const int first = ryWriteMusicTempFile(&table, "x", 1);
	const int second = ryWriteMusicTempFile(&table, "y", 1);
	const std::string said = ::testing::internal::GetCapturedStdout();
	EXPECT_EQ(0, first);
	EXPECT_EQ(1, second);
	EXPECT_EQ("/tmp", folderOfCopy(ryGetMusicTempDescriptor(&table, 0)));
	const std::string warning = "WARN : The temp folder '" + missing
		+ "' ($TMPDIR) takes no file (No such file or directory): music copies go to '/tmp'\n";
	EXPECT_EQ(0u, said.find(warning)) << said;
	EXPECT_EQ(std::string::npos, said.find("WARN", warning.size())) << said;
	ryDeleteAllMusicTempFiles(&table);

	const struct
	{
		const char* name;
		std::string tmpdir, system;
		bool made;
		std::string reason;
	} rows[] = {
		{ "missing folder", missing, system, true, "" },
		{ "a file, not a folder", plainFile, system, true, "" },
		{ "path too long", "/" + std::string(PATH_MAX, 'a'), system, true, "" },
		{ "neither folder", missing, missing + "2", false,
			"GetTempFileName failed: neither '" + missing + "' ($TMPDIR: No such file or directory) nor '" + missing
				+ "2' (No such file or directory) takes a file" },
		{ "no TMPDIR, the system's folder a file", "", plainFile, false,
			"GetTempFileName failed: '" + plainFile + "' takes no file (Not a directory)" },
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.name);
		std::string reason;
		const int fd = ryCreateMusicCopyFile(row.tmpdir.c_str(), row.system.c_str(), reason);
		EXPECT_EQ(row.reason, reason);
		if (!row.made)
		{
			EXPECT_EQ(-1, fd);
			continue;
		}
		ASSERT_GE(fd, 0);
		EXPECT_EQ(system, folderOfCopy(fd));
		close(fd);
	}
	EXPECT_TRUE(tmp.leftovers().empty());
}

TEST_F(MusicTest, AMusicInsideAMountedArchiveLoads)
{
	const std::string tone = readFileBytes(RYNO_TONE_MP3);
	const std::string archive = tmp.str() + "/pack.zip";
	ASSERT_TRUE(writeZip(archive, { { "music/tone.mp3", tone } }));
	irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	device->getLogger()->setLogLevel(irr::ELL_NONE);
	ASSERT_TRUE(device->getFileSystem()->addFileArchive(archive.c_str()));
	ASSERT_FALSE(std::filesystem::exists(tmp.str() + "/music/tone.mp3"));
	rfile_setup_irrstd(device->getFileSystem());

	EXPECT_EQ(0, ryLoadMusic("music/tone.mp3", 2));
	rfile_setup_stdio();
	device->drop();
	ASSERT_NE(nullptr, player(2));
	EXPECT_EQ(2 * RY_TONE_RATE, player(2)->getLengthFrames());
	EXPECT_EQ(tone, bytesOfSlot(0));
}

TEST_F(MusicTest, TheHundredAndFirstCopyIsRefused)
{
	SRyMusicTempFiles* files = ryGetMusicTempFiles();
	for (int i = 0; i < RY_MUSIC_TEMP_FILE_SLOTS; ++i)
		ASSERT_EQ(i, ryWriteMusicTempFile(files, "x", 1));
	int code = 0;
	::testing::internal::CaptureStdout();
	EXPECT_EQ(-1, ryLoadMusic(RYNO_TONE_MP3, 9));
	const std::string output = ::testing::internal::GetCapturedStdout();
	EXPECT_EQ(0u, output.find("ERROR : no free temporary file slot\n")) << output;
	EXPECT_EQ(std::string("LoadMusic ID 9 : Cannot load file '") + RYNO_TONE_MP3 + "'", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_EQ(0, ryMusicExist(9));
	EXPECT_EQ(RY_MUSIC_TEMP_FILE_SLOTS, usedSlots());
	EXPECT_TRUE(tmp.leftovers().empty());
	ryDeleteMusicTempFile(files, 42);
	EXPECT_EQ(-1, ryGetMusicTempDescriptor(files, 42));
	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 9));
	EXPECT_EQ(readFileBytes(RYNO_TONE_MP3), bytesOfSlot(42));
	ryShutdownMusic();
	ryDeleteAllMusicTempFiles(files);
}

TEST(MusicWithoutSetup, CallsBeforeSetupAreRefused)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	TempFolderAsTmpdir tmp;
	ASSERT_EQ(nullptr, ryGetMusicList());
	int code = 0;
	EXPECT_EQ(-1, ryLoadMusic(RYNO_TONE_MP3, 1));
	EXPECT_EQ("invalid Music ID 1 : no table for ID 1", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_EQ(-1, ryPlayMusic(1));
	EXPECT_EQ("Music ID 1 does not exist. no table for ID 1", lastError(&code));
	EXPECT_EQ(1, code);
	EXPECT_EQ(0, ryMusicExist(1));
	EXPECT_EQ(-1, ryDeleteMusic(1));
	EXPECT_EQ(0, usedSlots());
	ryShutdownMusic(); // harmless without a registry
	EXPECT_EQ(0, rySetupMusic());
	EXPECT_EQ(0, rySetupMusic()); // again: the same registry
	EXPECT_NE(nullptr, ryGetMusicList());
	ryShutdownMusic();
}

//! 0 when two players come up on an audio driver that opens no device, the clock runs, one
//! WARN line told about it and nothing else was printed on stderr. alsaConfig, when given, is
//! the configuration ALSA reads instead of the system's.
int playWithoutSoundDevice(const char* driver, const char* alsaConfig)
{
	setenv("SDL_AUDIODRIVER", driver, 1);
	if (alsaConfig)
		setenv("ALSA_CONFIG_PATH", alsaConfig, 1);
	::testing::internal::CaptureStdout();
	::testing::internal::CaptureStderr();
	std::unique_ptr<CRyMp3Player> first(new CRyMp3Player), second(new CRyMp3Player);
	const bool opened = first->isUsable() && second->isUsable() && first->open(RYNO_TONE_MP3) == 0;
	first->run();
	sleepMs(200);
	const bool clockRuns = first->getPosition() > 100;
	const std::string errors = ::testing::internal::GetCapturedStderr();
	const std::string log = ::testing::internal::GetCapturedStdout();
	size_t warnings = 0;
	for (size_t at = log.find("WARN : No sound device"); at != std::string::npos; at = log.find("WARN : No sound device", at + 1))
		++warnings;
	if (!errors.empty())
		std::fprintf(stderr, "printed on stderr:\n%s", errors.c_str());
	return opened && clockRuns && warnings == 1 && errors.empty() ? 0 : 1;
}

TEST(MusicWithoutSoundDevice, TheDummyDriverTakesOverWithOneWarning)
{
	// In a child process: the driver choice is SDL's process-wide state. ALSA with a
	// configuration that knows no device prints its reasons itself unless told not to.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TempDir folder;
	const std::string emptyConfig = folder.write("asound.conf", "");
	EXPECT_EXIT(std::exit(playWithoutSoundDevice("no-such-driver", nullptr)), ::testing::ExitedWithCode(0), "");
	EXPECT_EXIT(std::exit(playWithoutSoundDevice("alsa", emptyConfig.c_str())), ::testing::ExitedWithCode(0), "");
}

//! In a child process: loads two musics, plays the first, then ends as told.
[[noreturn]] void playTwoMusicsAndEnd(const char* tempFolder, bool kill)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	setenv("TMPDIR", tempFolder, 1);
	rfile_setup_stdio();
	if (rySetupMusic() != 0 || ryLoadMusic(RYNO_TONE_MP3, 1) != 0 || ryLoadMusic(RYNO_TONE_MP3, 2) != 0)
		std::exit(3);
	ryPlayMusic(1);
	if (ryGetMusicTempDescriptor(ryGetMusicTempFiles(), 1) < 0)
		std::exit(4);
	if (kill)
		raise(SIGKILL);
	std::exit(0);
}

TEST(MusicAtExit, APlayingMusicsCopyIsGoneAfterExitAndAfterSigkill)
{
	// The child process runs this test again from the start: it finds the folder through the
	// environment instead of making its own.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const char* const kFolderVariable = "RYNO_MUSIC_EXIT_TEST_DIR";
	const bool child = std::getenv(kFolderVariable) != 0;
	std::unique_ptr<TempFolderAsTmpdir> tmp;
	if (!child)
	{
		tmp.reset(new TempFolderAsTmpdir);
		setenv(kFolderVariable, tmp->tempFolder().c_str(), 1);
	}
	EXPECT_EXIT(playTwoMusicsAndEnd(std::getenv(kFolderVariable), false), ::testing::ExitedWithCode(0), "");
	// The child passes here on its way to the second case, without a folder of its own.
	const std::vector<std::string> afterExit = tmp ? tmp->leftovers() : std::vector<std::string>();
	// A killed player cleans up nothing itself: its copies must have had no name.
	EXPECT_EXIT(playTwoMusicsAndEnd(std::getenv(kFolderVariable), true), ::testing::KilledBySignal(SIGKILL), "");
	unsetenv(kFolderVariable);
	ASSERT_TRUE(tmp);
	EXPECT_EQ(std::vector<std::string>(), afterExit);
	EXPECT_EQ(std::vector<std::string>(), tmp->leftovers());
}
} // namespace
