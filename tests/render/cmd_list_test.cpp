// Building command lists (and refusing bad ones whole) and the per-frame walk over them.
#include "CRyRenderCmdKinds.h"
#include "AllocationCounter.h"
#include "CmdTestSupport.h"
#include "CRyNullVideoDriverExt.h"
#include "RyCmdList.h"
#include "SRyCmdConditionScope.h"
#include "TestNullDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using namespace irr;

namespace
{
// Every event of a frame, in order: a command running, and the loop figures reported.
struct SRecorder : IRyCmdLoopVariables
{
	// Records one "loop num,index" event per call; every command's own run is preceded by one of
	// these, so the list shows each command's loop count and pass, for example "loop 3,0" to "loop
	// 3,2" for a command looping three times.
	void setLoopVariables(u32 num, u32 index) override { add("loop", num, index); }
	// Besides recording the event, keeps the figures so a command running afterwards can stamp the
	// block pass it ran in.
	void setBlockLoopVariables(u32 num, u32 index) override
	{
		add("block", num, index);
		BlockNum = num;
		BlockIndex = index;
	}
	// Appends only while Recording is set, so the allocation tests can switch the recorder off and
	// keep string building out of their counts.
	void add(const char* what, u32 num, u32 index)
	{
		if (Recording)
			Events.push_back(std::string(what) + " " + std::to_string(num) + "," + std::to_string(index));
	}
	// Every loop and block event of the current frame, in call order; frame() clears it first.
	std::vector<std::string> Events;
	// One line per executed run, "name#loopIndex block num,index"; the name keeps its directives,
	// which is why the expected lines repeat them.
	std::vector<std::string> Runs;
	// The last block figures reported; before any block is entered they are 0,0, but the walk
	// reports "block 1,0" for the top level first.
	u32 BlockNum = 0, BlockIndex = 0;
	bool Recording = true;
};

// A command that notes its runs with its loop index and the block-loop figures at that moment.
class CRecordingCmd : public CRyRenderCmd
{
public:
	// Kind defaults to a plain command; the fixture passes the begin or end block kinds when the
	// word asks for them.
	CRecordingCmd(SRecorder& recorder, E_RY_CMD_KIND kind = ERCK_COMMAND) : CRyRenderCmd(kind), Recorder(recorder) {}
	bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) override
	{
		// Accepts every command: initCommon takes the name, directives included, and the tests
		// below read the resulting Gate (condition, loop count), even for a condition that does
		// not compile.
		initCommon(command, bind.Scope);
		return true;
	}
	void execute(SRyRenderCmdContext&) override
	{
		// Stamps the run with this command's LoopIndex and whatever block figures the recorder
		// last received, which shows how nested blocks hand their figures back.
		if (Recorder.Recording)
			Recorder.Runs.push_back(std::string(Name.c_str()) + "#" + std::to_string(LoopIndex) + " block "
				+ std::to_string(Recorder.BlockNum) + "," + std::to_string(Recorder.BlockIndex));
	}
	SRecorder& Recorder;
};

// Owns every command added to Commands and frees the whole list through ryDestroyRenderCommands
// when the test ends.
struct CmdWalk : testing::Test
{
	~CmdWalk() override { ryDestroyRenderCommands(Commands); }

	// Adds a recording command (kind by its word) named name, directives and all.
	void add(const char* name, const char* word = "Pass", std::initializer_list<SRyCommandParameter> parameters = {})
	{
		// Only the exact words "BeginBlock" and "EndBlock" make block kinds; any other word, the
		// default "Pass" included, gives a plain command.
		const E_RY_CMD_KIND kind = std::string(word) == "BeginBlock" ? ERCK_BEGIN_BLOCK
			: std::string(word) == "EndBlock"                        ? ERCK_END_BLOCK
																	 : ERCK_COMMAND;
		// Allocated here and handed to Commands; the fixture's destructor frees it with the rest
		// of the list.
		CRecordingCmd* command = new CRecordingCmd(Recorder, kind);
		SRyRenderCmdBindContext bind;
		bind.Scope = &Scope;
		// The init result is not checked, since CRecordingCmd::init always returns true.
		command->init(bind, makeCmd(name, word, {}, {}, parameters));
		Commands.push_back(command);
	}
	// Matches block begins to block ends the way a built list does: a parallel array of kinds and
	// loop counts goes through linkCommandBlocks, and the RelatedBlock it fills is copied back; in
	// a built list, for example, the begin at index 0 gets -1 and its end gets 0.
	void link()
	{
		core::array<SRyCmdBlockLink> links;
		for (u32 i = 0; i < Commands.size(); ++i)
		{
			SRyCmdBlockLink l;
			l.Kind = Commands[i]->Kind;
			l.LoopCount = Commands[i]->Gate.LoopCount;
			links.push_back(l);
		}
		// As an ASSERT inside a helper, a failed link returns from link() only, and the test body
		// then goes on.
		ASSERT_TRUE(linkCommandBlocks(links));
		for (u32 i = 0; i < Commands.size(); ++i)
			Commands[i]->RelatedBlock = links[i].RelatedBlock;
	}
	// One frame at the scene time, previous frame at previousMs.
	void frame(u32 ms, u32 previousMs = 0, bool baking = false, bool transition = false)
	{
		// Scene time and previous time are in milliseconds; conditions such as "time>=2" compare
		// in seconds, so 2500 passes and 1000 does not.
		SRyCmdFrameTimes times;
		times.SceneTime = ms;
		times.PrevSceneTime = previousMs;
		times.FrameRate = 30.f;
		times.TransitionForced = transition;
		// The baking flag picks which of the DisabledWhenBaking and DisabledWhenDisplay switches
		// applies.
		Scope.setFrame(times, baking);
		// Cleared per frame so each expectation sees only the frame just walked.
		Recorder.Events.clear();
		Recorder.Runs.clear();
		SRyRenderCmdContext context;
		context.Scope = &Scope;
		ryWalkRenderCommands(Commands, context, Recorder);
	}

	SRyCmdConditionScope Scope;
	SRecorder Recorder;
	SRyCmdList Commands;
};

// Shorthand for comparing whole event or run lists at once.
typedef std::vector<std::string> Lines;

TEST_F(CmdWalk, ConditionAndLoopOfOneCommand)
{
	add("Pass #IF time>=2 #LOOP 3");
	link();
	// At 1 s the condition fails, so the command's three loop passes produce no runs.
	frame(1000);
	EXPECT_EQ(Lines(), Recorder.Runs);
	frame(2500);
	EXPECT_EQ(Lines({ "Pass #IF time>=2 #LOOP 3#0 block 1,0", "Pass #IF time>=2 #LOOP 3#1 block 1,0",
				  "Pass #IF time>=2 #LOOP 3#2 block 1,0" }),
		Recorder.Runs);
	// The top level reports "block 1,0" before the command loops, which is the figure stamped on
	// all three runs.
	EXPECT_EQ(Lines({ "loop 1,0", "block 1,0", "loop 3,0", "loop 3,1", "loop 3,2" }), Recorder.Events);
}

TEST_F(CmdWalk, NestedLoopingBlocks)
{
	add("Outer #LOOP 3", "BeginBlock");
	add("Inner #LOOP 2", "BeginBlock");
	add("A");
	add("end inner", "EndBlock");
	add("B");
	add("end outer", "EndBlock");
	add("After");
	link();
	frame(0);
	Lines expected;
	// Three outer passes of two A runs and one B run give nine lines, with After last at the
	// top-level figures.
	for (int i = 0; i < 3; ++i)
	{
		for (int j = 0; j < 2; ++j)
			expected.push_back("A#0 block 2," + std::to_string(j));
		// after the inner block's last pass its figures return to the outer block's
		expected.push_back("B#0 block 3," + std::to_string(i));
	}
	expected.push_back("After#0 block 1,0");
	EXPECT_EQ(expected, Recorder.Runs);
}

TEST_F(CmdWalk, DisabledBlockStepsWithoutRunning)
{
	add("Skipped #IF time<1 #LOOP 2", "BeginBlock");
	add("In #LOOP 2");
	add("Nested", "BeginBlock");
	add("Deep");
	add("end nested", "EndBlock");
	add("end", "EndBlock");
	add("After");
	link();
	// At 2 s the block's "time<1" fails, so nothing inside runs, and only After runs.
	frame(2000);
	EXPECT_EQ(Lines({ "After#0 block 1,0" }), Recorder.Runs);
	// the skipped block still takes its two passes, and its command its two runs each
	EXPECT_EQ(Lines({ "loop 1,0", "block 1,0", "block 2,0", "block 2,1", "block 1,0", "loop 1,0" }), Recorder.Events);
	// At 0.5 s the block runs: each of its two passes runs In twice and Deep once; Deep, inside
	// the loop-less nested block, still shows the outer block's figures.
	frame(500);
	EXPECT_EQ(Lines({ "In #LOOP 2#0 block 2,0", "In #LOOP 2#1 block 2,0", "Deep#0 block 2,0", "In #LOOP 2#0 block 2,1",
				  "In #LOOP 2#1 block 2,1", "Deep#0 block 2,1", "After#0 block 1,0" }),
		Recorder.Runs);
	// the loop indices are 0 again for the next frame
	for (u32 i = 0; i < Commands.size(); ++i)
		EXPECT_EQ(0u, Commands[i]->LoopIndex);
}

// Frame 0 passes "frame < 100" on both passes of the block, so In runs twice.
TEST_F(CmdWalk, BlockConditionIsTestedAtEveryPass)
{
	add("Twice #IF frame < 100 #LOOP 2", "BeginBlock");
	add("In");
	add("end", "EndBlock");
	link();
	frame(0);
	EXPECT_EQ(2u, Recorder.Runs.size());
}

TEST_F(CmdWalk, SwitchesForBakingAndDisplay)
{
	// DisabledWhenDisplay keeps this command out of display frames; it runs only when baking.
	add("Probe only", "Pass", { cmdInt("DisabledWhenDisplay", 1) });
	add("Display only", "Pass", { cmdInt("DisabledWhenBaking", 1) });
	// DisabledWhenBaking set to 0 disables nothing, so this command runs in both kinds of frame.
	add("Always", "Pass", { cmdInt("DisabledWhenBaking", 0) });
	link();
	frame(0, 0, false);
	EXPECT_EQ(Lines({ "Display only#0 block 1,0", "Always#0 block 1,0" }), Recorder.Runs);
	frame(0, 0, true);
	EXPECT_EQ(Lines({ "Probe only#0 block 1,0", "Always#0 block 1,0" }), Recorder.Runs);
}

TEST_F(CmdWalk, AtTimeRunsInTheFrameThatCrossesIt)
{
	add("Flash #IF attime(5)");
	add("Broken #IF time >");
	link();
	auto runsOf = [&](const char* prefix) {
		int n = 0;
		for (const std::string& run : Recorder.Runs)
			n += run.rfind(prefix, 0) == 0 ? 1 : 0;
		return n;
	};
	int flashes = 0, broken = 0;
	// Twenty frames of 100 ms from 4.0 s to 6.0 s; exactly one of them, (4.9, 5.0], crosses 5 s.
	for (u32 ms = 4000; ms < 6000; ms += 100)
	{
		frame(ms + 100, ms);
		flashes += runsOf("Flash");
		broken += runsOf("Broken");
	}
	EXPECT_EQ(1, flashes);
	// a condition that does not compile leaves the command running every frame
	EXPECT_EQ(20, broken);
	flashes = 0;
	// Time running backwards, 6.0 s down to 4.0 s, also crosses 5 s exactly once.
	for (u32 ms = 6000; ms > 4000; ms -= 100)
	{
		frame(ms - 100, ms);
		flashes += runsOf("Flash");
	}
	EXPECT_EQ(1, flashes);
	// while a transition is forced, every frame at or after 5 s counts as crossing it
	flashes = 0;
	// The previous time equals the current time, so no frame crosses; with the transition forced,
	// the frames at 5000 to 5900 ms count, ten in all.
	for (u32 ms = 4000; ms < 6000; ms += 100)
	{
		frame(ms, ms, false, true);
		flashes += runsOf("Flash");
	}
	EXPECT_EQ(10, flashes);
}

TEST_F(CmdWalk, AFrameAllocatesNothing)
{
	add("Outer #LOOP 3", "BeginBlock");
	add("A #IF attime(1) || time > 0.5 #LOOP 4");
	add("end", "EndBlock");
	link();
	// Recording off, so the recorder's strings do not count as allocations.
	Recorder.Recording = false;
	// One frame before counting, so anything made once on a first walk is outside the count.
	frame(1000, 900);
	const long before = testAllocationCount();
	for (u32 ms = 0; ms < 3000; ms += 100)
		frame(ms + 100, ms);
	EXPECT_EQ(before, testAllocationCount());
}

// Bad lists: refused whole, with the command's message, leaving nothing behind.
struct CmdListBuild : testing::Test
{
	// A null device with three 8x8 render targets: "X[0]" and "X[1]" are what the lists reach as
	// the set "X[]", and "Plain" is a single texture.
	void SetUp() override
	{
		Device = createTestNullDevice(nullptr, core::dimension2du(128, 96));
		ASSERT_TRUE(Device);
		for (const char* name : { "X[0]", "X[1]", "Plain" })
			ASSERT_TRUE(Device->getVideoDriver()->addRenderTargetTexture(core::dimension2du(8, 8), name));
		// Build-time bindings: the driver to look textures up in, the flip-flop list the build
		// fills, the condition scope, and the two node lists that "RenderList" chooses from.
		Bind.Driver = Device->getVideoDriver();
		Bind.FlipFlops = &FlipFlops;
		Bind.Scope = &Scope;
		Bind.Nodes.Solid = &Solid;
		Bind.Nodes.Renderable = &Renderable;
	}
	// SetUp's device is released here; SetUp's ASSERT must have passed for the test body to run at
	// all.
	void TearDown() override { Device->drop(); }

	CIrrDeviceNull* Device = nullptr;
	SFlipFlopList FlipFlops;
	SRyCmdConditionScope Scope;
	SRyCmdNodeList Solid, Renderable;
	SRyRenderCmdBindContext Bind;
};

// Copies that succeed without doing anything, so a frame shows only the list's own work.
class CQuietCopyExt : public CRyNullVideoDriverExt
{
public:
	using CRyNullVideoDriverExt::CRyNullVideoDriverExt;
	// Reports copy support only, and copyTexture succeeds without touching a texture, so a frame
	// only counts copies.
	bool supportsFeature(u32 feature) override { return feature == ERDF_COPY_TEXTURE; }
	bool copyTexture(video::ITexture*, video::ITexture*) override
	{
		++Copies;
		return true;
	}
	// Copy calls over the whole test.
	u32 Copies = 0;
};

// Walks a built list through 20 frames and counts that none of them allocates.
TEST_F(CmdListBuild, AFrameOfABuiltListAllocatesNothing)
{
	CQuietCopyExt ext(Device);
	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCmd("Twice #LOOP 2", "BeginBlock"));
	desc.Commands.push_back(makeCmd("Ping #IF time > 0.5 #LOOP 3", "Copy", { { "Source", "X[]" } }, { { "Out", "X[1:0-1]" } }));
	desc.Commands.push_back(makeCmd("Keep", "Copy", { { "Source", "X[-1:0-1]" } }, { { "Out", "Plain" } }));
	desc.Commands.push_back(makeCmd("end", "EndBlock"));
	SRyCmdList commands;
	ASSERT_TRUE(ryBuildRenderCommands(Bind, desc, commands));
	SRyRenderCmdContext context;
	context.Driver = Device->getVideoDriver();
	context.DriverExt = &ext;
	context.FlipFlops = &FlipFlops;
	context.Scope = &Scope;
	SRecorder loops;
	loops.Recording = false;
	const long before = testAllocationCount();
	for (u32 ms = 0; ms < 2000; ms += 100)
	{
		SRyCmdFrameTimes times;
		times.SceneTime = ms;
		Scope.setFrame(times, false);
		// Each frame starts every flip-flop set at index 0, so every frame walks the same
		// ping-pong order.
		for (u32 i = 0; i < FlipFlops.size(); ++i)
			FlipFlops[i].Current = 0;
		ryWalkRenderCommands(commands, context, loops);
	}
	EXPECT_EQ(before, testAllocationCount());
	// Twenty frames, 0 to 1900 ms; Ping's "time > 0.5" holds for 600 to 1900 ms, 14 frames of 2
	// block passes times 3 loops = 84, and Keep runs 2 passes on all 20 = 40, 124 copies in all.
	EXPECT_EQ(14u * 2u * 3u + 20u * 2u, ext.Copies);
	ryDestroyRenderCommands(commands);
}

TEST_F(CmdListBuild, GoodListBuildsAndLinks)
{
	SRyRendererCmdsDesc desc;
	// The create-texture entry becomes no command: the list below has four commands from five
	// entries, and the entry shows up as the one flip-flop entry with DoNotReset set.
	desc.Commands.push_back(makeCreateTexture("ct", "X[1]", 4, 1, 0, 0, 0, 1, { cmdInt("DoNotReset", 1) }));
	desc.Commands.push_back(makeCmd("Loop #LOOP 2", "BeginBlock"));
	desc.Commands.push_back(makeCmd("Objects", "Render Objects", {}, { { "Color0", "X[]" } },
		{ cmdInt("RenderList", 1), cmdString("Technique", "DEFAULT"), cmdInt("ZBuffer", 1), cmdInt("ZWrite", 2) }));
	desc.Commands.push_back(makeCmd("Copy #IF time > 1", "Copy", { { "Source", "X[]" } }, { { "Out", "Plain" } }));
	desc.Commands.push_back(makeCmd("end", "EndBlock"));
	SRyCmdList commands;
	ASSERT_TRUE(ryBuildRenderCommands(Bind, desc, commands));
	ASSERT_EQ(4u, commands.size());
	EXPECT_EQ(ERCK_BEGIN_BLOCK, commands[0]->Kind);
	EXPECT_EQ(-1, commands[0]->RelatedBlock);
	EXPECT_EQ(0, commands[3]->RelatedBlock);
	EXPECT_EQ(2u, commands[0]->Gate.LoopCount);
	EXPECT_TRUE(commands[2]->Gate.Condition != nullptr);
	ASSERT_EQ(1u, FlipFlops.size());
	EXPECT_TRUE(FlipFlops[0].DoNotReset);
	// Index 1 is "Objects" because the create-texture entry left no command in the list.
	auto* objects = static_cast<CRyRenderCmd_RenderObjects*>(commands[1]);
	// "RenderList" 1 selects the Solid node list bound in SetUp.
	EXPECT_EQ(&Solid, objects->NodeList);
	// Technique "DEFAULT" leaves UseTechnique off.
	EXPECT_FALSE(objects->UseTechnique);
	// "ZBuffer" 1 maps to a depth test that never passes and "ZWrite" 2 to writes off; both fields
	// are enabled in the override flags.
	EXPECT_EQ(video::ECFN_NEVER, objects->OverrideMaterial.Material.ZBuffer);
	EXPECT_FALSE(objects->OverrideMaterial.Material.ZWriteEnable);
	EXPECT_EQ(u32(video::EMF_ZBUFFER | video::EMF_ZWRITE_ENABLE), objects->OverrideMaterial.EnableFlags);
	EXPECT_TRUE(objects->OverrideMaterial.Enabled);
	ryDestroyRenderCommands(commands);
}

// Each case puts one bad command after a valid block, so the build has already made commands when
// it fails; it must return false, leave the list empty, print the case's message and keep no
// allocation.
TEST_F(CmdListBuild, BadListsAreRefusedWhole)
{
	const SRyRenderCommand good = makeCmd("Objects", "Render Objects", {}, { { "Color0", "X[]" } }, { cmdInt("RenderList", 0) });
	struct Case
	{
		SRyRenderCommand bad;
		const char* message;
	};
	const Case cases[] = {
		{ makeCmd("Mystery", "Blur"), "CRyRendererCmds command 'Blur' is not supported" },
		{ makeCmd("lower case", "copy", { { "Source", "Plain" } }, { { "Out", "Plain" } }),
			"CRyRendererCmds command 'copy' is not supported" },
		{ makeCmd("Copy A", "Copy", {}, { { "Out", "Plain" } }), "Missing input for command 'Copy A' " },
		{ makeCmd("Copy B", "Copy", { { "Source", "Plain" } }), "Missing output for command 'Copy B' " },
		{ makeCmd("Post", "Shader", { { "s20", "Plain" } }), "Invalid name of input 's20' of command 'Post' " },
		{ makeCmd("Post", "Shader", { { "s03", "Plain" } }), "Invalid name of input 's03' of command 'Post' " },
		{ makeCmd("Post", "Shader", {}, { { "Color5", "Plain" } }), "Invalid name of output 'Color5' of command 'Post' " },
		{ makeCmd("Objs", "Render Objects", {}, { { "Color0", "Plain" } }, { cmdInt("RenderList", 7) }),
			"Missing node list of command 'Objs' " },
		{ makeCmd("Close", "EndBlock"), "CRyRendererCmds command 'Close' ends no open block" },
		{ makeCmd("Ping", "Copy", { { "Source", "Y[]" } }, { { "Out", "Plain" } }),
			"Failed to find flip flop textures 'Y[]' for input 'Source' of command 'Ping' " },
	};
	for (const Case& c : cases)
	{
		SRyRendererCmdsDesc desc;
		desc.Commands.push_back(makeCmd("Open #IF time > 2 #LOOP 2", "BeginBlock"));
		desc.Commands.push_back(good);
		desc.Commands.push_back(makeCmd("Shut", "EndBlock"));
		desc.Commands.push_back(c.bad);
		// Two builds per case, and only the second is compared for live allocations.
		for (int attempt = 0; attempt < 2; ++attempt)
		{
			// the first attempt warms up whatever the libraries keep once made
			const long live = testLiveAllocations();
			bool refused = false, emptied = false, named = false;
			{
				// Scoped so the list is gone before the live allocations are counted.
				SRyCmdList commands;
				// The build reports its failure on stdout, which is captured here and searched for
				// the case's message.
				testing::internal::CaptureStdout();
				refused = !ryBuildRenderCommands(Bind, desc, commands);
				const std::string log = testing::internal::GetCapturedStdout();
				emptied = commands.empty();
				named = log.find(c.message) != std::string::npos;
				// Removes any flip-flop entries the failed build left, so each attempt starts from
				// an empty list.
				FlipFlops.clear();
			}
			EXPECT_TRUE(refused) << c.message;
			EXPECT_TRUE(emptied) << c.message;
			EXPECT_TRUE(named) << c.message;
			if (attempt == 1)
			{
				EXPECT_EQ(live, testLiveAllocations()) << c.message;
			}
		}
	}
}
} // namespace
