// The device on lavapipe: what it builds, its stubs, and SDL events pushed into its queue
// arriving at the user's receiver as the specified engine events and input state, together
// with outside frame numbers from its socket and joystick 0. Under a virtual X server, the
// window's placement and caption.
#include "CRdD3D12Device.h"
#include "DeviceManager.h"
#include "InputTestSupport.h"
#include "MyEventReceiver.h"
#include "RdInputTranslator.h"
#include "RyEngineContext.h"
#include "RyEventReceiver.h"

#include <ICursorControl.h>
#include <IImage.h>
#include <IVideoDriver.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace irr;

namespace
{
// Keeps log texts and input events; input also goes to the engine's input state.
struct CLoggingReceiver : public IEventReceiver
{
	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType == EET_LOG_TEXT_EVENT)
		{
			logTexts.push_back(event.LogEvent.Text);
			return true;
		}
		events.push_back(event);
		return state.OnEvent(event);
	}
	bool logged(const std::string& text) const
	{
		for (const std::string& t : logTexts)
			if (t == text)
				return true;
		return false;
	}
	std::vector<std::string> logTexts;
	std::vector<SEvent> events;
	SRyEventReceiver state;
};

bool sendText(const std::string& path, const std::string& text)
{
	const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	sockaddr_un address;
	std::memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
	const bool sent = sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&address),
		sizeof(address)) == ssize_t(text.size());
	close(fd);
	return sent;
}

class DeviceTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2d<u32>(64, 64);
		params.EventReceiver = &receiver;
		device = createDeviceD3D12(params);
		ASSERT_NE(nullptr, device);
		rd = static_cast<CRdD3D12Device*>(device);
	}
	void TearDown() override
	{
		if (device)
			device->drop();
	}

	void push(SDL_Event e) { ASSERT_EQ(1, SDL_PushEvent(&e)) << SDL_GetError(); }

	CLoggingReceiver receiver;
	IrrlichtDevice* device = nullptr;
	CRdD3D12Device* rd = nullptr;
};
} // namespace

TEST_F(DeviceTest, BuildsTheLibraryServicesOnItsDriver)
{
	ASSERT_NE(nullptr, device->getVideoDriver());
	EXPECT_NE(nullptr, device->getSceneManager());
	EXPECT_NE(nullptr, device->getGUIEnvironment());
	EXPECT_NE(nullptr, device->getFileSystem());
	EXPECT_NE(nullptr, device->getTimer());
	EXPECT_NE(nullptr, device->getLogger());
	EXPECT_NE(nullptr, device->getOSOperator());
	EXPECT_NE(nullptr, device->getCursorControl());
	EXPECT_EQ(&receiver, device->getEventReceiver());
	EXPECT_EQ(core::dimension2d<u32>(64, 64), device->getVideoDriver()->getScreenSize());
	EXPECT_EQ(gui::ECI_NORMAL, device->getCursorControl()->getActiveIcon());
	EXPECT_TRUE(device->isWindowActive());
	EXPECT_FALSE(device->isWindowMinimized());
	EXPECT_FALSE(device->isFullscreen());
	EXPECT_EQ(500u, rd->getDoubleClickTime());
	rd->setDoubleClickTime(321);
	EXPECT_EQ(321u, rd->getDoubleClickTime());
	EXPECT_TRUE(device->run());

	// A frame through the driver on the device's own manager.
	ASSERT_TRUE(device->getVideoDriver()->beginScene(video::ECBF_COLOR, video::SColor(255, 1, 2, 3)));
	ASSERT_TRUE(device->getVideoDriver()->endScene());
}

TEST_F(DeviceTest, StubsLogAndAnswerTheirNeutralValue)
{
	struct SStub
	{
		const char* name;
		bool neutral;
	};
	const SStub stubs[] = {
		{"getVideoModeList", device->getVideoModeList() == nullptr},
		{"getColorFormat", device->getColorFormat() == video::ECF_R8G8B8},
		{"getVersion", device->getVersion() == nullptr},
		{"getWindowPosition", device->getWindowPosition() == core::position2di(-1, -1)},
		{"getType", device->getType() == CRdD3D12Device::DeviceType},
		{"setGammaRamp", !device->setGammaRamp(1, 1, 1, 0, 0)},
	};
	for (const SStub& stub : stubs)
	{
		EXPECT_TRUE(stub.neutral) << stub.name;
		EXPECT_TRUE(receiver.logged(std::string("NOT IMPLEMENTED: CRdD3D12Device::") + stub.name)) << stub.name;
	}
	device->setResizable(true);
	device->setWindowSize(core::dimension2d<u32>(10, 10));
	device->minimizeWindow();
	device->maximizeWindow();
	device->clearSystemMessages();
	for (const char* name : {"setResizable", "setWindowSize", "minimizeWindow", "maximizeWindow", "clearSystemMessages"})
		EXPECT_TRUE(receiver.logged(std::string("NOT IMPLEMENTED: CRdD3D12Device::") + name)) << name;
	// The window size stub changed nothing.
	EXPECT_EQ(core::dimension2d<u32>(64, 64), device->getVideoDriver()->getScreenSize());
	EXPECT_FALSE(device->isWindowMinimized());
}

TEST_F(DeviceTest, PushedEventsReachTheReceiverAndInputState)
{
	SDL_SetModState(KMOD_NONE);
	push(keyEvent(true, SDL_SCANCODE_A));
	push(mouseButtonEvent(true, SDL_BUTTON_RIGHT, 5, 6));
	push(mouseButtonEvent(true, SDL_BUTTON_MIDDLE, 7, 8));
	SDL_Event wheel;
	SDL_zero(wheel);
	wheel.type = SDL_MOUSEWHEEL;
	wheel.wheel.y = 1;
	wheel.wheel.mouseX = 30;
	wheel.wheel.mouseY = 40;
	push(wheel);
	ASSERT_TRUE(rdPostUserMessage(0x7000, 99));
	ASSERT_TRUE(device->run());

	ASSERT_EQ(5u, receiver.events.size());
	EXPECT_EQ(EET_KEY_INPUT_EVENT, receiver.events[0].EventType);
	EXPECT_EQ(KEY_KEY_A, receiver.events[0].KeyInput.Key);
	EXPECT_EQ(L'a', receiver.events[0].KeyInput.Char);
	EXPECT_EQ(1, receiver.state.keys[KEY_KEY_A]);
	// The library's masks: right 2, middle 4.
	EXPECT_EQ(EMIE_RMOUSE_PRESSED_DOWN, receiver.events[1].MouseInput.Event);
	EXPECT_EQ(u32(EMBSM_RIGHT), receiver.events[1].MouseInput.ButtonStates);
	EXPECT_EQ(2u, receiver.events[1].MouseInput.ButtonStates);
	EXPECT_EQ(EMIE_MMOUSE_PRESSED_DOWN, receiver.events[2].MouseInput.Event);
	EXPECT_EQ(6u, receiver.events[2].MouseInput.ButtonStates);
	EXPECT_EQ(EMIE_MOUSE_WHEEL, receiver.events[3].MouseInput.Event);
	EXPECT_EQ(1.f, receiver.events[3].MouseInput.Wheel);
	EXPECT_EQ(30, receiver.state.mouseX);
	EXPECT_EQ(40, receiver.state.mouseY);
	EXPECT_EQ(1.f, receiver.state.mouseWheel);
	EXPECT_EQ(6u, receiver.state.mouseButtons);
	EXPECT_EQ(EET_USER_EVENT, receiver.events[4].EventType);
	EXPECT_EQ(0x7000u, receiver.events[4].UserEvent.UserData1);
	EXPECT_EQ(99u, receiver.events[4].UserEvent.UserData2);

	push(keyEvent(false, SDL_SCANCODE_A));
	ASSERT_TRUE(device->run());
	EXPECT_EQ(0, receiver.state.keys[KEY_KEY_A]);
}

TEST_F(DeviceTest, FrameNumbersSentToTheSocketArriveAsUserEvents)
{
	const RdFrameMessageSocket& socket = rd->getFrameMessageSocket();
	ASSERT_TRUE(socket.isOpen());
	const char* runtime = std::getenv("XDG_RUNTIME_DIR");
	ASSERT_NE(nullptr, runtime);
	EXPECT_EQ(std::string(runtime) + "/ryno_frame", socket.getPath());
	const std::string path = socket.getPath();

	ASSERT_TRUE(sendText(path, "1234"));
	ASSERT_TRUE(sendText(path, "12x4"));
	ASSERT_TRUE(device->run());
	ASSERT_EQ(1u, receiver.events.size());
	EXPECT_EQ(EET_USER_EVENT, receiver.events[0].EventType);
	EXPECT_EQ(RD_USER_MESSAGE_FRAME, receiver.events[0].UserEvent.UserData1);
	EXPECT_EQ(1234u, receiver.events[0].UserEvent.UserData2);

	device->drop();
	device = nullptr;
	EXPECT_NE(0, access(path.c_str(), F_OK)) << "the socket file goes with the device";
}

// The whole path as the engine runs it: SDL queue, device, the process's receiver with its
// sticky Escape and outside frame, then the chained receiver.
TEST_F(DeviceTest, EscapeStaysPressedAndTheOutsideFrameIsKept)
{
	ryGetEngineContext()->initialised = 1;
	device->setEventReceiver(ryGetEventReceiver());
	rySetChainedReceiver(&receiver);
	EXPECT_EQ(0, ryEscapeKeyEverPressed());
	push(keyEvent(true, SDL_SCANCODE_ESCAPE));
	push(keyEvent(false, SDL_SCANCODE_ESCAPE));
	ASSERT_TRUE(sendText(rd->getFrameMessageSocket().getPath(), "1234"));
	ASSERT_TRUE(device->run());
	EXPECT_EQ(1, ryEscapeKeyEverPressed());
	EXPECT_EQ(0, ryGetEventReceiver()->getKeyState(KEY_ESCAPE));
	EXPECT_EQ(1234, ryGetSyncFrame());
	EXPECT_EQ(3u, receiver.events.size()) << "every event also reaches the chained receiver";
	rySetChainedReceiver(nullptr);
	device->setEventReceiver(&receiver);
	ryGetEngineContext()->initialised = 0;
}

TEST_F(DeviceTest, JoystickZeroArrivesOnceActivated)
{
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK)) << SDL_GetError();
	if (SDL_NumJoysticks() != 0)
	{
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
		GTEST_SKIP() << "a real joystick is attached";
	}
	ASSERT_EQ(0, SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 4, 1));
	SDL_Joystick* stick = SDL_JoystickOpen(0);
	ASSERT_NE(nullptr, stick);

	core::array<SJoystickInfo> infos;
	ASSERT_TRUE(device->activateJoysticks(infos));
	ASSERT_EQ(1u, infos.size());
	SDL_JoystickSetVirtualAxis(stick, 2, -1500);
	SDL_JoystickSetVirtualButton(stick, 3, SDL_PRESSED);
	ASSERT_TRUE(device->run());
	ASSERT_FALSE(receiver.events.empty());
	EXPECT_EQ(EET_JOYSTICK_INPUT_EVENT, receiver.events.back().EventType);
	EXPECT_EQ(-1500, receiver.state.joystick.Axis[2]);
	EXPECT_EQ(1u << 3, receiver.state.joystick.ButtonStates);

	device->drop();
	device = nullptr;
	SDL_JoystickClose(stick);
	SDL_JoystickDetachVirtual(0);
	SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Closing the window ends the loop that sees it and every loop after it: a script with a second
// run loop must not go on with its window closed.
TEST_F(DeviceTest, TakenQuitEndsEveryLaterLoop)
{
	SDL_Event quit;
	SDL_zero(quit);
	quit.type = SDL_QUIT;
	push(quit);
	EXPECT_FALSE(device->run()) << "the loop that takes the quit";
	for (int loop = 2; loop <= 3; ++loop)
		EXPECT_FALSE(device->run()) << "loop " << loop;
}

TEST_F(DeviceTest, ClosedDeviceStopsRunningAndItsDriverStaysSafe)
{
	video::IVideoDriver* driver = device->getVideoDriver();
	device->closeDevice();
	EXPECT_FALSE(device->run());
	EXPECT_FALSE(device->run());
	EXPECT_FALSE(rd->getFrameMessageSocket().isOpen());
	EXPECT_FALSE(device->isWindowActive());
	// The driver outlives the window and GPU objects: it refuses frames instead of using them.
	EXPECT_EQ(driver, device->getVideoDriver());
	EXPECT_FALSE(driver->beginScene());
	EXPECT_EQ(nullptr, driver->createScreenShot());
	core::array<SJoystickInfo> infos;
	EXPECT_FALSE(device->activateJoysticks(infos));
	// The cursor no longer reaches for the window.
	device->getCursorControl()->setPosition(3, 4);
	EXPECT_EQ(core::position2di(-1, -1), device->getCursorControl()->getPosition());
}

// Under a virtual X server: a window of its own, placed from the display's real size, with
// its caption.
class DeviceWindowTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (DeviceManager::isHeadlessEnvironment())
			GTEST_SKIP() << "needs a display";
	}
};

TEST_F(DeviceWindowTest, CentredPlacedAndCaptioned)
{
	// The display's own size, as SDL reports it, not the headless stand-in. The connection is
	// kept for the whole test, so every device below talks to the same server.
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
	struct SVideo
	{
		~SVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
	} video;
	SDL_DisplayMode mode;
	ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &mode)) << SDL_GetError();
	EXPECT_EQ(core::dimension2d<s32>(mode.w, mode.h), rdDesktopSize());
	ASSERT_GT(mode.w, 400);
	ASSERT_GT(mode.h, 300);

	const struct
	{
		u32 width, height;
		s32 x, y, expectedX, expectedY;
	} cases[] = {
		{320, 240, -1, -1, (mode.w - 320) / 2, (mode.h - 240) / 2},
		{u32(mode.w) + 100, 200, -1, -1, 0, (mode.h - 200) / 2}, // wider than the screen: at 0
		{100, u32(mode.h) + 1, 50, -1, 50, 0},
		{100, 100, -5, 10, -5, 10},                              // explicit, negative too
	};
	for (const auto& c : cases)
	{
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2d<u32>(c.width, c.height);
		params.WindowPosition = core::position2di(c.x, c.y);
		IrrlichtDevice* device = createDeviceD3D12(params);
		ASSERT_NE(nullptr, device);
		const DeviceManager* manager = static_cast<CRdD3D12Device*>(device)->getDeviceManager();
		SDL_Window* window = manager->getWindow();
		ASSERT_NE(nullptr, window);
		// Where the window was asked for; the X server may still be placing it.
		EXPECT_EQ(c.expectedX, manager->getSettings().windowX) << c.width << "x" << c.height;
		EXPECT_EQ(c.expectedY, manager->getSettings().windowY) << c.width << "x" << c.height;
		EXPECT_EQ(4, manager->getSettings().bufferCount);
		EXPECT_FALSE(manager->getSettings().fullscreen);
		EXPECT_STREQ("Ryno", SDL_GetWindowTitle(window));
		device->setWindowCaption(L"Gr\u00fc\u00dfe \u20ac \U0001F600");
		EXPECT_STREQ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80", SDL_GetWindowTitle(window));
		EXPECT_TRUE(device->run());
		device->drop();
	}
}

// A press captures the mouse; when the system ends the capture behind the window's back (another
// window took it), the presses counted so far are forgotten and the next press captures again.
TEST_F(DeviceWindowTest, LostCaptureStartsTheClickCountAgain)
{
	SIrrlichtCreationParameters params;
	params.WindowSize = core::dimension2d<u32>(200, 200);
	params.WindowPosition = core::position2di(0, 0);
	IrrlichtDevice* device = createDeviceD3D12(params);
	ASSERT_NE(nullptr, device);
	SDL_Window* window = static_cast<CRdD3D12Device*>(device)->getDeviceManager()->getWindow();
	ASSERT_NE(nullptr, window);
	SDL_SetWindowInputFocus(window);
	SDL_WarpMouseInWindow(window, 50, 50);
	for (int i = 0; i < 20 && !(SDL_GetKeyboardFocus() == window && SDL_GetMouseFocus() == window); ++i)
	{
		device->run();
		SDL_Delay(10);
	}
	ASSERT_EQ(window, SDL_GetKeyboardFocus());
	ASSERT_EQ(window, SDL_GetMouseFocus());

	auto press = [&](bool down) {
		SDL_Event e = mouseButtonEvent(down, SDL_BUTTON_LEFT, 50, 50);
		e.button.windowID = SDL_GetWindowID(window);
		ASSERT_EQ(1, SDL_PushEvent(&e));
		device->run();
	};
	auto captured = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_CAPTURE) != 0; };

	press(true);
	EXPECT_TRUE(captured());
	SDL_CaptureMouse(SDL_FALSE); // the system ends the capture; the button-up never comes
	EXPECT_FALSE(captured());
	press(true);
	EXPECT_TRUE(captured()) << "the lost press still counted, so the new one did not capture";
	press(false);
	EXPECT_FALSE(captured()) << "one release ends the capture of one counted press";
	device->drop();
}

// Full screen takes the display mode closest to the chosen size and renders at that size, so
// screenshots and captures have it too; a size beyond every mode falls back to the desktop's
// size with a log line, and still renders at the chosen size. SDL's own full screen is at the
// desktop's size either way: the mode is the engine's to set.
TEST_F(DeviceWindowTest, FullScreenRendersAtTheChosenSize)
{
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
	struct SVideo
	{
		~SVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
	} video;
	SDL_DisplayMode desktop;
	ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &desktop)) << SDL_GetError();

	const struct
	{
		u32 width, height;
		bool exclusive;
	} cases[] = {
		{64, 64, true},
		{u32(desktop.w) + 16, u32(desktop.h) + 8, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2d<u32>(c.width, c.height);
		params.Fullscreen = true;
		testing::internal::CaptureStdout();
		IrrlichtDevice* device = createDeviceD3D12(params);
		const std::string log = testing::internal::GetCapturedStdout();
		ASSERT_NE(nullptr, device);
		DeviceManager* manager = static_cast<CRdD3D12Device*>(device)->getDeviceManager();
		SDL_Window* window = manager->getWindow();
		ASSERT_NE(nullptr, window);
		EXPECT_TRUE(device->isFullscreen());
		EXPECT_EQ(Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP), SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
		EXPECT_EQ(c.exclusive, manager->isAtOwnDisplayMode());
		const std::string fallback = "no display mode for " + std::to_string(c.width) + "x" + std::to_string(c.height)
			+ ", full screen at the desktop's size";
		EXPECT_EQ(!c.exclusive, log.find(fallback) != std::string::npos) << log;

		video::IVideoDriver* driver = device->getVideoDriver();
		const video::SColor colour(255, 40, 160, 220);
		// Frames after the window settled: its size events must not resize the back buffers.
		for (int frame = 0; frame < 3; ++frame)
		{
			device->run();
			ASSERT_TRUE(driver->beginScene(video::ECBF_COLOR, colour));
			ASSERT_TRUE(driver->endScene());
		}
		EXPECT_EQ(c.width, manager->getWidth());
		EXPECT_EQ(c.height, manager->getHeight());
		EXPECT_EQ(core::dimension2d<u32>(c.width, c.height), driver->getScreenSize());
		video::IImage* shot = driver->createScreenShot();
		ASSERT_NE(nullptr, shot);
		EXPECT_EQ(core::dimension2d<u32>(c.width, c.height), shot->getDimension());
		EXPECT_EQ(colour.color, shot->getPixel(c.width - 1, c.height - 1).color);
		shot->drop();
		device->drop();
	}
}
