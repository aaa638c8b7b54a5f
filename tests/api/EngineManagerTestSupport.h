// A whole engine layer on the engine's driver (lavapipe): a null device carrying the driver, the
// engine services installed, and the engine manager over them.
#ifndef ENGINE_MANAGER_TEST_SUPPORT_H_INCLUDED
#define ENGINE_MANAGER_TEST_SUPPORT_H_INCLUDED

#include "DriverTestSupport.h"
#include "IRyManager.h"
#include "RyEngineServices.h"
#include "RyLog.h"

#include <CIrrDeviceNull.h>
#include <irrlicht.h>

class EngineManagerFixture : public DriverFixture
{
protected:
	EngineManagerFixture() : DriverFixture(64) {}

	void SetUp() override
	{
		DriverFixture::SetUp();
		irr::SIrrlichtCreationParameters params;
		params.WindowSize = irr::core::dimension2du(64, 64);
		irr::CIrrDeviceNull* nullDevice = irr::createDeviceNull(params);
		device = nullDevice;
		ASSERT_NE(nullptr, device);
		driver->grab();
		ASSERT_TRUE(nullDevice->setExternalVideoDriver(driver));
		ryInstallEngineServices();
	}
	void TearDown() override
	{
		if (device)
			device->drop();
		DriverFixture::TearDown();
	}

	//! The path of one of the engine's own shader files.
	static irr::core::stringc asset(const char* name) { return irr::core::stringc(RYNO_ASSETS "/shaders/") + name; }

	irr::IrrlichtDevice* device = nullptr;
};

#endif
