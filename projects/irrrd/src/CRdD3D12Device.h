// The engine library's device for this program: the window and GPU (DeviceManager), the
// cursor, the window's input as engine events, the video driver, and an inner null device for
// everything the library already provides (file system, logger, timer, GUI, scene manager,
// event dispatch).
#ifndef RD_C_RD_D3D12_DEVICE_H_INCLUDED
#define RD_C_RD_D3D12_DEVICE_H_INCLUDED

#include "MainVisualController.h"
#include "RdFrameMessageSocket.h"

#include <IrrlichtDevice.h>
#include <SIrrCreationParameters.h>

class CRdCursorControl;
class DeviceManager;

namespace irr
{
class CIrrDeviceNull;
namespace video { class IContextManager; }

//! The device, or null when the window, GPU, inner device or driver could not be made.
IrrlichtDevice* createDeviceD3D12(const SIrrlichtCreationParameters& params);

//! The window coordinate for a wanted one: -1 centres the window on the screen, and a
//! centred position that comes out negative (window larger than the screen) becomes 0; any
//! other value, negative ones included, stays.
s32 rdWindowCoordinate(s32 wanted, s32 screenExtent, s32 windowExtent);

//! The desktop's size for centring windows: the primary display's mode, or a fixed stand-in
//! (1920 x 1080) when there is no display.
core::dimension2d<s32> rdDesktopSize();

class CRdD3D12Device : public IrrlichtDevice
{
public:
	//! What getType answers; no engine code picks behaviour by it.
	static constexpr E_DEVICE_TYPE DeviceType = static_cast<E_DEVICE_TYPE>(1);
	//! The window's caption until setWindowCaption changes it.
	static const char* const Caption;

	//! Builds as far as it can; without a window and GPU, inner device or driver the device is
	//! left partly built and getVideoDriver answers null (see createDeviceD3D12).
	explicit CRdD3D12Device(const SIrrlichtCreationParameters& params);
	~CRdD3D12Device() override;

	bool run() override;
	void yield() override;
	void sleep(u32 timeMs, bool pauseTimer = false) override;
	video::IVideoDriver* getVideoDriver() override;
	io::IFileSystem* getFileSystem() override;
	gui::IGUIEnvironment* getGUIEnvironment() override;
	scene::ISceneManager* getSceneManager() override;
	gui::ICursorControl* getCursorControl() override;
	ILogger* getLogger() override;
	video::IVideoModeList* getVideoModeList() override;
	//! No graphics context behind a GPU kit device: always null.
	video::IContextManager* getContextManager() override;
	IOSOperator* getOSOperator() override;
	ITimer* getTimer() override;
	IRandomizer* getRandomizer() const override;
	void setRandomizer(IRandomizer* r) override;
	IRandomizer* createDefaultRandomizer() const override;
	void setWindowCaption(const wchar_t* text) override;
	bool isWindowActive() const override;
	bool isWindowFocused() const override;
	bool isWindowMinimized() const override;
	bool isFullscreen() const override;
	video::ECOLOR_FORMAT getColorFormat() const override;
	//! Closes the window and GPU objects at once; run answers false from then on.
	void closeDevice() override;
	const c8* getVersion() const override;
	void setEventReceiver(IEventReceiver* receiver) override;
	IEventReceiver* getEventReceiver() override;
	bool postEventFromUser(const SEvent& event) override;
	void setInputReceivingSceneManager(scene::ISceneManager* sceneManager) override;
	void setResizable(bool resize = false) override;
	void setWindowSize(const core::dimension2d<u32>& size) override;
	void minimizeWindow() override;
	void maximizeWindow() override;
	void restoreWindow() override;
	core::position2di getWindowPosition() override;
	//! Opens joystick 0 through SDL; true when there is one (its events then arrive).
	bool activateJoysticks(core::array<SJoystickInfo>& joystickInfo) override;
	bool setGammaRamp(f32 red, f32 green, f32 blue, f32 relativebrightness, f32 relativecontrast) override;
	bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override;
	//! The time in milliseconds within which two clicks count as a double click (kept for the
	//! library's GUI; the window's input makes no double-click events itself).
	void setDoubleClickTime(u32 timeMs) override;
	u32 getDoubleClickTime() const override;
	void clearSystemMessages() override;
	E_DEVICE_TYPE getType() const override;

	DeviceManager* getDeviceManager() const { return Manager; }
	//! The socket outside programs send frame numbers to; not open when it could not be bound.
	const RdFrameMessageSocket& getFrameMessageSocket() const { return FrameMessages; }

private:
	void notImplemented(const char* operation) const;
	SDL_Window* window() const;

	CIrrDeviceNull* Inner = nullptr;
	CRdCursorControl* CursorControl = nullptr;
	//! Owned; kept after closeDevice tore it down, since the driver holds a pointer to it.
	DeviceManager* Manager = nullptr;
	bool Closed = false;
	bool SdlEvents = false;
	MainVisualController Controller;
	RdFrameMessageSocket FrameMessages;
	u32 DoubleClickTime = 500;
};

} // namespace irr

#endif
