// What the command kinds ask of the render services and the driver extension, recorded.
#include "CRyRenderCmdKinds.h"
#include "CRyRendererCmds.h"
#include "CRyRendererCtxAdv.h"
#include "SRyRenderSettings.h"
#include "CmdTestSupport.h"
#include "RecordingRenderSupport.h"
#include "RyCmdList.h"
#include "RyCmdSteps.h"
#include "SRyCmdConditionScope.h"
#include "TestNullDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace irr;

namespace
{
// Records the calls the commands make, with the driver's override material as each draw sees it.
class CCmdServices : public CRecordingRenderServices
{
public:
	CCmdServices(CallList& calls, video::IVideoDriver* driver) : CRecordingRenderServices(calls), Driver(driver) {}
	// Logs target names, with a null slot or null depth shown as 0. The clear part is added only
	// when colour or depth is cleared, as two flag digits followed by the colour as an integer.
	bool setRenderTargets(video::ITexture** textures, u32 count, video::ITexture* depth, bool clearColour,
		bool clearDepth, video::SColor colour) override
	{
		std::string line = "targets";
		for (u32 i = 0; i < count; ++i)
			line += " " + nameOf(textures[i]);
		line += " depth " + nameOf(depth);
		if (clearColour || clearDepth)
			line += " clear " + std::to_string(clearColour) + std::to_string(clearDepth) + " " + std::to_string(colour.color);
		Calls.push_back(line);
		return true;
	}
	// No shared depth-stencil, so every target line ends in "depth 0".
	video::ITexture* getSharedDepthStencil(video::ITexture*) override { return nullptr; }
	void drawTexture(video::ITexture* texture) override { Calls.push_back("draw " + nameOf(texture)); }
	// The log uses the override material that is set on the driver at draw time, not the pointer
	// passed in. This shows what the command actually put on the driver.
	bool renderNodes(const core::array<scene::ISceneNode*>& nodes, scene::E_SCENE_NODE_RENDER_PASS pass,
		const c8* technique, const video::SOverrideMaterial* overrideMaterial, u32 exclude, u32 include, u32 separateAlpha,
		u32*) override
	{
		const video::SOverrideMaterial& o = Driver->getOverrideMaterial();
		std::string line = "nodes " + std::to_string(nodes.size()) + " pass " + std::to_string(int(pass)) + " technique " +
			(technique ? technique : "none") + " masks " + std::to_string(exclude) + "," + std::to_string(include) +
			" alpha " + std::to_string(separateAlpha) + (overrideMaterial ? " material" : "");
		if (o.Enabled)
			line += " override " + std::to_string(o.EnableFlags) + " z " + std::to_string(int(o.Material.ZBuffer)) +
				" write " + std::to_string(o.Material.ZWriteEnable) + " back " +
				std::to_string(o.Material.BackfaceCulling) + " front " + std::to_string(o.Material.FrontfaceCulling);
		Calls.push_back(line);
		return true;
	}
	video::IVideoDriver* Driver;
};

// An extension that copies (feature 1) when told to.
class CCopyExt : public CRyNullVideoDriverExt
{
public:
	CCopyExt(IrrlichtDevice* device, CallList& calls) : CRyNullVideoDriverExt(device), Calls(calls) {}
	// Copying is offered only while CanCopy is set, so one test can run the same list with and
	// without the feature.
	bool supportsFeature(u32 feature) override { return CanCopy && feature == ERDF_COPY_TEXTURE; }
	// Records the copy and reports success without touching either texture.
	bool copyTexture(video::ITexture* source, video::ITexture* destination) override
	{
		Calls.push_back("copy " + nameOf(source) + " " + nameOf(destination));
		return true;
	}
	CallList& Calls;
	bool CanCopy = true;
};

struct CmdKinds : testing::Test
{
	void SetUp() override
	{
		Device = createTestNullDevice(nullptr, core::dimension2du(128, 96));
		ASSERT_TRUE(Device);
		Driver = Device->getVideoDriver();
		// X[0] and X[1] form a two-member set. Frame is set as the context target in tests that
		// output to Display.
		for (const char* name : { "X[0]", "X[1]", "A", "B", "Frame" })
			ASSERT_TRUE(Driver->addRenderTargetTexture(core::dimension2du(8, 8), name));
		Services = new CCmdServices(Calls, Driver);
		Ctx = new CRyRendererCtxAdv(Device, nullptr);
		Bind.Context = Ctx;
		Context.Context = Ctx;
		Ext = new CCopyExt(Device, Calls);
		Bind.Driver = Driver;
		Bind.DriverExt = Ext;
		Bind.FlipFlops = &FlipFlops;
		Bind.Scope = &Scope;
		// Six node lists are bound. Only list 1 holds a node (the root), so "RenderList 1" draws 1
		// node and "RenderList 4" draws 0.
		Bind.Nodes = { &Lists[0], &Lists[1], &Lists[2], &Lists[3], &Lists[4], &Lists[5] };
		Lists[1].push_back(Device->getSceneManager()->getRootSceneNode());
		Context.Driver = Driver;
		Context.SceneManager = Device->getSceneManager();
		Context.DriverExt = Ext;
		Context.RenderServices = Services;
		Context.FlipFlops = &FlipFlops;
		Context.Scope = &Scope;
		Context.Nodes = Bind.Nodes;
	}
	// Commands are destroyed before the context and the device they use, and the device is dropped
	// last.
	void TearDown() override
	{
		ryDestroyRenderCommands(Commands);
		delete Services;
		delete Ext;
		Ctx->drop();
		Device->drop();
	}
	// Builds the list and runs one frame at the scene time; the log of the frame in Log.
	void run(const SRyRendererCmdsDesc& desc, u32 ms = 0, u32 previousMs = 0)
	{
		ryDestroyRenderCommands(Commands);
		// Each run rebuilds the list from nothing, so flip-flop entries and their Current restart
		// for every run.
		FlipFlops.clear();
		ASSERT_TRUE(ryBuildRenderCommands(Bind, desc, Commands));
		SRyCmdFrameTimes times;
		times.SceneTime = ms;
		times.PrevSceneTime = previousMs;
		// Gives the condition scope the frame times before the walk. "#IF" conditions and "When"
		// settings can then be judged for this frame.
		Scope.setFrame(times, false);
		// Loop variables are ignored here, but the walk needs something to receive them.
		struct : IRyCmdLoopVariables
		{
			void setLoopVariables(u32, u32) override {}
			void setBlockLoopVariables(u32, u32) override {}
		} loops;
		Calls.clear();
		testing::internal::CaptureStdout();
		ryWalkRenderCommands(Commands, Context, loops);
		Log = testing::internal::GetCapturedStdout();
	}

	CIrrDeviceNull* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	CallList Calls;
	CCmdServices* Services = nullptr;
	CCopyExt* Ext = nullptr;
	CRyRendererCtxAdv* Ctx = nullptr;
	SFlipFlopList FlipFlops;
	SRyCmdConditionScope Scope;
	SRyCmdNodeList Lists[6];
	SRyRenderCmdBindContext Bind;
	SRyRenderCmdContext Context;
	SRyCmdList Commands;
	std::string Log;
};

TEST_F(CmdKinds, RenderObjectsOverridesOnlyWhatItSets)
{
	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCmd("Depth", "Render Objects", {}, { { "Color0", "A" }, { "Color2", "B" } },
		{ cmdInt("RenderList", 1), cmdInt("RenderPass", 1), cmdString("Technique", "DEFAULT"), cmdInt("ZBuffer", 1),
			cmdInt("ZWrite", 2), cmdInt("HideSet", 4), cmdInt("ShowSet", 8), cmdInt("SeparateAlpha", 3) }));
	desc.Commands.push_back(makeCmd("Shadow", "Render Objects", {}, { { "Color0", "Display" } },
		{ cmdInt("RenderList", 4), cmdString("Technique", "Defaults"), cmdInt("ZBuffer", 9), cmdInt("BackFaceCulling", 2),
			cmdInt("FrontFaceCulling", 1), cmdInt("RenderPass", 7) }));
	desc.Commands.push_back(makeCmd("Plain", "Render Objects", {}, {}, { cmdInt("RenderList", 1) }));
	Context.Target = Driver->findTexture("Frame");
	run(desc);
	// Color1 is not given, so its slot shows as 0 between A and B. Display resolves to Frame.
	// Plain sets nothing but its list, so its line carries no override part.
	EXPECT_EQ(CallList({ "targets A 0 B depth 0",
				  "nodes 1 pass 16 technique none masks 4,8 alpha 3 override 48 z " + std::to_string(int(video::ECFN_NEVER)) +
					  " write 0 back 1 front 0",
				  "targets Frame depth 0",
				  "nodes 0 pass 8 technique Defaults masks 0,0 alpha 0 override 208 z " +
					  std::to_string(int(video::ECFN_ALWAYS)) + " write 1 back 0 front 1",
				  "targets depth 0", "nodes 1 pass 8 technique none masks 0,0 alpha 0" }),
		Calls);
	// nothing of the override is left on for whatever draws next
	EXPECT_FALSE(Driver->getOverrideMaterial().Enabled);
	EXPECT_EQ(0u, Driver->getOverrideMaterial().EnableFlags);
}

// "#LOOP 3" runs the copy three times. Each run copies the current member onto the other one and
// flips Current. Keep then copies from X[1], where Current was left.
TEST_F(CmdKinds, CopyStepsASharedSetAndRefusesTheDisplay)
{
	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCmd("Ping #LOOP 3", "Copy", { { "Source", "X[]" } }, { { "Out", "X[]" } }));
	desc.Commands.push_back(makeCmd("Keep", "Copy", { { "Source", "X[]" } }, { { "Out", "A" } }));
	desc.Commands.push_back(makeCmd("Show", "Copy", { { "Source", "A" } }, { { "Out", "Display" } }));
	run(desc);
	EXPECT_EQ(CallList({ "copy X[0] X[1]", "copy X[1] X[0]", "copy X[0] X[1]", "copy X[1] A" }), Calls);
	EXPECT_NE(std::string::npos, Log.find("Error: Copy Node 'Show' does not support output to Screen Display"));
	// With the feature gone, Keep fails before anything is copied, and so does every other copy.
	Ext->CanCopy = false;
	run(desc);
	EXPECT_TRUE(Calls.empty());
	EXPECT_NE(std::string::npos, Log.find("Error: Copy Node 'Keep' needs irrlicht extension"));
}

TEST_F(CmdKinds, PassThroughCopiesUnlessSourceAndOutputAreOneSet)
{
	SRyCmdConnection source, output, shared;
	ASSERT_TRUE(bindConnection(FlipFlops, Driver, "cmd", { "Source", "X[]" }, false, source));
	ASSERT_TRUE(bindConnection(FlipFlops, Driver, "cmd", { "Out", "A" }, true, output));
	ASSERT_TRUE(bindConnection(FlipFlops, Driver, "cmd", { "Out", "X[]" }, true, shared));
	// The output is a different texture, so the source is drawn with A as the current target.
	passThrough(Context, source, output);
	EXPECT_EQ(CallList({ "draw X[0]" }), Calls);
	EXPECT_EQ(Driver->findTexture("A"), getTestNullDriver(Device)->CurrentTexture);
	Calls.clear();
	// Source and output are one set, so nothing is drawn and Current stays on the source member.
	passThrough(Context, source, shared);
	EXPECT_TRUE(Calls.empty());
	EXPECT_EQ(0, FlipFlops[0].Current);
}
TEST_F(CmdKinds, ClearColoursAndSwitches)
{
	Ctx->getFrameParams()->BackdropColor = 0xFF102030u;
	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCmd("Orange", "Clear", {}, { { "Out", "Display" } },
		{ cmdInt("ClearTarget", 1), cmdInt("ClearZBuffer", 5), cmdFloat3("ClearColor", 1.f, 0.5f, 0.f) }));
	// With UseBgColor, the frame's backdrop colour 0xFF102030 is used instead of the given white.
	desc.Commands.push_back(makeCmd("Backdrop", "Clear", {}, { { "Out", "A" } },
		{ cmdFloat3("ClearColor", 1.f, 1.f, 1.f), cmdInt("UseBgColor", 1), cmdInt("ClearTarget", 1) }));
	// nothing given: nothing cleared, colour 0
	desc.Commands.push_back(makeCmd("Bare", "Clear", {}, { { "Out", "X[]" } }));
	// A null frame target, so Display shows as 0 in the targets line.
	Context.Target = nullptr;
	run(desc);
	EXPECT_EQ(CallList({ "targets 0 depth 0 clear 11 " + std::to_string(0xFFFF8000u),
				  "targets A depth 0 clear 10 " + std::to_string(0xFF102030u), "targets X[0] depth 0" }),
		Calls);
	auto* bare = static_cast<CRyRenderCmd_Clear*>(Commands[2]);
	EXPECT_EQ(0u, bare->ClearColor.color);
	EXPECT_FALSE(bare->ClearTarget || bare->ClearZBuffer || bare->UseBgColor);

	SRyRendererCmdsDesc missing;
	// A Clear with no output fails when the list is built, not when it is walked.
	missing.Commands.push_back(makeCmd("Nowhere", "Clear"));
	SRyCmdList commands;
	testing::internal::CaptureStdout();
	EXPECT_FALSE(ryBuildRenderCommands(Bind, missing, commands));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("Missing output for command 'Nowhere' "));
}

TEST_F(CmdKinds, MaterialEffectFilesAndMacros)
{
	CRyRendererCmds* renderer = new CRyRendererCmds(Device, nullptr, Ctx);
	SRyRendererCmdsDesc desc;
	desc.ShaderNames.LppShaderFile = "Lpp.hlsl";
	desc.ShaderNames.ForwardShaderFile = "Forward.hlsl";
	testing::internal::CaptureStdout();
	// The test driver has none of the named render targets the renderer needs. Init fails, and
	// render refuses afterwards.
	EXPECT_FALSE(renderer->init(desc)); // no named targets on this driver
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("CRyRendererCmds failed to find render targets"));
	EXPECT_FALSE(renderer->render(nullptr));

	// Filled with junk so that the null names written by getMaterialEffect can be seen.
	SRyEffectMacro macros[4] = { { "junk", "1" }, { "junk", "2" }, { "junk", "3" }, { "junk", "4" } };
	core::stringc file;
	// Three slots are refused with a message, even though one material needs only two macros.
	u32 count = 3;
	testing::internal::CaptureStdout();
	EXPECT_FALSE(renderer->getMaterialEffect(file, macros, count, video::EMT_SOLID));
	EXPECT_NE(std::string::npos,
		testing::internal::GetCapturedStdout().find("CRyRendererCmds::getMaterialEffect not enough space for macros"));

	// With VelocitySolid set, the types that use Lpp.hlsl also get USE_OUTVELOCITY. The types that
	// use Forward.hlsl get only USE_OUTDEPTH.
	Ctx->getRenderSettings()->VelocitySolid = true;
	struct Case
	{
		video::E_MATERIAL_TYPE type;
		const char* file;
		u32 macros;
	};
	const Case cases[] = { { video::EMT_SOLID, "Lpp.hlsl", 2 }, { video::E_MATERIAL_TYPE(11), "Lpp.hlsl", 2 },
		{ video::E_MATERIAL_TYPE(12), "Forward.hlsl", 1 }, { video::E_MATERIAL_TYPE(15), "Forward.hlsl", 1 },
		{ video::E_MATERIAL_TYPE(16), "Lpp.hlsl", 2 } };
	for (const Case& c : cases)
	{
		count = 4;
		ASSERT_TRUE(renderer->getMaterialEffect(file, macros, count, c.type));
		EXPECT_STREQ(c.file, file.c_str()) << c.type;
		ASSERT_EQ(c.macros, count) << c.type;
		EXPECT_STREQ("USE_OUTDEPTH", macros[0].Name);
		EXPECT_EQ(c.macros == 2 ? std::string("USE_OUTVELOCITY") : std::string("(none)"),
			macros[1].Name ? macros[1].Name : "(none)");
		// The entry after the last macro is always null, and count comes back as the number of
		// macros used.
		EXPECT_EQ(nullptr, macros[2].Name);
	}
	renderer->drop();
}
TEST_F(CmdKinds, PostKindsSwitchedOffPassThroughOrDoNothing)
{
	SRyRenderSettings& settings = *Ctx->getRenderSettings();
	settings.GammaEnabled = false;
	settings.GlowEnabled = true;
	settings.GlowIntensity = 0.f;
	settings.DofEnabled = false;
	SRyRendererCmdsDesc desc;
	// Gamma is switched off, so it draws its source onto A. The "When" values are judged against
	// the frame set up in run.
	desc.Commands.push_back(makeCmd("Gamma", "Gamma", { { "Source", "X[]" } }, { { "Out", "A" } }, { cmdInt("When", 1) }));
	// one set for source and output: the set stays on the source, nothing drawn
	desc.Commands.push_back(makeCmd("Gamma shared", "Gamma", { { "Source", "X[]" } }, { { "Out", "X[]" } }, { cmdInt("When", 2) }));
	desc.Commands.push_back(makeCmd("Glow", "Glow", { { "Source", "X[]" } }, { { "Out", "B" } }, { cmdInt("When", 1) }));
	desc.Commands.push_back(makeCmd("Down", "DownSample", { { "Source", "X[]" } }, { { "Out", "B" } }, { cmdInt("When", 1) }));
	desc.Commands.push_back(makeCmd("Dof", "Depth of Field", { { "Depth", "A" }, { "Source", "B" } }, { { "Out", "A" } }));
	// without its antialias objects the antialias passes its source through
	desc.Commands.push_back(makeCmd("AA", "Antialias", { { "Source", "A" }, { "History", "B" } }, { { "Out", "X[]" } }));
	// a chain without effects hands the source back, which lands in the output
	desc.Commands.push_back(makeCmd("Post", "Post Processing", { { "Source", "B" }, { "Work", "A" } }, { { "Out", "X[]" } },
		{ cmdString("Render", "hook") }));
	run(desc);
	// Seven commands lead to only four draws. The shared-set Gamma leaves Current on the source.
	EXPECT_EQ(CallList({ "draw X[0]", "draw B", "draw A", "draw B" }), Calls) << Log;
	EXPECT_EQ(0, FlipFlops[0].Current);
	auto* glow = static_cast<CRyRenderCmd_Glow*>(Commands[2]);
	// Glow was given no parameters, so it keeps an intensity of 1 and a radius of 16.
	EXPECT_EQ(1.f, glow->Intensity);
	EXPECT_EQ(16.f, glow->Radius);
	EXPECT_EQ(0, static_cast<CRyRenderCmd_Antialias*>(Commands[5])->SourceColorSpace);
	auto* post = static_cast<CRyRenderCmd_PostProc*>(Commands[6]);
	// A Render string of "hook" sets UseHook and keeps the name.
	EXPECT_TRUE(post->UseHook);
	EXPECT_STREQ("hook", post->Hook.c_str());
}

TEST_F(CmdKinds, PostKindsRefuseMissingConnections)
{
	const struct
	{
		SRyRenderCommand command;
		const char* message;
	} cases[] = {
		{ makeCmd("g", "Gamma", {}, { { "Out", "A" } }), "Missing input for command 'g' " },
		{ makeCmd("d", "DownSample", { { "Source", "A" } }), "Missing output for command 'd' " },
		{ makeCmd("w", "Glow", {}, { { "Out", "A" } }), "Missing input for command 'w' " },
		{ makeCmd("f", "Depth of Field", {}, { { "Out", "A" } }), "Missing output for command 'f' " },
		{ makeCmd("a", "Antialias", { { "Source", "A" } }), "Missing output for command 'a' " },
		{ makeCmd("p", "Post Processing", {}, { { "Out", "A" } }), "Missing output for command 'p' " },
		{ makeCmd("l", "Light Pass"), "Missing output for command 'l' " },
		{ makeCmd("v", "Light Volumetric"), "Missing output for command 'v' " },
	};
	// Each command is built on its own, so each message comes from that command alone.
	for (const auto& c : cases)
	{
		SRyRendererCmdsDesc desc;
		desc.Commands.push_back(c.command);
		SRyCmdList commands;
		testing::internal::CaptureStdout();
		EXPECT_FALSE(ryBuildRenderCommands(Bind, desc, commands));
		EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(c.message)) << c.message;
	}
}

TEST_F(CmdKinds, PostProcessingAndLightPassToTheDisplayAreRefusedWithTheirMessages)
{
	SRyRendererCmdsDesc desc;
	desc.Commands.push_back(makeCmd("Post", "Post Processing", { { "Source", "A" } }, { { "Out", "Display" } }));
	desc.Commands.push_back(makeCmd("Same", "Post Processing", { { "Source", "A" } }, { { "Out", "A" } }));
	desc.Commands.push_back(makeCmd("Lights", "Light Pass", {}, { { "Out", "Display" } }));
	// All three commands build, and each is refused with its message only when the walk reaches
	// it.
	run(desc);
	EXPECT_NE(std::string::npos, Log.find("CRyRenderCmd_PostProc command 'Post' : Failed. when output is Display, need to "
										   "use flipflop texture([]) as source or set a Work"));
	EXPECT_NE(std::string::npos,
		Log.find("CRyRenderCmd_PostProc command 'Same' : Failed. when source=target need to use a work texture"));
	EXPECT_NE(std::string::npos, Log.find("Light pass: cannot render to display"));
}
} // namespace
