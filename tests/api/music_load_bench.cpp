// Loading a ten-minute music (read, copied, scanned) beside decoding the same file whole, in
// the same run: loading must take at most a tenth of the decode, or the viewers' start waits
// on the music.
#include "CRyMp3Player.h"
#include "MusicTestSupport.h"
#include "RyFile.h"
#include "RyMusic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
//! This thread's processor time (system time included): the machine may be shared, and both
//! sides are measured alike.
double secondsOf(const std::function<void()>& work)
{
	timespec start, end;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
	work();
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
	return (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
}

bool encode(const std::string& wav, const std::string& mp3)
{
	const char* argv[] = { RYNO_LAME, "--quiet", "-b", "128", wav.c_str(), mp3.c_str(), 0 };
	pid_t pid;
	if (posix_spawn(&pid, RYNO_LAME, 0, 0, const_cast<char**>(argv), environ) != 0)
		return false;
	int status = 0;
	return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(MusicLoadBench, LoadingTakesAtMostATenthOfDecoding)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	TempFolderAsTmpdir tmp;
	const std::string wav = tmp.str() + "/long.wav";
	const std::string mp3 = tmp.str() + "/long.mp3";
	const int64_t frames = (int64_t)600 * RY_TONE_RATE;
	ASSERT_TRUE(ryWriteToneWav(wav.c_str(), frames));
	ASSERT_TRUE(encode(wav, mp3));
	std::remove(wav.c_str());

	rfile_setup_stdio();
	ASSERT_EQ(0, rySetupMusic());
	// Best of several each, so one slow round on a shared machine does not decide.
	double load = 1e9, decode = 1e9;
	for (int round = 0; round < 5; ++round)
	{
		load = std::min(load, secondsOf([&] { ASSERT_EQ(0, ryLoadMusic(mp3.c_str(), 1)); }));
		ASSERT_EQ(0, ryDeleteMusic(1));
	}
	for (int round = 0; round < 3; ++round)
	{

		CRyMp3Player player;
		ASSERT_EQ(0, player.open(mp3.c_str()));
		std::vector<float> block(8192);
		int64_t decoded = 0;
		decode = std::min(decode, secondsOf([&] {
			for (int n; (n = player.readFrames(block.data(), (int)block.size())) > 0;)
				decoded += n;
		}));
		ASSERT_EQ(frames, decoded);
	}
	ryShutdownMusic();
	const double ratio = load / decode;
	std::printf("ryLoadMusic of 10 min: %.1f ms; decoding it whole (baseline): %.1f ms of processor time; ratio %.3f (bar <= 0.1)\n",
		load * 1000, decode * 1000, ratio);
	EXPECT_LE(ratio, 0.1);
}
} // namespace
