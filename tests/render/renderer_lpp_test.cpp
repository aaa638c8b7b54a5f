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
//! writes a texture.
class CAtRestDriverExt : public CRyNullVideoDriverExt
{
public:
	using CRyNullVideoDriverExt::CRyNullVideoDriverExt;
	void beginDrawFingerprint(bool) override {}
	u64 endDrawFingerprint() override { return 0x5EED; }
	u64 getTextureContentStamp(video::ITexture* texture) override { return texture ? 1 : 0; }
};
} // namespace

TEST_F(RendererLppTest, AnOwnShadowMapTheDriverCannotMakeCountsForItsLightAlone)
{
	// Spot lights over a caster, at rest, drawn by a shadow-map renderer of their own into one
	// pool target; the driver fails the first own map it is asked for and no other.
	CFrameRecordingDriver* driver = recordingDriver(Device);
	ryAttachEngineLogger(Device);
	driver->FailingTargets = { "ShadowMap.own.1" };
	CAtRestDriverExt ext(Device);
	CRyRenderLightShadowMap maps(Device, &ext);
	video::IRenderTarget* pool = driver->addRenderTarget();
	ASSERT_NE(nullptr, pool);
	pool->setTexture(driver->addRenderTargetTexture(core::dimension2du(32, 32), "ShadowMap.32", video::ECF_R32F),
		driver->addRenderTargetTexture(core::dimension2du(32, 32), "ShadowMap.32_DepthStencil", video::ECF_D24S8));
	scene::ISceneManager* scene = Device->getSceneManager();
	core::array<scene::ISceneNode*> casters;
	casters.push_back(scene->addCubeSceneNode(2.f, nullptr, -1, core::vector3df(0, 20, 0)));
	Engine->getSceneManager()->getSceneNodeExt(casters[0])->setCastShadows(true);
	const auto spot = [&](f32 x) {
		scene::ILightSceneNode* node = scene->addLightSceneNode(nullptr, core::vector3df(x, 30, 0));
		node->setLightType(video::ELT_SPOT);
		node->setRotation(core::vector3df(90, 0, 0));
		node->setRadius(40.f);
		node->updateAbsolutePosition();
		return node;
	};
	scene::ILightSceneNode* const first = spot(-1.f);
	scene::ILightSceneNode* const second = spot(1.f);
	scene::ILightSceneNode* const third = spot(0.f);

	// One frame of the given lights: for each, "own" when its map was its own and "kept" when
	// that map was left as it was, else "pool".
	const auto frame = [&](std::vector<scene::ILightSceneNode*> lights) {
		maps.beginFrame();
		std::string outcome;
		for (scene::ILightSceneNode* light : lights)
		{
			const u32 kept = maps.getKeptCount();
			core::matrix4 viewProjection;
			f32 nearValue = 0, farValue = 0;
			video::ITexture* map = nullptr;
			EXPECT_TRUE(maps.render(pool, light, casters, viewProjection, nearValue, farValue, map));
			outcome += std::string(outcome.empty() ? "" : " ")
				+ (map == pool->getTexture()[0] ? "pool" : maps.getKeptCount() > kept ? "kept" : "own");
		}
		return outcome;
	};
	const auto warnings = [&] {
		int count = 0;
		for (const TestLogCapture::Line& line : Log.Lines)
			count += line.Text.find("no map of its own") != std::string::npos ? 1 : 0;
		return count;
	};

	// Drawn twice the same, both are at rest; the first one's own map fails, the second one's
	// does not.
	EXPECT_EQ("pool pool", frame({ first, second }));
	EXPECT_EQ("pool pool", frame({ first, second }));
	EXPECT_EQ("pool own", frame({ first, second }));
	EXPECT_EQ("pool kept", frame({ first, second }));
	EXPECT_EQ(1, warnings());

	// A light coming later gets its own map as well; the failed one is not asked for every frame.
	EXPECT_EQ("pool kept pool", frame({ first, second, third }));
	EXPECT_EQ("pool kept pool", frame({ first, second, third }));
	EXPECT_EQ("pool kept own", frame({ first, second, third }));
	EXPECT_EQ("pool kept kept", frame({ first, second, third }));
	EXPECT_EQ(2u, maps.getOwnMapCount());
	EXPECT_EQ(1, warnings());

	// The second light goes away: its map is let go two frames later, and the first light asks
	// again.
	EXPECT_EQ("pool kept", frame({ first, third }));
	EXPECT_EQ("pool kept", frame({ first, third }));
	EXPECT_EQ("own kept", frame({ first, third }));
	EXPECT_EQ("kept kept", frame({ first, third }));
	EXPECT_EQ(2u, maps.getOwnMapCount());

	// The second light comes back and its own map fails; with no map let go, it asks again
	// after a while.
	driver->FailingTargets = { "ShadowMap.own.5" };
	EXPECT_EQ("kept pool kept", frame({ first, second, third }));
	EXPECT_EQ("kept pool kept", frame({ first, second, third }));
	EXPECT_EQ("kept pool kept", frame({ first, second, third }));
	std::string last;
	u32 frames = 3;
	while (last != "kept own kept" && frames < CRyRenderLightShadowMap::OwnMapRetryFrames + 3)
	{
		last = frame({ first, second, third });
		++frames;
	}
	EXPECT_EQ("kept own kept", last);
	EXPECT_EQ(CRyRenderLightShadowMap::OwnMapRetryFrames + 3, frames);
	EXPECT_EQ(2, warnings());
}
