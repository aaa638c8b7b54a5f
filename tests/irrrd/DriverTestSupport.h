// Shared pieces of the video driver's GPU tests: a driver on a device manager at a given size,
// its log kept, and any kit error or validation message failing the test.
#ifndef RD_DRIVER_TEST_SUPPORT_H_INCLUDED
#define RD_DRIVER_TEST_SUPPORT_H_INCLUDED

#include "CRdD3D12Driver.h"
#include "GpuTestSupport.h"

#include <CIrrDeviceStub.h> // declares io::createFileSystem
#include <CLogger.h>
#include <IEventReceiver.h>
#include <IFileSystem.h>

#include <string>
#include <vector>

//! Keeps every log text the driver writes.
class LogRecorder : public irr::IEventReceiver
{
public:
	bool OnEvent(const irr::SEvent& event) override
	{
		if (event.EventType == irr::EET_LOG_TEXT_EVENT)
			texts.push_back(event.LogEvent.Text);
		return true;
	}
	bool saw(const std::string& text) const
	{
		for (const std::string& t : texts)
			if (t == text)
				return true;
		return false;
	}
	std::vector<std::string> texts;
};

//! A driver on lavapipe with validation on, its back buffers size × size pixels.
class DriverFixture : public ::testing::Test
{
protected:
	explicit DriverFixture(irr::u32 size) : size(size) {}

	void SetUp() override
	{
		DeviceManagerSettings settings;
		settings.width = size;
		settings.height = size;
		settings.enableDebugLayer = true;
		settings.errorCallback = &errors;
		ASSERT_EQ(manager.openWindowAndDevice(settings, "Ryno"), RD_S_OK);
		logger = new irr::CLogger(&log);
		logger->setLogLevel(irr::ELL_INFORMATION);
		irr::video::CRdD3D12Driver::setLogger(logger);
		fileSystem = irr::io::createFileSystem();
		driver = new irr::video::CRdD3D12Driver(&manager);
		// The driver sends kit errors to the log; these tests fail on them instead.
		manager.getDevice()->setErrorCallback(&errors);
		irr::SIrrlichtCreationParameters params;
		params.WindowSize = irr::core::dimension2d<irr::u32>(size, size);
		ASSERT_TRUE(driver->initDriver(params, fileSystem));
	}
	void TearDown() override
	{
		if (driver)
			driver->drop();
		manager.teardown();
		irr::video::CRdD3D12Driver::setLogger(nullptr);
		fileSystem->drop();
		logger->drop();
		EXPECT_TRUE(errors.messages.empty());
	}

	//! Code of a stage, failing the test when it does not compile.
	irr::video::SRdShaderBlob compile(const char* source, bool pixel)
	{
		irr::video::SRdShaderBlob code;
		irr::core::stringc error;
		const bool compiled = pixel ?
			driver->compilePixelShader(source, "main", irr::video::EPST_PS_5_0, nullptr, nullptr, &code, &error) :
			driver->compileVertexShader(source, "main", irr::video::EVST_VS_5_0, nullptr, nullptr, &code, &error);
		EXPECT_TRUE(compiled) << error.c_str();
		return code;
	}

	//! A shader material over the two stages (a type below 24 when it could not be made).
	irr::s32 addMaterial(const char* vertexSource, const char* pixelSource,
		irr::video::IShaderConstantSetCallBack* callback = nullptr, irr::s32 userData = 0)
	{
		const irr::video::SRdShaderBlob vertex = compile(vertexSource, false);
		const irr::video::SRdShaderBlob pixel = compile(pixelSource, true);
		return driver->addShaderMaterial(vertex.getCode(), vertex.getSize(), pixel.getCode(), pixel.getSize(), nullptr, 0,
			irr::scene::EPT_TRIANGLES, irr::scene::EPT_TRIANGLE_STRIP, 0, callback, irr::video::EMT_SOLID, userData);
	}

	const irr::u32 size;
	RecordingErrorCallback errors;
	DeviceManager manager;
	LogRecorder log;
	irr::CLogger* logger = nullptr;
	irr::io::IFileSystem* fileSystem = nullptr;
	irr::video::CRdD3D12Driver* driver = nullptr;
};

#endif
