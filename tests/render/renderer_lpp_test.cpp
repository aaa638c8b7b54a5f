// The light pre-pass renderer's frame on a null device whose driver records it: the order of
// the passes and their targets.
#include "CRyRendererCtxAdv.h"
#include "CRyRendererLpp.h"
#include "CRyRenderLightPass.h"
#include "IRyManager.h"
#include "IRyRendererManager.h"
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
