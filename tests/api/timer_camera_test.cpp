// The script clock and the camera range, on the engine library's null device: what they need of
// the engine is its timer and its camera node.
#include "RyCameraCommands.h"
#include "RyEngineContext.h"
#include "RyTimer.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace irr;

namespace
{
class EngineOnNullDevice : public ::testing::Test
{
protected:
	void SetUp() override
	{
		device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, device);
		ryGetEngineContext()->device = device;
		ryGetEngineContext()->camera = device->getSceneManager()->addCameraSceneNode();
	}
	void TearDown() override
	{
		std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext));
		if (device)
			device->drop();
	}
	IrrlichtDevice* device = nullptr;
};
} // namespace

// One test, since the clock's base is set once per process.
TEST_F(EngineOnNullDevice, TimerStartsAtZeroAndCountsRealTime)
{
	std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext));
	EXPECT_EQ(0, ryTimer()) << "no device";
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	ryGetEngineContext()->device = device;
	EXPECT_EQ(0, ryTimer()) << "the clock starts with its first call on a device";

	// The virtual timer frozen (as frame capture does) does not stop the clock.
	device->getTimer()->stop();
	device->getTimer()->setTime(0);
	std::this_thread::sleep_for(std::chrono::milliseconds(40));
	const s32 later = ryTimer();
	EXPECT_GE(later, 40);
	EXPECT_LT(later, 5000);

	// The base outlives the device: a new engine's clock goes on counting.
	device->drop();
	device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	ryGetEngineContext()->device = device;
	EXPECT_GE(ryTimer(), later);
}

TEST_F(EngineOnNullDevice, CameraRange)
{
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	const struct
	{
		f32 nearValue, farValue, expectedNear, expectedFar;
	} cases[] = {
		{ 1.f, 500.f, 1.f, 500.f },
		{ 5.f, 5.f, 0.1f, 1000.f }, // equal values: the defaults
		{ -1.f, -1.f, 0.1f, 1000.f },
		{ 0.5f, 20000.f, 0.5f, 20000.f },
	};
	for (const auto& c : cases)
	{
		rySetCameraRange(c.nearValue, c.farValue);
		EXPECT_EQ(c.expectedNear, camera->getNearValue()) << c.nearValue << " " << c.farValue;
		EXPECT_EQ(c.expectedFar, camera->getFarValue()) << c.nearValue << " " << c.farValue;
	}
	ryGetEngineContext()->camera = nullptr;
	rySetCameraRange(2.f, 3.f);
	EXPECT_EQ(0.5f, camera->getNearValue()) << "no camera: nothing changes";
}
