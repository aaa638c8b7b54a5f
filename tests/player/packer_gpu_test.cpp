// Packed programs played headless on lavapipe: a demo captured from its packed archive gives the
// same frames as from its files, and a packed folder's script is found and run.
#include "PackerTestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// The bundled sample (lit and shadowed meshes, particles, a camera shader, music, a fade): its frames
// from the files, from the packed program and from the ".dat" beside a copy of the program are the
// same files. Two frames a second keep the three runs short on the software driver.
TEST(PackedRunTest, PackedDemoCapturesTheSameFramesAsItsFiles)
{
	SProgramCopy copy;
	STempFolder work;
	const std::string demo = std::string(RYNO_SAMPLE_DEMO) + "/show.demo.ini";
	SProgramRun run = runProgramIn(work.path, copy.program, {"-demoexe", demo, "show"});
	ASSERT_EQ(0, run.status) << run.output;
	run = runProgramIn(work.path, copy.program, {"-demodat", demo, "dat/show"});
	ASSERT_EQ(0, run.status) << run.output;
	fs::copy_file(copy.program, work.file("dat/show"));

	// No setup file is packed with a demo, and none is beside the programs: all three runs start
	// with the same default display.
	fs::create_directories(work.path / "files");
	fs::create_directories(work.path / "packed");
	fs::create_directories(work.path / "beside");
	run = runProgramIn(work.path, copy.program, {demo, "-cap", work.file("files/f.png"), "-capfps", "2"});
	ASSERT_EQ(0, run.status) << run.output;
	run = runProgramIn(work.path, work.file("show"), {"-cap", work.file("packed/f.png"), "-capfps", "2"});
	ASSERT_EQ(0, run.status) << run.output;
	EXPECT_NE(std::string::npos, run.output.find("No setup file 'ryno-setup.ini'")) << run.output;
	run = runProgramIn(work.path, work.file("dat/show"), {"-cap", work.file("beside/f.png"), "-capfps", "2"});
	ASSERT_EQ(0, run.status) << run.output;

	const auto files = treeOf(work.path / "files");
	// The sample's 10000 ms at 2 frames per second.
	EXPECT_EQ(20u, files.size());
	EXPECT_EQ(files, treeOf(work.path / "packed"));
	EXPECT_EQ(files, treeOf(work.path / "beside"));
}

TEST(PackedRunTest, PackedFolderRunsItsScript)
{
	SProgramCopy copy;
	STempFolder work;
	work.write("src/main.lua", "print('hello from the archive')\n");
	work.write("src/ryno-setup.ini", "[Setup]\ndisplay = 64 64 32\nwindowed = 1\n");
	SProgramRun run = runProgramIn(work.path, copy.program, {"-direxe", "src", "app"});
	ASSERT_EQ(0, run.status) << run.output;
	// Run from elsewhere: only the archive holds the script.
	STempFolder elsewhere;
	run = runProgramIn(elsewhere.path, work.file("app"), {});
	EXPECT_EQ(0, run.status) << run.output;
	EXPECT_NE(std::string::npos, run.output.find("hello from the archive")) << run.output;
}
