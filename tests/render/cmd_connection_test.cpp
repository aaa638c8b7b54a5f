// Connection values bound to textures and resolved per frame; "Create Texture" descriptions.
#include "CmdTestSupport.h"
#include "CRyNullVideoDriverExt.h"
#include "RyCmdConnection.h"
#include "RyCmdSteps.h"
#include "RyCmdTextures.h"
#include "RyCmdView.h"
#include "SRyRenderCmdContext.h"
#include "TestNullDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace irr;

namespace
{
//! The null driver keeps no transforms; the view steps read them back.
class CTransformDriver : public TestNullDriver
{
public:
	using TestNullDriver::TestNullDriver;
	// Each transformation state has its own slot, indexed by the state value. A later getTransform
	// of that state returns the matrix that was last set, so the view steps can read back what
	// they changed.
	void setTransform(video::E_TRANSFORMATION_STATE state, const core::matrix4& matrix) override
	{
		Transforms[state] = matrix;
	}
	const core::matrix4& getTransform(video::E_TRANSFORMATION_STATE state) const override { return Transforms[state]; }

private:
	// One matrix per state below ETS_COUNT. A default-constructed Irrlicht matrix4 is the
	// identity, so a state that was never set reads back as identity.
	core::matrix4 Transforms[video::ETS_COUNT];
};

//! An extension that makes render targets (with a sample count) through the test driver.
class CTargetExt : public CRyNullVideoDriverExt
{
public:
	// Keeps the device so that each target is made by the device's own driver. The extension's own
	// requests are only recorded.
	CTargetExt(IrrlichtDevice* device) : CRyNullVideoDriverExt(device), Device(device) {}
	// Only the render-target feature is reported, so every other extension feature counts as
	// missing for the code under test.
	bool supportsFeature(u32 feature) override { return feature == ERDF_RENDER_TARGET_TEXTURE; }
	// Records each request as "name WxH format F kind K samples S" and then makes a plain target
	// through the device driver, which takes no kind or sample count. When FailDepth is set, the
	// request for "Multi_DepthStencil" returns null, so creation fails after the colour texture
	// has already been made.
	video::ITexture* addRenderTargetTexture(const core::dimension2du& size, const io::path& name,
		video::ECOLOR_FORMAT format, u32 kind, u32 samples) override
	{
		Calls.push_back(std::string(name.c_str()) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height) +
			" format " + std::to_string(int(format)) + " kind " + std::to_string(kind) + " samples " +
			std::to_string(samples));
		return FailDepth && name == "Multi_DepthStencil" ? nullptr
														 : Device->getVideoDriver()->addRenderTargetTexture(size, name, format);
	}
	IrrlichtDevice* Device;
	// The test compares this vector as a whole, so the order of requests matters as well as their
	// text.
	std::vector<std::string> Calls;
	// Off by default. The sample test switches it on for one failed attempt and then off again for
	// the retry.
	bool FailDepth = false;
};

struct CmdTextures : testing::Test
{
	// Every test starts with a 128x96 screen. Tests that check size codes remake the device at
	// 1920x1080 so the fractions give round numbers.
	void SetUp() override { makeDevice(core::dimension2du(128, 96)); }
	void TearDown() override
	{
		if (Device)
			Device->drop();
	}
	// The earlier device is dropped first, so a test can change the screen size mid-way. Driver is
	// read again because the old pointer belonged to the dropped device.
	void makeDevice(const core::dimension2du& screen)
	{
		if (Device)
			Device->drop();
		Device = createTestNullDevice(nullptr, screen);
		ASSERT_TRUE(Device);
		Driver = Device->getVideoDriver();
	}
	// Small 8x8 targets are enough. Connection values only look textures up by name.
	video::ITexture* addTarget(const char* name, video::ECOLOR_FORMAT format = video::ECF_A8R8G8B8)
	{
		return Driver->addRenderTargetTexture(core::dimension2du(8, 8), name, format);
	}
	// A null texture prints as "(display)", so a resolve that yields no texture can still be
	// compared as a string.
	std::string nameOf(video::ITexture* texture)
	{
		return texture ? std::string(texture->getName().getPath().c_str()) : std::string("(display)");
	}
	// Binds value as an input (or output) of command "cmd"; the log is kept in Log.
	bool bind(const char* value, SRyCmdConnection& out, bool isOutput = false, const char* role = "Source")
	{
		// Binding prints its failure messages to stdout. Capturing them into Log lets the tests
		// search for the exact message.
		testing::internal::CaptureStdout();
		// FlipFlops belongs to the fixture, so binds within one test share it. Binding the same
		// set twice reuses one entry instead of adding another.
		const bool bound = bindConnection(FlipFlops, Driver, "cmd", SRyCommandConnect{ role, value }, isOutput, out);
		Log = testing::internal::GetCapturedStdout();
		return bound;
	}
	bool create(const SRyRenderCommand& command)
	{
		testing::internal::CaptureStdout();
		// A null driver extension is passed, so any request that needs the extension, such as
		// several samples, has to be refused.
		const bool made = ryCreateCmdTexture(Driver, nullptr, command);
		Log = testing::internal::GetCapturedStdout();
		return made;
	}

	CIrrDeviceNull* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	SFlipFlopList FlipFlops;
	std::string Log;
};

TEST_F(CmdTextures, ConnectionValuesBindAndResolve)
{
	// Makes targets X[0] to X[5] and HalfScreen[0]. The set forms below draw their members from
	// X[0] upward.
	for (const char* name : { "X[0]", "X[1]", "X[2]", "X[3]", "X[4]", "HalfScreen[0]", "X[5]" })
		ASSERT_TRUE(addTarget(name));
	// Passed to resolveTexture as the frame's target. This is what the output "Display" resolves
	// to.
	video::ITexture* frameTarget = addTarget("frame");

	struct Case
	{
		const char* value;
		bool output;
		u32 renderCount;
		// Entries with a key are flip-flops; the rest are rotating sets or plain names.
		const char* key;     // flip-flop key, "" when not a flip-flop
		u32 setSize;         // textures in the flip-flop or rotating set
		const char* resolves;
	};
	// The rotating cases fit index = (offset + renderCount / the number after %) mod set size. For
	// example, "X[1:0-4%3]" at 14: 14/3 = 4, plus 1 gives 5, and 5 mod 5 = 0, so X[0]. "X[%2]" at
	// 5: 5/2 = 2, and 2 mod 2 = 0, so X[0].
	const Case cases[] = {
		{ "X[]", false, 0, "X[0-1]", 2, "X[0]" },
		{ "X[0-1]", false, 0, "X[0-1]", 2, "X[0]" },
		// the first index only sets the count and the key
		{ "X[2-4]", false, 0, "X[2-4]", 3, "X[0]" },
		{ "X[0-2]", false, 0, "X[0-2]", 3, "X[0]" },
		{ "X[1:0-1]", false, 0, "X[0-1]", 2, "X[1]" },
		{ "X[-1:0-1]", false, 0, "X[0-1]", 2, "X[1]" },
		{ "X[-1:0-2]", false, 0, "X[0-2]", 3, "X[2]" },
		{ "X[]trailing", false, 0, "X[0-1]", 2, "X[0]" },
		{ "X[%2]", false, 5, "", 2, "X[0]" },
		{ "X[%2]", false, 2, "", 2, "X[1]" },
		{ "X[0-2%1]", false, 4, "", 3, "X[1]" },
		// a negative offset counts back: one step before X[0] is the last texture
		{ "X[-1:0-2%1]", false, 0, "", 3, "X[2]" },
		{ "X[1:0-4%3]", false, 14, "", 5, "X[0]" },
		// one or two characters between the brackets: a plain texture name
		{ "X[5]", false, 0, "", 0, "X[5]" },
		{ "HalfScreen[0]", false, 0, "", 0, "HalfScreen[0]" },
		{ "Display", true, 0, "", 0, "frame" },
	};
	for (const Case& c : cases)
	{
		SRyCmdConnection connection;
		ASSERT_TRUE(bind(c.value, connection, c.output)) << c.value << "\n" << Log;
		// An empty key marks the cases that must not create a flip-flop entry.
		if (c.key[0])
		{
			ASSERT_GE(connection.FlipFlop, 0) << c.value;
			const SFlipFlopEntry& entry = FlipFlops[connection.FlipFlop];
			EXPECT_STREQ(c.key, entry.Name.c_str()) << c.value;
			EXPECT_EQ(c.setSize, entry.Count) << c.value;
			// Whatever the first index of the range, the entry's members are X[0] upward. For
			// example, "X[2-4]" holds X[0], X[1] and X[2].
			for (u32 i = 0; i < entry.Count; ++i)
				EXPECT_EQ("X[" + std::to_string(i) + "]", nameOf(entry.Textures[i])) << c.value;
		}
		else
		{
			// Without a flip-flop, RotatingCount carries the set size. It is 0 for a plain texture
			// name or for Display.
			EXPECT_EQ(-1, connection.FlipFlop) << c.value;
			EXPECT_EQ(c.setSize, connection.RotatingCount) << c.value;
		}
		// Resolving happens after binding, at the case's render count. The flip-flops resolve to
		// X[0] and the offset forms step from there.
		EXPECT_EQ(c.resolves, nameOf(resolveTexture(connection, FlipFlops, frameTarget, c.renderCount))) << c.value;
	}
	// X[], X[0-1] and the offset forms share one entry; X[2-4] and X[0-2] are two more
	EXPECT_EQ(3u, FlipFlops.size());
}

TEST_F(CmdTextures, ConnectionValuesThatDoNotBind)
{
	for (const char* name : { "X[0]", "X[1]", "X[2]", "Y[0]" })
		ASSERT_TRUE(addTarget(name));
	struct Case
	{
		const char* value;
		bool output;
		const char* message;
	};
	// Three messages appear below. "failed find texture" covers values that are not read as a set
	// and names that do not exist. "Failed to find flip flop textures" covers a range whose
	// members are not all present: "X[0-3]" needs X[3]. "Failed to create rotating textures"
	// covers a rotating set that cannot be formed.
	const Case cases[] = {
		// "Display" is the frame's target for outputs only
		{ "Display", false, "failed find texture 'Display' for input 'Source' of command 'cmd' " },
		{ "X[%0]", false, "failed find texture 'X[%0]' for input 'Source' of command 'cmd' " },
		{ "X[%16777216]", false, "failed find texture 'X[%16777216]' for input 'Source' of command 'cmd' " },
		{ "Y[]", true, "Failed to find flip flop textures 'Y[]' for output 'Source' of command 'cmd' " },
		{ "X[0-3]", false, "Failed to find flip flop textures 'X[0-3]' for input 'Source' of command 'cmd' " },
		// a reversed range holds no set
		{ "X[1-0]", false, "Failed to find flip flop textures 'X[1-0]' for input 'Source' of command 'cmd' " },
		{ "X[2-0%2]", false, "Failed to create rotating textures 'X[2-0%2]' for input 'Source' of command 'cmd'" },
		{ "Y[%2]", false, "Failed to create rotating textures 'Y[%2]' for input 'Source' of command 'cmd'" },
		// numbers are read strictly
		{ "X[0-1x]", false, "failed find texture 'X[0-1x]' for input 'Source' of command 'cmd' " },
		{ "X[%2x]", false, "failed find texture 'X[%2x]' for input 'Source' of command 'cmd' " },
		{ "missing", true, "failed find texture 'missing' for output 'Source' of command 'cmd' " },
		{ "", false, "failed find texture '' for input 'Source' of command 'cmd' " },
	};
	for (const Case& c : cases)
	{
		SRyCmdConnection connection;
		EXPECT_FALSE(bind(c.value, connection, c.output)) << c.value;
		EXPECT_NE(std::string::npos, Log.find(c.message)) << c.value << "\n" << Log;
	}
	// No failed bind leaves an entry behind, not even one whose named textures exist, such as
	// "X[1-0]".
	EXPECT_TRUE(FlipFlops.empty());
}

TEST_F(CmdTextures, SharedSetPingPongsWithinAFrame)
{
	for (const char* name : { "X[0]", "X[1]" })
		ASSERT_TRUE(addTarget(name));
	SRyCmdConnection input, output;
	// Input and output bind the same set, so both connections point at one flip-flop entry and
	// share its Current.
	ASSERT_TRUE(bind("X[]", input));
	ASSERT_TRUE(bind("X[]", output, true));
	// This step only needs the flip-flop list from the context.
	SRyRenderCmdContext context;
	context.FlipFlops = &FlipFlops;
	video::ITexture* source;
	video::ITexture* target;
	// The input reads the member at Current and the output gets the other member. Current then
	// moves to the output. Starting at 0: source X[0], target X[1], Current 1. The second call
	// reverses this.
	resolveSourceAndOutput(context, input, output, source, target);
	EXPECT_EQ("X[0]", nameOf(source));
	EXPECT_EQ("X[1]", nameOf(target));
	EXPECT_EQ(1, FlipFlops[0].Current);
	resolveSourceAndOutput(context, input, output, source, target);
	EXPECT_EQ("X[1]", nameOf(source));
	EXPECT_EQ("X[0]", nameOf(target));
	EXPECT_EQ(0, FlipFlops[0].Current);
}

TEST_F(CmdTextures, DoNotResetMarksTheSetHoldingTheTexture)
{
	for (const char* name : { "A[0]", "A[1]", "B[0]", "B[1]" })
		ASSERT_TRUE(addTarget(name));
	SRyCmdConnection a, b;
	ASSERT_TRUE(bind("A[]", a));
	ASSERT_TRUE(bind("B[]", b));
	// only after "Name", and only for 1
	applyDoNotReset(FlipFlops, makeCmd("ct", "Create Texture", {}, {}, { cmdInt("DoNotReset", 1), cmdString("Name", "A[1]") }));
	// This call and the one before it are both ignored: here DoNotReset is 2, and in the earlier
	// call it came before Name.
	applyDoNotReset(FlipFlops, makeCmd("ct", "Create Texture", {}, {}, { cmdString("Name", "A[1]"), cmdInt("DoNotReset", 2) }));
	EXPECT_FALSE(FlipFlops[0].DoNotReset);
	// B[1] belongs to the second entry, so only that entry is marked.
	applyDoNotReset(FlipFlops, makeCmd("ct", "Create Texture", {}, {}, { cmdString("Name", "B[1]"), cmdInt("DoNotReset", 1) }));
	EXPECT_FALSE(FlipFlops[0].DoNotReset);
	EXPECT_TRUE(FlipFlops[1].DoNotReset);
	// Any member name finds its entry. The bare set name "B" is no member, so it gives -1.
	EXPECT_EQ(1, findFlipFlopByTexture(FlipFlops, "B[0]"));
	EXPECT_EQ(-1, findFlipFlopByTexture(FlipFlops, "B"));
}

TEST_F(CmdTextures, CreateTextureSizesAndFormats)
{
	makeDevice(core::dimension2du(1920, 1080));
	struct Case
	{
		s32 format, size, width, height;
		u32 expectWidth, expectHeight;
		video::ECOLOR_FORMAT expectFormat;
	};
	// At 1920x1080, size code 3 gives 480x270 (a quarter), 1 gives full size, 2 gives 960x540, and
	// 6 gives 60x33 (1920/32 and 1080/32 rounded down). Code 0 uses the explicit width and height.
	// Code 9 gives full size even with 1x1 given.
	const Case cases[] = {
		{ 4, 3, 0, 0, 480, 270, video::ECF_A8R8G8B8 },
		{ 7, 1, 0, 0, 1920, 1080, video::ECF_A16B16G16R16F },
		{ 8, 6, 0, 0, 60, 33, video::ECF_R32F },
		{ 6, 0, 100, 50, 100, 50, video::ECF_G16R16F },
		{ 11, 9, 1, 1, 1920, 1080, video::ECF_A8R8G8B8 },
		{ 0, 2, 0, 0, 960, 540, video::ECF_A8R8G8B8 }, // no "BackRTT[0]" yet
	};
	// Each case gets a fresh name, T0 and up. Otherwise a later case would meet the reuse checks
	// for an existing texture.
	int n = 0;
	for (const Case& c : cases)
	{
		const std::string name = "T" + std::to_string(n++);
		ASSERT_TRUE(create(makeCreateTexture("ct", name.c_str(), c.format, c.size, c.width, c.height, 0, 0)))
			<< name << "\n" << Log;
		video::ITexture* texture = Driver->findTexture(name.c_str());
		ASSERT_TRUE(texture);
		EXPECT_EQ(core::dimension2du(c.expectWidth, c.expectHeight), texture->getSize()) << name;
		EXPECT_EQ(c.expectFormat, texture->getColorFormat()) << name;
		EXPECT_TRUE(texture->isRenderTarget());
	}
	// code 0 follows the back-buffer target's format
	ASSERT_TRUE(Driver->addRenderTargetTexture(core::dimension2du(4, 4), "BackRTT[0]", video::ECF_R32F));
	ASSERT_TRUE(create(makeCreateTexture("ct", "Back", 0, 1, 0, 0, 0, 0)));
	EXPECT_EQ(video::ECF_R32F, Driver->findTexture("Back")->getColorFormat());
}

TEST_F(CmdTextures, CreateTextureReusesAMatchOnlyAndChecksBeforeMaking)
{
	makeDevice(core::dimension2du(1920, 1080));
	// Glow is made with one sample. The cases below each differ from it in exactly one field.
	ASSERT_TRUE(create(makeCreateTexture("ct", "Glow", 4, 3, 0, 0, 0, 1)));
	const u32 textures = Driver->getTextureCount();
	// the same description again (Samples 0 means 1) makes nothing
	ASSERT_TRUE(create(makeCreateTexture("ct again", "Glow", 4, 3, 0, 0, 0, 0))) << Log;
	EXPECT_EQ(textures, Driver->getTextureCount());
	// A texture that is not a render target, used to make the first case clash on name alone.
	ASSERT_TRUE(Driver->addTexture(core::dimension2du(4, 4), "Plain"));

	struct Case
	{
		SRyRenderCommand command;
		const char* message;
	};
	// c2 changes the format code, c3 the size code, c4 the sample count, and c5 adds MipMap. c6
	// asks for four samples with no extension, which is refused.
	const Case cases[] = {
		{ makeCreateTexture("c1", "Plain", 4, 1, 0, 0, 0, 1),
			"Create texture 'c1' failed: texture 'Plain' already exist but is not a render target. Use another name" },
		{ makeCreateTexture("c2", "Glow", 8, 3, 0, 0, 0, 1),
			"Create texture 'c2' failed: texture 'Glow' already exist with different color format. Restart engine may be necessary" },
		{ makeCreateTexture("c3", "Glow", 4, 2, 0, 0, 0, 1),
			"Create texture 'c3' failed: texture 'Glow' already exist with different dimension. Restart engine may be necessary" },
		{ makeCreateTexture("c4", "Glow", 4, 3, 0, 0, 0, 4),
			"Create texture 'c4' failed: texture 'Glow' already exist with different number of samples.  Restart engine may be necessary" },
		{ makeCreateTexture("c5", "Glow", 4, 3, 0, 0, 0, 1, { cmdInt("MipMap", 1) }),
			"Create texture 'c5' failed: texture 'Glow' already exist with different mip map configuration. Restart engine may be necessary" },
		// multisampling needs the driver extension: refused before anything is made
		{ makeCreateTexture("c6", "Multi", 4, 1, 0, 0, 1, 4),
			"Create texture 'c6' : add render target texture 'Multi', multiple samples needs irrlicht extension" },
	};
	for (const Case& c : cases)
	{
		EXPECT_FALSE(create(c.command)) << c.message;
		EXPECT_NE(std::string::npos, Log.find(c.message)) << Log;
	}
	// The only texture added since the snapshot is Plain. None of the refused cases made anything.
	EXPECT_EQ(textures + 1, Driver->getTextureCount());
	EXPECT_FALSE(Driver->findTexture("Multi"));
	EXPECT_FALSE(Driver->findTexture("Multi_DepthStencil"));
	// so a retry with one sample is not refused by a half-made texture
	EXPECT_TRUE(create(makeCreateTexture("c7", "Multi", 4, 1, 0, 0, 0, 1))) << Log;
}

TEST_F(CmdTextures, CreateTextureOwnDepthBufferAndMissingParameters)
{
	// The seventh argument asks for the texture's own depth buffer. It is made as
	// "<name>_DepthStencil" in ECF_D24S8.
	ASSERT_TRUE(create(makeCreateTexture("ct", "Own", 4, 1, 0, 0, 1, 1)));
	video::ITexture* depth = Driver->findTexture("Own_DepthStencil");
	ASSERT_TRUE(depth);
	EXPECT_EQ(video::ECF_D24S8, depth->getColorFormat());
	video::ITexture* own = Driver->findTexture("Own");
	// With an own-depth flag of 1, the lookup returns the texture's own depth buffer. With 0 it
	// returns null.
	EXPECT_EQ(depth, findDepthTarget(Driver, nullptr, &own, 1));
	EXPECT_EQ(nullptr, findDepthTarget(Driver, nullptr, &own, 0));

	// Each required parameter is either dropped or given -1 and an empty string in turn. Both
	// forms must fail with the same message.
	const char* required[] = { "Name", "ColorFormat", "Size", "SizeWidth", "SizeHeight", "OwnZBuffer", "Samples" };
	for (const char* left : required)
	{
		for (bool asMinusOne : { false, true })
		{
			SRyRenderCommand command = makeCreateTexture("ct", "Missing", 4, 1, 0, 0, 0, 1);
			for (u32 i = 0; i < command.Parameters.size(); ++i)
			{
				if (command.Parameters[i].Name != left)
					continue;
				if (asMinusOne)
				{
					command.Parameters[i].Int = -1;
					command.Parameters[i].String = "";
				}
				else
					command.Parameters.erase(i);
				// Only the first parameter with that name is changed.
				break;
			}
			EXPECT_FALSE(create(command)) << left;
			EXPECT_NE(std::string::npos, Log.find("Create texture 'ct' failed : missing parameters")) << left;
		}
	}
	// No attempt made the texture, even though the other parameters were complete.
	EXPECT_FALSE(Driver->findTexture("Missing"));
}
TEST_F(CmdTextures, CreateTextureThroughTheExtensionWithSamples)
{
	CTargetExt ext(Device);
	// The colour target succeeds and its depth-stencil fails, which tests clean-up after a partial
	// creation.
	ext.FailDepth = true;
	// Switched on here so the end of the test can check that creation puts the flag back, and does
	// not just clear it.
	Driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
	testing::internal::CaptureStdout();
	EXPECT_FALSE(ryCreateCmdTexture(Driver, &ext, makeCreateTexture("ct", "Multi", 7, 2, 0, 0, 1, 4)));
	Log = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos, Log.find("Create texture 'ct' : failed to add render target texture 'Multi_DepthStencil'"));
	// the colour texture made just before goes again, so the name is free for a retry
	EXPECT_FALSE(Driver->findTexture("Multi"));
	ext.FailDepth = false;
	EXPECT_TRUE(ryCreateCmdTexture(Driver, &ext, makeCreateTexture("ct", "Multi", 7, 2, 0, 0, 1, 4)));
	// Two attempts, each asking for colour and then depth. Size code 2 on the 128x96 screen gives
	// 64x48. Kind 0 and four samples are passed through on each request.
	EXPECT_EQ(std::vector<std::string>({ "Multi 64x48 format " + std::to_string(int(video::ECF_A16B16G16R16F)) +
											 " kind 0 samples 4",
					  "Multi_DepthStencil 64x48 format " + std::to_string(int(video::ECF_D24S8)) + " kind 0 samples 4",
					  "Multi 64x48 format " + std::to_string(int(video::ECF_A16B16G16R16F)) + " kind 0 samples 4",
					  "Multi_DepthStencil 64x48 format " + std::to_string(int(video::ECF_D24S8)) + " kind 0 samples 4" }),
		ext.Calls);
	// the mip-map creation flag is back as it was, after a failure too
	EXPECT_TRUE(Driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS));
}

TEST_F(CmdTextures, MirroredViewNegatesViewSpaceYAndIsPutBack)
{
	// A separate driver that keeps transforms. It is not owned by the device, so the test drops it
	// at the end.
	CTransformDriver* driver = new CTransformDriver(Device->getFileSystem(), core::dimension2du(64, 64));
	core::matrix4 view;
	view.buildCameraLookAtMatrixLH(core::vector3df(3, 2, -5), core::vector3df(0, 1, 0), core::vector3df(0, 1, 0));
	core::matrix4 projection;
	projection.buildProjectionMatrixPerspectiveFovLH(1.f, 4.f / 3.f, 0.1f, 100.f);
	driver->setTransform(video::ETS_VIEW, view);
	driver->setTransform(video::ETS_PROJECTION, projection);
	const core::vector3df point(1.f, 4.f, 2.f);
	core::vector3df inView, inMirror;
	view.transformVect(inView, point);
	// Makes sure the Y coordinate is large enough that negating it gives a measurable change.
	ASSERT_GT(std::abs(inView.Y), 0.5f);

	SRyCmdSavedView saved;
	// Mode 1 mirrors the view. The previous view and projection go into saved so they can be put
	// back.
	setupCommandView(driver, Device->getSceneManager(), 1, nullptr, saved);
	EXPECT_TRUE(saved.Mirrored);
	// In view space, the mirrored point keeps X and Z and has Y negated.
	driver->getTransform(video::ETS_VIEW).transformVect(inMirror, point);
	EXPECT_NEAR(inView.X, inMirror.X, 1e-4f);
	EXPECT_NEAR(-inView.Y, inMirror.Y, 1e-4f);
	EXPECT_NEAR(inView.Z, inMirror.Z, 1e-4f);
	restoreCommandView(driver, saved);
	EXPECT_EQ(view, driver->getTransform(video::ETS_VIEW));
	EXPECT_EQ(projection, driver->getTransform(video::ETS_PROJECTION));

	// 0 and values other than 1 and 2 change nothing
	setupCommandView(driver, Device->getSceneManager(), 3, nullptr, saved);
	// Saved stays false, so the following restore would have nothing to put back.
	EXPECT_FALSE(saved.Saved);
	EXPECT_EQ(view, driver->getTransform(video::ETS_VIEW));
	driver->drop();
}
} // namespace
