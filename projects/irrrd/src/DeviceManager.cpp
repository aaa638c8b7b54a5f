// The device manager's frames, messages and controllers; the window and swap chain are in
// DeviceManagerSwapChain.cpp.
#include "DeviceManager.h"

#include "RdFullscreenPlacement.h"
#include "RdGpuHeap.h"
#include "RdModeWatch.h"
#include "RdXErrorFilter.h"
#include "RyLog.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
// Beyond any frame the GPU should take; a fence that stays unsignalled longer means a hung
// GPU, and the frame is refused instead of waiting for ever.
const uint64_t FrameFenceTimeoutNs = 20ull * 1000 * 1000 * 1000;
// A full-screen window that lost the focus and did not get it back within this is minimised,
// giving the desktop its display mode back; a window manager's reframing gives it back at once.
const uint64_t FocusLossGraceMs = 500;
// After the player's mode is set, the window manager reframes the window for the display's new
// size and may take the focus away for as long: no focus loss counts until then (SDL holds back
// focus changes as long after a mode change of its own).
const uint64_t ModeChangeHoldMs = 400;

bool isInputEvent(Uint32 type)
{
	switch (type)
	{
	case SDL_KEYDOWN:
	case SDL_KEYUP:
	case SDL_TEXTINPUT:
	case SDL_MOUSEMOTION:
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
	case SDL_MOUSEWHEEL:
	case SDL_JOYAXISMOTION:
	case SDL_JOYHATMOTION:
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
	case SDL_JOYDEVICEREMOVED:
		return true;
	default:
		// Outside programs talk to the engine through user events.
		return type >= SDL_USEREVENT && type < SDL_LASTEVENT;
	}
}
} // namespace

void DeviceManager::CLogErrorCallback::signalError(const char* file, int line, const char* message)
{
	ryLog(RY_LOG_ERROR, "%s:%i\n%.*s", file, line, 4000, message);
}

DeviceManager::DeviceManager()
{
}

DeviceManager::~DeviceManager()
{
	teardown();
	m_controllers.clear();
}

bool DeviceManager::isHeadlessEnvironment()
{
	const char* forced = std::getenv("RYNO_HEADLESS");
	if (forced && std::strcmp(forced, "1") == 0)
		return true;
	const char* display = std::getenv("DISPLAY");
	const char* wayland = std::getenv("WAYLAND_DISPLAY");
	return !(display && *display) && !(wayland && *wayland);
}

bool DeviceManager::isValidationRequested()
{
	const char* value = std::getenv("RYNO_VALIDATION");
	return value && value[0] && std::strcmp(value, "0") != 0;
}

void DeviceManager::deviceLost(int result, void*)
{
	ryLog(RY_LOG_ERROR, "D3D12 Device Removed! Error code = 0x%08x. Terminating the process.\n", unsigned(result));
	std::fflush(stdout);
	std::fflush(stderr);
	_exit(1);
}

RdResult DeviceManager::openWindowAndDevice(const DeviceManagerSettings& settings, const char* caption)
{
	if (m_device)
	{
		ryLog(RY_LOG_ERROR, "DeviceManager::openWindowAndDevice: already open");
		return RD_E_FAIL;
	}
	m_settings = settings;
	if (m_settings.bufferCount < 1)
		m_settings.bufferCount = 1;
	m_caption = caption ? caption : "";
	m_headless = isHeadlessEnvironment();

	std::vector<const char*> extensions;
	if (!m_headless)
	{
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		{
			ryLog(RY_LOG_ERROR, "DeviceManager::openWindowAndDevice: SDL video: %s", SDL_GetError());
			ryMessageBox("Cannot create window");
			return RD_E_FAIL;
		}
		m_sdlVideo = true;
		// SDL minimises a full-screen window the moment it loses the focus. A window manager that
		// reframes the window for full screen (metacity) takes the focus away and gives it back at
		// once, and the window would minimise itself as it starts: the engine gives a focus loss a
		// moment first (drainMessages). SDL never learns of the modes the watcher sets, so the rule
		// is the engine's whatever the user's setting: a setting of 1 minimises at once, 0 never.
		// Read from the environment: the hint itself holds the engine's own setting from here on.
		const char* setting = std::getenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
		m_focusLossRule = EFocusLossRule::AfterGrace;
		if (setting && *setting && SDL_strcasecmp(setting, "auto") != 0)
			m_focusLossRule = std::strcmp(setting, "0") == 0 || SDL_strcasecmp(setting, "false") == 0
				? EFocusLossRule::Never
				: EFocusLossRule::AtOnce;
		SDL_SetHintWithPriority(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0", SDL_HINT_OVERRIDE);
		// Shown only once the error filter has it: another program may destroy it the moment it
		// appears.
		Uint32 flags = SDL_WINDOW_VULKAN | SDL_WINDOW_HIDDEN;
		if (settings.maximized && !settings.fullscreen)
			flags |= SDL_WINDOW_MAXIMIZED;
		m_window = SDL_CreateWindow(m_caption.c_str(), settings.windowX, settings.windowY, settings.width,
			settings.height, flags);
		if (!m_window)
		{
			ryLog(RY_LOG_ERROR, "DeviceManager::openWindowAndDevice: %s", SDL_GetError());
			ryMessageBox("Cannot create window");
			return RD_E_FAIL;
		}
		// Before anything can make the window manager reframe the window; SDL's own handler is
		// in already, so the filter goes in front of it.
		m_xWindow = rdInstallXErrorFilter(m_window);
		if (m_xWindow)
		{
			// The window's DestroyNotify comes only as an X event of SDL's passing on.
			m_sysWmEventsBefore = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
			SDL_AddEventWatch(&DeviceManager::watchEvents, this);
		}
		SDL_ShowWindow(m_window);
		if (settings.fullscreen && getWindow())
			enterFullscreen(settings.width, settings.height);
		unsigned count = 0;
		SDL_Vulkan_GetInstanceExtensions(m_window, &count, nullptr);
		extensions.resize(count);
		SDL_Vulkan_GetInstanceExtensions(m_window, &count, extensions.data());
		int w = 0, h = 0;
		SDL_Vulkan_GetDrawableSize(m_window, &w, &h);
		// Full screen renders at the chosen size, whatever the display shows; the blit to the
		// swap chain scales.
		if (settings.fullscreen)
			w = settings.width, h = settings.height;
		m_pendingWidth = unsigned(std::max(w, 1));
		m_pendingHeight = unsigned(std::max(h, 1));
	}
	else
	{
		m_pendingWidth = unsigned(std::max(settings.width, 1));
		m_pendingHeight = unsigned(std::max(settings.height, 1));
	}

	rdkit::SDeviceDesc desc;
	desc.errorCallback = settings.errorCallback ? settings.errorCallback : &m_logErrors;
	desc.enableValidation = settings.enableDebugLayer;
	desc.instanceExtensions = extensions.data();
	desc.instanceExtensionCount = unsigned(extensions.size());
	desc.enableSwapChain = !m_headless;
	desc.deviceLostHandler = &DeviceManager::deviceLost;
	desc.deviceLostUser = this;
	m_device = rdkit::createDevice(desc);
	if (!m_device)
	{
		ryLog(RY_LOG_ERROR, "DeviceManager::openWindowAndDevice: no GPU device");
		return RD_E_FAIL;
	}
	VkPhysicalDeviceProperties properties = {};
	vkGetPhysicalDeviceProperties(VkPhysicalDevice(m_device->getNativeObject(rdkit::NativeObject::PhysicalDevice)),
		&properties);
	m_heapKeptForGpu = rdKeepHeapForDevice(properties.deviceType);
	if (!createBackBuffers(m_pendingWidth, m_pendingHeight))
		return RD_E_FAIL;
	// A window already gone is no failure: the device is there, and the loop ends as on a close.
	if (m_window && !createSwapChain() && !noticeWindowGone())
		return RD_E_FAIL;
	notifyDeviceCreated();
	notifyBackBuffersResized();
	return RD_S_OK;
}

void DeviceManager::enterFullscreen(int width, int height)
{
	// The display's own mode closest to the chosen size (at least as large). The watcher sets it,
	// not SDL: SDL's own full screen is at the desktop's size here, which leaves SDL's idea of the
	// display's mode the one it found at its start, so it never sets one, and never puts one back
	// over the mode another player set since.
	const int display = std::max(SDL_GetWindowDisplayIndex(m_window), 0);
	SDL_DisplayMode wanted = {};
	wanted.w = width;
	wanted.h = height;
	SDL_DisplayMode closest;
	SDL_Rect bounds = {};
	bool fallenBack = false; // said why already
	if (SDL_GetClosestDisplayMode(display, &wanted, &closest) && SDL_GetDisplayBounds(display, &bounds) == 0)
	{
		const SRdWantedMode mode = { unsigned(closest.w), unsigned(closest.h), unsigned(std::max(closest.refresh_rate, 0)),
			bounds.x, bounds.y, m_xWindow };
		SRdModeAnswer area;
		// However the player ends from here on, the desktop gets its mode back.
		if (rdStartModeWatch(m_modeWatch, mode) && rdTakeDisplayMode(m_modeWatch, area))
		{
			// A window that is not in front yet gets its mode from the watcher once it comes there.
			m_atOwnMode = true;
			if (area.changed)
				m_modeSetAt = SDL_GetTicks64();
			if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
			{
				const SDL_Rect covered = { area.x, area.y, area.width, area.height };
				if (area.front)
					rdCoverDisplayWithoutWindowManager(m_window, covered);
				m_fullscreenCheck.expect(SDL_GetTicks64());
				return;
			}
			leaveOwnMode();
		}
		else if (!rdModeWatchRuns(m_modeWatch))
		{
			ryLog(RY_LOG_WARN, "DeviceManager: no display mode watcher runs to set %dx%d, full screen at the desktop's "
				"size", closest.w, closest.h);
			fallenBack = true;
		}
		rdEndModeWatch(m_modeWatch);
	}
	if (!fallenBack)
		ryLog(RY_LOG_WARN, "DeviceManager: no display mode for %dx%d, full screen at the desktop's size", width, height);
	if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
	{
		ryLog(RY_LOG_ERROR, "DeviceManager: cannot go full screen: %s", SDL_GetError());
		return;
	}
	m_fullscreenCheck.expect(SDL_GetTicks64());
	// At the desktop's size means the display's whole area, also where no window manager acts on
	// the request (the window was made at the chosen size, which may be larger than the screen).
	if (SDL_GetDisplayBounds(display, &bounds) == 0)
		rdCoverDisplayWithoutWindowManager(m_window, bounds);
}

void DeviceManager::followWindowEvent(uint8_t windowEvent)
{
	if (!m_atOwnMode)
		return;
	switch (windowEvent)
	{
	case SDL_WINDOWEVENT_HIDDEN:
	case SDL_WINDOWEVENT_MINIMIZED:
		rdGiveBackDisplayMode(m_modeWatch);
		break;
	case SDL_WINDOWEVENT_SHOWN:
	case SDL_WINDOWEVENT_RESTORED:
	case SDL_WINDOWEVENT_FOCUS_GAINED:
	{
		// Shown again: the player's mode, set by the watcher when, and only while, the window is in
		// front as the X server has it (a window shown or restored behind another that keeps the
		// focus must not take the mode from the player that is in front).
		SDL_Window* window = getWindow();
		const Uint32 flags = window ? SDL_GetWindowFlags(window) : 0;
		SRdModeAnswer area;
		if ((flags & SDL_WINDOW_FULLSCREEN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))
			&& rdTakeDisplayMode(m_modeWatch, area) && area.changed)
			m_modeSetAt = SDL_GetTicks64();
		break;
	}
	default:
		break;
	}
}

void DeviceManager::leaveOwnMode()
{
	if (!m_atOwnMode)
		return;
	m_atOwnMode = false;
	rdGiveBackDisplayMode(m_modeWatch);
	rdEndModeWatch(m_modeWatch);
}

bool DeviceManager::createBackBuffers(unsigned width, unsigned height)
{
	for (int i = 0; i < m_settings.bufferCount; ++i)
	{
		char name[32];
		std::snprintf(name, sizeof(name), "BackBuffer%d", i);
		rdkit::STextureDesc desc;
		desc.width = width;
		desc.height = height;
		desc.format = m_settings.format;
		desc.sampleCount = unsigned(std::max(m_settings.sampleCount, 1));
		desc.isRenderTarget = true;
		desc.debugName = name;
		rdkit::ITexture* texture = m_device->createTexture(desc);
		rdkit::IFence* fence = m_device->createFence(true);
		if (!texture || !fence)
		{
			if (texture)
				texture->drop();
			if (fence)
				fence->drop();
			ryLog(RY_LOG_ERROR, "DeviceManager: cannot create back buffer %d (%ux%u)", i, width, height);
			return false;
		}
		// A screenshot before the first frame must not read undefined memory.
		const float black[4] = { 0, 0, 0, 1 };
		m_device->clearTextureFloat(texture, black);
		m_backBuffers.push_back(texture);
		m_frameFences.push_back(fence);
	}
	m_width = width;
	m_height = height;
	m_device->executeCommandList(nullptr);
	return true;
}

void DeviceManager::dropBackBuffers()
{
	if (!m_device)
		return;
	m_device->waitForIdle();
	for (rdkit::ITexture* texture : m_backBuffers)
		texture->drop();
	for (rdkit::IFence* fence : m_frameFences)
		fence->drop();
	m_backBuffers.clear();
	m_frameFences.clear();
	m_device->runGarbageCollection();
}

rdkit::ITexture* DeviceManager::getBackBuffer(unsigned index) const
{
	return index < m_backBuffers.size() ? m_backBuffers[index] : nullptr;
}

RdResult DeviceManager::teardown()
{
	if (m_device)
	{
		m_frameOpen = false;
		dropBackBuffers();
		leaveOwnMode();
		if (getWindow() && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN))
			SDL_SetWindowFullscreen(m_window, 0);
		destroySwapChain();
		notifyDeviceDestroyed();
		// Handles the driver still holds keep the kit device alive until they go.
		m_device->drop();
		m_device = nullptr;
	}
	if (m_xWindow)
	{
		SDL_DelEventWatch(&DeviceManager::watchEvents, this);
		SDL_EventState(SDL_SYSWMEVENT, m_sysWmEventsBefore);
	}
	if (m_window)
	{
		SDL_DestroyWindow(m_window);
		m_window = nullptr;
	}
	if (m_xWindow)
	{
		rdRemoveXErrorFilter(m_xWindow);
		m_xWindow = 0;
	}
	m_windowGone = false;
	m_focusLostAt = 0;
	m_hiddenByEvents = false;
	if (m_sdlVideo)
	{
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		m_sdlVideo = false;
	}
	// The device may have gone before (a failed start): the desktop's mode back all the same.
	leaveOwnMode();
	rdEndModeWatch(m_modeWatch);
	return RD_S_OK;
}

void DeviceManager::insertControllerFirst(IVisualController* controller)
{
	m_controllers.erase(std::remove(m_controllers.begin(), m_controllers.end(), controller), m_controllers.end());
	m_controllers.insert(m_controllers.begin(), controller);
}

int DeviceManager::queryWindowState() const
{
	if (m_minimizedForTesting)
		return 2;
	if (!getWindow())
		return m_headless && m_device ? 1 : 0;
	const Uint32 flags = SDL_GetWindowFlags(m_window);
	if (flags & SDL_WINDOW_FULLSCREEN)
		return 4;
	if (flags & SDL_WINDOW_MAXIMIZED)
		return 3;
	if (flags & SDL_WINDOW_MINIMIZED)
		return 2;
	return 1;
}

void DeviceManager::drawControllers()
{
	rdkit::ITexture* backBuffer = getCurrentBackBuffer();
	for (size_t i = m_controllers.size(); i-- > 0;)
		m_controllers[i]->onRender(backBuffer);
}

void DeviceManager::advanceControllers(double elapsedSeconds)
{
	for (IVisualController* controller : m_controllers)
		if (controller->isEnabled())
			controller->onAnimate(elapsedSeconds);
}

void DeviceManager::notifyDeviceCreated()
{
	for (IVisualController* controller : m_controllers)
		controller->onDeviceCreated();
}

void DeviceManager::notifyDeviceDestroyed()
{
	for (size_t i = m_controllers.size(); i-- > 0;)
		m_controllers[i]->onDeviceDestroyed();
}

void DeviceManager::notifyBackBuffersResized()
{
	if (m_backBuffers.empty())
		return;
	for (IVisualController* controller : m_controllers)
		controller->onBackBuffersResized(m_width, m_height, unsigned(std::max(m_settings.sampleCount, 1)));
}

void DeviceManager::postQuit()
{
	m_quitPosted = true;
}

int DeviceManager::watchEvents(void* user, SDL_Event* event)
{
	DeviceManager* self = static_cast<DeviceManager*>(user);
	if (!self->m_windowGone && rdIsXWindowDestroyed(*event, self->m_xWindow))
		self->takeWindowGone();
	// As SDL changes the window's state, before anything else learns it: a hide that SDL waits
	// for gives the desktop its mode back before the call returns, as around a box.
	if (event->type == SDL_WINDOWEVENT && self->m_window && event->window.windowID == SDL_GetWindowID(self->m_window))
		self->followWindowEvent(event->window.event);
	return 1;
}

bool DeviceManager::isWindowGone() const
{
	return m_windowGone || (m_xWindow && rdIsXWindowGone(m_xWindow));
}

void DeviceManager::takeWindowGone()
{
	if (m_windowGone)
		return;
	// From here on nothing asks SDL about the window (getWindow is null) but to destroy it.
	m_windowGone = true;
	rdForgetXWindow(m_xWindow);
	// The player goes on to its end from here, a script's code after its loop included.
	if (m_atOwnMode)
		rdGiveBackDisplayMode(m_modeWatch);
	ryLog(RY_LOG_INFO, "DeviceManager: another program destroyed the window; ending as when it is closed");
	postQuit();
}

bool DeviceManager::noticeWindowGone()
{
	if (m_xWindow && !isWindowGone())
		SDL_PumpEvents();
	return isWindowGone();
}

void DeviceManager::minimizeAfterFocusLoss()
{
	const uint64_t now = SDL_GetTicks64();
	const uint64_t grace = m_focusLossRule == EFocusLossRule::AtOnce ? 0 : FocusLossGraceMs;
	if (!m_focusLostAt || now - m_focusLostAt < grace || now - m_modeSetAt < ModeChangeHoldMs)
		return;
	m_focusLostAt = 0;
	SDL_Window* window = getWindow();
	if (!window)
		return;
	// Full screen at a mode of its own only, the desktop's mode back with it (also where no
	// window manager minimises it).
	const Uint32 flags = SDL_GetWindowFlags(window);
	const bool ruled = m_atOwnMode || m_focusLossRule == EFocusLossRule::AtOnce;
	if (ruled && (flags & SDL_WINDOW_FULLSCREEN)
		&& !(flags & (SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)))
	{
		// With no window manager nothing minimises the window, which may come to the front again
		// (the window above it closed): the watcher then sets the player's mode again.
		rdSendDisplayModeToBackground(m_modeWatch);
		SDL_MinimizeWindow(window);
	}
}

void DeviceManager::checkFullscreenPlacement()
{
	SDL_Window* window = getWindow();
	if (!window || !m_fullscreenCheck.isPending())
		return;
	CRdFullscreenWindow placed(window);
	m_fullscreenCheck.check(placed, SDL_GetTicks64());
}

long DeviceManager::handleMessage(const SDL_Event& event)
{
	if (event.type == SDL_QUIT)
	{
		postQuit();
		return 0;
	}
	if (event.type == SDL_WINDOWEVENT)
	{
		if (event.window.event == SDL_WINDOWEVENT_CLOSE)
		{
			postQuit();
			return 0;
		}
		// Counted from when the engine takes the loss, not from the event's time: events wait in
		// the queue while a box is up. A loss taken while the window was hidden (the events in
		// their order: around a box) is the hide's, not a switch to another window.
		if (event.window.event == SDL_WINDOWEVENT_HIDDEN)
		{
			m_hiddenByEvents = true;
			m_focusLostAt = 0;
		}
		else if (event.window.event == SDL_WINDOWEVENT_SHOWN)
			m_hiddenByEvents = false;
		else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_focusLossRule != EFocusLossRule::Never
			&& !m_hiddenByEvents)
			m_focusLostAt = std::max<uint64_t>(SDL_GetTicks64(), 1);
		else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
			m_focusLostAt = 0;
		if (m_window && event.window.windowID == SDL_GetWindowID(m_window))
			m_fullscreenCheck.noteWindowEvent(event.window.event, SDL_GetTicks64());
		// In full screen the back buffers keep the chosen size.
		if ((event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)
			&& m_device && getWindow() && event.window.data1 > 0 && event.window.data2 > 0
			&& !(m_settings.fullscreen && queryWindowState() == 4))
		{
			// Applied at the next openFrame, between frames.
			int w = 0, h = 0;
			SDL_Vulkan_GetDrawableSize(m_window, &w, &h);
			if (w > 0 && h > 0)
			{
				m_pendingWidth = unsigned(w);
				m_pendingHeight = unsigned(h);
			}
		}
		return 1;
	}
	if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F4 && (event.key.keysym.mod & KMOD_ALT))
	{
		postQuit();
		return 0;
	}
	if (isInputEvent(event.type))
	{
		for (IVisualController* controller : m_controllers)
			if (controller->isEnabled() && controller->onMessage(event) == 0)
				return 0;
	}
	return 1;
}

bool DeviceManager::drainMessages()
{
	// Headless there is no window, but outside messages and joysticks still use the queue.
	if (m_sdlVideo || SDL_WasInit(SDL_INIT_EVENTS))
	{
		SDL_Event event;
		while (SDL_PollEvent(&event))
			handleMessage(event);
	}
	// An X error may have told first, from inside any call on the window.
	if (isWindowGone())
		takeWindowGone();
	minimizeAfterFocusLoss();
	checkFullscreenPlacement();
	if (m_quitPosted)
	{
		m_quitPosted = false;
		m_quit = true;
		return false;
	}
	return true;
}

void DeviceManager::applyPendingSize()
{
	if (m_pendingWidth == m_width && m_pendingHeight == m_height)
		return;
	dropBackBuffers();
	if (!createBackBuffers(m_pendingWidth, m_pendingHeight))
		return;
	m_swapChainStale = true;
	notifyBackBuffersResized();
}

bool DeviceManager::openFrame(double elapsedSeconds)
{
	if (!m_device || m_backBuffers.empty() || queryWindowState() == 2)
		return false;
	if (m_frameOpen)
	{
		// Waiting on this frame's own fence would never end.
		ryLog(RY_LOG_ERROR, "DeviceManager::openFrame: called twice without closeFrame");
		return false;
	}
	advanceControllers(elapsedSeconds);
	applyPendingSize();
	if (m_backBuffers.empty())
		return false;
	m_currentIndex = unsigned(m_frameCounter % m_backBuffers.size());
	if (!m_frameFences[m_currentIndex]->wait(FrameFenceTimeoutNs))
	{
		ryLog(RY_LOG_ERROR, "DeviceManager::openFrame: back buffer %u is still in use by the GPU", m_currentIndex);
		return false;
	}
	m_frameOpen = true;
	drawControllers();
	return true;
}

bool DeviceManager::closeFrame(bool present)
{
	if (!m_frameOpen)
		return false;
	m_frameOpen = false;
	rdkit::IFence* fence = m_frameFences[m_currentIndex];
	fence->reset();
	rdkit::SExecuteDesc execute;
	execute.signalFence = fence;

	VkSwapchainKHR presentChain = VK_NULL_HANDLE;
	uint32_t imageIndex = 0;
	if (present && getWindow() && queryWindowState() != 2)
	{
		if (m_swapChainStale || !m_swapChain)
			createSwapChain();
		if (m_swapChain)
		{
			VkDevice device = VkDevice(m_device->getNativeObject(rdkit::NativeObject::Device));
			VkSemaphore acquired = m_imageAcquired[m_currentIndex];
			const VkResult result = vkAcquireNextImageKHR(device, m_swapChain, 1000ull * 1000 * 1000, acquired, VK_NULL_HANDLE,
				&imageIndex);
			if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR)
			{
				blitToSwapChain(VkCommandBuffer(m_device->getNativeObject(rdkit::NativeObject::CommandBuffer)),
					m_swapImages[imageIndex]);
				execute.waitSemaphore = uint64_t(acquired);
				execute.signalSemaphore = uint64_t(m_presentReady[imageIndex]);
				presentChain = m_swapChain;
			}
			else if (result == VK_ERROR_OUT_OF_DATE_KHR)
				m_swapChainStale = true;
			// Another program destroyed the window: the quit is posted, nothing to report.
			else if (result == VK_ERROR_SURFACE_LOST_KHR && noticeWindowGone())
				;
			else if (result != VK_TIMEOUT && result != VK_NOT_READY) // no image now: this frame is not shown
				m_device->checkResult(result, "vkAcquireNextImageKHR");
		}
	}
	m_device->executeCommandList(&execute);

	if (presentChain)
	{
		VkPresentInfoKHR info = { VK_STRUCTURE_TYPE_PRESENT_INFO_KHR };
		info.waitSemaphoreCount = 1;
		info.pWaitSemaphores = &m_presentReady[imageIndex];
		info.swapchainCount = 1;
		info.pSwapchains = &presentChain;
		info.pImageIndices = &imageIndex;
		const VkResult result = vkQueuePresentKHR(VkQueue(m_device->getNativeObject(rdkit::NativeObject::Queue)), &info);
		if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR)
			m_swapChainStale = true;
		else if (!(result == VK_ERROR_SURFACE_LOST_KHR && noticeWindowGone()))
			m_device->checkResult(result, "vkQueuePresentKHR");
	}
	// Without presenting, the next frame draws into the same back buffer again.
	if (present)
		++m_frameCounter;
	return true;
}

bool DeviceManager::renderStandaloneFrame(double elapsedSeconds)
{
	if (!openFrame(elapsedSeconds))
		return false;
	return closeFrame(true);
}

void DeviceManager::runStandaloneLoop()
{
	const double frequency = double(SDL_GetPerformanceFrequency());
	Uint64 previous = SDL_GetPerformanceCounter();
	while (drainMessages())
	{
		const Uint64 now = SDL_GetPerformanceCounter();
		const double elapsed = double(now - previous) / frequency;
		SDL_Delay(renderStandaloneFrame(elapsed) ? 0 : 1);
		m_frameTimes.push_back(elapsed);
		double sum = 0;
		for (double t : m_frameTimes)
			sum += t;
		if (sum > m_averagingInterval)
		{
			m_averageFrameTime = sum / double(m_frameTimes.size());
			m_frameTimes.clear();
			if (m_averageFrameTime > 0)
				ryLog(RY_LOG_DEBUG, "Average FPS: %.2f\n", 1.0 / m_averageFrameTime);
		}
		previous = now;
	}
}

RdResult DeviceManager::recreateSwapChain(rdkit::Format format, int sampleCount)
{
	const rdkit::Format newFormat = format == rdkit::Format::UNKNOWN ? m_settings.format : format;
	const int newSamples = sampleCount == 0 ? m_settings.sampleCount : sampleCount;
	if (newFormat == m_settings.format && newSamples == m_settings.sampleCount)
		return RD_S_FALSE;
	if (!m_device)
		return RD_S_OK;
	const DeviceManagerSettings previous = m_settings;
	m_settings.format = newFormat;
	m_settings.sampleCount = newSamples;
	const unsigned width = m_width, height = m_height;
	dropBackBuffers();
	if (!createBackBuffers(width, height))
	{
		m_settings = previous;
		createBackBuffers(width, height);
		return RD_E_FAIL;
	}
	m_swapChainStale = true;
	notifyBackBuffersResized();
	return RD_S_OK;
}

RdResult DeviceManager::setWindowOuterSize(int width, int height)
{
	if (!getWindow() || !m_swapChain)
		return RD_E_FAIL;
	SDL_RestoreWindow(m_window);
	int top = 0, left = 0, bottom = 0, right = 0;
	SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right);
	SDL_SetWindowSize(m_window, std::max(1, width - left - right), std::max(1, height - top - bottom));
	return RD_S_OK;
}

RdResult DeviceManager::switchFullscreen(bool fullscreen)
{
	if (!getWindow() || !m_swapChain)
		return RD_E_FAIL;
	// Either way the desktop's mode is back.
	leaveOwnMode();
	if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
		return RD_E_FAIL;
	if (fullscreen)
		m_fullscreenCheck.expect(SDL_GetTicks64());
	int w = 0, h = 0;
	SDL_Vulkan_GetDrawableSize(m_window, &w, &h);
	if (w > 0 && h > 0)
	{
		m_pendingWidth = unsigned(w);
		m_pendingHeight = unsigned(h);
	}
	m_swapChainStale = true;
	return RD_S_OK;
}

RdResult DeviceManager::flipFullscreen()
{
	return switchFullscreen(queryWindowState() != 4);
}
