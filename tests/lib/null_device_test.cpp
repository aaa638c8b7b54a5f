// The windowless null device: its stub operations, the outside video driver it builds the
// GUI environment and scene manager on, and what happens without a cursor.
#include <gtest/gtest.h>

#include "TestNullDriver.h"

using namespace irr;

namespace
{
CIrrDeviceNull* createBareNullDevice(IEventReceiver* receiver = nullptr)
{
	SIrrlichtCreationParameters params;
	params.EventReceiver = receiver;
	return createDeviceNull(params);
}
} // namespace

TEST(NullDevice, WindowOperationsAreStubsAndRunStaysTrue)
{
	CIrrDeviceNull* device = createTestNullDevice();
	ASSERT_NE(nullptr, device);

	EXPECT_EQ(5, static_cast<int>(device->getType()));
	EXPECT_EQ(core::position2di(-1, -1), device->getWindowPosition());
	EXPECT_TRUE(device->isWindowActive());
	EXPECT_TRUE(device->isWindowFocused());
	EXPECT_FALSE(device->isWindowMinimized());

	device->setWindowCaption(L"ignored");
	device->setResizable(true);
	device->setWindowSize(core::dimension2du(320, 200));
	device->minimizeWindow();
	device->maximizeWindow();
	device->restoreWindow();
	device->clearSystemMessages();
	device->yield();
	device->sleep(1000);
	EXPECT_FALSE(device->isWindowMinimized());
	EXPECT_EQ(core::position2di(-1, -1), device->getWindowPosition());

	// Closing does not end the loop: only the outer device does.
	device->closeDevice();
	const u32 before = device->getTimer()->getRealTime();
	for (int i = 0; i < 3; ++i)
		EXPECT_TRUE(device->run());
	EXPECT_GE(device->getTimer()->getRealTime(), before);
	device->drop();
}

TEST(NullDevice, BuildsSceneManagerAndGuiOnAnOutsideDriver)
{
	CIrrDeviceNull* device = createBareNullDevice();
	ASSERT_NE(nullptr, device);
	EXPECT_EQ(nullptr, device->getVideoDriver());
	EXPECT_EQ(nullptr, device->getSceneManager());
	EXPECT_EQ(nullptr, device->getGUIEnvironment());
	EXPECT_EQ(nullptr, device->getOSOperator());

	TestNullDriver* driver = new TestNullDriver(device->getFileSystem(), core::dimension2du(64, 32));
	driver->grab(); // keep one reference to watch the device give its own back
	ASSERT_TRUE(device->setExternalVideoDriver(driver));

	EXPECT_EQ(driver, device->getVideoDriver());
	ASSERT_NE(nullptr, device->getSceneManager());
	EXPECT_EQ(driver, device->getSceneManager()->getVideoDriver());
	ASSERT_NE(nullptr, device->getGUIEnvironment());
	EXPECT_EQ(driver, device->getGUIEnvironment()->getVideoDriver());
	EXPECT_EQ(nullptr, device->getCursorControl());
	ASSERT_NE(nullptr, device->getOSOperator());
	EXPECT_STREQ("", device->getOSOperator()->getOperatingSystemVersion().c_str());

	// No X11 device behind the operator: the clipboard is a harmless no-op.
	device->getOSOperator()->copyToClipboard("text");
	const c8* clip = device->getOSOperator()->getTextFromClipboard();
	EXPECT_TRUE(clip == nullptr || clip[0] == 0);

	// The scene manager draws through the outside driver.
	scene::ISceneNode* cube = device->getSceneManager()->addCubeSceneNode();
	ASSERT_NE(nullptr, cube);
	EXPECT_TRUE(driver->beginScene(video::ECBF_COLOR | video::ECBF_DEPTH, video::SColor(255, 0, 0, 0)));
	device->getSceneManager()->drawAll();
	EXPECT_TRUE(driver->endScene());

	device->drop();
	// The device, its scene manager and GUI gave back every reference they held.
	EXPECT_EQ(1, driver->getReferenceCount());
	driver->drop();
}

TEST(NullDevice, SecondOrNullDriverIsRefusedAndNothingLeaks)
{
	TestLogCapture log;
	CIrrDeviceNull* device = createBareNullDevice(&log);
	ASSERT_NE(nullptr, device);
	EXPECT_FALSE(device->setExternalVideoDriver(nullptr));
	EXPECT_EQ(nullptr, device->getSceneManager());

	TestNullDriver* first = new TestNullDriver(device->getFileSystem(), core::dimension2du(64, 64));
	ASSERT_TRUE(device->setExternalVideoDriver(first));
	scene::ISceneManager* smgr = device->getSceneManager();
	gui::IGUIEnvironment* gui = device->getGUIEnvironment();
	IOSOperator* op = device->getOSOperator();
	const s32 firstRefs = first->getReferenceCount();

	TestNullDriver* second = new TestNullDriver(device->getFileSystem(), core::dimension2du(32, 32));
	const size_t linesBefore = log.Lines.size();
	EXPECT_FALSE(device->setExternalVideoDriver(second));
	ASSERT_GT(log.Lines.size(), linesBefore);
	EXPECT_EQ(ELL_ERROR, log.Lines.back().Level);

	// Everything stays as the first call built it; the caller still owns the refused driver.
	EXPECT_EQ(first, device->getVideoDriver());
	EXPECT_EQ(smgr, device->getSceneManager());
	EXPECT_EQ(gui, device->getGUIEnvironment());
	EXPECT_EQ(op, device->getOSOperator());
	EXPECT_EQ(firstRefs, first->getReferenceCount());
	EXPECT_EQ(1, second->getReferenceCount());
	second->drop();
	device->drop();
}

TEST(NullDevice, CameraAnimatorsWorkWithoutCursorControl)
{
	CIrrDeviceNull* device = createTestNullDevice();
	ASSERT_NE(nullptr, device);
	scene::ISceneManager* smgr = device->getSceneManager();

	scene::ICameraSceneNode* cameras[] = {smgr->addCameraSceneNodeFPS(), smgr->addCameraSceneNodeMaya()};
	for (scene::ICameraSceneNode* camera : cameras)
	{
		ASSERT_NE(nullptr, camera);
		smgr->setActiveCamera(camera);

		SEvent move = {};
		move.EventType = EET_MOUSE_INPUT_EVENT;
		move.MouseInput.Event = EMIE_MOUSE_MOVED;
		move.MouseInput.X = 10;
		move.MouseInput.Y = 10;
		// The animator gets the event but has no cursor to read it from.
		EXPECT_FALSE(device->postEventFromUser(move));
		camera->OnAnimate(100);
		camera->OnAnimate(200);
	}
	device->drop();
}
