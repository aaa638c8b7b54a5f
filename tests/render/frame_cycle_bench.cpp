// Frame rate of the engine layer against the kit alone: 400 textured cubes, each with its own
// world matrix changing every frame, lit by one directional light, drawn through the frame cycle
// and the simple renderer at 1280 x 720 on lavapipe (headless, no validation); and the same 400
// cubes drawn through the kit with one pipeline and a flat-colour shader into targets of the same
// size. The engine must reach 0.8 of the kit's rate: its layer may cost at most a quarter
// more than the raw draws. The render passes of an engine frame are printed beside the rates.
#include "EngineRenderSupport.h"
#include "KitMeshesBench.h"
#include "BenchBars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace irr;

namespace
{
const u32 ScreenWidth = 1280, ScreenHeight = 720;
const u32 Side = 20;
const u32 CubeCount = Side * Side;
const int WarmUpFrames = 10;
const int TimedFrames = 60;
const int Rounds = 3;
const double Bar = benchbars::atLeast(0.8);

core::vector3df gridPosition(u32 i)
{
	return core::vector3df((f32(i % Side) - (Side - 1) * 0.5f) * 1.6f, (f32(i / Side) - (Side - 1) * 0.5f) * 1.6f, 0.f);
}

//! Each cube turns by its own angle that grows every frame.
core::vector3df rotationOf(u32 cube, int frame)
{
	const f32 angle = f32(frame) * 2.f + f32(cube) * 7.f;
	return core::vector3df(angle, angle * 0.5f, 0.f);
}

double seconds(std::chrono::steady_clock::duration d)
{
	return std::chrono::duration<double>(d).count();
}

//! Counts the pixels of an image (0xAARRGGBB words) that differ from the clear colour.
size_t covered(const std::vector<u32>& pixels, u32 clear)
{
	return size_t(std::count_if(pixels.begin(), pixels.end(), [clear](u32 p) { return (p & 0xFFFFFF) != clear; }));
}

class FrameCycleBench : public EngineRenderFixture
{
protected:
	FrameCycleBench() : EngineRenderFixture(ScreenWidth, ScreenHeight, false) {}

	void buildScene()
	{
		scene::ISceneManager* scene = Device->getSceneManager();
		Camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0));
		Camera->setAspectRatio(f32(ScreenWidth) / f32(ScreenHeight));
		scene->addLightSceneNode(nullptr, core::vector3df(0, 0, -10), video::SColorf(1.f, 1.f, 1.f), 100.f)
			->setLightType(video::ELT_DIRECTIONAL);
		video::IImage* image = Driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(8, 8));
		for (u32 y = 0; y < 8; ++y)
			for (u32 x = 0; x < 8; ++x)
				image->setPixel(x, y, (x + y) % 2 ? video::SColor(255, 230, 180, 40) : video::SColor(255, 40, 90, 200));
		video::ITexture* texture = Driver->addTexture("checker", image);
		image->drop();
		for (u32 i = 0; i < CubeCount; ++i)
		{
			scene::IMeshSceneNode* cube = scene->addCubeSceneNode(1.f, nullptr, -1, gridPosition(i));
			cube->setMaterialTexture(0, texture);
			Cubes.push_back(cube);
		}
	}

	//! Frames per second of the engine through the frame cycle.
	double engineRate()
	{
		for (int frame = 0; frame < WarmUpFrames; ++frame)
			engineFrame(frame);
		const uint64_t passes = Manager.getDevice()->getStatistics().renderPasses;
		const auto start = std::chrono::steady_clock::now();
		for (int frame = 0; frame < TimedFrames; ++frame)
			engineFrame(WarmUpFrames + frame);
		// The last frame finished on the device before the clock stops.
		Manager.getDevice()->waitForIdle();
		const double rate = TimedFrames / seconds(std::chrono::steady_clock::now() - start);
		PassesPerFrame = double(Manager.getDevice()->getStatistics().renderPasses - passes) / TimedFrames;
		return rate;
	}

	void engineFrame(int frame)
	{
		for (u32 i = 0; i < CubeCount; ++i)
			Cubes[i]->setRotation(rotationOf(i, frame));
		syncFrame();
	}

	std::vector<scene::IMeshSceneNode*> Cubes;
	scene::ICameraSceneNode* Camera = nullptr;
	double PassesPerFrame = 0;
};

TEST_F(FrameCycleBench, EngineFramesKeepUpWithTheKitAlone)
{
	buildScene();
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	engineFrame(0);
	// Both draw what they should before they are timed.
	EXPECT_GT(covered(screenshot(), 0), size_t(ScreenWidth) * ScreenHeight / 10);
	const core::matrix4 viewProjection = Camera->getProjectionMatrix() * Camera->getViewMatrix();

	// A unit cube, Direct3D winding (clockwise front faces seen from outside).
	const std::vector<f32> cube = { -.5f, -.5f, -.5f, -.5f, .5f, -.5f, .5f, .5f, -.5f, .5f, -.5f, -.5f, -.5f, -.5f, .5f,
		-.5f, .5f, .5f, .5f, .5f, .5f, .5f, -.5f, .5f };
	const std::vector<u16> indices = { 0, 1, 2, 0, 2, 3, 7, 6, 5, 7, 5, 4, 4, 5, 1, 4, 1, 0, 3, 2, 6, 3, 6, 7, 1, 5, 6,
		1, 6, 2, 4, 0, 3, 4, 3, 7 };
	kitbench::KitMeshes kit;
	ASSERT_TRUE(kit.init(Driver, Manager.getDevice(), ScreenWidth, ScreenHeight, cube, indices, CubeCount,
		[](u32 i, int frame) {
			core::matrix4 world;
			world.setRotationDegrees(rotationOf(i, frame));
			world.setTranslation(gridPosition(i));
			return world;
		}));
	kit.frame(viewProjection, 0);
	Manager.getDevice()->waitForIdle();
	EXPECT_GT(covered(kit.pixels(), 0), size_t(ScreenWidth) * ScreenHeight / 10);

	// Alternate rounds so both see the same machine load; the best of each counts.
	double engineBest = 0, kitBest = 0;
	for (int round = 0; round < Rounds; ++round)
	{
		engineBest = std::max(engineBest, engineRate());
		kitBest = std::max(kitBest, kit.rate(viewProjection, WarmUpFrames, TimedFrames));
	}
	kit.release();
	const double ratio = engineBest / kitBest;
	std::printf("frame cycle, 400 cubes at %ux%u: engine %.1f fps (%.1f render passes per frame), kit alone %.1f fps, "
		"ratio %.2f (bar %.2f)\n", ScreenWidth, ScreenHeight, engineBest, PassesPerFrame, kitBest, ratio, Bar);
	EXPECT_GE(ratio, Bar);
}

} // namespace
