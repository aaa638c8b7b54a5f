// The light pre-pass renderer's frame on a null device whose driver records it: the order of
// the passes and their targets; and which lights' shadow maps get maps of their own when the
// driver cannot make one.
#include "CRyRenderLightShadowMap.h"
#include "CRyRendererCtxAdv.h"
#include "CRyRendererLpp.h"
#include "CRyRenderLightPass.h"
#include "IRyManager.h"
#include "IRyRendererManager.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "RenderTestSupport.h"
#include "RyEngineServices.h"
#include "SRyRenderSettings.h"

#include <gtest/gtest.h>

#include <irrlicht.h>

#include <memory>
#include <string>
#include <vector>

using namespace irr;

namespace
{
class RendererLppTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createRecordingDevice(&Log, core::dimension2du(64, 48));
		ryInstallEngineServices();
		Engine = createRyManager(Device);
		ASSERT_NE(nullptr, Engine);
		const core::dimension2du size(64, 48);
		ASSERT_TRUE(Engine->getRendererManager()->createRenderTargets(video::ECF_A8R8G8B8, &size));
		// No effect compiles on the null driver, so the context's init cannot run; its light pass
		// is wired as init would wire it.
		Context = new CRyRendererCtxAdv(Device, Engine);
		ASSERT_TRUE(Context->getLightPass()->init(Context->getLightBuffer(), Context->getLightShadowMap()));
		Renderer = new CRyRendererLpp(Device, Engine, Context);
		SRyRendererShaderNames names;
		names.LppShaderFile = "Lpp.hlsl";
		names.ForwardShaderFile = "Forward.hlsl";
		ASSERT_TRUE(Renderer->init(names));
		EXPECT_FALSE(Renderer->init(names)) << "a second init";
		scene::ISceneManager* scene = Device->getSceneManager();
		scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
		scene::IMeshSceneNode* cube = scene->addCubeSceneNode(2.f);
		cube->setMaterialFlag(video::EMF_LIGHTING, false);
		scene->addLightSceneNode(nullptr, core::vector3df(0, 5, 0));
		Context->getFrameParams()->BackdropColor = 0xFF102030;
	}
	void TearDown() override
	{
		if (Renderer)
			Renderer->drop();
		if (Context)
			Context->drop();
		delete Engine;
		if (Device)
			Device->drop();
	}

	std::vector<std::string> frame(video::ITexture* target = nullptr)
	{
		CFrameRecordingDriver* driver = recordingDriver(Device);
		driver->Events.clear();
		EXPECT_TRUE(Renderer->render(target));
		return driver->Events;
	}

	static size_t find(const std::vector<std::string>& events, const std::string& event, size_t from = 0)
	{
		for (size_t i = from; i < events.size(); ++i)
			if (events[i] == event)
				return i;
		return std::string::npos;
	}

	TestLogCapture Log;
	CMinimizableDevice* Device = nullptr;
	IRyManager* Engine = nullptr;
	CRyRendererCtxAdv* Context = nullptr;
	CRyRendererLpp* Renderer = nullptr;
};
} // namespace

TEST_F(RendererLppTest, PassSequenceOfAFrameWithOneLightAndNoEffects)
{
	const std::vector<std::string> events = frame();
	std::string all;
	for (const std::string& e : events)
		all += e + "\n";
	const size_t back0 = find(events, "targets BackRTT[0] 7");
	const size_t normalDepth = find(events, "targets NormalRTT+DepthRTT 0", back0);
	const size_t depthPass = find(events, "targets NormalRTT+DepthRTT 0", normalDepth + 1);
	const size_t light = find(events, "targets LightRTT 1", depthPass);
	const size_t solid = find(events, "targets BackRTT[0]+DepthRTT 0", light);
	const size_t transparent = find(events, "targets BackRTT[0]+DepthRTT 0", solid + 1);
	ASSERT_NE(std::string::npos, back0) << all;
	ASSERT_NE(std::string::npos, normalDepth) << all;
	ASSERT_NE(std::string::npos, depthPass) << all;
	ASSERT_NE(std::string::npos, light) << all;
	ASSERT_NE(std::string::npos, solid) << all;
	ASSERT_NE(std::string::npos, transparent) << all;
	EXPECT_NE(std::string::npos, find(events, "mesh", solid)) << "the cube in the solid pass\n" << all;
	EXPECT_LT(find(events, "mesh", solid), transparent) << all;
	EXPECT_NE(std::string::npos, find(events, "target display 0", transparent)) << "final copy to the back buffer\n" << all;
	EXPECT_EQ(std::string::npos, find(events, "targets NormalRTT+DepthRTT+Velocity 0")) << all;
}

TEST_F(RendererLppTest, VelocitySwitchesChooseTheTargetsThatWriteIt)
{
	SRyRenderSettings& settings = *Context->getRenderSettings();
	settings.VelocitySolid = true;
	std::vector<std::string> events = frame();
	std::string all;
	for (const std::string& e : events)
		all += e + "\n";
	EXPECT_NE(std::string::npos, find(events, "target Velocity 1 00000000")) << all;
	EXPECT_NE(std::string::npos, find(events, "targets NormalRTT+DepthRTT+Velocity 0")) << all;
	EXPECT_EQ(std::string::npos, find(events, "targets BackRTT[0]+DepthRTT+Velocity 0")) << "the solid pass never\n" << all;

	settings.VelocitySolid = false;
	settings.VelocityTransparent = true;
	events = frame();
	all.clear();
	for (const std::string& e : events)
		all += e + "\n";
	EXPECT_NE(std::string::npos, find(events, "target Velocity 1 00000000")) << "still cleared\n" << all;
	EXPECT_EQ(std::string::npos, find(events, "targets NormalRTT+DepthRTT+Velocity 0")) << all;
	EXPECT_NE(std::string::npos, find(events, "targets BackRTT[0]+DepthRTT+Velocity 0")) << all;
}

TEST_F(RendererLppTest, OnlyFramesToTheDisplayJitterAndTheProjectionComesBack)
{
	Context->getAntialiasSettings()->Jitter = 2;
	video::IVideoDriver* driver = Device->getVideoDriver();
	const core::matrix4 projection = driver->getTransform(video::ETS_PROJECTION);
	const u32 before = CRyPostAntialias::jitterFrameCounter();
	frame(driver->findTexture("HalfScreen[0]"));
	EXPECT_EQ(before, CRyPostAntialias::jitterFrameCounter()) << "a frame into a texture";
	frame();
	EXPECT_EQ(before + 1, CRyPostAntialias::jitterFrameCounter()) << "a frame to the display";
	EXPECT_TRUE(projection == driver->getTransform(video::ETS_PROJECTION));
	Context->getAntialiasSettings()->Jitter = 0;
	frame();
	EXPECT_EQ(before + 1, CRyPostAntialias::jitterFrameCounter()) << "jitter off";
}

TEST_F(RendererLppTest, NotInitialisedRendersNothing)
{
	CRyRendererLpp fresh(Device, Engine, Context);
	CFrameRecordingDriver* driver = recordingDriver(Device);
	driver->Events.clear();
	EXPECT_FALSE(fresh.render(nullptr));
	EXPECT_TRUE(driver->Events.empty());
}

namespace
{
//! The kit's fingerprints of a scene at rest: every drawing hashes the same, and nobody else
//! writes a texture. Counts the fingerprints taken while drawing and without.
class CAtRestDriverExt : public CRyNullVideoDriverExt
{
public:
	using CRyNullVideoDriverExt::CRyNullVideoDriverExt;
	void beginDrawFingerprint(bool record) override { ++(record ? Recorded : Probed); }
	u64 endDrawFingerprint() override { return 0x5EED; }
	u64 getTextureContentStamp(video::ITexture* texture) override { return texture ? 1 : 0; }
	int Recorded = 0, Probed = 0;
};

//! Spot lights shining down on casters, their maps drawn by a shadow-map renderer of the test's
//! own into one pool target of the recording driver.
class ShadowMapTest : public RendererLppTest
{
protected:
	void SetUp() override
	{
		RendererLppTest::SetUp();
		if (HasFatalFailure())
			return;
		Driver = recordingDriver(Device);
		ryAttachEngineLogger(Device);
		Ext = std::make_unique<CAtRestDriverExt>(Device);
		Maps = std::make_unique<CRyRenderLightShadowMap>(Device, Ext.get());
		Pool = Driver->addRenderTarget();
		ASSERT_NE(nullptr, Pool);
		Pool->setTexture(Driver->addRenderTargetTexture(core::dimension2du(32, 32), "ShadowMap.32", video::ECF_R32F),
			Driver->addRenderTargetTexture(core::dimension2du(32, 32), "ShadowMap.32_DepthStencil", video::ECF_D24S8));
	}
	void TearDown() override
	{
		Maps.reset();
		RendererLppTest::TearDown();
	}

	scene::ISceneNode* caster(const core::vector3df& at)
	{
		scene::ISceneNode* node = Device->getSceneManager()->addCubeSceneNode(2.f, nullptr, -1, at);
		Engine->getSceneManager()->getSceneNodeExt(node)->setCastShadows(true);
		Casters.push_back(node);
		return node;
	}
	//! A spot 30 above the ground, shining straight down with a cone of 45 degrees.
	scene::ILightSceneNode* spot(f32 x)
	{
		scene::ILightSceneNode* node = Device->getSceneManager()->addLightSceneNode(nullptr, core::vector3df(x, 30, 0));
		node->setLightType(video::ELT_SPOT);
		node->setRotation(core::vector3df(90, 0, 0));
		node->setRadius(40.f);
		node->getLightData().OuterCone = 45.f;
		node->updateAbsolutePosition();
		return node;
	}

	//! One frame of the given lights: for each, "own" when its map was drawn into its own,
	//! "kept" when its own was left as it was, else "pool".
	std::string frame(const std::vector<scene::ILightSceneNode*>& lights)
	{
		Maps->beginFrame();
		std::string outcome;
		for (scene::ILightSceneNode* light : lights)
		{
			const u32 kept = Maps->getKeptCount();
			core::matrix4 viewProjection;
			f32 nearValue = 0, farValue = 0;
			video::ITexture* map = nullptr;
			EXPECT_TRUE(Maps->render(Pool, light, Casters, viewProjection, nearValue, farValue, map));
			outcome += std::string(outcome.empty() ? "" : " ")
				+ (map == Pool->getTexture()[0] ? "pool" : Maps->getKeptCount() > kept ? "kept" : "own");
		}
		return outcome;
	}
	//! The outcome of the lights' eighth frame: by then lights at rest keep their maps.
	std::string settle(const std::vector<scene::ILightSceneNode*>& lights)
	{
		std::string last;
		for (int n = 0; n < 8; ++n)
			last = frame(lights);
		return last;
	}
	int warnings() const
	{
		int count = 0;
		for (const TestLogCapture::Line& line : Log.Lines)
			count += line.Text.find("no map of its own") != std::string::npos ? 1 : 0;
		return count;
	}

	CFrameRecordingDriver* Driver = nullptr;
	std::unique_ptr<CAtRestDriverExt> Ext;
	std::unique_ptr<CRyRenderLightShadowMap> Maps;
	video::IRenderTarget* Pool = nullptr;
	core::array<scene::ISceneNode*> Casters;
};
} // namespace

TEST_F(ShadowMapTest, AnOwnMapTheDriverCannotMakeCountsForItsLightAlone)
{
	// The driver fails the first own map it is asked for and no other.
	Driver->FailingTargets = { "ShadowMap.own.1" };
	caster(core::vector3df(0, 20, 0));
	scene::ILightSceneNode* const first = spot(-1.f);
	scene::ILightSceneNode* const second = spot(1.f);
	scene::ILightSceneNode* const third = spot(0.f);

	// The first light's own map fails, the second one's does not.
	EXPECT_EQ("pool kept", settle({ first, second }));
	EXPECT_EQ(1, warnings());

	// A light coming later gets its own map as well; the failed one is not asked for every frame
	// (it would get one now).
	EXPECT_EQ("pool kept kept", settle({ first, second, third }));
	EXPECT_EQ(2u, Maps->getOwnMapCount());
	EXPECT_EQ(1, warnings());

	// The second light goes away: its map is let go, and the first light asks again.
	EXPECT_EQ("kept kept", settle({ first, third }));
	EXPECT_EQ(2u, Maps->getOwnMapCount());

	// The second light comes back and its own map fails; with no map let go, it asks again
	// after a while, and only then.
	Driver->FailingTargets = { "ShadowMap.own.5" };
	u32 failedAt = 0, ownAt = 0;
	for (u32 n = 1; n <= CRyRenderLightShadowMap::OwnMapRetryFrames + 20 && !ownAt; ++n)
	{
		const std::string outcome = frame({ first, second, third });
		if (!failedAt && warnings() == 2)
			failedAt = n;
		if (outcome == "kept own kept")
			ownAt = n;
		else
			ASSERT_EQ("kept pool kept", outcome) << "frame " << n;
	}
	ASSERT_NE(0u, failedAt);
	EXPECT_EQ(failedAt + CRyRenderLightShadowMap::OwnMapRetryFrames, ownAt);
	EXPECT_EQ(2, warnings());
}

TEST_F(ShadowMapTest, AMapWhoseLightOrCastersMovedIsDrawnAgainWithoutAFingerprint)
{
	// Two lights apart, each over a caster of its own that the other one's cone misses.
	scene::ISceneNode* const leftCaster = caster(core::vector3df(-15, 20, 0));
	caster(core::vector3df(15, 20, 0));
	scene::ILightSceneNode* const left = spot(-15.f);
	scene::ILightSceneNode* const right = spot(15.f);
	ASSERT_EQ("kept kept", settle({ left, right }));

	const struct
	{
		const char* What;
		scene::ISceneNode* Moving;
		const char* Outcome;
		int Recorded, Probed;
	} cases[] = {
		// The right map is checked without drawing and kept; the left one drawn, unchecked.
		{ "the left caster moves", leftCaster, "own kept", 0, 1 },
		{ "the right light moves", right, "kept own", 0, 1 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.What);
		const core::vector3df rest = c.Moving->getPosition();
		for (int n = 1; n <= 3; ++n)
		{
			c.Moving->setPosition(rest + core::vector3df(0.5f * f32(n), 0, 0));
			c.Moving->updateAbsolutePosition();
			const int recorded = Ext->Recorded, probed = Ext->Probed;
			EXPECT_EQ(c.Outcome, frame({ left, right })) << "frame " << n;
			EXPECT_EQ(c.Recorded, Ext->Recorded - recorded) << "frame " << n;
			EXPECT_EQ(c.Probed, Ext->Probed - probed) << "frame " << n;
		}
		// At rest again (where it now is), the map is fingerprinted and kept once more.
		EXPECT_EQ("kept kept", settle({ left, right }));
	}
}
