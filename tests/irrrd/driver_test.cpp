// The video driver's frame on lavapipe: scenes begin and end on the device manager, clear with
// flags, and screenshots read the cleared pixels; misuse and stubs answer as specified.
#include "CRdD3D12Driver.h"
#include "DriverTestSupport.h"

#include <CIrrDeviceStub.h>
#include <IImage.h>

using namespace irr;
using namespace irr::video;

namespace
{
class DriverTest : public DriverFixture
{
protected:
	// The fixture is built with 64, and every check below expects a 64 by 64 screen and viewport.
	DriverTest() : DriverFixture(64) {}

	//! Every pixel of a screenshot, or empty without one.
	std::vector<u32> screenshot()
	{
		// Inside an open scene the driver returns null here, so the helper returns an empty vector
		// and allEqual then fails.
		IImage* image = driver->createScreenShot();
		if (!image)
			return {};
		EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
		EXPECT_EQ(image->getDimension(), core::dimension2d<u32>(64, 64));
		const u32* data = static_cast<const u32*>(image->lock());
		// 64 * 64 = 4096 pixels are copied out before unlock and drop, so the returned vector does
		// not depend on the image.
		std::vector<u32> pixels(data, data + 64 * 64);
		image->unlock();
		// Releases the reference that createScreenShot handed over.
		image->drop();
		return pixels;
	}
};

bool allEqual(const std::vector<u32>& pixels, u32 value)
{
	for (u32 p : pixels)
		if (p != value)
			return false;
	// An empty vector counts as a failure, so a missing screenshot cannot pass as uniformly
	// coloured.
	return !pixels.empty();
}
} // namespace

TEST_F(DriverTest, ClearedFramesReadBackInTheScreenshot)
{
	for (int frame = 0; frame < 3; ++frame)
	{
		// The clear colour 255, 51, 102, 153 packs as ARGB 0xFF, 0x33, 0x66, 0x99, which is the
		// value checked after the loop.
		ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 51, 102, 153)));
		ASSERT_TRUE(driver->endScene());
	}
	EXPECT_TRUE(allEqual(screenshot(), 0xFF336699u));

	// Another colour in the next frame; alpha reads 255 whatever was cleared.
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(0, 200, 10, 20)));
	ASSERT_TRUE(driver->endScene());
	// 200, 10, 20 give 0xC8, 0x0A, 0x14; the alpha of 0 still reads back as 0xFF.
	EXPECT_TRUE(allEqual(screenshot(), 0xFFC80A14u));
}

TEST_F(DriverTest, ClearFlagsDecideWhatIsCleared)
{
	// This frame's buffer holds 1, 2, 3, that is 0xFF010203, which the flags-0 frame below must
	// show.
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 1, 2, 3)));
	ASSERT_TRUE(driver->endScene());
	// Four frames later the same back buffer comes round again: flags 0 leave it as it was,
	// and clearBuffers inside the scene clears it.
	for (int frame = 0; frame < 3; ++frame)
	{
		ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 9, 9, 9)));
		ASSERT_TRUE(driver->endScene());
	}
	ASSERT_TRUE(driver->beginScene(0, SColor(255, 200, 200, 200)));
	ASSERT_TRUE(driver->endScene());
	EXPECT_TRUE(allEqual(screenshot(), 0xFF010203u));

	ASSERT_TRUE(driver->beginScene(0));
	// 40, 50, 60 give 0x28, 0x32, 0x3C, which is the value expected after this scene ends.
	driver->clearBuffers(ECBF_COLOR | ECBF_DEPTH | ECBF_STENCIL, SColor(255, 40, 50, 60), 1.0f, 0);
	ASSERT_TRUE(driver->endScene());
	EXPECT_TRUE(allEqual(screenshot(), 0xFF28323Cu));
}

TEST_F(DriverTest, MisuseIsRefusedWithItsMessage)
{
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 10, 20, 30)));
	// A second beginScene on an open frame is refused and logs the message checked next.
	EXPECT_FALSE(driver->beginScene(ECBF_COLOR, SColor(255, 90, 90, 90)));
	EXPECT_TRUE(log.saw("CRdD3D12Driver::beginScene: called twice without endScene() call"));
	EXPECT_EQ(driver->createScreenShot(), nullptr);
	EXPECT_TRUE(log.saw("createScreenShot not supported during render"));
	ASSERT_TRUE(driver->endScene()) << "the frame already open stays open";
	// No scene is open any more, so this endScene fails.
	EXPECT_FALSE(driver->endScene());

	driver->clearBuffers(ECBF_COLOR, SColor(255, 255, 255, 255));
	EXPECT_TRUE(log.saw("clearBuffers: not in render !!"));
	// The frame begun above with 10, 20, 30 is still the one on screen, since clearBuffers outside
	// a scene only logs.
	EXPECT_TRUE(allEqual(screenshot(), 0xFF0A141Eu)) << "nothing changed";

	// While the manager reports the window minimised, both beginScene and endScene answer false.
	manager.setMinimizedForTesting(true);
	EXPECT_FALSE(driver->beginScene(ECBF_COLOR, SColor(255, 0, 0, 0)));
	EXPECT_FALSE(driver->endScene());
	manager.setMinimizedForTesting(false);
}

TEST_F(DriverTest, OperationMapStubsAndFixedAnswers)
{
	const core::rect<s32> fullScreen = driver->getViewPort();
	driver->setViewPort(core::rect<s32>(0, 0, 10, 10));
	EXPECT_TRUE(log.saw("NOT IMPLEMENTED: CRdD3D12Driver::setViewPort"));
	// setViewPort only logs, so the viewport stays the full 64 by 64 screen.
	EXPECT_EQ(driver->getViewPort(), fullScreen);
	EXPECT_EQ(fullScreen, core::rect<s32>(0, 0, 64, 64));

	struct SStub
	{
		const char* name;
		bool neutral;
	};
	// Each call runs while this array is built, so every stub has logged before the loop checks
	// it.
	const SStub stubs[] = {
		{ "getFPS", driver->getFPS() == 0 },
		{ "getPrimitiveCountDrawn", driver->getPrimitiveCountDrawn() == 0 },
		{ "getImageLoaderCount", driver->getImageLoaderCount() == 0 },
		{ "getImageWriter", driver->getImageWriter(0) == nullptr },
		{ "getName", driver->getName() == nullptr },
		{ "queryTextureFormat", !driver->queryTextureFormat(ECF_A8R8G8B8) },
		{ "setClipPlane", driver->setClipPlane(0, core::plane3df()) },
		{ "getColorFormat", driver->getColorFormat() == ECF_A8R8G8B8 },
		{ "createAttributesFromMaterial", driver->createAttributesFromMaterial(SMaterial()) == nullptr },
	};
	for (const SStub& stub : stubs)
	{
		EXPECT_TRUE(stub.neutral) << stub.name;
		// The expected message is the class prefix followed by the entry's name, so each name must
		// match its method.
		EXPECT_TRUE(log.saw(std::string("NOT IMPLEMENTED: CRdD3D12Driver::") + stub.name)) << stub.name;
	}

	// Empty operations answer without a message.
	const size_t before = log.texts.size();
	// The device's own 2-D limit, which every Vulkan device has at 4096 or more.
	EXPECT_GE(driver->getMaxTextureSize().Width, 4096u);
	EXPECT_EQ(driver->getMaxTextureSize().Width, driver->getMaxTextureSize().Height);
	EXPECT_EQ(driver->getDriverType(), EDT_NULL);
	EXPECT_EQ(driver->getMaximalDynamicLightAmount(), 100000u);
	EXPECT_EQ(driver->addDynamicLight(SLight()), 0);
	EXPECT_FALSE(driver->checkDriverReset());
	EXPECT_EQ(driver->getVendorInfo(), core::stringc("Not available on this driver."));
	// The log has not grown, so none of the fixed answers above wrote a message.
	EXPECT_EQ(log.texts.size(), before);

	// Forwarded: the inner driver's screen size and texture list.
	EXPECT_EQ(driver->getScreenSize(), core::dimension2d<u32>(64, 64));
	EXPECT_EQ(driver->getTextureCount(), 0u);
}

TEST_F(DriverTest, TransformsKeepWhatWasSet)
{
	core::matrix4 world;
	world.setTranslation(core::vector3df(1, 2, 3));
	driver->setTransform(ETS_WORLD, world);
	EXPECT_EQ(driver->getTransform(ETS_WORLD), world);
	// After setTransform, the internal transform equals the public one.
	EXPECT_EQ(driver->getTransformInternal(ETS_WORLD), world);
	core::matrix4 internal;
	internal.setScale(2.0f);
	driver->setTransformInternal(ETS_WORLD, internal);
	EXPECT_EQ(driver->getTransform(ETS_WORLD), world) << "internal changes leave the public transform";
	EXPECT_EQ(driver->getTransformInternal(ETS_WORLD), internal);
}

// A driver without a GPU device answers false instead of pretending to be ready.
TEST(DriverCreation, InitDriverReportsAMissingDevice)
{
	LogRecorder log;
	CLogger* logger = new CLogger(&log);
	CRdD3D12Driver::setLogger(logger);
	io::IFileSystem* fileSystem = io::createFileSystem();
	DeviceManager unopened;
	// The device manager is never opened, so initDriver finds no GPU device.
	CRdD3D12Driver* driver = new CRdD3D12Driver(&unopened);
	SIrrlichtCreationParameters params;
	EXPECT_FALSE(driver->initDriver(params, fileSystem));
	EXPECT_TRUE(log.saw("CRdD3D12Driver::initDriver: no inner driver or no GPU device"));
	// The failed initDriver leaves the driver unable to begin a scene or to take a screenshot.
	EXPECT_FALSE(driver->beginScene());
	EXPECT_EQ(driver->createScreenShot(), nullptr);
	driver->drop();
	// The class-wide logger is cleared before the logger itself is dropped.
	CRdD3D12Driver::setLogger(nullptr);
	fileSystem->drop();
	logger->drop();
}
