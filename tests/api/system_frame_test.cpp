// The frame cycle of an engine started by rySetup: the renderer start-up chose, a frame synced to
// the screen in the backdrop colour, a dummy frame into its own target, the debug view value.
#include "SystemTestSupport.h"

#include "IRyRendererCtx.h"
#include "RyFrameCommands.h"
#include "RyFrameCycle.h"
#include "RyLoadingScreen.h"
#include "RyScreenCommands.h"
#include "RyWindowCommands.h"

#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>

using namespace irr;
using namespace irr::video;

namespace
{
// SystemFixture supplies params, setup() and the data folder used by these tests.
class SystemFrameTest : public SystemFixture
{
protected:
	//! The whole screen as 0xAARRGGBB values.
	static std::vector<u32> screen()
	{
		std::vector<u32> pixels;
		// When no screenshot can be made the vector stays empty, which the size checks below
		// catch.
		IImage* shot = ryGetEngineContext()->driver->createScreenShot();
		if (!shot)
			return pixels;
		// Rows are read top to bottom and left to right, so two screens can be compared pixel by
		// pixel.
		for (u32 y = 0; y < shot->getDimension().Height; ++y)
			for (u32 x = 0; x < shot->getDimension().Width; ++x)
				pixels.push_back(shot->getPixel(x, y).color);
		shot->drop();
		return pixels;
	}
	static SColor screenCentre()
	{
		IImage* shot = ryGetEngineContext()->driver->createScreenShot();
		// On failure this gives SColor(0), whose alpha of 0 cannot match any backdrop expected
		// with alpha 255.
		if (!shot)
			return SColor(0);
		// On a 64×64 screen this reads pixel (32, 32).
		const SColor centre = shot->getPixel(shot->getDimension().Width / 2, shot->getDimension().Height / 2);
		shot->drop();
		return centre;
	}
};
} // namespace

TEST_F(SystemFrameTest, WithoutLightPrePassTheSimpleRendererDrawsTheBackdrop)
{
	params.width = 64;
	params.height = 64;
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	ASSERT_NE(nullptr, getActiveRenderer());
	// The simple renderer counts as the default one, and no advanced context exists.
	EXPECT_EQ(getDefaultRenderer(), getActiveRenderer());
	EXPECT_EQ(nullptr, getAdvancedRendererCtx());

	rySetBackdropColor(0x336699);
	// Each sync draws a frame cleared to the backdrop. Using a second, different colour shows the
	// first frame's pixels are not just left over.
	rySync();
	// 0x336699 splits into red 0x33, green 0x66 and blue 0x99, with full alpha.
	EXPECT_EQ(SColor(255, 0x33, 0x66, 0x99), screenCentre());
	rySetBackdropColor(0xC08040);
	rySync();
	EXPECT_EQ(SColor(255, 0xC0, 0x80, 0x40), screenCentre());
}

TEST_F(SystemFrameTest, ADummyFrameDrawsIntoItsOwnTarget)
{
	params.width = 64;
	params.height = 64;
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	ITexture* dummy = ryGetEngineContext()->driver->findTexture("DummyRenderTarget");
	ASSERT_NE(nullptr, dummy);
	rySetBackdropColor(0xC08040);
	ryRenderDummy();
	// The texture is locked read-only and unlocked right after copying the first texel. The
	// pointer is not used again after unlock.
	const u32* texels = static_cast<const u32*>(dummy->lock(ETLM_READ_ONLY));
	ASSERT_NE(nullptr, texels);
	const SColor first(texels[0]);
	dummy->unlock();
	// Only the low 24 bits, the RGB part, are compared; alpha is ignored.
	EXPECT_EQ(0xC08040u, first.color & 0xFFFFFFu);
}

TEST_F(SystemFrameTest, TheDebugViewValueReachesTheFrameParameters)
{
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	ASSERT_NE(nullptr, getRendererCtx());
	ryRenderSetDebug(3);
	EXPECT_EQ(3, getRendererCtx()->getFrameParams()->DebugView);
	ryRenderSetDebug(0);
	EXPECT_EQ(0, getRendererCtx()->getFrameParams()->DebugView);
}

TEST_F(SystemFrameTest, LightPrePassThatCannotBeMadeFallsBackToTheSimpleRenderer)
{
	params.lightPrePass = -1; // not given: on
	// Standard output is captured to find the fallback message.
	testing::internal::CaptureStdout();
	const int result = setup();
	const std::string log = testing::internal::GetCapturedStdout();
	ASSERT_EQ(0, result) << ryGetLastError(nullptr);
	// The context keeps the pre-pass switch at 1 even though the simple renderer took over.
	EXPECT_EQ(1, ryGetEngineContext()->lightPrePass);
	// The test's data folder holds none of the light pre-pass renderer's shaders.
	EXPECT_EQ(nullptr, getAdvancedRendererCtx());
	EXPECT_NE(std::string::npos, log.find("the light pre-pass renderer failed, using the simple renderer")) << log;
	EXPECT_NE(nullptr, getActiveRenderer());
	rySetBackdropColor(0x102030);
	rySync();
	EXPECT_EQ(SColor(255, 0x10, 0x20, 0x30), screenCentre());
}

TEST_F(SystemFrameTest, TheLoadingScreenDrawsAgainAfterAStopAndAStart)
{
	params.width = 64;
	params.height = 64;
	// Each pass runs a full start, draws the loading screen, then stops. Both frames are compared
	// at the end.
	std::vector<u32> shown[2];
	for (std::vector<u32>& frame : shown)
	{
		ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
		ryLoadingScreenBegin();
		ryDrawLoadingScreen(50);
		// The screen is read before ryLoadingScreenEnd.
		frame = screen();
		ryLoadingScreenEnd();
		ASSERT_EQ(0, ryTerm());
	}
	// Proves the screenshot worked: 64 × 64 = 4096 pixels.
	ASSERT_EQ(64u * 64u, shown[0].size());
	size_t lit = 0;
	for (u32 pixel : shown[0])
		lit += (pixel & 0xFFFFFFu) != 0;
	EXPECT_GT(lit, 0u) << "the built-in loading shader draws something at 50 %";
	EXPECT_EQ(shown[0], shown[1]) << "the second engine's driver draws the same loading screen";
}

// Under a virtual X server (the CTest entry api_system_setup_xvfb_test runs only this suite).
TEST(SystemWindowTest, NothingGivenOpensAWindowCalledRynoOf640By480)
{
	if (DeviceManager::isHeadlessEnvironment())
		GTEST_SKIP() << "needs a display";
	TempDir data;
	// Links the engine's shaders into the temporary folder and adds an 8-cell noise volume.
	std::filesystem::create_directory_symlink(RYNO_ASSETS "/shaders", data.path / "shaders");
	data.write("textures/NoiseVolume.dds", noiseVolumeDds(8));
	const std::string folder = data.str() + "/";
	installServicesForStart();
	SRySetupParams params;
	params.lightPrePass = 0;
	// params keeps only the pointer, so folder must outlive rySetup.
	params.baseFolder = folder.c_str();
	ASSERT_EQ(0, rySetup(&params)) << ryGetLastError(nullptr);
	SDL_Window* window = static_cast<SDL_Window*>(ryGetEngineWindow());
	ASSERT_NE(nullptr, window) << "a window, not headless";
	EXPECT_STREQ("Ryno", SDL_GetWindowTitle(window));
	int width = 0;
	int height = 0;
	SDL_GetWindowSize(window, &width, &height);
	EXPECT_EQ(640, width);
	EXPECT_EQ(480, height);
	EXPECT_EQ(0u, SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
	EXPECT_EQ(0, ryWindowMode());
	EXPECT_EQ(0, ryTerm());
	// Clears the data folder so that later tests do not keep this test's path.
	rySetDataDir("");
}
