// The built player's resident memory under long play: a script draws a small window for 60,000
// frames, and its memory is read from /proc after 10,000 frames (once the engine's frame rings
// have warmed up) and at the end. The growth between the two, per frame, is held to a bar.
#include "BenchBars.h"
#include "WaitFor.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const long FirstMark = 10000;
const long LastMark = 60000;

// A growth of one 32-byte record a frame would be 1.6 MB over the 50,000 frames measured. Without
// any growth a frame, the player's resident memory still moves by a few hundred kB as pages of
// its libraries and of the driver's pools come and go; 20 bytes a frame (1 MB) leaves room for
// that.
const double BarBytesPerFrame = 20.0;

// Every frame a box and a line of text over the backdrop. At each mark the script writes
// mark-N and waits, drawing nothing, until the benchmark has read its memory and written read-N.
std::string script()
{
	return "local first, last = " + std::to_string(FirstMark) + ", " + std::to_string(LastMark) + "\n" + R"(
ry.Setup(200, 150, 32, true)
ry.InkAlpha(255)
local function exists(name)
  local file = io.open(name)
  if file then file:close() end
  return file ~= nil
end
local frame = 0
while frame < last and ry.Run() do
  ry.Ink(ry.RGB(255, 128, 0))
  ry.Box(8, 8, 40, 40)
  ry.Text(2, 48, "frame", frame)
  ry.Sync()
  frame = frame + 1
  if frame == first or frame == last then
    io.open("mark-" .. frame, "w"):close()
    while not exists("read-" .. frame) and ry.Run() do ry.Sleep(5) end
  end
end
)";
}

// At some 240 frames a second on lavapipe the script's frames take four minutes.
const auto Patience = std::chrono::minutes(13);

//! The process's resident memory in bytes, from its status; -1 when it cannot be read.
long long residentBytes(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line))
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stoll(line.substr(6)) * 1024;
	return -1;
}

std::string textOf(const std::filesystem::path& file)
{
	std::ifstream in(file, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

class PlayerMemoryBench : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs a display";
		folder.write("script.lua", script());
		player = fork();
		if (player == 0)
		{
			if (chdir(folder.path.c_str()) != 0 || !freopen("output.txt", "w", stdout) || dup2(fileno(stdout), 2) < 0)
				_exit(126);
			execl(RYNO_PROGRAM, RYNO_PROGRAM, "script.lua", static_cast<char*>(nullptr));
			_exit(127);
		}
		ASSERT_GT(player, 0);
	}
	void TearDown() override
	{
		if (player > 0)
		{
			kill(player, SIGKILL);
			waitpid(player, nullptr, 0);
		}
	}

	//! The player's resident memory at the frame, once the script stands there; -1 when the player
	//! ended or the deadline passed first.
	long long residentAtMark(long frame, std::chrono::steady_clock::time_point deadline)
	{
		const std::filesystem::path mark = folder.path / ("mark-" + std::to_string(frame));
		bool ended = false;
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
		waitFor([&] {
			ended = waitpid(player, nullptr, WNOHANG) == player;
			return ended || std::filesystem::exists(mark);
		}, left, std::chrono::milliseconds(50));
		if (ended)
			player = 0;
		if (ended || !std::filesystem::exists(mark))
			return -1;
		const long long bytes = residentBytes(player);
		folder.write("read-" + std::to_string(frame), "");
		return bytes;
	}

	TempDir folder;
	pid_t player = 0;
};
} // namespace

TEST_F(PlayerMemoryBench, ResidentMemoryStaysFlatUnderLongPlay)
{
	const auto deadline = std::chrono::steady_clock::now() + Patience;
	const long long first = residentAtMark(FirstMark, deadline);
	ASSERT_GT(first, 0) << "no frame " << FirstMark << "; the player said:\n" << textOf(folder.path / "output.txt");
	const long long last = residentAtMark(LastMark, deadline);
	ASSERT_GT(last, 0) << "no frame " << LastMark << "; the player said:\n" << textOf(folder.path / "output.txt");
	int status = 0;
	const bool ended = waitFor([&] { return waitpid(player, &status, WNOHANG) == player; }, std::chrono::seconds(60));
	EXPECT_TRUE(ended) << "the player did not end after its last frame";
	if (ended)
	{
		player = 0;
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << textOf(folder.path / "output.txt");
	}

	const double perFrame = double(last - first) / double(LastMark - FirstMark);
	const double bar = benchbars::atMost(BarBytesPerFrame);
	std::printf("resident memory after %ld frames: %.1f MB, after %ld: %.1f MB, ratio %.4f; %.1f bytes a frame "
		"(bar %.1f)\n", FirstMark, first / 1e6, LastMark, last / 1e6, double(last) / double(first), perFrame, bar);
	EXPECT_LE(perFrame, bar) << "resident memory grows by " << perFrame << " bytes a frame";
}
