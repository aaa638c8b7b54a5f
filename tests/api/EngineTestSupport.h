// A running engine as far as the engine API's commands need one, built without the engine's
// start-up: the engine's device on lavapipe with the validation layer (headless, or with a
// window under a virtual X server), the engine context's device, driver, scene manager, GUI,
// font and camera, the foundation's hooks and its file system over the device. Any kit error
// or validation message fails the test.
#ifndef TESTS_API_ENGINE_TEST_SUPPORT_H_INCLUDED
#define TESTS_API_ENGINE_TEST_SUPPORT_H_INCLUDED

#include "CRdD3D12Device.h"
#include "DeviceManager.h"
#include "GpuTestSupport.h"
#include "MyEventReceiver.h"
#include "RyEngineContext.h"
#include "RyEngineHooks.h"
#include "RyFileSystem.h"
#include "RyLoadingScreen.h"

#include <IGUIEnvironment.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>

#include <cstring>

class EngineFixture : public ::testing::Test
{
protected:
	void TearDown() override
	{
		stopEngine();
		rySetEngineHooks(nullptr);
		EXPECT_TRUE(errors.messages.empty());
	}

	//! The device and the context as system start leaves them.
	void startEngine(irr::u32 width, irr::u32 height, irr::s32 x = -1, irr::s32 y = -1, bool fullscreen = false)
	{
		ASSERT_EQ(nullptr, device) << "one engine at a time";
		irr::SIrrlichtCreationParameters params;
		params.WindowSize = irr::core::dimension2d<irr::u32>(width, height);
		params.WindowPosition = irr::core::position2di(x, y);
		params.Fullscreen = fullscreen;
		params.EventReceiver = ryGetEventReceiver();
		device = irr::createDeviceD3D12(params);
		ASSERT_NE(nullptr, device);
		rd = static_cast<irr::CRdD3D12Device*>(device);
		rd->getDeviceManager()->getDevice()->setErrorCallback(&errors);
		device->getLogger()->setLogLevel(irr::ELL_ERROR);

		SRyEngineContext* context = ryGetEngineContext();
		context->device = device;
		context->driver = device->getVideoDriver();
		context->sceneManager = device->getSceneManager();
		context->gui = device->getGUIEnvironment();
		context->font = context->gui->getBuiltInFont();
		context->camera = context->sceneManager->addCameraSceneNode(nullptr, irr::core::vector3df(0, 0, 0),
			irr::core::vector3df(0, 0, 100), -1, true);
		context->width = irr::s32(width);
		context->height = irr::s32(height);
		context->initialised = 1;
		ryInstallEngineHooks();
		testing::internal::CaptureStdout();
		rySetFilesystem(RY_FILESYSTEM_PLAIN, nullptr, 0);
		testing::internal::GetCapturedStdout();
	}

	//! What the engine's stop does for these commands: forget the driver's objects, then the
	//! device goes and the context is zero.
	void stopEngine()
	{
		if (!device)
			return;
		ryLoadingScreenForgetDriver();
		std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext));
		device->drop();
		device = nullptr;
		rd = nullptr;
	}

	RecordingErrorCallback errors;
	irr::IrrlichtDevice* device = nullptr;
	irr::CRdD3D12Device* rd = nullptr;
};

#endif
