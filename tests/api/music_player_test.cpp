// The mp3 player on the encoded test tone: exact length, seeking by the pitch heard after it,
// and the volume's gain on the samples.
#include "CRyMp3Player.h"
#include "MusicTestSupport.h"
#include "RyMusic.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const int64_t kToneFrames = 2 * RY_TONE_RATE;

class Mp3PlayerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		ASSERT_TRUE(player.isUsable());
		ASSERT_EQ(0, player.open(RYNO_TONE_MP3));
	}
	CRyMp3Player player;
};

TEST_F(Mp3PlayerTest, LengthIsTheSamplesWrittenWithoutEncoderDelayOrPadding)
{
	EXPECT_EQ(RY_TONE_RATE, player.getSampleRate());
	EXPECT_EQ(1, player.getChannels());
	EXPECT_EQ(kToneFrames, player.getLengthFrames());

	std::vector<float> block(4096);
	int64_t total = 0;
	for (int decoded; (decoded = player.readFrames(block.data(), (int)block.size())) > 0;)
		total += decoded;
	EXPECT_EQ(kToneFrames, total);
	EXPECT_EQ(2000, player.getPosition());
	// The start is the tone's first segment, not the encoder's silent lead-in.
	ASSERT_EQ(0, player.setPosition(0));
	player.readFrames(block.data(), 1024);
	EXPECT_GT(rms(block.data(), 1024), 0.3);
	EXPECT_EQ(0, strongestSegment(block.data(), 1024));
}

TEST_F(Mp3PlayerTest, SeekingLandsOnTheSegmentOfThePosition)
{
	// Positions just after a step, inside segments and near the end, in no order; each leaves
	// the 23 ms read inside its segment.
	const int positions[] = { 1005, 0, 150, 730, 1960, 420, 1270, 1875, 10, 1500 };
	std::vector<float> block(1024);
	for (int ms : positions)
	{
		SCOPED_TRACE(ms);
		ASSERT_EQ(0, player.setPosition(ms));
		EXPECT_EQ(ms, player.getPosition());
		ASSERT_EQ(1024, player.readFrames(block.data(), 1024));
		EXPECT_EQ(ms / RY_TONE_STEP_MS, strongestSegment(block.data(), 1024));
	}
}

TEST_F(Mp3PlayerTest, PositionsOutsideTheMusicAreClamped)
{
	std::vector<float> block(256);
	ASSERT_EQ(0, player.setPosition(5000));
	EXPECT_EQ(2000, player.getPosition());
	EXPECT_EQ(0, player.readFrames(block.data(), 256));
	EXPECT_EQ(0.0, rms(block.data(), 256)); // silence after the end
	ASSERT_EQ(0, player.setPosition(-50));
	EXPECT_EQ(0, player.getPosition());
	EXPECT_EQ(256, player.readFrames(block.data(), 256));
}

TEST_F(Mp3PlayerTest, HalfVolumeHalvesTheAmplitudeAndTheBottomIsSilent)
{
	std::vector<float> block(2048);
	ASSERT_EQ(0, player.setPosition(250));
	player.readFrames(block.data(), 2048);
	const double full = rms(block.data(), 2048);
	ASSERT_GT(full, 0.3);

	player.setVolume(ryMusicPercentToVolume(50));
	EXPECT_EQ(-602, player.getVolume());
	ASSERT_EQ(0, player.setPosition(250));
	player.readFrames(block.data(), 2048);
	EXPECT_NEAR(0.5, rms(block.data(), 2048) / full, 0.005);

	player.setVolume(-10000);
	ASSERT_EQ(0, player.setPosition(250));
	player.readFrames(block.data(), 2048);
	EXPECT_EQ(0.0, rms(block.data(), 2048));
}

TEST(Mp3PlayerCutFile, AFileCutInsideAFrameLoadsAndPlaysToItsEnd)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	TempDir dir;
	const std::string whole = readFileBytes(RYNO_TONE_MP3);
	// 1 s of 128 kbit/s is 16000 bytes: cut 7 bytes into a frame past the middle.
	const std::string cut = dir.write("cut.mp3", whole.substr(0, 16000 * 1 + 1000 + 7));
	CRyMp3Player player;
	ASSERT_EQ(0, player.open(cut.c_str()));
	std::vector<float> block(4096);
	int64_t total = 0;
	for (int decoded; (decoded = player.readFrames(block.data(), (int)block.size())) > 0;)
		total += decoded;
	EXPECT_GT(total, RY_TONE_RATE);
	EXPECT_LT(total, kToneFrames);
	EXPECT_EQ((int)(total * 1000 / RY_TONE_RATE), player.getPosition());
}
} // namespace
