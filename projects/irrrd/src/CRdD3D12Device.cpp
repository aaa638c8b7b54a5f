/*
 * Builds an engine device on D3D12 for an SDL window. The constructor opens the window and the
 * graphics device through DeviceManager, attaches a cursor control, creates a null inner device
 * and gives it a CRdD3D12Driver as its external video driver. Most engine calls are forwarded to
 * the inner device when it exists, window queries go to the manager's SDL window, and unsupported
 * calls log through notImplemented. run pumps the inner device, the frame messages and the
 * manager's queue each frame. closeDevice tears the manager down once, after which window queries
 * answer as if there were no window.
 */
#include "CRdD3D12Device.h"

#include "CRdCursorControl.h"
#include "CRdD3D12Driver.h"
#include "DeviceManager.h"
#include "RyLog.h"

#include <CIrrDeviceNull.h>
#include <SDL2/SDL.h>

#include <string>

namespace irr
{
namespace
{
// Where no display tells its size, windows are centred as on a common monitor.
const s32 StandInDesktopWidth = 1920;
const s32 StandInDesktopHeight = 1080;

// wchar_t holds UTF-32 here; SDL wants UTF-8. Code points that are no characters become U+FFFD.
std::string utf8OfWide(const wchar_t* text)
{
	std::string out;
	for (; text && *text; ++text)
	{
		u32 c = u32(*text);
		if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
			c = 0xFFFD;
		// E.g. U+00E9 gives 0xC3 0xA9: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
		if (c < 0x80)
			out += char(c);
		else if (c < 0x800)
		{
			out += char(0xC0 | (c >> 6));
			out += char(0x80 | (c & 0x3F));
		}
		else if (c < 0x10000)
		{
			out += char(0xE0 | (c >> 12));
			out += char(0x80 | ((c >> 6) & 0x3F));
			out += char(0x80 | (c & 0x3F));
		}
		else
		{
			out += char(0xF0 | (c >> 18));
			out += char(0x80 | ((c >> 12) & 0x3F));
			out += char(0x80 | ((c >> 6) & 0x3F));
			out += char(0x80 | (c & 0x3F));
		}
	}
	return out;
}

// Sizes above the s32 range are clamped, e.g. 0xFFFFFFFF gives 0x7FFFFFFF rather than a negative
// size.
s32 extentOf(u32 size)
{
	return size > u32(0x7FFFFFFF) ? 0x7FFFFFFF : s32(size);
}
} // namespace

const char* const CRdD3D12Device::Caption = "Ryno";

// -1 asks for centring; any other value is used as given. E.g. a 1920 screen and an 800 window
// give 560, while a 2000 window gives -40, which is clamped to 0.
s32 rdWindowCoordinate(s32 wanted, s32 screenExtent, s32 windowExtent)
{
	if (wanted != -1)
		return wanted;
	// Integer division towards zero, in 64 bits so extreme sizes cannot overflow.
	const s64 centred = (s64(screenExtent) - s64(windowExtent)) / 2;
	return centred < 0 ? 0 : s32(centred);
}

core::dimension2d<s32> rdDesktopSize()
{
	core::dimension2d<s32> size(StandInDesktopWidth, StandInDesktopHeight);
	// A headless environment or a failed video init keeps 1920x1080, and the subsystem is released
	// again only after it was taken.
	if (DeviceManager::isHeadlessEnvironment() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		return size;
	SDL_DisplayMode mode;
	if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
		size = core::dimension2d<s32>(mode.w, mode.h);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
	return size;
}

IrrlichtDevice* createDeviceD3D12(const SIrrlichtCreationParameters& params)
{
	CRdD3D12Device* device = new CRdD3D12Device(params);
	// Failure is judged by the video driver alone; the half-built device is closed, run once and
	// released before nullptr is returned.
	if (!device->getVideoDriver())
	{
		device->closeDevice();
		device->run();
		device->drop();
		return nullptr;
	}
	return device;
}

CRdD3D12Device::CRdD3D12Device(const SIrrlichtCreationParameters& params)
	: Controller(this)
{
	// The queue carries outside messages and joystick events also when there is no window.
	SdlEvents = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
	if (!SdlEvents)
		ryLog(RY_LOG_ERROR, "CRdD3D12Device: SDL events: %s", SDL_GetError());

	Manager = new DeviceManager();
	Manager->insertControllerFirst(&Controller);
	Manager->setSyncInterval(params.Vsync ? 1 : 0);

	DeviceManagerSettings settings;
	settings.maximized = false;
	settings.fullscreen = params.Fullscreen;
	settings.width = extentOf(params.WindowSize.Width);
	settings.height = extentOf(params.WindowSize.Height);
	// One display connection serves the size query and the window.
	const bool videoHeld = !DeviceManager::isHeadlessEnvironment() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
	const core::dimension2d<s32> desktop = rdDesktopSize();
	settings.windowX = rdWindowCoordinate(params.WindowPosition.X, desktop.Width, settings.width);
	settings.windowY = rdWindowCoordinate(params.WindowPosition.Y, desktop.Height, settings.height);
	settings.refreshNumerator = 0;
	settings.bufferCount = 4;
	settings.format = rdkit::Format::R8G8B8A8_UNORM;
	settings.usage = 0x30;
	settings.sampleCount = 1;
	settings.minFeatureLevel = 0xb000;
	settings.enableDebugLayer = DeviceManager::isValidationRequested();
	const bool opened = Manager->openWindowAndDevice(settings, Caption) >= 0;
	if (videoHeld)
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	// Without a manager there is no window; Inner stays null, so getVideoDriver reports the
	// failure.
	if (!opened)
	{
		delete Manager;
		Manager = nullptr;
		return;
	}

	CursorControl = new CRdCursorControl(Manager->getWindow());
	CursorControl->setActiveIcon(gui::ECI_NORMAL);

	Inner = createDeviceNull(params);
	if (!Inner)
	{
		ryLog(RY_LOG_ERROR, "CRdD3D12Device: no inner device");
		return;
	}
	// The static driver logger points at the inner device's logger; the destructor clears it after
	// dropping Inner.
	video::CRdD3D12Driver::setLogger(Inner->getLogger());

	video::CRdD3D12Driver* driver = new video::CRdD3D12Driver(Manager);
	if (!driver->initDriver(params, Inner->getFileSystem()) || !Inner->setExternalVideoDriver(driver))
	{
		// On failure the new driver is released and the frame messages are never opened.
		driver->drop();
		return;
	}
	FrameMessages.openDefault();
}

CRdD3D12Device::~CRdD3D12Device()
{
	// Teardown runs in the reverse order of construction: messages, inner device, cursor, manager,
	// and the events subsystem last.
	FrameMessages.close();
	if (Inner)
	{
		Inner->drop();
		// The driver's log went to the inner device's logger, which is gone now.
		video::CRdD3D12Driver::setLogger(nullptr);
	}
	if (CursorControl)
		CursorControl->drop();
	delete Manager;
	if (SdlEvents)
		SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void CRdD3D12Device::notImplemented(const char* operation) const
{
	video::CRdD3D12Driver::logMessage(ELL_ERROR, "NOT IMPLEMENTED: %s",
		(std::string("CRdD3D12Device::") + operation).c_str());
}

SDL_Window* CRdD3D12Device::window() const
{
	// After closeDevice the manager may still exist, so Closed alone hides the torn-down window.
	return Manager && !Closed ? Manager->getWindow() : nullptr;
}

bool CRdD3D12Device::run()
{
	// Without an inner device the construction failed, so no loop runs.
	if (!Inner)
		return false;
	Inner->run();
	// Once the quit was taken every later loop ends too, not only the one that took it.
	if (!Manager || Closed || Manager->hasQuit())
		return false;
	// Frame numbers sent since the last turn join the queue before it is drained.
	FrameMessages.poll();
	const bool running = Manager->drainMessages();
	// A window another program destroyed is not warped to nor asked about any more.
	if (CursorControl && Manager->isWindowGone())
		CursorControl->forgetWindow();
	return running;
}

void CRdD3D12Device::yield()
{
	// Gives up the rest of the time slice for at least a millisecond.
	SDL_Delay(1);
}

void CRdD3D12Device::sleep(u32 timeMs, bool pauseTimer)
{
	if (Inner)
		Inner->sleep(timeMs, pauseTimer);
}

video::IVideoDriver* CRdD3D12Device::getVideoDriver()
{
	return Inner ? Inner->getVideoDriver() : nullptr;
}

io::IFileSystem* CRdD3D12Device::getFileSystem()
{
	return Inner ? Inner->getFileSystem() : nullptr;
}

gui::IGUIEnvironment* CRdD3D12Device::getGUIEnvironment()
{
	return Inner ? Inner->getGUIEnvironment() : nullptr;
}

scene::ISceneManager* CRdD3D12Device::getSceneManager()
{
	return Inner ? Inner->getSceneManager() : nullptr;
}

gui::ICursorControl* CRdD3D12Device::getCursorControl()
{
	return CursorControl;
}

ILogger* CRdD3D12Device::getLogger()
{
	return Inner ? Inner->getLogger() : nullptr;
}

video::IVideoModeList* CRdD3D12Device::getVideoModeList()
{
	notImplemented("getVideoModeList");
	return nullptr;
}

video::IContextManager* CRdD3D12Device::getContextManager()
{
	return nullptr;
}

IOSOperator* CRdD3D12Device::getOSOperator()
{
	return Inner ? Inner->getOSOperator() : nullptr;
}

ITimer* CRdD3D12Device::getTimer()
{
	return Inner ? Inner->getTimer() : nullptr;
}

IRandomizer* CRdD3D12Device::getRandomizer() const
{
	return Inner ? Inner->getRandomizer() : nullptr;
}

void CRdD3D12Device::setRandomizer(IRandomizer* r)
{
	if (Inner)
		Inner->setRandomizer(r);
}

IRandomizer* CRdD3D12Device::createDefaultRandomizer() const
{
	return Inner ? Inner->createDefaultRandomizer() : nullptr;
}

void CRdD3D12Device::setWindowCaption(const wchar_t* text)
{
	if (SDL_Window* w = window())
		SDL_SetWindowTitle(w, utf8OfWide(text).c_str());
}

bool CRdD3D12Device::isWindowActive() const
{
	if (!Manager || Closed)
		return false;
	SDL_Window* w = window();
	// Without a window nobody else can take the input away.
	return !w ? Manager->getDevice() != nullptr : (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool CRdD3D12Device::isWindowFocused() const
{
	return isWindowActive();
}

bool CRdD3D12Device::isWindowMinimized() const
{
	return Manager && Manager->queryWindowState() == 2;
}

bool CRdD3D12Device::isFullscreen() const
{
	return Manager && Manager->queryWindowState() == 4;
}

video::ECOLOR_FORMAT CRdD3D12Device::getColorFormat() const
{
	notImplemented("getColorFormat");
	return video::ECF_R8G8B8;
}

void CRdD3D12Device::closeDevice()
{
	// The Closed flag makes closing happen once. The cursor forgets the window before the manager
	// tears it down, so no later warp reaches it.
	if (!Manager || Closed)
		return;
	FrameMessages.close();
	if (CursorControl)
		CursorControl->forgetWindow();
	Manager->teardown();
	Closed = true;
}

const c8* CRdD3D12Device::getVersion() const
{
	notImplemented("getVersion");
	return nullptr;
}

void CRdD3D12Device::setEventReceiver(IEventReceiver* receiver)
{
	if (Inner)
		Inner->setEventReceiver(receiver);
}

IEventReceiver* CRdD3D12Device::getEventReceiver()
{
	return Inner ? Inner->getEventReceiver() : nullptr;
}

bool CRdD3D12Device::postEventFromUser(const SEvent& event)
{
	return Inner ? Inner->postEventFromUser(event) : false;
}

void CRdD3D12Device::setInputReceivingSceneManager(scene::ISceneManager* sceneManager)
{
	if (Inner)
		Inner->setInputReceivingSceneManager(sceneManager);
}

void CRdD3D12Device::setResizable(bool)
{
	notImplemented("setResizable");
}

void CRdD3D12Device::setWindowSize(const core::dimension2d<u32>&)
{
	notImplemented("setWindowSize");
}

void CRdD3D12Device::minimizeWindow()
{
	notImplemented("minimizeWindow");
}

void CRdD3D12Device::maximizeWindow()
{
	notImplemented("maximizeWindow");
}

void CRdD3D12Device::restoreWindow()
{
	if (SDL_Window* w = window())
		SDL_RestoreWindow(w);
}

core::position2di CRdD3D12Device::getWindowPosition()
{
	notImplemented("getWindowPosition");
	return core::position2di(-1, -1);
}

bool CRdD3D12Device::activateJoysticks(core::array<SJoystickInfo>& joystickInfo)
{
	// The list is cleared first, so a closed device reports false with no joysticks.
	joystickInfo.clear();
	if (!Manager || Closed)
		return false;
	return Controller.activateJoysticks(joystickInfo);
}

bool CRdD3D12Device::setGammaRamp(f32, f32, f32, f32, f32)
{
	notImplemented("setGammaRamp");
	return false;
}

bool CRdD3D12Device::getGammaRamp(f32&, f32&, f32&, f32&, f32&)
{
	notImplemented("getGammaRamp");
	return false;
}

void CRdD3D12Device::setDoubleClickTime(u32 timeMs)
{
	// This class only stores and returns the time.
	DoubleClickTime = timeMs;
}

u32 CRdD3D12Device::getDoubleClickTime() const
{
	return DoubleClickTime;
}

void CRdD3D12Device::clearSystemMessages()
{
	notImplemented("clearSystemMessages");
}

E_DEVICE_TYPE CRdD3D12Device::getType() const
{
	notImplemented("getType");
	// Logs that the call is unimplemented, yet still returns the stored DeviceType.
	return DeviceType;
}

} // namespace irr
