// The device when it cannot be built (no GPU: the Vulkan loader finds no driver), and the
// window centring. No display and no GPU needed.
#include "CRdD3D12Device.h"
#include "DeviceManager.h"

#include <IEventReceiver.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace irr;

TEST(DeviceWindowCoordinate, MinusOneCentresAndNegativeCentresBecomeZero)
{
	const struct
	{
		s32 wanted, screen, window, expected;
	} cases[] = {
		{-1, 1920, 800, 560},
		{-1, 1080, 600, 240},
		{-1, 1921, 800, 560},  // integer division
		{-1, 1280, 1280, 0},
		{-1, 1280, 1281, 0},   // -0.5 rounds towards zero
		{-1, 1280, 2000, 0},   // larger than the screen: at the edge, not beyond it
		{-1, 100, 0x7FFFFFFF, 0},
		{-5, 1920, 800, -5},   // given explicitly, a negative position stays
		{10, 1920, 800, 10},
		{-2, 1920, 800, -2},
		{0, 1920, 800, 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, rdWindowCoordinate(c.wanted, c.screen, c.window))
			<< c.wanted << " " << c.screen << " " << c.window;
}

TEST(DeviceWindowCoordinate, HeadlessDesktopIsAStandIn)
{
	ASSERT_TRUE(DeviceManager::isHeadlessEnvironment());
	EXPECT_EQ(core::dimension2d<s32>(1920, 1080), rdDesktopSize());
}

namespace
{
struct CCountingReceiver : public IEventReceiver
{
	bool OnEvent(const SEvent&) override
	{
		++count;
		return true;
	}
	int count = 0;
};
} // namespace

// Without a GPU the construction stops after the window step: every operation still answers,
// with nothing behind it, instead of reaching into the missing inner device.
TEST(DeviceFailedConstruction, EveryOperationAnswersWithoutInnerDevice)
{
	CRdD3D12Device* device = new CRdD3D12Device(SIrrlichtCreationParameters());
	EXPECT_EQ(nullptr, device->getDeviceManager());
	EXPECT_EQ(nullptr, device->getVideoDriver());
	EXPECT_EQ(nullptr, device->getFileSystem());
	EXPECT_EQ(nullptr, device->getGUIEnvironment());
	EXPECT_EQ(nullptr, device->getSceneManager());
	EXPECT_EQ(nullptr, device->getCursorControl());
	EXPECT_EQ(nullptr, device->getLogger());
	EXPECT_EQ(nullptr, device->getOSOperator());
	EXPECT_EQ(nullptr, device->getTimer());
	EXPECT_EQ(nullptr, device->getRandomizer());
	EXPECT_EQ(nullptr, device->createDefaultRandomizer());
	EXPECT_EQ(nullptr, device->getEventReceiver());
	EXPECT_EQ(nullptr, device->getContextManager());
	EXPECT_FALSE(device->getFrameMessageSocket().isOpen());

	CCountingReceiver receiver;
	device->setEventReceiver(&receiver);
	device->setRandomizer(nullptr);
	device->setInputReceivingSceneManager(nullptr);
	device->sleep(1);
	device->setWindowCaption(L"x");
	device->restoreWindow();
	SEvent event;
	event.EventType = EET_USER_EVENT;
	event.UserEvent.UserData1 = 1;
	event.UserEvent.UserData2 = 2;
	EXPECT_FALSE(device->postEventFromUser(event));
	EXPECT_EQ(0, receiver.count);

	EXPECT_FALSE(device->run());
	EXPECT_FALSE(device->isWindowActive());
	EXPECT_FALSE(device->isWindowFocused());
	EXPECT_FALSE(device->isWindowMinimized());
	EXPECT_FALSE(device->isFullscreen());
	core::array<SJoystickInfo> joysticks;
	EXPECT_FALSE(device->activateJoysticks(joysticks));
	EXPECT_EQ(0u, joysticks.size());
	EXPECT_EQ(CRdD3D12Device::DeviceType, device->getType());
	EXPECT_EQ(1, int(device->getType()));
	EXPECT_EQ(video::ECF_R8G8B8, device->getColorFormat());
	EXPECT_EQ(2, int(device->getColorFormat()));
	device->closeDevice();
	device->closeDevice();
	EXPECT_FALSE(device->run());
	device->drop();
}

TEST(DeviceFailedConstruction, FactoryAnswersNull)
{
	EXPECT_EQ(nullptr, createDeviceD3D12(SIrrlichtCreationParameters()));
	// Everything the half-built device took is given back: SDL's queue is down again.
	EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_EVENTS));
}
