// The renderer manager on a null device: the named render-target set, the contexts with their
// semantic map, and the simple renderer.
#include "CRyRenderTargets.h"
#include "CRyRendererCtxAdv.h"
#include "CRyRendererSimple.h"
#include "IRyRendererCtx.h"
#include "RenderTestSupport.h"
#include "SRyRendererShaderFiles.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{

// Each test gets a fresh recording device, its logger and a renderer manager; the stub engine
// manager points at both the effect manager and the renderer manager, so code reached through it
// finds the same objects the test inspects.
class RendererManagerTest : public ::testing::Test
{
protected:
	// Steps run in dependency order: the driver is taken from the new device, Effects is wired in
	// before the renderer manager is built on &Manager, and Manager.Renderers can only be set once
	// that manager exists. Tests may call TearDown and then make to rebuild everything at another
	// screen size.
	void make(const core::dimension2du& screen)
	{
		Device = createRecordingDevice(&Log, screen);
		ryAttachEngineLogger(Device);
		Driver = recordingDriver(Device);
		Manager.Effects = &Effects;
		Renderers = std::make_unique<CRyRendererManager>(Device, &Manager);
		Manager.Renderers = Renderers.get();
	}
	void SetUp() override { make(core::dimension2du(1000, 700)); }
	// The renderer manager was built on the device, so it is released while the device is still
	// alive; dropping the device first would leave the manager holding a dead device.
	void TearDown() override
	{
		Renderers.reset();
		Device->drop();
	}
	// Log.find gives a negative position when the text is absent, so any match anywhere in the
	// captured lines counts.
	bool logged(const std::string& text) const { return Log.find(text) >= 0; }

	TestLogCapture Log;
	CMinimizableDevice* Device = nullptr;
	CFrameRecordingDriver* Driver = nullptr;
	CSemanticEffectManager Effects;
	CStubEngineManager Manager;
	std::unique_ptr<CRyRendererManager> Renderers;
};

// One expected render target: the name the driver knows it by, its size and its colour format.
struct STargetCase
{
	const char* Name;
	u32 Width, Height;
	video::ECOLOR_FORMAT Format;
};

// An ASSERT failure inside this helper returns from the helper only, so a missing texture skips
// the cases after it; the test itself carries on.
void expectTargets(video::IVideoDriver* driver, const std::vector<STargetCase>& cases)
{
	for (const STargetCase& c : cases)
	{
		// Failures inside the loop are tagged with the target name, since every case shares the
		// same three checks.
		SCOPED_TRACE(c.Name);
		video::ITexture* texture = driver->findTexture(c.Name);
		ASSERT_NE(nullptr, texture);
		EXPECT_EQ(core::dimension2du(c.Width, c.Height), texture->getSize());
		EXPECT_EQ(c.Format, texture->getColorFormat());
	}
}

// Each fraction divides the screen with integer halving, so odd sizes round down: 1000x700 gives
// 500x350, 250x175, 125x87, 62x43, 31x21 and 15x10. The shadow maps keep their own fixed sizes
// whatever the screen.
TEST_F(RendererManagerTest, TargetSetAtTheScreenSizeInTheGivenFormat)
{
	ASSERT_TRUE(Renderers->createRenderTargets(video::ECF_A16B16G16R16F, nullptr));
	const video::ECOLOR_FORMAT F = video::ECF_A16B16G16R16F;
	expectTargets(Driver, { { "BackRTT[0]", 1000, 700, F }, { "BackRTT[3]", 1000, 700, F },
		{ "DepthRTT", 1000, 700, video::ECF_R32F }, { "NormalRTT", 1000, 700, F }, { "LightRTT", 1000, 700, F },
		{ "Velocity", 1000, 700, video::ECF_G16R16F }, { "HalfScreen[0]", 500, 350, F },
		{ "HalfScreen[2]", 500, 350, F }, { "QuarterScreen[1]", 250, 175, F }, { "EighthScreen[0]", 125, 87, F },
		{ "SixTeenthScreen[1]", 62, 43, F }, { "ThirtyTwothScreen[0]", 31, 21, F },
		{ "SixtyFourthScreen[0]", 15, 10, F }, { "SixtyFourthScreen[1]", 15, 10, F },
		{ "QuarterScreenR32F", 250, 175, video::ECF_R32F }, { "EighthScreenR32F", 125, 87, video::ECF_R32F },
		{ "DepthStencil", 1000, 700, video::ECF_D24S8 },
		{ "ShadowMap.256_DepthStencil", 256, 256, video::ECF_D24S8 },
		{ "ShadowMap.512.1_DepthStencil", 512, 512, video::ECF_D24S8 },
		{ "ShadowMap.1024_DepthStencil", 1024, 1024, video::ECF_D24S8 },
		{ "ShadowMap.256", 256, 256, video::ECF_R32F }, { "ShadowMap.512", 512, 512, video::ECF_R32F },
		{ "ShadowMap.512.1", 512, 512, video::ECF_R32F }, { "ShadowMap.1024", 1024, 1024, video::ECF_R32F } });
	// The recording driver notes the mip-map creation flag at every texture it adds; all 32
	// additions must have seen it off, because render targets take no mip maps.
	EXPECT_EQ(32u, Driver->MipMapsWhileAdding.size());
	for (bool mipMaps : Driver->MipMapsWhileAdding)
		EXPECT_FALSE(mipMaps);
}

// With a 48x48 screen the halvings reach zero: 48, 24, 12, 6, 3, then 1 for a thirty-second and 0
// for a sixty-fourth, which is raised to 1. EighthScreenR32F follows the same rule at 48/8 = 6.
TEST_F(RendererManagerTest, UnknownFormatIsArgbAndSmallScreensKeepEveryFractionAtLeastOnePixel)
{
	const core::dimension2du small(48, 48);
	// The given size replaces the fixture's 1000x700 screen, and ECF_UNKNOWN must come out as
	// A8R8G8B8.
	ASSERT_TRUE(Renderers->createRenderTargets(video::ECF_UNKNOWN, &small));
	const video::ECOLOR_FORMAT F = video::ECF_A8R8G8B8;
	expectTargets(Driver, { { "BackRTT[1]", 48, 48, F }, { "DepthRTT", 48, 48, video::ECF_R32F },
		{ "Velocity", 48, 48, video::ECF_G16R16F }, { "HalfScreen[1]", 24, 24, F }, { "SixTeenthScreen[0]", 3, 3, F },
		{ "ThirtyTwothScreen[1]", 1, 1, F }, { "SixtyFourthScreen[0]", 1, 1, F },
		{ "EighthScreenR32F", 6, 6, video::ECF_R32F }, { "DepthStencil", 48, 48, video::ECF_D24S8 } });
}

// One failing name in each of three creation groups: the main targets, the shadow depth stencils
// and the shadow colour maps. Each group logs its own message.
TEST_F(RendererManagerTest, MipMapFlagRestoredAfterEachGroupWhateverItsOutcome)
{
	const struct
	{
		const char* Failing;
		const char* Message;
	} cases[] = { { "LightRTT", "CRyRenderTargets failed to create render targets" },
		{ "ShadowMap.512_DepthStencil", "CRyRenderTargets failed to create depth stencil render targets" },
		{ "ShadowMap.1024", "CRyRenderTargets failed to create shadow map render targets" } };
	for (const auto& c : cases)
	{
		// Both flag values are tried, so the check proves the flag is put back to what it was
		// rather than forced to one value.
		for (bool mipMaps : { true, false })
		{
			SCOPED_TRACE(std::string(c.Failing) + (mipMaps ? " with" : " without") + " mip maps");
			// A fresh device for each case keeps failures from an earlier case out of the driver
			// state; clearing the log makes the message check see only this run's output.
			TearDown();
			Log.Lines.clear();
			make(core::dimension2du(640, 480));
			// The recording driver refuses to create a target with this name, so creation stops
			// inside the chosen group.
			Driver->FailingTargets = { c.Failing };
			Driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
			EXPECT_FALSE(Renderers->createRenderTargets(video::ECF_UNKNOWN, nullptr));
			EXPECT_TRUE(logged(c.Message));
			EXPECT_EQ(mipMaps, Driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS));
		}
	}
}

TEST_F(RendererManagerTest, AdvancedContextSemanticsFollowTheSettings)
{
	ASSERT_TRUE(Renderers->createRenderTargets(video::ECF_A16B16G16R16F, nullptr));
	// Built directly instead of through createRendererCtxAdv, so the object survives a failed init
	// and can still be inspected.
	CRyRendererCtxAdv context(Device, &Manager);
	SRyRendererShaderFiles files;
	// Without the antialias option the morphological antialias files are never opened, so
	// missing ones do not matter.
	files.AreaTexture = "no/such/AreaTexDX9.png";
	// The light objects then need compiled effects, which the null driver has not: init stops
	// there, after the semantics (the GPU tests load the whole context).
	EXPECT_FALSE(context.init(files));
	EXPECT_TRUE(logged("CRyRenderLightBuffer: failed to load "));
	EXPECT_FALSE(context.getAntialiasOption());
	// The effect manager remembers the last map it made; the context must hold that same map and
	// not a copy.
	CReadableSemanticMap* map = Effects.LastMap;
	ASSERT_EQ(map, context.getSemanticMap());

	// Types as shaders read them: nine floats, four integers.
	for (const char* name : { "BloomThreshold", "BloomIntensity", "GlowSurfaceIntensity", "FocalDistance", "FStop",
			 "DofFocalRangeMin", "DofFocalRangeFocused", "DofFocalRangeMax", "ShadowEpsilon" })
		EXPECT_EQ(2u, map->Types[name]) << name;
	for (const char* name : { "LoopNum", "LoopIndex", "BlockLoopNum", "BlockLoopIndex" })
		EXPECT_EQ(7u, map->Types[name]) << name;
	// Before any call the loop variables read as one pass at index zero.
	EXPECT_EQ(1.f, map->Values["LoopNum"]);
	EXPECT_EQ(0.f, map->Values["LoopIndex"]);
	EXPECT_EQ(1.f, map->Values["BlockLoopNum"]);
	EXPECT_EQ(0.f, map->Values["BlockLoopIndex"]);

	// The settings are changed in place through the returned pointer; the map only sees them after
	// updateEffectParameters.
	SRyRenderSettings& settings = *context.getRenderSettings();
	settings.BloomThreshold = 0.7f;
	settings.BloomIntensity = 2.f;
	settings.ShadowEpsilon = 3.f;
	settings.FocalDistance = 12.f;
	context.updateEffectParameters();
	// With bloom and shadows still disabled, the map holds fixed values whatever the settings say:
	// threshold 100000, intensity 0 and epsilon 0.00005. FocalDistance is passed through as set.
	EXPECT_EQ(100000.f, map->Values["BloomThreshold"]);
	EXPECT_EQ(0.f, map->Values["BloomIntensity"]);
	EXPECT_FLOAT_EQ(0.00005f, map->Values["ShadowEpsilon"]);
	EXPECT_EQ(12.f, map->Values["FocalDistance"]);
	EXPECT_EQ(1.f, map->Values["GlowSurfaceIntensity"]);

	settings.BloomEnabled = true;
	settings.ShadowsEnabled = true;
	context.updateEffectParameters();
	// Once enabled, the bloom values are the settings themselves, and epsilon becomes 0.00003 for
	// a ShadowEpsilon of 3.
	EXPECT_FLOAT_EQ(0.7f, map->Values["BloomThreshold"]);
	EXPECT_EQ(2.f, map->Values["BloomIntensity"]);
	EXPECT_FLOAT_EQ(0.00003f, map->Values["ShadowEpsilon"]);

	// These setters write to the map at once, without updateEffectParameters.
	context.setLoopVariables(4, 2);
	context.setBlockLoopVariables(3, 1);
	EXPECT_EQ(4.f, map->Values["LoopNum"]);
	EXPECT_EQ(2.f, map->Values["LoopIndex"]);
	EXPECT_EQ(3.f, map->Values["BlockLoopNum"]);
	EXPECT_EQ(1.f, map->Values["BlockLoopIndex"]);

	// The pool: one target per shadow map, colour and depth stencil paired, all free.
	ASSERT_EQ(4u, context.getShadowTexBinds().size());
	// Pool entries follow this order, and each pairs a colour map with the depth stencil named
	// after it plus "_DepthStencil".
	const char* pool[] = { "ShadowMap.256", "ShadowMap.512", "ShadowMap.512.1", "ShadowMap.1024" };
	for (u32 i = 0; i < 4; ++i)
	{
		video::IRenderTarget* target = context.getShadowTexBinds()[i].Target;
		ASSERT_NE(nullptr, target);
		EXPECT_EQ(Driver->findTexture(pool[i]), target->getTexture()[0]);
		EXPECT_EQ(Driver->findTexture((std::string(pool[i]) + "_DepthStencil").c_str()), target->getDepthStencil());
	}
	scene::ILightSceneNode* light = reinterpret_cast<scene::ILightSceneNode*>(&context);
	context.getShadowTexBinds()[2].Holder = light;
	// Resetting frees every entry by clearing its Holder; only entry 2 was taken, so only it
	// changes.
	context.resetShadowTexBinds();
	EXPECT_EQ(nullptr, context.getShadowTexBinds()[2].Holder);

	// A second init changes nothing.
	EXPECT_FALSE(context.init(files));
	// Init stops at the same point again, and neither a new semantic map nor a second set of pool
	// entries is made.
	EXPECT_EQ(map, context.getSemanticMap());
	EXPECT_EQ(4u, context.getShadowTexBinds().size());
}

// Each step removes one cause of failure, so the log moves on to the next stage: no targets, then
// no semantic map, then refused semantics, then the light buffer.
TEST_F(RendererManagerTest, AdvancedContextFailuresAreLoggedAndGiveNoContext)
{
	SRyRendererShaderFiles files;
	// No target set yet.
	EXPECT_EQ(nullptr, Renderers->createRendererCtxAdv(files));
	EXPECT_TRUE(logged("CRyRendererCtxAdv failed to find textures"));

	ASSERT_TRUE(Renderers->createRenderTargets(video::ECF_A16B16G16R16F, nullptr));
	Effects.GiveMap = false;
	EXPECT_EQ(nullptr, Renderers->createRendererCtxAdv(files));
	EXPECT_TRUE(logged("CRyRendererCtxAdv failed to create BindSemanticMap"));

	Effects.GiveMap = true;
	// With RefuseFrom at 10 the stub effect manager refuses binding, and -1 turns refusal off, as
	// the expected messages show.
	Effects.RefuseFrom = 10;
	EXPECT_EQ(nullptr, Renderers->createRendererCtxAdv(files));
	EXPECT_TRUE(logged("CRyRendererCtxAdv failed to create bind semantics"));

	Effects.RefuseFrom = -1;
	EXPECT_EQ(nullptr, Renderers->createRendererCtxAdv(files));
	EXPECT_TRUE(logged("CRyRenderLightBuffer: failed to load ")) << "no effects: the light buffer cannot load";
}

// Creation stops in the depth stencil group, after the main targets already exist, so the context
// gets past the plain texture lookup and fails at the shadow depth stencils.
TEST_F(RendererManagerTest, ShadowDepthStencilsMissing)
{
	const core::dimension2du size(64, 64);
	Driver->FailingTargets = { "ShadowMap.256_DepthStencil" };
	ASSERT_FALSE(Renderers->createRenderTargets(video::ECF_UNKNOWN, &size));
	SRyRendererShaderFiles files;
	EXPECT_EQ(nullptr, Renderers->createRendererCtxAdv(files));
	EXPECT_TRUE(logged("CRyRendererCtxAdv failed to find shadow map depth stencil textures"));
}

TEST_F(RendererManagerTest, SimpleRendererClearsToTheBackdropAndDrawsTheScene)
{
	scene::ISceneManager* scene = Device->getSceneManager();
	scene::IMeshSceneNode* cube = scene->addCubeSceneNode(1.f);
	scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -5), core::vector3df(0, 0, 0));
	ASSERT_NE(nullptr, cube);

	// Without a context: colour 0.
	CRyRendererSimple bare(Device, nullptr);
	// Without a target the renderer draws to the display. Each event string holds the target name,
	// a number and the clear colour in hex.
	EXPECT_TRUE(bare.render(nullptr));
	ASSERT_GE(Driver->Events.size(), 2u);
	EXPECT_EQ("target display 3 00000000", Driver->Events[0]);
	EXPECT_EQ("mesh", Driver->Events[1]);

	// A new context starts with a black backdrop and no debug view.
	IRyRendererCtx* context = Renderers->createRendererCtx();
	ASSERT_NE(nullptr, context);
	EXPECT_EQ(0u, context->getFrameParams()->BackdropColor);
	EXPECT_EQ(0, context->getFrameParams()->DebugView);
	IRyRenderer* renderer = Renderers->createRendererSimple(context);
	// The renderer keeps its own reference to the context, so the count goes from 1 to 2.
	EXPECT_EQ(2, context->getReferenceCount());
	context->getFrameParams()->BackdropColor = 0x00336699;
	video::ITexture* target = Driver->addRenderTargetTexture(core::dimension2du(16, 16), "Target", video::ECF_A8R8G8B8);
	// Events from the first render are dropped so the comparison sees only this frame.
	Driver->Events.clear();
	EXPECT_TRUE(renderer->render(target));
	// The backdrop colour set on the context is the clear colour, and the target texture's name
	// replaces "display".
	EXPECT_EQ((std::vector<std::string>{ "target Target 3 00336699", "mesh" }), Driver->Events);

	// No scene shaders: no effect file, no macros.
	core::stringc file = "left over";
	// count goes in as the room in macros and comes out as the number written; the zeroed array
	// shows that nothing was written.
	SRyEffectMacro macros[4] = {};
	u32 count = 4;
	EXPECT_TRUE(renderer->getMaterialEffect(file, macros, count, video::EMT_SOLID));
	EXPECT_EQ(core::stringc(""), file);
	EXPECT_EQ(0u, count);
	EXPECT_EQ(nullptr, macros[0].Name);

	renderer->drop();
	// Dropping the renderer gives back its reference to the context, leaving the test's own
	// reference.
	EXPECT_EQ(1, context->getReferenceCount());
	context->drop();
}

} // namespace
