// A box emitter drawn by the engine on lavapipe with the default particle effect: red particles
// appear around the emitter once it has a birth rate, and none are left once it is hidden.
#include "EmitterLightTestSupport.h"
#include "IRyParticleSystemSceneNode.h"
#include "RyFrameCycle.h"
#include "RyFxEmitterApi.h"
#include "RyLightApi.h"
#include "RyWindowCommands.h"

#include <ICameraSceneNode.h>
#include <IImage.h>
#include <IVideoDriver.h>

#include <chrono>
#include <thread>

using namespace irr;

namespace
{
class FxEmitterDrawTest : public EmitterLightFixture
{
protected:
	//! Frames 20 ms apart, so the emitter's clock moves between them.
	void frames(int count)
	{
		for (int i = 0; i < count; ++i)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			ryRun();
			syncFrame();
		}
	}

	//! Pixels that are clearly red (the particles' colour) in the last frame.
	int redPixels()
	{
		video::IImage* shot = ryGetEngineContext()->driver->createScreenShot();
		if (!shot)
		{
			ADD_FAILURE() << "no screenshot";
			return -1;
		}
		int red = 0;
		const core::dimension2du size = shot->getDimension();
		for (u32 y = 0; y < size.Height; ++y)
			for (u32 x = 0; x < size.Width; ++x)
			{
				const video::SColor c = shot->getPixel(x, y);
				if (c.getRed() > 60 && c.getGreen() < 20 && c.getBlue() < 20)
					++red;
			}
		shot->drop();
		return red;
	}
};
} // namespace

TEST_F(FxEmitterDrawTest, BoxEmitterDrawsParticlesAndNoneOnceHidden)
{
	ryColorBackdrop(0xFF000000);
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	ASSERT_NE(nullptr, camera);
	camera->setPosition(core::vector3df(0, 0, -6));
	camera->setTarget(core::vector3df(0, 0, 0));

	ryMakeFxEmitterBox(1, nullptr, 1.f, 1.f, 1.f);
	ASSERT_TRUE(ryFxEmitterExist(1)) << pendingError().text;
	rySetFxEmitterDefaultEffect(1);
	ASSERT_FALSE(pendingError().pending) << pendingError().text;
	rySetFxEmitterColor(1, 0xFF0000);
	rySetFxEmitterParticleSize(1, 0.25f);
	rySetFxEmitterLifeTime(1, 10.f, 0.f);

	// Birth rate 0: the emitter draws nothing.
	frames(4);
	EXPECT_EQ(0, redPixels());

	rySetFxEmitterBirthRate(1, 500.f);
	frames(8);
	EXPECT_GT(ryGetFxEmitterNode(1)->getFxEmitter()->getParticleCount(), 0u);
	EXPECT_GT(redPixels(), 20);

	ryHideFxEmitter(1);
	frames(3);
	EXPECT_EQ(0, redPixels());
	EXPECT_EQ(0u, ryGetFxEmitterNode(1)->getFxEmitter()->getParticleCount());
	EXPECT_FALSE(pendingError().pending) << pendingError().text;
}
