// Frame rate of the light pre-pass renderer at 1280 x 720 on lavapipe (headless, no
// validation): 400 lit meshes of a few hundred triangles, two spot lights and a directional
// light casting shadows and five point lights, no camera effects, the camera on a fixed path;
// against the same 400 meshes drawn through the kit alone with one pipeline and a flat colour.
// The renderer draws every mesh twice and lights every pixel eight times. Still, the lights and
// meshes are at rest, so after their first frames the three shadow maps are kept rather than
// drawn again: it reaches about 0.35 of the kit's rate on a quiet machine and must reach 0.3.
// Moving, the three shadowing lights move every frame, so each of their maps is drawn every
// frame and none is kept: it must reach 0.2. Frames per second, render passes per frame and
// shadow maps kept per frame are printed beside each ratio.
#include "CRyRenderLightShadowMap.h"
#include "CRyRendererCtxAdv.h"
#include "KitMeshesBench.h"
#include "BenchBars.h"
#include "RendererLppSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace irr;

namespace
{
const u32 ScreenWidth = 1280, ScreenHeight = 720;
const u32 Side = 20;
const u32 MeshCount = Side * Side;
const int WarmUpFrames = 5;
const int TimedFrames = 20;
const int Rounds = 2;
const double StillBar = benchbars::atLeast(0.3);
const double MovingBar = benchbars::atLeast(0.2);
const u32 ShadowLights = 3;

core::vector3df gridPosition(u32 i)
{
	return core::vector3df((f32(i % Side) - (Side - 1) * 0.5f) * 2.f, 1.f, (f32(i / Side) - (Side - 1) * 0.5f) * 2.f);
}

//! The camera circles the grid, looking at its middle.
core::vector3df cameraPosition(int frame)
{
	const f32 angle = f32(frame) * 0.02f;
	return core::vector3df(std::sin(angle) * 30.f, 28.f, -std::cos(angle) * 30.f);
}

class RendererLppBench : public RendererLppFixture
{
protected:
	RendererLppBench() : RendererLppFixture(ScreenWidth, ScreenHeight, false) {}

	void buildScene()
	{
		ASSERT_EQ(0, setupRenderers(Device, Engine));
		ASSERT_NE(nullptr, getAdvancedRendererCtx());
		scene::ISceneManager* scene = Device->getSceneManager();
		Camera = scene->addCameraSceneNode(nullptr, cameraPosition(0), core::vector3df(0, 0, 0));
		Camera->setAspectRatio(f32(ScreenWidth) / f32(ScreenHeight));
		Mesh = scene->getGeometryCreator()->createSphereMesh(0.8f, 16, 16);
		IRySurfaceLightwave* s = surface(0.7f, 0.6f, 0.5f);
		s->setChannelFloat(ERYLW_SPECULARITY, 0.5f);
		for (u32 i = 0; i < MeshCount; ++i)
		{
			scene::IMeshSceneNode* node = scene->addMeshSceneNode(Mesh, nullptr, -1, gridPosition(i));
			IRySceneNodeExt* ext = Engine->getSceneManager()->getSceneNodeExt(node);
			if (i == 0)
				ASSERT_TRUE(wear(node, s));
			else
			{
				ext->setMaterialSurface(0, s);
				ext->setMaterialEffect(0, Effects.back(), 0, 0);
			}
			ext->setCastShadows(true);
		}
		s->drop();
		scene::ILightSceneNode* sun = light(video::ELT_DIRECTIONAL, core::vector3df(0, 30, 0), core::vector3df(60, 30, 0),
			100.f, video::SColorf(0.3f, 0.3f, 0.3f));
		sun->enableCastShadow(true);
		ShadowLightNodes.push_back(sun);
		const core::vector3df spots[2] = { core::vector3df(-8, 15, 0), core::vector3df(8, 15, 0) };
		for (const core::vector3df& at : spots)
		{
			scene::ILightSceneNode* spot = light(video::ELT_SPOT, at, core::vector3df(90, 0, 0), 30.f);
			spot->getLightData().InnerCone = 20.f;
			spot->getLightData().OuterCone = 40.f;
			spot->enableCastShadow(true);
			ShadowLightNodes.push_back(spot);
		}
		for (scene::ISceneNode* node : ShadowLightNodes)
			RestPositions.push_back(node->getPosition());
		for (u32 i = 0; i < 5; ++i)
			light(video::ELT_POINT, core::vector3df(f32(i) * 8.f - 16.f, 3.f, f32(i % 2) * 10.f - 5.f),
				core::vector3df(0, 0, 0), 8.f, video::SColorf(0.8f, 0.5f, 0.3f));
	}
	void TearDown() override
	{
		if (Mesh)
			Mesh->drop();
		RendererLppFixture::TearDown();
	}

	//! Moving, each shadowing light swings sideways about its place at rest.
	void frame(int n, bool moving)
	{
		Camera->setPosition(cameraPosition(n));
		Camera->updateAbsolutePosition();
		for (size_t i = 0; i < ShadowLightNodes.size(); ++i)
		{
			const f32 swing = moving ? std::sin(f32(n) * 0.3f + f32(i)) * 1.5f : 0.f;
			ShadowLightNodes[i]->setPosition(RestPositions[i] + core::vector3df(swing, 0, swing * 0.5f));
			ShadowLightNodes[i]->updateAbsolutePosition();
		}
		syncFrame();
	}

	double rendererRate(bool moving)
	{
		for (int n = 0; n < WarmUpFrames; ++n)
			frame(n, moving);
		Manager.getDevice()->waitForIdle();
		const uint64_t passes = Manager.getDevice()->getStatistics().renderPasses;
		const u32 kept = shadowMaps()->getKeptCount();
		const auto start = std::chrono::steady_clock::now();
		for (int n = 0; n < TimedFrames; ++n)
			frame(WarmUpFrames + n, moving);
		Manager.getDevice()->waitForIdle();
		const double rate = TimedFrames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		PassesPerFrame = double(Manager.getDevice()->getStatistics().renderPasses - passes) / TimedFrames;
		KeptPerFrame = double(shadowMaps()->getKeptCount() - kept) / TimedFrames;
		return rate;
	}

	CRyRenderLightShadowMap* shadowMaps()
	{
		return static_cast<CRyRendererCtxAdv*>(getAdvancedRendererCtx())->getLightShadowMap();
	}

	double PassesPerFrame = 0;
	double KeptPerFrame = 0;

	std::vector<scene::ISceneNode*> ShadowLightNodes;
	std::vector<core::vector3df> RestPositions;
	scene::ICameraSceneNode* Camera = nullptr;
	scene::IMesh* Mesh = nullptr;
};
} // namespace

TEST_F(RendererLppBench, StillAndMovingLightPrePassReachTheirSharesOfTheKitRate)
{
	buildScene();
	if (HasFatalFailure())
		return;
	frame(0, false);
	const std::vector<u32> shot = screenshot();
	const size_t lit = size_t(std::count_if(shot.begin(), shot.end(), [](u32 p) { return (p & 0xFFFFFF) != 0; }));
	EXPECT_GT(lit, size_t(ScreenWidth) * ScreenHeight / 10) << "the meshes are drawn before they are timed";

	// The same sphere's positions and indices for the kit.
	const scene::IMeshBuffer* buffer = Mesh->getMeshBuffer(0);
	std::vector<f32> positions;
	for (u32 v = 0; v < buffer->getVertexCount(); ++v)
	{
		const core::vector3df& p = buffer->getPosition(v);
		positions.insert(positions.end(), { p.X, p.Y, p.Z });
	}
	const std::vector<u16> indices(buffer->getIndices(), buffer->getIndices() + buffer->getIndexCount());
	kitbench::KitMeshes kit;
	ASSERT_TRUE(kit.init(Driver, Manager.getDevice(), ScreenWidth, ScreenHeight, positions, indices, MeshCount,
		[](u32 i, int) {
			core::matrix4 world;
			world.setTranslation(gridPosition(i));
			return world;
		}));
	core::matrix4 view;
	view.buildCameraLookAtMatrixLH(cameraPosition(0), core::vector3df(0, 0, 0), core::vector3df(0, 1, 0));
	const core::matrix4 viewProjection = Camera->getProjectionMatrix() * view;

	// The best of each over the rounds, taken in turns so that a busy spell weighs on all three.
	struct SVariant
	{
		const char* Name;
		bool Moving;
		double Bar;
		double Best = 0, PassesPerFrame = 0, KeptPerFrame = 0;
	} variants[] = { { "still", false, StillBar }, { "moving", true, MovingBar } };
	double kitBest = 0;
	for (int round = 0; round < Rounds; ++round)
	{
		for (SVariant& v : variants)
		{
			const double rate = rendererRate(v.Moving);
			// Every round keeps (or draws) the same maps; the last round's counts stand.
			v.PassesPerFrame = PassesPerFrame;
			v.KeptPerFrame = KeptPerFrame;
			v.Best = std::max(v.Best, rate);
		}
		kitBest = std::max(kitBest, kit.rate(viewProjection, WarmUpFrames, TimedFrames * 4));
	}
	kit.release();
	for (const SVariant& v : variants)
	{
		const double ratio = v.Best / kitBest;
		std::printf("light pre-pass, %s, %u meshes of %u triangles, 8 lights (3 with shadows) at %ux%u on %u cores: "
					"renderer %.2f fps (%.1f render passes and %.1f kept shadow maps per frame), kit alone %.1f fps, "
					"ratio %.3f (bar %.2f)\n",
			v.Name, MeshCount, buffer->getIndexCount() / 3, ScreenWidth, ScreenHeight,
			std::thread::hardware_concurrency(), v.Best, v.PassesPerFrame, v.KeptPerFrame, kitBest, ratio, v.Bar);
		EXPECT_GE(ratio, v.Bar) << v.Name;
	}
	// What each variant measures: at rest every shadowing light's map is kept every frame, and
	// moving none is.
	EXPECT_EQ(double(ShadowLights), variants[0].KeptPerFrame);
	EXPECT_EQ(0.0, variants[1].KeptPerFrame);
}
