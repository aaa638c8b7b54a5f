/*
 * A device without a window. Window calls do nothing or report a fixed state: active, focused, not
 * minimized, at position (-1, -1). run only advances the timer. The video driver arrives once
 * through setExternalVideoDriver, which then builds the OS operator, GUI environment and scene
 * manager on it.
 */
#include "CIrrDeviceNull.h"

#include "COSOperator.h"
#include "ITimer.h"
#include "IVideoDriver.h"
#include "os.h"

#include <new>

namespace irr
{

CIrrDeviceNull::CIrrDeviceNull(const SIrrlichtCreationParameters& params)
	: CIrrDeviceStub(params)
{
	#ifdef _DEBUG
	setDebugName("CIrrDeviceNull");
	#endif
}


bool CIrrDeviceNull::run()
{
	// This is the only place the timer advances, so time in this device moves once per run call.
	Timer->tick();
	return true;
}


void CIrrDeviceNull::yield()
{
}


void CIrrDeviceNull::sleep(u32 timeMs, bool pauseTimer)
{
}


void CIrrDeviceNull::setWindowCaption(const wchar_t* text)
{
}


bool CIrrDeviceNull::isWindowActive() const
{
	return true;
}


bool CIrrDeviceNull::isWindowFocused() const
{
	return true;
}


bool CIrrDeviceNull::isWindowMinimized() const
{
	return false;
}


void CIrrDeviceNull::closeDevice()
{
}


void CIrrDeviceNull::setResizable(bool resize)
{
}


void CIrrDeviceNull::setWindowSize(const core::dimension2d<u32>& size)
{
}


void CIrrDeviceNull::minimizeWindow()
{
}


void CIrrDeviceNull::maximizeWindow()
{
}


void CIrrDeviceNull::restoreWindow()
{
}


core::position2di CIrrDeviceNull::getWindowPosition()
{
	return core::position2di(-1, -1);
}


void CIrrDeviceNull::clearSystemMessages()
{
}


E_DEVICE_TYPE CIrrDeviceNull::getType() const
{
	// The same fixed constant for every instance, not a value read from the creation parameters.
	return DeviceType;
}


bool CIrrDeviceNull::setExternalVideoDriver(video::IVideoDriver* driver)
{
	if (!driver)
	{
		os::Printer::log("CIrrDeviceNull::setExternalVideoDriver: no video driver given", ELL_ERROR);
		return false;
	}
	// Both refusal paths return before any state changes, so the caller still holds its reference
	// to the driver.
	if (VideoDriver)
	{
		// Replacing the driver would leave the GUI and scene manager drawing with the old one.
		os::Printer::log("CIrrDeviceNull::setExternalVideoDriver: a video driver is already set", ELL_ERROR);
		return false;
	}

#if defined(_IRR_COMPILE_WITH_X11_DEVICE_)
	// No X11 device behind this one: the clipboard operations do nothing.
	Operator = new COSOperator("", static_cast<CIrrDeviceLinux*>(0));
#else
	Operator = new COSOperator("");
#endif

	// The driver must be stored first, because the GUI and scene manager are built on VideoDriver.
	VideoDriver = driver;
	createGUIAndScene();
	return true;
}


CIrrDeviceNull* createDeviceNull(const SIrrlichtCreationParameters& params)
{
	// Because of nothrow, a failed allocation returns 0 instead of throwing.
	return new (std::nothrow) CIrrDeviceNull(params);
}

} // end namespace irr
