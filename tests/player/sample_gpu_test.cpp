// The built program on lavapipe, headless: the bundled sample demo captured at a fixed rate,
// killed while it plays, and the demo runs that stop once the engine has started, with a message
// and nothing written.
#include "PackerTestSupport.h"
#include "WaitFor.h"

#include <IImage.h>
#include <IVideoDriver.h>
#include <irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

//! Captured frames decoded by the engine library's own image loaders, on its null driver.
class CFrameReader
{
public:
	CFrameReader() : device(irr::createDevice(irr::video::EDT_NULL)) {}
	~CFrameReader()
	{
		if (device)
			device->drop();
	}
	//! The pixels of a frame as 0xRRGGBB, row by row; empty when the file does not decode.
	std::vector<irr::u32> pixels(const fs::path& file, irr::u32* width = nullptr) const
	{
		std::vector<irr::u32> out;
		irr::video::IImage* image = device ? device->getVideoDriver()->createImageFromFile(file.string().c_str()) : nullptr;
		if (!image)
			return out;
		const irr::core::dimension2du size = image->getDimension();
		for (irr::u32 y = 0; y < size.Height; ++y)
			for (irr::u32 x = 0; x < size.Width; ++x)
				out.push_back(image->getPixel(x, y).color & 0x00FFFFFFu);
		if (width)
			*width = size.Width;
		image->drop();
		return out;
	}

private:
	irr::IrrlichtDevice* device;
};

std::string frameName(int d)
{
	char name[32];
	std::snprintf(name, sizeof(name), "frame_%06d.png", d);
	return name;
}

irr::u32 channel(irr::u32 rgb, int shift) { return (rgb >> shift) & 0xFFu; }
irr::u32 red(irr::u32 rgb) { return channel(rgb, 16); }
irr::u32 green(irr::u32 rgb) { return channel(rgb, 8); }
irr::u32 blue(irr::u32 rgb) { return channel(rgb, 0); }
double luminance(irr::u32 rgb) { return (red(rgb) + green(rgb) + blue(rgb)) / 3.0; }

//! A captured frame of the sample, its pixels as 0xRRGGBB row by row.
struct SFrame
{
	std::vector<irr::u32> pixels;
	int width = 0;
	irr::u32 at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

//! A pixel rectangle [x0, x1) x [y0, y1) of a frame.
struct SRegion
{
	int x0, x1, y0, y1;
	template <typename F> void each(F f) const
	{
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
				f(x, y);
	}
};

double meanLuminance(const SFrame& frame, const SRegion& region)
{
	double sum = 0.0;
	int count = 0;
	region.each([&](int x, int y) {
		sum += luminance(frame.at(x, y));
		++count;
	});
	return count ? sum / count : 0.0;
}

//! The particles' pixels: light blue, far bluer than red.
std::set<std::pair<int, int>> particlePixels(const SFrame& frame, const SRegion& region)
{
	std::set<std::pair<int, int>> found;
	region.each([&](int x, int y) {
		const irr::u32 rgb = frame.at(x, y);
		if (blue(rgb) >= 150 && blue(rgb) > red(rgb) + 60)
			found.insert({x, y});
	});
	return found;
}

//! Lines of the player's output that report a fault.
std::vector<std::string> errorLines(const std::string& output)
{
	std::vector<std::string> found;
	std::istringstream lines(output);
	std::string line;
	while (std::getline(lines, line))
	{
		std::string lower = line;
		std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
		for (const char* mark : {"error", "warn", "fail", "not found", "cannot"})
			if (lower.find(mark) != std::string::npos)
			{
				found.push_back(line);
				break;
			}
	}
	return found;
}

} // namespace

// The sample captured small and at 2 frames per second (frame d shows d x 500 ms): frames 0 to 7
// are the stage part, 8 to 19 the close-up part, 12 to 15 carry the warm grade, the fade runs
// from 8000 ms and frame 19 (9500 ms) is past it. The regions below were read off these frames;
// the scene's camera, lights and objects are fixed by its curves, so they hold while the scene does.
TEST(SampleDemoCaptureTest, SampleShowsLitShadowedGlowingParticlesAndFades)
{
	// The sample is played from a copy of its staged folder, as a user plays it from its own folder.
	STempFolder work;
	fs::copy(RYNO_SAMPLE_DEMO, work.path / "demo", fs::copy_options::recursive);
	fs::create_directories(work.path / "first");
	fs::create_directories(work.path / "second");
	// A runtime folder of its own: players of tests running beside this one hold the shared
	// folder's frame socket, and this run must print no error line.
	fs::create_directories(work.path / "xdg");
	fs::permissions(work.path / "xdg", fs::perms::owner_all, fs::perm_options::replace);
	for (const char* folder : {"first", "second"})
	{
		const SProgramRun run = runProgramIn(work.path / "demo", RYNO_PROGRAM,
		                                     {"show.demo.ini", "-cap", work.file(std::string(folder) + "/frame.png"),
		                                      "-capfps", "2", "-display", "320x180"},
		                                     "XDG_RUNTIME_DIR=" + work.file("xdg"));
		ASSERT_EQ(0, run.status) << run.output;
		// A clean run: the loading screen's and camera shader's constants are all declared, every
		// file is found.
		EXPECT_EQ(std::vector<std::string>(), errorLines(run.output)) << run.output;
	}
	// The demo lasts 10000 ms (its end part's time): 20 frames at 2 per second.
	const auto first = treeOf(work.path / "first");
	ASSERT_EQ(20u, first.size());
	EXPECT_TRUE(first.count(frameName(0)) && first.count(frameName(19)));
	EXPECT_TRUE(first == treeOf(work.path / "second")) << "a second capture gives the same files";

	CFrameReader reader;
	std::vector<SFrame> frames;
	for (int d = 0; d < 20; ++d)
	{
		SFrame frame;
		irr::u32 width = 0;
		frame.pixels = reader.pixels(work.path / "first" / frameName(d), &width);
		ASSERT_EQ(320u * 180u, frame.pixels.size()) << frameName(d);
		frame.width = int(width);
		frames.push_back(frame);
	}

	{
		// The orb, lit by the spot light from the front left, in frame 6 (3000 ms): the region
		// x 142-168, y 70-96 lies inside its outline. Every pixel is the orb's red (highlight
		// white included), shaded from the specular highlight to its dark side.
		SCOPED_TRACE("orb, frame 6, x 142-168 y 70-96");
		const SRegion orb{142, 169, 70, 97};
		double darkest = 255.0, brightest = 0.0;
		std::set<irr::u32> colours;
		orb.each([&](int x, int y) {
			const irr::u32 rgb = frames[6].at(x, y);
			EXPECT_TRUE(red(rgb) >= green(rgb) && red(rgb) >= blue(rgb)) << x << "," << y << std::hex << " " << rgb;
			darkest = std::min(darkest, luminance(rgb));
			brightest = std::max(brightest, luminance(rgb));
			colours.insert(rgb);
		});
		EXPECT_GE(brightest - darkest, 120.0);
		EXPECT_GE(colours.size(), 200u);
	}
	{
		// Frame 10 (5000 ms): the orb's shadow on the floor at its right, x 178-190 y 121-127,
		// against the floor lit by the spot light beside it, x 198-214 y 121-127.
		SCOPED_TRACE("shadow, frame 10");
		const double shadow = meanLuminance(frames[10], {178, 191, 121, 128});
		const double lit = meanLuminance(frames[10], {198, 215, 121, 128});
		EXPECT_GT(lit, 90.0);
		EXPECT_LT(shadow, 0.7 * lit) << shadow << " against " << lit;
	}
	{
		// The emitter's particles over the right half of the stage, x 160-319 y 0-109, in
		// frames 5 and 6 (2500 and 3000 ms): many in each, and most not where they were.
		SCOPED_TRACE("particles, frames 5 and 6, x 160-319 y 0-109");
		const SRegion sky{160, 320, 0, 110};
		const auto before = particlePixels(frames[5], sky);
		const auto after = particlePixels(frames[6], sky);
		EXPECT_GE(before.size(), 100u);
		EXPECT_GE(after.size(), 100u);
		size_t moved = 0;
		for (const auto& p : before)
			moved += after.count(p) ? 0 : 1;
		EXPECT_GT(moved, before.size() * 3 / 4) << moved << " of " << before.size();
	}
	{
		// The glowing lamp in frame 8 (4000 ms), searched in x 200-279 y 20-79: its white-hot
		// pixels, and the ring 3 to 5 pixels outside their box. Without glow that ring shows the
		// dark blue backdrop; the glow makes it bright and warm.
		SCOPED_TRACE("lamp glow, frame 8, x 200-279 y 20-79");
		int x0 = 1000, x1 = -1, y0 = 1000, y1 = -1;
		SRegion{200, 280, 20, 80}.each([&](int x, int y) {
			const irr::u32 rgb = frames[8].at(x, y);
			if (red(rgb) >= 235 && green(rgb) >= 200)
			{
				x0 = std::min(x0, x);
				x1 = std::max(x1, x);
				y0 = std::min(y0, y);
				y1 = std::max(y1, y);
			}
		});
		ASSERT_LE(x0, x1) << "no lamp";
		EXPECT_LE(x1 - x0, 20) << "the lamp is a small ball";
		double lum = 0.0, warmth = 0.0;
		int count = 0;
		SRegion{x0 - 5, x1 + 6, y0 - 5, y1 + 6}.each([&](int x, int y) {
			const int outside = std::max({x0 - x, x - x1, y0 - y, y - y1});
			if (outside < 3)
				return;
			const irr::u32 rgb = frames[8].at(x, y);
			lum += luminance(rgb);
			warmth += double(red(rgb)) - double(blue(rgb));
			++count;
		});
		EXPECT_GT(lum / count, 55.0) << "ring around x " << x0 << "-" << x1 << " y " << y0 << "-" << y1;
		EXPECT_GT(warmth / count, 5.0) << "ring around x " << x0 << "-" << x1 << " y " << y0 << "-" << y1;
	}
	{
		// The camera shader's warm grade from 6000 to 8000 ms: the air above the stage,
		// x 100-219 y 0-59, is bluer than red before (frame 11) and after it (frame 16), redder
		// than blue under it (frames 12 to 15).
		const SRegion air{100, 220, 0, 60};
		auto redOverBlue = [&](int d) {
			double sum = 0.0;
			air.each([&](int x, int y) { sum += double(red(frames[d].at(x, y))) - double(blue(frames[d].at(x, y))); });
			return sum;
		};
		for (int d : {11, 16})
			EXPECT_LT(redOverBlue(d), 0.0) << frameName(d);
		for (int d : {12, 13, 14, 15})
			EXPECT_GT(redOverBlue(d), 0.0) << frameName(d);
	}
	// The fade to black from 8000 to 9500 ms: frame 16 is lit, frame 18 dimmer, frame 19 black.
	EXPECT_GT(meanLuminance(frames[16], {0, 320, 0, 180}), 20.0);
	EXPECT_LT(meanLuminance(frames[18], {0, 320, 0, 180}), meanLuminance(frames[16], {0, 320, 0, 180}) / 2);
	irr::u32 brightest = 0;
	for (irr::u32 rgb : frames[19].pixels)
		brightest = std::max({brightest, red(rgb), green(rgb), blue(rgb)});
	EXPECT_LE(brightest, 2u) << frameName(19);
}

TEST(SampleDemoCaptureTest, KilledWhilePlayingItLeavesNothingInItsTempFolder)
{
	// SIGKILL gives the player no chance to clean up: its copy of the music must never have had
	// a name in the temp folder.
	STempFolder work;
	fs::copy(RYNO_SAMPLE_DEMO, work.path / "demo", fs::copy_options::recursive);
	for (const char* folder : {"tmp", "cap", "xdg"})
		fs::create_directories(work.path / folder);
	fs::permissions(work.path / "xdg", fs::perms::owner_all, fs::perm_options::replace);
	const std::string log = work.file("output.txt");
	const pid_t pid = fork();
	if (pid == 0)
	{
		const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (out < 0 || chdir((work.path / "demo").c_str()) != 0)
			_exit(126);
		dup2(out, 1);
		dup2(out, 2);
		unsetenv("DISPLAY");
		unsetenv("WAYLAND_DISPLAY");
		setenv("RYNO_HEADLESS", "1", 1);
		setenv("TMPDIR", work.file("tmp").c_str(), 1);
		setenv("XDG_RUNTIME_DIR", work.file("xdg").c_str(), 1);
		const std::string cap = work.file("cap/frame.png");
		execl(RYNO_PROGRAM, RYNO_PROGRAM, "show.demo.ini", "-cap", cap.c_str(), "-capfps", "10", "-display", "160x90",
		      static_cast<char*>(nullptr));
		_exit(127);
	}
	ASSERT_GT(pid, 0);
	// The music is loaded before the first frame is drawn.
	int status = 0;
	bool ended = false;
	const bool playing = waitFor(
		[&] {
			ended = ended || waitpid(pid, &status, WNOHANG) == pid;
			return ended || fs::exists(work.path / "cap" / frameName(0));
		},
		std::chrono::seconds(120));
	if (!ended)
	{
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
	}
	ASSERT_TRUE(playing && !ended) << "the demo did not get to its first frame:\n" << readBytes(log);
	ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << readBytes(log);
	std::vector<std::string> left;
	for (const auto& entry : fs::directory_iterator(work.path / "tmp"))
		left.push_back(entry.path().filename().string());
	EXPECT_EQ(std::vector<std::string>(), left);
}

TEST(SampleDemoCaptureTest, DemoStoppedAfterStartSaysWhyAndWritesNothing)
{
	const struct
	{
		const char* name;
		std::vector<std::string> args;
		const char* message;
	} cases[] = {
		{"no parts", {"empty.demo.ini"}, "No parts!"},
		{"part time not found", {"timing.demo.ini"},
		 "Part a part: no time, but music specified in the part, impossible to determine time begin of the part"},
		{"start part past the end", {"three.demo.ini", "-startpart", "9"}, "Start part 9 is past the last part"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		STempFolder folder;
		folder.write("empty.demo.ini", "[setup]\nmusicdirectory = music\n");
		folder.write("timing.demo.ini", "[a part]\nmusic = tone.mp3\n[end part]\ntime = 100\n");
		folder.write("three.demo.ini", "[a part]\ntime = 0\n[b part]\ntime = 100\n[end part]\ntime = 200\n");
		fs::create_directories(folder.path / "cap");
		const size_t files = folder.fileCount();
		std::vector<std::string> args = c.args;
		for (const char* extra : {"-cap", "cap/f.png", "-capfps", "10"})
			args.push_back(extra);
		const SProgramRun run = runProgramIn(folder.path, RYNO_PROGRAM, args);
		EXPECT_NE(0, run.status) << run.output;
		EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
		EXPECT_EQ(files, folder.fileCount());
	}
}
