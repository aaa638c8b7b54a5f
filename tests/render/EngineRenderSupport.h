// The engine on its own driver (lavapipe, headless) for the frame-cycle GPU tests and the
// benchmark: a driver of the given size, a null device carrying it, the engine services and
// manager, and the engine context filled as system start fills it for drawing.
#pragma once

#include "CRdD3D12Driver.h"
#include "GpuTestSupport.h"
#include "IRyManager.h"
#include "IRyVideoDriverExt.h"
#include "Ry2DQueue.h"
#include "RyEngineContext.h"
#include "RyEngineServices.h"
#include "RyFrameCycle.h"
#include "RyIdTable.h"
#include "RyLog.h"
#include "SRdTextureLockInfo.h"

#include <CIrrDeviceNull.h>
#include <CIrrDeviceStub.h>
#include <CLogger.h>
#include <irrlicht.h>

#include <cstring>
#include <string>
#include <vector>

// Keeps the text of each log event the device passes on, so a test can ask whether one exact line
// was logged; OnEvent reports every event as handled, log text or not.
class CEngineLog : public irr::IEventReceiver
{
public:
	bool OnEvent(const irr::SEvent& event) override
	{
		if (event.EventType == irr::EET_LOG_TEXT_EVENT)
			Texts.push_back(event.LogEvent.Text);
		return true;
	}
	// A linear search for a whole-line match: a line that only contains the text does not count.
	bool saw(const std::string& text) const
	{
		for (const std::string& t : Texts)
			if (t == text)
				return true;
		return false;
	}
	std::vector<std::string> Texts;
};

class EngineRenderFixture : public ::testing::Test
{
protected:
	// Size and validation are fixed by each subclass; validation turns on the device's debug layer
	// through the settings in SetUp.
	EngineRenderFixture(irr::u32 width, irr::u32 height, bool validation)
		: Width(width), Height(height), Validation(validation)
	{
	}

	// The order matters: the window and device come first, and the logger is installed on the
	// driver class before the driver is built, so the driver's messages from construction and
	// initDriver already reach Log.
	void SetUp() override
	{
		DeviceManagerSettings settings;
		settings.width = int(Width);
		settings.height = int(Height);
		settings.enableDebugLayer = Validation;
		settings.errorCallback = &Errors;
		// An ASSERT here only returns from SetUp; TearDown still runs, which is why it checks each
		// pointer before dropping it.
		ASSERT_EQ(Manager.openWindowAndDevice(settings, "Ryno"), RD_S_OK);
		Logger = new irr::CLogger(&Log);
		Logger->setLogLevel(irr::ELL_INFORMATION);
		irr::video::CRdD3D12Driver::setLogger(Logger);
		FileSystem = irr::io::createFileSystem();
		Driver = new irr::video::CRdD3D12Driver(&Manager);
		Manager.getDevice()->setErrorCallback(&Errors);
		irr::SIrrlichtCreationParameters params;
		params.WindowSize = irr::core::dimension2du(Width, Height);
		params.EventReceiver = &Log;
		params.LoggingLevel = irr::ELL_INFORMATION;
		ASSERT_TRUE(Driver->initDriver(params, FileSystem));
		irr::CIrrDeviceNull* device = irr::createDeviceNull(params);
		ASSERT_NE(nullptr, device);
		Device = device;
		// The extra reference is the one TearDown gives back with Driver->drop(), separately from
		// dropping the device.
		Driver->grab();
		ASSERT_TRUE(device->setExternalVideoDriver(Driver));

		// Services are installed before the manager is created; the context is then filled by hand
		// with the device, driver, scene, GUI and font that drawing reads from it.
		ryInstallEngineServices();
		Engine = createRyManager(Device);
		ASSERT_NE(nullptr, Engine);
		SRyEngineContext* context = ryGetEngineContext();
		context->device = Device;
		context->driver = Driver;
		context->sceneManager = Device->getSceneManager();
		context->gui = Device->getGUIEnvironment();
		context->font = context->gui->getBuiltInFont();
		context->renderSettings.antialiasLocation = 1;
		context->renderSettings.antialiasMode = 1;
		// The effect table created here is destroyed in TearDown before the context is cleared.
		context->effects = ryIdTableCreate(16);
		ryInit2DQueue();
	}

	// Teardown runs roughly in reverse: renderers are released before the engine is deleted, and
	// the device and driver are dropped before the manager tears down. Errors are checked last, so
	// an error raised during teardown also fails the test.
	void TearDown() override
	{
		releaseRenderers();
		delete Engine;
		SRyEngineContext* context = ryGetEngineContext();
		if (context->effects)
			ryIdTableDestroy(context->effects);
		// The context is process-wide; zeroing it leaves no pointers to the dropped device and
		// driver for the next test's SetUp to find.
		std::memset(static_cast<void*>(context), 0, sizeof(*context));
		if (Device)
			Device->drop();
		if (Driver)
			Driver->drop();
		Manager.teardown();
		irr::video::CRdD3D12Driver::setLogger(nullptr);
		if (FileSystem)
			FileSystem->drop();
		if (Logger)
			Logger->drop();
		EXPECT_TRUE(Errors.messages.empty());
	}

	//! The back buffer of the last frame as 0xAARRGGBB words, row by row.
	std::vector<irr::u32> screenshot()
	{
		// An empty vector means no screenshot. Otherwise exactly Width*Height words are copied, so
		// the image must be the fixture's size.
		irr::video::IImage* image = Driver->createScreenShot();
		if (!image)
			return {};
		const irr::u32* data = static_cast<const irr::u32*>(image->lock());
		std::vector<irr::u32> pixels(data, data + size_t(Width) * Height);
		image->unlock();
		image->drop();
		return pixels;
	}

	//! An 8-bit colour texture's pixels as 0xAARRGGBB words, rows from the top.
	std::vector<irr::u32> readTexture(irr::video::ITexture* texture)
	{
		irr::video::SRdTextureLockInfo info;
		IRyVideoDriverExt* ext = Engine->getVideoDriverExt();
		irr::video::SRdTextureLock* lock = ext->lockTexture(texture, irr::video::ETLM_READ_ONLY, 0, &info);
		EXPECT_NE(nullptr, lock);
		if (!lock)
			return {};
		std::vector<irr::u32> pixels;
		for (irr::u32 y = 0; y < info.height; ++y)
			for (irr::u32 x = 0; x < info.width; ++x)
				pixels.push_back(static_cast<const irr::u32*>(info.data)[size_t(y) * info.rowPitch / 4 + x]);
		ext->unlockTexture(lock);
		return pixels;
	}

	const irr::u32 Width, Height;
	const bool Validation;
	// Declared before Manager, so it outlives it; every error reported must have been cleared by
	// the end, or TearDown fails.
	RecordingErrorCallback Errors;
	DeviceManager Manager;
	CEngineLog Log;
	irr::CLogger* Logger = nullptr;
	irr::io::IFileSystem* FileSystem = nullptr;
	irr::video::CRdD3D12Driver* Driver = nullptr;
	irr::IrrlichtDevice* Device = nullptr;
	IRyManager* Engine = nullptr;
};
