// A device without a window: it owns the file system, logger, timer, GUI environment and
// scene manager of the library and takes its video driver from outside.

#ifndef __C_IRR_DEVICE_NULL_H_INCLUDED__
#define __C_IRR_DEVICE_NULL_H_INCLUDED__

#include "CIrrDeviceStub.h"

namespace irr
{
	class CIrrDeviceNull : public CIrrDeviceStub
	{
	public:
		//! The type every null device reports, fixed whatever the library's device enum says.
		static const E_DEVICE_TYPE DeviceType = static_cast<E_DEVICE_TYPE>(5);

		CIrrDeviceNull(const SIrrlichtCreationParameters& params);

		//! Ticks the timer; always true, only the outer device ends the program's loops.
		virtual bool run();
		virtual void yield();
		virtual void sleep(u32 timeMs, bool pauseTimer=false);
		virtual void setWindowCaption(const wchar_t* text);
		virtual bool isWindowActive() const;
		virtual bool isWindowFocused() const;
		virtual bool isWindowMinimized() const;
		virtual void closeDevice();
		virtual void setResizable(bool resize=false);
		virtual void setWindowSize(const core::dimension2d<u32>& size);
		virtual void minimizeWindow();
		virtual void maximizeWindow();
		virtual void restoreWindow();
		virtual core::position2di getWindowPosition();
		virtual void clearSystemMessages();
		virtual E_DEVICE_TYPE getType() const;

		//! Takes the video driver and builds the GUI environment and scene manager on it.
		/** The caller's reference to the driver passes to the device, which drops it when
		destroyed. Only one driver can be set: a second call, or a null driver, is refused
		with false and the caller keeps its reference. The scene manager gets no cursor
		control, since the device has no cursor. */
		virtual bool setExternalVideoDriver(video::IVideoDriver* driver);
	};

	//! Creates a null device from the creation parameters; 0 when allocation fails.
	CIrrDeviceNull* createDeviceNull(const SIrrlichtCreationParameters& params);

} // end namespace irr

#endif
