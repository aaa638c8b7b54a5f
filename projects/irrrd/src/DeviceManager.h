// Everything between the operating system and the video driver: the window (or none when
// headless), the GPU device, four off-screen back buffers with one frame fence each, the swap
// chain they are blitted to, the message loop and the visual controllers.
#ifndef RD_DEVICE_MANAGER_H_INCLUDED
#define RD_DEVICE_MANAGER_H_INCLUDED

#include "IVisualController.h"
#include "RdFullscreenCheck.h"
#include "RdKit.h"
#include "RdModeWatch.h"

#include <vulkan/vulkan.h>

#include <string>
#include <vector>

struct SDL_Window;

//! Results in the shape of the platform's: 0 success, 1 nothing to do, negative failure.
typedef int RdResult;
const RdResult RD_S_OK = 0;
const RdResult RD_S_FALSE = 1;
const RdResult RD_E_FAIL = int(0x80004005u);

struct DeviceManagerSettings
{
	bool maximized = false;
	bool fullscreen = false;
	int windowX = 0;
	int windowY = 0;
	int width = 800;
	int height = 600;
	int refreshNumerator = 0;       //!< carried; full screen takes the display's closest mode
	int bufferCount = 4;
	rdkit::Format format = rdkit::Format::R8G8B8A8_UNORM;
	unsigned usage = 0x30;          //!< carried: back buffers are always render target and shader input
	int sampleCount = 1;
	int sampleQuality = 1;          //!< carried, never read
	unsigned minFeatureLevel = 0xb000; //!< carried: the kit needs Vulkan 1.3 in any case
	bool enableDebugLayer = false;  //!< the validation layer
	//! Where the kit's errors go until the video driver takes them over; null: the log.
	rdkit::IErrorCallback* errorCallback = nullptr;
};

class DeviceManager
{
public:
	DeviceManager();
	virtual ~DeviceManager();

	virtual RdResult openWindowAndDevice(const DeviceManagerSettings& settings, const char* caption);
	virtual RdResult recreateSwapChain(rdkit::Format format, int sampleCount);
	virtual RdResult setWindowOuterSize(int width, int height);
	virtual RdResult switchFullscreen(bool fullscreen);
	virtual RdResult flipFullscreen();
	virtual RdResult teardown();
	virtual void runStandaloneLoop();
	virtual bool renderStandaloneFrame(double elapsedSeconds);
	virtual long handleMessage(const SDL_Event& event);
	virtual void drawControllers();
	virtual void advanceControllers(double elapsedSeconds);
	virtual void notifyDeviceCreated();
	virtual void notifyDeviceDestroyed();
	virtual void notifyBackBuffersResized();
	//! Takes every waiting event; false when one of them was the request to quit.
	virtual bool drainMessages();
	virtual bool openFrame(double elapsedSeconds);
	virtual bool closeFrame(bool present);

	void insertControllerFirst(IVisualController* controller);
	//! 0 no window, 1 normal, 2 minimised, 3 maximised, 4 full screen.
	int queryWindowState() const;

	rdkit::IDevice* getDevice() const { return m_device; }
	//! Null without a window, and once another program destroyed it: nothing asks SDL about a
	//! window that is gone.
	SDL_Window* getWindow() const { return isWindowGone() ? nullptr : m_window; }
	//! True once another program destroyed the window, as soon as any X call learnt it; a request
	//! to quit is posted by the next drainMessages, if not already.
	bool isWindowGone() const;
	bool isHeadless() const { return m_headless; }
	//! Full screen at a display mode of its own (set while the window is in front).
	bool isAtOwnDisplayMode() const { return m_atOwnMode; }
	unsigned getCurrentBackBufferIndex() const { return m_currentIndex; }
	unsigned getBackBufferCount() const { return unsigned(m_backBuffers.size()); }
	rdkit::ITexture* getBackBuffer(unsigned index) const;
	rdkit::ITexture* getCurrentBackBuffer() const { return getBackBuffer(m_currentIndex); }
	unsigned getWidth() const { return m_width; }
	unsigned getHeight() const { return m_height; }
	void setSyncInterval(unsigned interval) { m_syncInterval = interval; }
	//! The settings the window and device were opened with.
	const DeviceManagerSettings& getSettings() const { return m_settings; }
	//! True once a request to quit was taken; stays true.
	bool hasQuit() const { return m_quit; }
	//! True when the process's heap keeps its freed memory for the device (a GPU that runs on
	//! the CPU).
	bool isHeapKeptForGpu() const { return m_heapKeptForGpu; }

	//! True when no display is reachable or RYNO_HEADLESS=1 asks for none.
	static bool isHeadlessEnvironment();
	//! True when RYNO_VALIDATION is set and not "0": the engine's device then runs with the
	//! Vulkan validation layer (its tests do).
	static bool isValidationRequested();
	//! Queues a request to quit, as closing the window does.
	void postQuit();
	//! Makes the window read as minimised (tests of a headless manager).
	void setMinimizedForTesting(bool minimized) { m_minimizedForTesting = minimized; }

private:
	//! Full screen in the display mode closest to the size, set by the display mode watcher; the
	//! desktop's size (and a log line) when the display has none or no watcher runs.
	void enterFullscreen(int width, int height);
	//! At a mode of its own, the display follows the window: the player's mode while the window is
	//! in front, the desktop's back once it is hidden or minimised.
	void followWindowEvent(uint8_t windowEvent);
	//! Full screen at a mode of its own ends: the desktop's mode back, the watcher ended.
	void leaveOwnMode();
	bool createBackBuffers(unsigned width, unsigned height);
	void dropBackBuffers();
	bool createSwapChain();
	void destroySwapChain();
	void applyPendingSize();
	void blitToSwapChain(VkCommandBuffer cmd, VkImage image);
	static void deviceLost(int result, void* user);
	//! Watches the events as SDL reads them, whoever pumps: the window's destruction by another
	//! program is taken at once.
	static int watchEvents(void* user, SDL_Event* event);
	//! Lets SDL read the X events waiting; true when they told that the window is gone.
	bool noticeWindowGone();
	//! Takes the window's loss as its close, once.
	void takeWindowGone();
	//! As the device's checkResult, for a call on the window's surface: no error when it failed
	//! because another program destroyed the window.
	bool checkSurfaceResult(VkResult result, const char* what);
	//! Minimises a full-screen window whose focus loss outlasted the grace.
	void minimizeAfterFocusLoss();
	//! Once the window manager is done with the full-screen window, it covers its display or the
	//! request for full screen is made again.
	void checkFullscreenPlacement();

	//! The kit's errors before the driver exists: one log line each.
	class CLogErrorCallback : public rdkit::IErrorCallback
	{
	public:
		void signalError(const char* file, int line, const char* message) override;
	};
	CLogErrorCallback m_logErrors;

	DeviceManagerSettings m_settings;
	std::string m_caption;
	bool m_headless = true;
	bool m_sdlVideo = false;
	SDL_Window* m_window = nullptr;
	//! The window's X ID while the X error filter has it and its end is watched for (0: none).
	unsigned long m_xWindow = 0;
	//! The SDL_SYSWMEVENT state before the window enabled them.
	int m_sysWmEventsBefore = 0;
	//! The window's loss was taken (logged, quit posted).
	bool m_windowGone = false;
	//! The engine, not SDL, minimises a full-screen window that lost the focus: by default once
	//! the loss outlasted a grace, and only at a mode of its own; at once, or never, as the user's
	//! setting of SDL's hint says.
	enum class EFocusLossRule
	{
		AfterGrace,
		AtOnce,
		Never
	};
	EFocusLossRule m_focusLossRule = EFocusLossRule::AfterGrace;
	//! When the watcher last changed the display to the player's mode (SDL's ticks).
	uint64_t m_modeSetAt = 0;
	//! When the full-screen window's focus loss was taken (SDL's ticks); 0 for none pending.
	uint64_t m_focusLostAt = 0;
	//! The window is hidden as the window events taken so far tell (SDL's flags already tell of
	//! the events still queued).
	bool m_hiddenByEvents = false;
	//! Sets the window's full-screen mode and gives the desktop its own back, also should the
	//! player end at its mode however it ends.
	SRdModeWatch m_modeWatch;
	//! Full screen at a mode of its own: the watcher sets it while the window is in front.
	bool m_atOwnMode = false;
	//! From each request for full screen and show again of the window until it covers its display.
	CRdFullscreenCheck m_fullscreenCheck;
	rdkit::IDevice* m_device = nullptr;

	VkSurfaceKHR m_surface = VK_NULL_HANDLE;
	VkSwapchainKHR m_swapChain = VK_NULL_HANDLE;
	VkFormat m_swapFormat = VK_FORMAT_UNDEFINED;
	VkExtent2D m_swapExtent = {};
	std::vector<VkImage> m_swapImages;
	std::vector<VkSemaphore> m_presentReady;  //!< one per swap-chain image
	std::vector<VkSemaphore> m_imageAcquired; //!< one per back buffer
	bool m_swapChainStale = false;

	std::vector<rdkit::ITexture*> m_backBuffers;
	std::vector<rdkit::IFence*> m_frameFences;
	unsigned m_currentIndex = 0;
	uint64_t m_frameCounter = 0;
	unsigned m_width = 0, m_height = 0;
	unsigned m_pendingWidth = 0, m_pendingHeight = 0;
	bool m_frameOpen = false;
	bool m_quit = false;
	bool m_quitPosted = false;
	bool m_minimizedForTesting = false;
	bool m_heapKeptForGpu = false;
	unsigned m_syncInterval = 0;

	std::vector<double> m_frameTimes;
	double m_averagingInterval = 0.5;
	double m_averageFrameTime = 0.0;

	std::vector<IVisualController*> m_controllers; //!< not owned
};

#endif
