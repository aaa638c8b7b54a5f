#include "RyEngineContext.h"
#include "RyEngineHooks.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RyWindowCommands.h"

#include <CNullDriver.h>
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace irr;

namespace
{
// A driver with a window, as the engine's device layer makes it: the SDL window sits in the
// exposed data's window slot.
class WindowedTestDriver : public video::CNullDriver
{
public:
	WindowedTestDriver(io::IFileSystem* fs, SDL_Window* window) : CNullDriver(fs, core::dimension2du(64, 64))
	{
		ExposedData.D3D9.HWnd = window;
	}
};

class WindowCommandsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("RYNO_HEADLESS", "1", 1);
		std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext));
	}
	void TearDown() override { std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext)); }
};
} // namespace

TEST_F(WindowCommandsTest, ContextStartsEmpty)
{
	SRyEngineContext* context = ryGetEngineContext();
	ASSERT_NE(nullptr, context);
	EXPECT_EQ(context, ryGetEngineContext());
	EXPECT_EQ(nullptr, context->device);
	EXPECT_EQ(nullptr, context->driver);
	EXPECT_EQ(nullptr, context->probes);
	EXPECT_EQ(0, context->initialised);
}

TEST_F(WindowCommandsTest, NothingHappensWithoutADriverOrWindow)
{
	ryHideWindow();
	ryShowWindow();
	EXPECT_EQ(nullptr, ryGetDriverWindow(nullptr));

	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	ryGetEngineContext()->driver = device->getVideoDriver();
	EXPECT_EQ(nullptr, ryGetDriverWindow(device->getVideoDriver()));
	ryHideWindow();
	ryShowWindow();
	// A message box with nobody to see it goes to the log and returns at once.
	testing::internal::CaptureStdout();
	ryMessageBox("%s", "unattended");
	EXPECT_EQ("WARN : unattended\n\n", testing::internal::GetCapturedStdout());
	device->drop();
}

TEST_F(WindowCommandsTest, HideAndShowTheDriversWindow)
{
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
	SDL_Window* window = SDL_CreateWindow("ryno test", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
	ASSERT_NE(nullptr, window) << SDL_GetError();

	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	WindowedTestDriver* driver = new WindowedTestDriver(device->getFileSystem(), window);
	ryGetEngineContext()->driver = driver;
	EXPECT_EQ(window, ryGetDriverWindow(driver));

	ryHideWindow();
	EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
	ryShowWindow();
	EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
	EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);

	driver->drop();
	device->drop();
	SDL_DestroyWindow(window);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Once the engine API installed its hooks, the foundation follows the engine context: the file
// layer sees the context's device, and the log's message boxes hide the context's window.
TEST_F(WindowCommandsTest, InstalledHooksHandTheContextToTheFoundation)
{
	ryInstallEngineHooks();
	EXPECT_EQ(nullptr, ryEngineDevice());

	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
	SDL_Window* window = SDL_CreateWindow("ryno test", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
	ASSERT_NE(nullptr, window) << SDL_GetError();
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	WindowedTestDriver* driver = new WindowedTestDriver(device->getFileSystem(), window);
	ryGetEngineContext()->device = device;
	ryGetEngineContext()->driver = driver;

	EXPECT_EQ(device, ryEngineDevice());
	ryEngineHideWindow();
	EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
	ryEngineShowWindow();
	EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
	// The file-system modes apply to the hooked device at once, not only remember the mode.
	testing::internal::CaptureStdout();
	EXPECT_EQ(0, rySetFilesystem(RY_FILESYSTEM_PLAIN, nullptr, 0));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("setup filesystem irrstd"));

	std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext));
	EXPECT_EQ(nullptr, ryEngineDevice());
	testing::internal::CaptureStdout();
	rySetFilesystem(RY_FILESYSTEM_PLAIN, nullptr, 0);
	testing::internal::GetCapturedStdout();
	rySetEngineHooks(nullptr);
	driver->drop();
	device->drop();
	SDL_DestroyWindow(window);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
