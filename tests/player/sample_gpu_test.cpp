// The built program on lavapipe, headless: the bundled sample demo captured at a fixed rate, and
// the demo runs that stop once the engine has started, with a message and nothing written.
#include "PackerTestSupport.h"

#include <IImage.h>
#include <IVideoDriver.h>
#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstdio>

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

} // namespace

TEST(SampleDemoCaptureTest, SampleTurnsTintsFadesAndRepeats)
{
	// The sample is played from a copy of its staged folder, as a user plays it from its own folder.
	STempFolder work;
	fs::copy(RYNO_SAMPLE_DEMO, work.path / "demo", fs::copy_options::recursive);
	fs::create_directories(work.path / "first");
	fs::create_directories(work.path / "second");
	for (const char* folder : {"first", "second"})
	{
		const SProgramRun run = runProgramIn(work.path / "demo", RYNO_PROGRAM,
		                                     {"show.demo.ini", "-cap", work.file(std::string(folder) + "/frame.png"), "-capfps", "10"});
		ASSERT_EQ(0, run.status) << run.output;
	}
	// The demo lasts 4000 ms (its end part's time): 40 frames at 10 per second.
	const auto first = treeOf(work.path / "first");
	ASSERT_EQ(40u, first.size());
	EXPECT_TRUE(first.count(frameName(0)) && first.count(frameName(39)));
	EXPECT_TRUE(first == treeOf(work.path / "second")) << "a second capture gives the same files";

	CFrameReader reader;
	irr::u32 width = 0;
	std::vector<std::vector<irr::u32>> frames;
	for (int d = 0; d < 40; ++d)
	{
		frames.push_back(reader.pixels(work.path / "first" / frameName(d), &width));
		ASSERT_EQ(320u * 240u, frames.back().size()) << frameName(d);
	}

	// The cube turns: two untinted frames a tenth of a second apart differ.
	size_t moved = 0;
	for (size_t i = 0; i < frames[2].size(); ++i)
		moved += frames[2][i] != frames[3][i] ? 1 : 0;
	EXPECT_GT(moved, 50u);

	// The camera shader washes the intro green from 500 to 1000 ms; the backdrop in a corner shows it.
	const size_t corner = 5 * width + 5;
	for (int d : {2, 3, 12, 15})
		EXPECT_LT(channel(frames[d][corner], 8), 100u) << frameName(d) << std::hex << " " << frames[d][corner];
	for (int d : {6, 7, 8})
		EXPECT_GE(channel(frames[d][corner], 8), 128u) << frameName(d) << std::hex << " " << frames[d][corner];

	// The outro fades to black by 3500 ms: the last frames are dark throughout.
	for (int d = 36; d < 40; ++d)
	{
		irr::u32 brightest = 0;
		for (irr::u32 rgb : frames[d])
			for (int shift : {16, 8, 0})
				brightest = std::max(brightest, channel(rgb, shift));
		EXPECT_LE(brightest, 2u) << frameName(d);
	}
	// Before the fade the picture is lit.
	EXPECT_GT(channel(frames[20][corner], 0) + channel(frames[20][corner], 8) + channel(frames[20][corner], 16), 30u);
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
