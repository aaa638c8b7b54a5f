// The frame cycle on a null device whose driver records the frame: begins, render targets with
// their clears, mesh and 2D draws, and how each frame ends.
#include "CRyRendererCtxAdv.h"
#include "IRyCubeMap.h"
#include "IRyLastFrameInfo.h"
#include "IRyProbes.h"
#include "IRyRenderer.h"
#include "RenderTestSupport.h"
#include "RyFrameCycle.h"
#include "SRyEngineRenderSettings.h"
#include "SRyRendererShaderFiles.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{

typedef std::vector<std::string> Events;

//! Draws nothing itself; records each render on the driver's events.
class CRecordingRenderer : public IRyRenderer
{
public:
	CRecordingRenderer(const char* name, Events* events) : Name(name), Recorded(events) {}
	bool render(video::ITexture* target) override
	{
		// A null target means the display, so a renderer named lpp drawing to the screen records
		// "lpp display"; for a texture, the texture's name is recorded.
		Recorded->push_back(Name + " " + (target ? target->getName().getPath().c_str() : "display"));
		return true;
	}
	std::string Name;
	Events* Recorded;
};

//! The light pre-pass renderer is given by the test (or not), independent of the real one.
class CTestRendererManager : public CRyRendererManager
{
public:
	using CRyRendererManager::CRyRendererManager;
	//! The real advanced context without its init: the light and post objects it would load
	//! need compiled effects, which the null driver has not (the GPU tests load them).
	IRyRendererCtxAdv* createRendererCtxAdv(const SRyRendererShaderFiles& files) override
	{
		AdvFiles = files;
		// The files are kept so a test can check how the engine's switches filled them, as with
		// AntialiasOption.
		return new CRyRendererCtxAdv(Device, Manager);
	}
	SRyRendererShaderFiles AdvFiles;
	IRyRenderer* createRendererLpp(IRyRendererCtxAdv* context, const SRyRendererShaderNames& names) override
	{
		LppNames = names;
		LppContext = context;
		// Without a renderer set by the test this returns null, which sends setupRenderers to the
		// simple renderer; the names and context are recorded first so the fallback test can see
		// they were asked for.
		if (!Lpp)
			return nullptr;
		// The grab gives the caller its own reference; the test's reference from new is dropped in
		// TearDown.
		Lpp->grab();
		return Lpp;
	}
	IRyRenderer* Lpp = nullptr;
	IRyRendererCtxAdv* LppContext = nullptr;
	SRyRendererShaderNames LppNames;
};

class CStandInProbes : public IRyProbes
{
public:
	explicit CStandInProbes(Events* events) : Recorded(events) {}
	bool create(u32, u32) override { return true; }
	bool setProbe(u32, const core::vector3df&, f32) override { return true; }
	// Records the renderer it was handed and whether it was forced to stand alone, and answers
	// with Succeeds so a test can make the render fail.
	bool render(IRyRenderer* renderer, bool standalone) override
	{
		Renderer = renderer;
		Recorded->push_back(standalone ? "probes standalone" : "probes");
		return Succeeds;
	}
	bool isRendered() const override { return false; }
	const core::array<core::vector3df>& getPositions() const override { return Positions; }
	const core::array<f32>& getRadii() const override { return Radii; }
	Events* Recorded;
	IRyRenderer* Renderer = nullptr;
	bool Succeeds = true;
	core::array<core::vector3df> Positions;
	core::array<f32> Radii;
};

class CStandInCubeMap : public IRyCubeMap
{
public:
	explicit CStandInCubeMap(Events* events) : Recorded(events) {}
	bool create(const io::path&, u32, video::ECOLOR_FORMAT, bool, bool) override { return true; }
	bool render(IRyRenderer* renderer, const core::vector3df& position, bool standalone) override
	{
		Renderer = renderer;
		Position = position;
		Recorded->push_back(standalone ? "cube standalone" : "cube");
		return Succeeds;
	}
	void clear() override {}
	video::ITexture* getTexture() override { return nullptr; }
	bool isRendered() const override { return false; }
	const f32* getPosition() const override { return &Position.X; }
	Events* Recorded;
	IRyRenderer* Renderer = nullptr;
	core::vector3df Position;
	bool Succeeds = true;
};

// What the hooks answer; the engine API's context stands here.
struct SEngineState
{
	SRyEngineRenderSettings Settings;
	bool LightPrePass = false;
	bool Antialias = false;
	u32 Backdrop = 0;
	Events* Recorded = nullptr;
	core::array<IRyEffect*> CameraEffects;
};
// The hooks capture nothing, so they reach the test's answers through this one global; SetUp
// replaces it with a fresh state before each test.
SEngineState Engine;

// Initialised by position, so each lambda lands in the hook at its place in SRyFrameCycleHooks.
// The two 2D hooks write into the driver's own event list, so their calls appear between the
// driver's begin and end.
const SRyFrameCycleHooks TestHooks = {
	[]() -> const SRyEngineRenderSettings* { return &Engine.Settings; },
	[]() { return Engine.LightPrePass; },
	[]() { return Engine.Antialias; },
	[]() { return Engine.Backdrop; },
	[]() { Engine.Recorded->push_back("2d"); },
	[]() { Engine.Recorded->push_back("2d clear"); },
	[](core::array<IRyEffect*>& effects) { effects = Engine.CameraEffects; },
};

// Each test gets a fresh 64 x 64 recording device, a stub engine manager wired to the effect
// manager, driver extension and the test's renderer manager, and the test hooks.
class FrameCycleTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Engine = SEngineState();
		Device = createRecordingDevice(&Log, core::dimension2du(64, 64));
		ryAttachEngineLogger(Device);
		Driver = recordingDriver(Device);
		// Pointing the hooks at the driver's event list puts the 2D records in the same sequence
		// as the driver's begin, target, mesh and end records.
		Engine.Recorded = &Driver->Events;
		Ext = std::make_unique<CRecordingDriverExt>(Device, &Driver->Events);
		Renderers = std::make_unique<CTestRendererManager>(Device, &Manager);
		Manager.Effects = &Effects;
		Manager.Renderers = Renderers.get();
		Manager.Ext = Ext.get();
		// The hooks are set before any frame can run; TearDown sets them back to null so no later
		// test calls into this fixture's state.
		rySetFrameCycleHooks(&TestHooks);

		scene::ISceneManager* scene = Device->getSceneManager();
		// A unit cube and a camera five units back looking at it give the renderers a scene to
		// draw.
		scene->addCubeSceneNode(1.f);
		scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -5), core::vector3df(0, 0, 0));
	}
	void TearDown() override
	{
		// Renderers are released while the device, extension and renderer manager still exist, and
		// the device is dropped only after everything built on it.
		releaseRenderers();
		rySetFrameCycleHooks(nullptr);
		if (Lpp)
			Lpp->drop();
		Renderers.reset();
		Ext.reset();
		Device->drop();
	}
	void setup()
	{
		ASSERT_EQ(0, setupRenderers(Device, &Manager));
		// Whatever setupRenderers did on the driver is cleared, so each expected sequence starts
		// at the test's first frame call.
		Driver->Events.clear();
	}
	// The light pre-pass renderer the test's manager hands out, with the real advanced context.
	void setupAdvanced()
	{
		Engine.LightPrePass = true;
		// Made with one reference owned by the test and dropped in TearDown; the manager grabs its
		// own when it hands the renderer out.
		Lpp = new CRecordingRenderer("lpp", &Driver->Events);
		Renderers->Lpp = Lpp;
		setup();
	}
	// Log.find answers a negative position when the text never appeared.
	bool logged(const std::string& text) const { return Log.find(text) >= 0; }

	TestLogCapture Log;
	CMinimizableDevice* Device = nullptr;
	CFrameRecordingDriver* Driver = nullptr;
	CSemanticEffectManager Effects;
	CStubEngineManager Manager;
	std::unique_ptr<CRecordingDriverExt> Ext;
	std::unique_ptr<CTestRendererManager> Renderers;
	CRecordingRenderer* Lpp = nullptr;
};

TEST_F(FrameCycleTest, BeginsOnceAndEndsWhatWasBegun)
{
	setup();
	Engine.Backdrop = 0xFF123456;
	EXPECT_TRUE(beginRendering());
	// A second begin inside an open frame succeeds without beginning again on the driver, so only
	// one "begin" is recorded.
	EXPECT_TRUE(beginRendering());
	EXPECT_TRUE(ryIsRendering());
	// The backdrop colour's alpha byte is cleared for the driver's begin.
	EXPECT_EQ(0x00123456u, Driver->BeginClearColour);
	EXPECT_TRUE(endRendering(true));
	EXPECT_FALSE(ryIsRendering());
	EXPECT_EQ((Events{ "begin", "end present" }), Driver->Events);

	// Ending with no frame open still answers true; it only logs a warning and adds no event, so
	// the count stays at two.
	EXPECT_TRUE(endRendering(true));
	EXPECT_TRUE(logged("endRendering called while not in Rendering"));
	EXPECT_EQ(2u, Driver->Events.size());

	Ext->EndSucceeds = false;
	EXPECT_TRUE(beginRendering());
	// When the extension's end fails, the call answers false and logs it, and the cycle still
	// leaves the rendering state rather than staying in the frame.
	EXPECT_FALSE(endRendering(false));
	EXPECT_TRUE(logged("endScene failed"));
	EXPECT_FALSE(ryIsRendering());
}

TEST_F(FrameCycleTest, SyncFrameRendersTheSceneThenTwoDimensionalThenPresents)
{
	setup();
	Engine.Backdrop = 0x00204080;
	IRyLastFrameInfo* info = Renderers->getLastFrameInfo();
	EXPECT_EQ(0u, info->getRenderCount());
	syncFrame();
	// One begin, the display target set with the backdrop colour as its clear, the scene, the 2D
	// queue, and a presenting end.
	EXPECT_EQ((Events{ "begin", "target display 3 00204080", "mesh", "2d", "end present" }), Driver->Events);
	EXPECT_EQ(1u, info->getRenderCount());
	EXPECT_FALSE(info->isCameraTransitionSet());
	EXPECT_EQ(0x00204080u, getRendererCtx()->getFrameParams()->BackdropColor);
}

TEST_F(FrameCycleTest, RenderToTargetThenSyncRendersTwiceInOneFramePresentedOnce)
{
	setup();
	video::ITexture* target = Driver->addRenderTargetTexture(core::dimension2du(16, 16), "Image", video::ECF_A8R8G8B8);
	EXPECT_FALSE(ryHasRenderedToTarget());
	renderSceneToTarget(target);
	EXPECT_TRUE(ryIsRendering());
	EXPECT_TRUE(ryHasRenderedToTarget());
	syncFrame();
	// The frame begun by the target's render is reused: afterwards the display is set again
	// without a clear, then cleared and drawn, and the whole frame is presented once.
	EXPECT_EQ((Events{ "begin", "target Image 3 00000000", "mesh", "2d", "target display 0", "target display 3 00000000",
				  "mesh", "2d", "end present" }),
		Driver->Events);
}

TEST_F(FrameCycleTest, MinimisedWindowEmptiesTheQueueAndBeginsNothing)
{
	setup();
	Device->Minimized = true;
	video::ITexture* target = Driver->addRenderTargetTexture(core::dimension2du(16, 16), "Image", video::ECF_A8R8G8B8);
	syncFrame();
	renderSceneToTarget(target);
	// Each of the two calls only empties the 2D queue and yields once; no begin reaches the driver
	// and no render is counted.
	EXPECT_EQ((Events{ "2d clear", "2d clear" }), Driver->Events);
	EXPECT_EQ(2, Device->Yields);
	EXPECT_EQ(0u, Renderers->getLastFrameInfo()->getRenderCount());

	// The dummy frame still ends "as endRendering does": nothing was begun, so it only warns.
	Driver->Events.clear();
	renderDummyFrame();
	EXPECT_EQ((Events{ "2d clear" }), Driver->Events);
	EXPECT_TRUE(logged("endRendering called while not in Rendering"));

	CStandInProbes probes(&Driver->Events);
	CStandInCubeMap cube(&Driver->Events);
	EXPECT_EQ(-1, renderProbesWithActiveRenderer(&probes, false));
	EXPECT_EQ(-1, renderCubeMapWithActiveRenderer(&cube, core::vector3df(), false));
	// Neither object was asked to render: the one event left is the dummy frame's queue clear.
	EXPECT_EQ(1u, Driver->Events.size());
}

TEST_F(FrameCycleTest, FailedBeginSkipsTheFrameAndEmptiesTheQueue)
{
	setup();
	Driver->BeginSucceeds = false;
	syncFrame();
	// The driver's begin was tried and refused; the 2D queue is still emptied and no frame is left
	// open.
	EXPECT_EQ((Events{ "begin", "2d clear" }), Driver->Events);
	EXPECT_TRUE(logged("beginScene failed"));
	EXPECT_FALSE(ryIsRendering());

	Driver->Events.clear();
	CStandInProbes probes(&Driver->Events);
	EXPECT_EQ(-1, renderProbesWithActiveRenderer(&probes, false));
	// Probes outside a frame make the cycle try a begin itself; when that fails the same skip
	// happens and the call answers -1 without rendering the probes.
	EXPECT_EQ((Events{ "begin", "2d clear" }), Driver->Events);
}

TEST_F(FrameCycleTest, DummyFrameEndsWithoutPresenting)
{
	setup();
	renderDummyFrame();
	// The dummy frame draws into its own target, sets the display back, and ends with "end keep"
	// where syncFrame ends with "end present".
	EXPECT_EQ((Events{ "begin", "target DummyRenderTarget 3 00000000", "mesh", "2d", "target display 0", "end keep" }),
		Driver->Events);
	video::ITexture* dummy = Driver->findTexture("DummyRenderTarget");
	ASSERT_NE(nullptr, dummy);
	EXPECT_EQ(core::dimension2du(32, 32), dummy->getSize());
	EXPECT_EQ(video::ECF_A8R8G8B8, dummy->getColorFormat());
	EXPECT_FALSE(ryIsRendering());

	// Releasing the renderers also removes the dummy target and clears both the active renderer
	// and the renderer context.
	releaseRenderers();
	EXPECT_EQ(nullptr, Driver->findTexture("DummyRenderTarget"));
	EXPECT_EQ(nullptr, getActiveRenderer());
	EXPECT_EQ(nullptr, getRendererCtx());
}

TEST_F(FrameCycleTest, WithoutLightPrePassThereIsNoAdvancedContext)
{
	setup();
	EXPECT_EQ(nullptr, getAdvancedRendererCtx());
	ASSERT_NE(nullptr, getRendererCtx());
	setVelocityOutput(true, true);
	setRenderDebugMode(3);
	EXPECT_EQ(3, getRendererCtx()->getFrameParams()->DebugView);
	EXPECT_EQ(u32(video::ECF_A16B16G16R16F), getRenderTargetColorFormat());
}

TEST_F(FrameCycleTest, LightPrePassWithoutItsRendererFallsBackToTheSimpleOne)
{
	Engine.LightPrePass = true;
	setup();
	EXPECT_TRUE(logged("setupRenderers: the light pre-pass renderer failed, using the simple renderer"));
	// The targets and the advanced context were made and asked for the renderer, then let go.
	ASSERT_NE(nullptr, Renderers->LppContext);
	EXPECT_NE(nullptr, Driver->findTexture("SixtyFourthScreen[1]"));
	EXPECT_EQ(nullptr, getAdvancedRendererCtx());
	ASSERT_NE(nullptr, getActiveRenderer());
	// After the fallback the active renderer is the default, simple one, and the frame matches an
	// ordinary simple-renderer frame.
	EXPECT_EQ(getDefaultRenderer(), getActiveRenderer());
	syncFrame();
	EXPECT_EQ((Events{ "begin", "target display 3 00000000", "mesh", "2d", "end present" }), Driver->Events);
}

TEST_F(FrameCycleTest, NoRendererAtAllDrawsOnlyTheGuiAndTwoDimensional)
{
	Manager.Renderers = nullptr;
	// With no renderer manager, setup answers 1 and leaves no active renderer, yet frames still
	// begin, draw the 2D queue and present.
	EXPECT_EQ(1, setupRenderers(Device, &Manager));
	EXPECT_EQ(nullptr, getActiveRenderer());
	Driver->Events.clear();
	syncFrame();
	EXPECT_EQ((Events{ "begin", "2d", "end present" }), Driver->Events);
}

TEST_F(FrameCycleTest, AdvancedContextTakesTheEngineSettingsForTheDisplay)
{
	Engine.Antialias = true;
	setupAdvanced();
	EXPECT_EQ(Lpp, getActiveRenderer());
	IRyRendererCtxAdv* context = getAdvancedRendererCtx();
	ASSERT_NE(nullptr, context);
	EXPECT_EQ(context, Renderers->LppContext);
	EXPECT_EQ(core::stringc("Lpp.hlsl"), Renderers->LppNames.LppShaderFile);
	EXPECT_EQ(core::stringc("Forward.hlsl"), Renderers->LppNames.ForwardShaderFile);
	EXPECT_EQ(1, Renderers->AdvFiles.AntialiasOption) << "the engine's antialias switch reaches the context's files";

	SRyEngineRenderSettings& e = Engine.Settings;
	e.gammaEnabled = 1;
	e.glowEnabled = 7; // any nonzero value is on
	e.glowIntensity = 0.5f;
	e.glowRadius = 2.f;
	e.glowSurfaceIntensity = 0.25f;
	e.dofEnabled = 1;
	e.focalDistance = 10.f;
	e.fStop = 2.8f;
	e.dofAdvancedEnabled = 1;
	e.dofRangeMin = 1.f;
	e.dofRangeMax = 3.f;
	e.dofRangeFocused = 2.f;
	e.dofRadiusScale = 0.5f;
	e.lightStreakEnabled = 1;
	e.lightStreakThreshold = 0.9f;
	e.lightStreakIntensity = 1.5f;
	e.lightStreakTintRed = 0.1f;
	e.lightStreakTintGreen = 0.2f;
	e.lightStreakTintBlue = 0.3f;
	e.lightStreakAngle = 45.f;
	e.lightStreakAttenuation = 0.7f;
	e.bloomEnabled = 1;
	e.bloomThreshold = 0.8f;
	e.bloomIntensity = 1.2f;
	e.shadowsEnabled = 1;
	e.shadowEpsilon = 2.f;
	e.extraEnabled = 1;
	e.antialiasJitter = 2;
	e.antialiasLocation = 2;
	// antialiasMode 1 shows up as Smaa 1 in the antialias settings, and dofAdvancedEnabled as
	// DofArtist 1.
	e.antialiasMode = 1;
	e.antialiasBlending = 3;
	e.antialiasBlendWeight = 4;
	e.antialiasVLimitEnabled = 1;
	e.antialiasVLimit = 0.05f;
	IRyEffect* first = reinterpret_cast<IRyEffect*>(&e);
	IRyEffect* second = reinterpret_cast<IRyEffect*>(&Engine);
	Engine.CameraEffects.push_back(first);
	Engine.CameraEffects.push_back(second);
	// Set just before the frame so the copy into the context's frame parameters happens during
	// syncFrame.
	Engine.Backdrop = 0x000A0B0C;

	syncFrame();
	// The recording renderer draws nothing, so the light pre-pass frame has no target or mesh
	// events of its own.
	EXPECT_EQ((Events{ "begin", "lpp display", "2d", "end present" }), Driver->Events);
	// r, aa, streak and post are references into the context, so the checks after
	// updateRendererSettings and the next syncFrame see the updated values without fetching them
	// again.
	const SRyRenderSettings& r = *context->getRenderSettings();
	EXPECT_TRUE(r.GammaEnabled);
	EXPECT_TRUE(r.GlowEnabled);
	EXPECT_EQ(0.5f, r.GlowIntensity);
	EXPECT_EQ(2.f, r.GlowRadius);
	EXPECT_EQ(0.25f, r.GlowSurfaceIntensity);
	EXPECT_TRUE(r.DofEnabled);
	EXPECT_EQ(10.f, r.FocalDistance);
	EXPECT_EQ(2.8f, r.FStop);
	EXPECT_EQ(1.f, r.DofArtist);
	EXPECT_EQ(1.f, r.DofFocalRangeMin);
	EXPECT_EQ(3.f, r.DofFocalRangeMax);
	EXPECT_EQ(2.f, r.DofFocalRangeFocused);
	EXPECT_EQ(0.5f, r.DofRadiusScale);
	EXPECT_TRUE(r.LightStreakEnabled);
	EXPECT_TRUE(r.BloomEnabled);
	EXPECT_EQ(0.8f, r.BloomThreshold);
	EXPECT_EQ(1.2f, r.BloomIntensity);
	EXPECT_TRUE(r.ShadowsEnabled);
	EXPECT_EQ(2.f, r.ShadowEpsilon);
	EXPECT_TRUE(r.ExtraEnabled);
	EXPECT_EQ(2, r.AntialiasLocation);
	EXPECT_FALSE(r.RenderToTarget);
	const SRyAntialiasSettings& aa = *context->getAntialiasSettings();
	EXPECT_EQ(1, aa.Smaa);
	EXPECT_EQ(2, aa.Jitter);
	EXPECT_EQ(3, aa.Blending);
	EXPECT_EQ(4, aa.BlendWeight);
	EXPECT_TRUE(aa.VLimitEnabled);
	EXPECT_EQ(0.05f, aa.VLimit);
	const SRyLightStreakSettings& streak = *context->getLightStreakSettings();
	EXPECT_EQ(0.9f, streak.Threshold);
	EXPECT_EQ(1.5f, streak.Intensity);
	EXPECT_EQ(45.f, streak.Angle);
	EXPECT_EQ(0.1f, streak.Tint[0]);
	EXPECT_EQ(0.2f, streak.Tint[1]);
	EXPECT_EQ(0.3f, streak.Tint[2]);
	// The fourth tint component is 1 here, with no engine setting behind it.
	EXPECT_EQ(1.f, streak.Tint[3]);
	EXPECT_EQ(0.7f, streak.Attenuation);
	// The camera effects reach the context in the order the hook gave them.
	const core::array<IRyEffect*>& post = static_cast<CRyRendererCtxAdv*>(context)->getPostEffects();
	ASSERT_EQ(2u, post.size());
	EXPECT_EQ(first, post[0]);
	EXPECT_EQ(second, post[1]);
	EXPECT_EQ(0x000A0B0Cu, context->getFrameParams()->BackdropColor);

	// Into a target: no depth of field, glow, streaks or gamma, no jitter or blending, no camera
	// effects; the rest as for the display.
	updateRendererSettings(1);
	EXPECT_FALSE(r.DofEnabled);
	EXPECT_FALSE(r.GlowEnabled);
	EXPECT_FALSE(r.LightStreakEnabled);
	EXPECT_FALSE(r.GammaEnabled);
	EXPECT_TRUE(r.RenderToTarget);
	EXPECT_TRUE(r.BloomEnabled);
	EXPECT_EQ(0, aa.Jitter);
	EXPECT_EQ(0, aa.Blending);
	// BlendWeight and Smaa keep their display values; only jitter and blending are zeroed.
	EXPECT_EQ(4, aa.BlendWeight);
	EXPECT_EQ(1, aa.Smaa);
	// The post-effect list is emptied in place, as seen through the same reference.
	EXPECT_EQ(0u, post.size());

	// The velocity switches are the operation's own; the per-frame copy leaves them.
	setVelocityOutput(true, false);
	syncFrame();
	EXPECT_TRUE(r.VelocitySolid);
	EXPECT_FALSE(r.VelocityTransparent);
	// The display frame turns RenderToTarget back off.
	EXPECT_FALSE(r.RenderToTarget);
}

TEST_F(FrameCycleTest, ActiveRendererIsChosenAndNullReturnsToTheDefault)
{
	setup();
	IRyRenderer* simple = getActiveRenderer();
	CRecordingRenderer* other = new CRecordingRenderer("other", &Driver->Events);
	setActiveRenderer(other);
	// While set, the active renderer holds its own reference beside the test's; setting null
	// releases it, leaving the count at one.
	EXPECT_EQ(2, other->getReferenceCount());
	syncFrame();
	EXPECT_EQ((Events{ "begin", "other display", "2d", "end present" }), Driver->Events);
	setActiveRenderer(nullptr);
	EXPECT_EQ(simple, getActiveRenderer());
	EXPECT_EQ(1, other->getReferenceCount());
	other->drop();
}

TEST_F(FrameCycleTest, ProbesAndCubeMapsRenderWithTheActiveRendererInsideAFrame)
{
	setupAdvanced();
	CStandInProbes probes(&Driver->Events);
	// Outside a frame the probe render begins one, renders with the light pre-pass renderer, then
	// sets the display back; the frame stays open for later renders.
	EXPECT_EQ(0, renderProbesWithActiveRenderer(&probes, false));
	EXPECT_EQ(Lpp, probes.Renderer);
	EXPECT_EQ((Events{ "begin", "probes", "target display 0" }), Driver->Events);
	EXPECT_TRUE(ryIsRendering());
	EXPECT_TRUE(ryHasRenderedToTarget());
	// Rendered into a target: the post effects are off for it.
	EXPECT_TRUE(getAdvancedRendererCtx()->getRenderSettings()->RenderToTarget);

	Driver->Events.clear();
	CStandInCubeMap cube(&Driver->Events);
	EXPECT_EQ(0, renderCubeMapWithActiveRenderer(&cube, core::vector3df(1, 2, 3), false));
	EXPECT_EQ(core::vector3df(1, 2, 3), cube.Position);
	// The frame is already open, so the cube map adds no begin.
	EXPECT_EQ((Events{ "cube", "target display 0" }), Driver->Events);
	cube.Succeeds = false;
	// A failed cube-map render answers -1; the syncFrame after it closes the open frame before the
	// forced case.
	EXPECT_EQ(-1, renderCubeMapWithActiveRenderer(&cube, core::vector3df(), false));
	syncFrame();

	// Forced: the object begins and ends its own scene, even with the window minimised.
	Driver->Events.clear();
	Device->Minimized = true;
	EXPECT_EQ(0, renderProbesWithActiveRenderer(&probes, true));
	// Standalone: no begin from the cycle and no minimised skip, but the display target is still
	// set back afterwards.
	EXPECT_EQ((Events{ "probes standalone", "target display 0" }), Driver->Events);
	probes.Succeeds = false;
	EXPECT_EQ(-1, renderProbesWithActiveRenderer(&probes, true));
	EXPECT_EQ(-1, renderProbesWithActiveRenderer(nullptr, true));
}

} // namespace
