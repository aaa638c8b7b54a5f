// The input, window and screen commands on the engine's own device (lavapipe, validation on):
// SDL events through the device into the process's receiver, the screen's size and depth,
// screenshots of the backdrop colour, and, under a virtual X server, the cursor outside the
// window, the top-most band and the Layout window link.
#include "EngineTestSupport.h"
#include "InputTestSupport.h"
#include "RdInputTranslator.h"
#include "RyInputCommands.h"
#include "RyLayoutWindow.h"
#include "RyLog.h"
#include "RyScreenCommands.h"
#include "RyWindowCommands.h"
#include "temp_dir.h"

#include <ICursorControl.h>
#include <IImage.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

using namespace irr;

namespace
{
class SystemCommandsTest : public EngineFixture
{
protected:
	void push(SDL_Event e) { ASSERT_EQ(1, SDL_PushEvent(&e)) << SDL_GetError(); }
};
} // namespace

TEST(ScreenDepth, ColourFormatsByName)
{
	// The numbers the engine's scripts know these formats by.
	EXPECT_EQ(18, int(video::ECF_R16F));
	EXPECT_EQ(20, int(video::ECF_A16B16G16R16F));
	EXPECT_EQ(22, int(video::ECF_G32R32F));
	const struct
	{
		video::ECOLOR_FORMAT format;
		int bits;
	} cases[] = {
		{ video::ECF_A1R5G5B5, 16 },      { video::ECF_R5G6B5, 16 },  { video::ECF_R16F, 16 },
		{ video::ECF_R8G8B8, 24 },        { video::ECF_A8R8G8B8, 32 }, { video::ECF_G16R16F, 32 },
		{ video::ECF_A16B16G16R16F, 64 }, { video::ECF_R32F, 32 },    { video::ECF_G32R32F, 64 },
		{ video::ECF_A32B32G32R32F, 32 }, { video::ECF_DXT1, 32 },
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.bits, ryColorFormatDepth(c.format)) << int(c.format);
}

TEST(SystemCommandsDown, AnswerNeutrallyWithoutAnEngine)
{
	EXPECT_EQ(0, ryScreenWidth());
	EXPECT_EQ(0, ryScreenHeight());
	EXPECT_EQ(0, ryRun());
	EXPECT_EQ(0, ryWindowMode());
	EXPECT_EQ(0, ryIsWindowActive());
	EXPECT_EQ(-1, ryAttachToLayoutWindow());
	ryShowMouse();
	ryMaximizeWindow();
	ryRestoreWindow();
	rySetWindowTopMost();
	ryClearLastError();
	EXPECT_EQ(-1, ryScreenShot("/tmp/never.png"));
	int code = 0;
	EXPECT_STREQ("failed to grab the screen\n", ryGetLastError(&code));
	EXPECT_EQ(1, code);
	ryClearLastError();
}

TEST(SystemCommandsDown, PlaySyncMarkerGoesToTheDebuggerOutput)
{
	setenv("RYNO_DEBUG_OUTPUT", "1", 1);
	testing::internal::CaptureStderr();
	ryPlaySyncMarker();
	EXPECT_EQ("PLAYSYNC", testing::internal::GetCapturedStderr());
	unsetenv("RYNO_DEBUG_OUTPUT");
	testing::internal::CaptureStderr();
	ryPlaySyncMarker();
	EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "the sink is off unless asked for";
}

TEST_F(SystemCommandsTest, ScreenWindowStateAndMessagePump)
{
	startEngine(64, 48);
	EXPECT_EQ(64, ryScreenWidth());
	EXPECT_EQ(48, ryScreenHeight());
	EXPECT_EQ(32, ryScreenDepth());
	EXPECT_EQ(0, ryWindowMode());
	EXPECT_EQ(1, ryIsWindowActive());
	EXPECT_EQ(1, ryRun());
	EXPECT_EQ(-1, ryAttachToLayoutWindow()) << "no window to attach headless";

	gui::ICursorControl* cursor = device->getCursorControl();
	ryHideMouse();
	EXPECT_FALSE(cursor->isVisible());
	ryShowMouse();
	EXPECT_TRUE(cursor->isVisible());

	device->closeDevice();
	EXPECT_EQ(0, ryRun());
	EXPECT_EQ(0, ryIsWindowActive());
}

// SDL's key and wheel events through the device's translation: the main keyboard's '=' is the
// plus key (187), the keypad's plus the add key (107); the outside frame arrives as well.
TEST_F(SystemCommandsTest, SdlEventsReachTheCommands)
{
	startEngine(64, 64);
	ASSERT_EQ(ryGetEventReceiver(), device->getEventReceiver());
	const struct
	{
		SDL_Scancode key;
		int (*command)();
		s32 code;
	} keys[] = {
		{ SDL_SCANCODE_EQUALS, ryPlusKey, 187 },
		{ SDL_SCANCODE_KP_PLUS, ryPlusKey, 107 },
		{ SDL_SCANCODE_MINUS, ryMinusKey, 189 },
		{ SDL_SCANCODE_KP_MINUS, ryMinusKey, 109 },
		{ SDL_SCANCODE_UP, ryUpKey, 38 },
		{ SDL_SCANCODE_RETURN, ryReturnKey, 13 },
	};
	for (const auto& k : keys)
	{
		push(keyEvent(true, k.key));
		ASSERT_EQ(1, ryRun());
		EXPECT_EQ(1, k.command()) << k.code;
		EXPECT_EQ(1, ryKeyState(k.code)) << k.code;
		push(keyEvent(false, k.key));
		ASSERT_EQ(1, ryRun());
		EXPECT_EQ(0, k.command()) << k.code;
	}

	const int wheel = ryMouseZ();
	SDL_Event e;
	SDL_zero(e);
	e.type = SDL_MOUSEWHEEL;
	e.wheel.y = 2;
	push(e);
	ASSERT_TRUE(rdPostUserMessage(0x7000, 4321));
	ASSERT_EQ(1, ryRun());
	EXPECT_EQ(wheel + 2, ryMouseZ());
	EXPECT_EQ(4321, ryGetSyncFrame());
}

// A frame cleared to the backdrop colour, as every frame is, and its screenshot holds the same
// pixels; a folder that is not there is reported against the first argument.
TEST_F(SystemCommandsTest, ScreenShotOfTheBackdrop)
{
	startEngine(64, 48);
	TempDir temp;
	rySetBackdropColor(0x2060C0);
	EXPECT_EQ(0x2060C0u, ryGetBackdropColor());
	video::IVideoDriver* driver = device->getVideoDriver();
	ASSERT_TRUE(driver->beginScene(video::ECBF_COLOR | video::ECBF_DEPTH, video::SColor(0xFF000000 | ryGetBackdropColor())));
	ASSERT_TRUE(driver->endScene());

	const std::string path = temp.str() + "/shot.png";
	ASSERT_EQ(0, ryScreenShot(path.c_str()));
	video::IImage* shot = driver->createImageFromFile(path.c_str());
	ASSERT_NE(nullptr, shot);
	ASSERT_EQ(core::dimension2du(64, 48), shot->getDimension());
	int wrong = 0;
	for (u32 y = 0; y < 48; ++y)
		for (u32 x = 0; x < 64; ++x)
			wrong += (shot->getPixel(x, y).color & 0xFFFFFF) != 0x2060C0u;
	EXPECT_EQ(0, wrong);
	shot->drop();

	const std::string missing = temp.str() + "/missing/shot.png";
	ryClearLastError();
	EXPECT_EQ(-1, ryScreenShot(missing.c_str()));
	int code = 0;
	EXPECT_EQ("failed to save screenshot to file '" + missing + "'\n", std::string(ryGetLastError(&code)));
	EXPECT_EQ(1, code);
	ryClearLastError();
	rySetBackdropColor(0);
}

// Under a virtual X server: a window of the engine's own, placed where it was asked for.
class SystemCommandsWindowTest : public EngineFixture
{
protected:
	void SetUp() override
	{
		if (DeviceManager::isHeadlessEnvironment())
			GTEST_SKIP() << "needs a display";
		// Keeps one display connection for the whole test, as a running engine does.
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
		videoHeld = true;
		startEngine(64, 48, 100, 120);
		window = static_cast<SDL_Window*>(ryGetEngineWindow());
		ASSERT_NE(nullptr, window);
		for (int i = 0; i < 50 && !placed(); ++i)
		{
			ryRun();
			SDL_Delay(10);
		}
		ASSERT_TRUE(placed());
	}
	void TearDown() override
	{
		EngineFixture::TearDown();
		if (videoHeld)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}
	bool placed()
	{
		int x = 0, y = 0;
		SDL_GetWindowPosition(window, &x, &y);
		return x == 100 && y == 120;
	}
	Window xWindow()
	{
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
	}

	bool videoHeld = false;
	SDL_Window* window = nullptr;
};

TEST_F(SystemCommandsWindowTest, CursorOutsideTheClientArea)
{
	const struct
	{
		int x, y, expectedX, expectedY;
	} cases[] = {
		{ 100 + 10, 120 + 20, 10, 20 },  // inside
		{ 100 - 10, 120 + 20, -1, 20 },  // left of it
		{ 100 + 64 + 10, 120 + 5, 65, 5 }, // right of it: width + 1
		{ 100 + 3, 120 - 10, 3, -1 },    // above
		{ 100 + 3, 120 + 48 + 10, 3, 49 }, // below: height + 1
	};
	for (const auto& c : cases)
	{
		SDL_WarpMouseGlobal(c.x, c.y);
		EXPECT_EQ(c.expectedX, ryMouseX()) << c.x << "," << c.y;
		EXPECT_EQ(c.expectedY, ryMouseY()) << c.x << "," << c.y;
	}
}

TEST_F(SystemCommandsWindowTest, TopMostAndShownAgain)
{
	rySetWindowTopMost();
	EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_ALWAYS_ON_TOP);
	ryHideWindow();
	EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
	ryShowWindow();
	EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
}

// Windows of another program on the same display: the first whose title passes the test becomes
// the engine window's owner; a file manager's ".exe" title is passed over.
TEST_F(SystemCommandsWindowTest, AttachesToTheLayoutWindow)
{
	Display* other = XOpenDisplay(nullptr);
	ASSERT_NE(nullptr, other);
	auto open = [&](const char* title) {
		const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 50, 50, 0, 0, 0);
		XStoreName(other, w, title);
		XMapWindow(other, w);
		return w;
	};
	const Window explorer = open("C:\\LightWave\\NewTek Layout.exe");
	XSync(other, False);
	EXPECT_EQ(-1, ryAttachToLayoutWindow()) << "only the explorer is there";

	const Window layout = open("LightWave 3D 2020 - NewTek - Layout");
	XSync(other, False);
	ASSERT_EQ(0, ryAttachToLayoutWindow());
	// The server has done everything the engine asked before the attach returned: another client
	// asking now reads the new owner, however the server orders the two clients.
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
	Display* engine = info.info.x11.display;
	EXPECT_GE(LastKnownRequestProcessed(engine), NextRequest(engine) - 1) << "requests left unanswered";
	Window owner = 0;
	ASSERT_TRUE(XGetTransientForHint(other, xWindow(), &owner));
	EXPECT_EQ(layout, owner);

	XDestroyWindow(other, layout);
	XDestroyWindow(other, explorer);
	XCloseDisplay(other);
}
