// The music commands over the registry: playback on the dummy driver's clock, volume, bad
// inputs with their messages, and the temporary copies, which never outlive their musics.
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
#include <functional>
#include <memory>
#include <cstdlib>
#include <thread>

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
		EXPECT_TRUE(tmp.copies().empty());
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
		EXPECT_TRUE(tmp.copies().empty());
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
	EXPECT_TRUE(tmp.copies().empty());
}

TEST_F(MusicTest, LoadingOverAUsedIdLeavesTheFirstMusicPlaying)
{
	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 1));
	ASSERT_EQ(0, ryPlayMusic(1));
	int code = 0;
	EXPECT_EQ(-1, ryLoadMusic(RYNO_TONE_MP3, 1));
	EXPECT_EQ("invalid Music ID 1 : id 1 already exist", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_EQ(1u, tmp.copies().size());
	const int position = ryGetMusicPosition(1);
	sleepMs(100);
	EXPECT_GT(ryGetMusicPosition(1), position);
}

TEST_F(MusicTest, CopiesAreNamedBySlotAndExtensionAndGoWithTheirMusic)
{
	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 1));
	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 2));
	std::vector<std::string> copies = tmp.copies();
	ASSERT_EQ(2u, copies.size());
	const std::string first = ryGetMusicTempFile(ryGetMusicTempFiles(), 0);
	const std::string second = ryGetMusicTempFile(ryGetMusicTempFiles(), 1);
	EXPECT_EQ(tmp.str() + "/", first.substr(0, tmp.str().size() + 1));
	EXPECT_EQ("_0.mp3", first.substr(first.size() - 6));
	EXPECT_EQ("_1.mp3", second.substr(second.size() - 6));
	EXPECT_EQ(readFileBytes(RYNO_TONE_MP3), readFileBytes(first));
	EXPECT_EQ(0600u, (unsigned)std::filesystem::status(first).permissions() & 0777u);

	ASSERT_EQ(0, ryDeleteMusic(1));
	EXPECT_FALSE(std::filesystem::exists(first));
	EXPECT_TRUE(std::filesystem::exists(second));

	// A '.' in a folder name is no extension: "../music.v2/track" must not put a '/' into the
	// copy's name.
	const std::string tone = readFileBytes(RYNO_TONE_MP3);
	tmp.write("music.v2/track", tone);
	tmp.write("work/keep", "");
	rfile_set_dir((tmp.str() + "/work/").c_str());
	ASSERT_EQ(0, ryLoadMusic("../music.v2/track", 5));
	const std::string plain = ryGetMusicTempFile(ryGetMusicTempFiles(), 0);
	EXPECT_EQ("_0.tmp", plain.substr(plain.size() - 6));
	EXPECT_EQ(tmp.str(), std::filesystem::path(plain).parent_path().string());
	rfile_set_dir("");

	const struct { const char* name; const char* extension; } names[] = {
		{ "a/b.MP3", "MP3" }, { "track", "tmp" }, { "x.v2/track", "tmp" }, { "dir\\y.ogg", "ogg" },
		{ "trailing.", "tmp" }, { "odd.m p3", "tmp" }, { "very.longextensionnamehere", "tmp" },
	};
	for (const auto& row : names)
	{
		char buffer[32];
		EXPECT_STREQ(row.extension, ryMusicTempExtension(row.name, buffer, sizeof(buffer))) << row.name;
	}
	ryShutdownMusic();
	EXPECT_TRUE(tmp.copies().empty());
	EXPECT_EQ(nullptr, ryGetMusicList());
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
	EXPECT_EQ(tone, readFileBytes(ryGetMusicTempFile(ryGetMusicTempFiles(), 0)));
}

TEST_F(MusicTest, TheHundredAndFirstCopyIsRefused)
{
	SRyMusicTempFiles* files = ryGetMusicTempFiles();
	for (int i = 0; i < RY_MUSIC_TEMP_FILE_SLOTS; ++i)
		ASSERT_EQ(i, ryWriteMusicTempFile(files, "x", 1, "bin"));
	int code = 0;
	EXPECT_EQ(-1, ryLoadMusic(RYNO_TONE_MP3, 9));
	EXPECT_EQ(std::string("LoadMusic ID 9 : Cannot load file '") + RYNO_TONE_MP3 + "'", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_EQ(0, ryMusicExist(9));
	EXPECT_EQ(RY_MUSIC_TEMP_FILE_SLOTS, (int)tmp.copies().size());
	ryDeleteMusicTempFile(files, 42);
	ASSERT_EQ(0, ryLoadMusic(RYNO_TONE_MP3, 9));
	EXPECT_EQ("_42.mp3", std::string(ryGetMusicTempFile(files, 42)).substr(std::string(ryGetMusicTempFile(files, 42)).size() - 7));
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
	EXPECT_TRUE(tmp.copies().empty());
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

TEST(MusicAtExit, APlayingMusicsCopyIsGoneAfterExit)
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
		setenv(kFolderVariable, tmp->str().c_str(), 1);
	}
	EXPECT_EXIT(
		{
			setenv("SDL_AUDIODRIVER", "dummy", 1);
			setenv("TMPDIR", std::getenv(kFolderVariable), 1);
			rfile_setup_stdio();
			if (rySetupMusic() != 0 || ryLoadMusic(RYNO_TONE_MP3, 1) != 0 || ryLoadMusic(RYNO_TONE_MP3, 2) != 0)
				std::exit(3);
			ryPlayMusic(1);
			std::exit(ryGetMusicTempFile(ryGetMusicTempFiles(), 1) ? 0 : 4);
		},
		::testing::ExitedWithCode(0), "");
	unsetenv(kFolderVariable);
	ASSERT_TRUE(tmp);
	EXPECT_TRUE(tmp->copies().empty());
}
} // namespace
