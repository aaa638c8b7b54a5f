/*
 * Starts and stops the engine around the single global engine context. rySystemInit zeroes the
 * context and records the display settings. It then creates the D3D12 device and, in order, takes
 * the driver, filesystem, scene manager, GUI, camera with its animator, mesh loaders and 2D queue.
 * Finally it runs the ryIrrlicht bootstrap and creates the nine registries. Each failure undoes
 * what already exists and zeroes the context. rySystemShutdown releases the registry entries,
 * camera effects, loading screen, 2D queue and engine manager, then drops the device and frees the
 * registries. The set-up and start-up texts are file-level buffers that each error overwrites.
 */
#include "RySystem.h"

#include "CPSAMeshFileLoader.h"
#include "CPSKMeshFileLoader.h"
#include "CRySceneNodeAnimatorCamera.h"
#include "CRdD3D12Device.h"
#include "MyEventReceiver.h"
#include "Ry2DQueue.h"
#include "RyActiveCameraEffects.h"
#include "RyEngineContext.h"
#include "RyFileSystem.h"
#include "RyIdTable.h"
#include "RyLoadingScreen.h"
#include "RyLog.h"
#include "RyRegistries.h"

#include <ICameraSceneNode.h>
#include <IGUIEnvironment.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SIrrCreationParameters.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace irr;

namespace
{
// These buffers outlive each start, so the last message stays readable after a failure until it is
// overwritten.
char SetupError[RY_SYSTEM_ERROR_SIZE];
char StartupError[RY_SYSTEM_ERROR_SIZE];

void formatInto(char* buffer, const char* format, va_list args)
{
	// Output is cut to 1023 characters plus the terminator. An encoding error leaves an empty text
	// instead.
	if (std::vsnprintf(buffer, RY_SYSTEM_ERROR_SIZE, format, args) < 0)
		buffer[0] = 0;
}

void zeroContext()
{
	// Zeroing the whole context clears every pointer and flag at once, so nothing is left pointing
	// at released objects.
	std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext));
}

// The failure of a step after the device exists: the device goes, the context is zeroed.
int failWithDevice(IrrlichtDevice* device, const char* text)
{
	// The text goes through "%s" because it may be the start-up error text, which could contain
	// percent signs.
	ryFormatSetupError("%s", text);
	zeroContext();
	device->drop();
	return 1;
}

// The PSK and PSA loaders join the scene manager's own; it keeps its references.
void addSkeletalMeshLoaders(IrrlichtDevice* device, scene::ISceneManager* sceneManager)
{
	// Each loader is created holding one reference. The scene manager takes its own when the
	// loader is added, so the creation reference is dropped.
	scene::IMeshLoader* psk = new scene::CPSKMeshFileLoader(sceneManager, device->getFileSystem());
	sceneManager->addExternalMeshLoader(psk);
	psk->drop();
	scene::IMeshLoader* psa = new scene::CPSAMeshFileLoader(sceneManager, device->getFileSystem());
	sceneManager->addExternalMeshLoader(psa);
	psa->drop();
}

// The nine registries in their order; false with the failing one's text.
bool createRegistries(const char** failure)
{
	// These entries are indexed in step with tables below, so the two orders must match.
	static const char* const Failures[RY_REGISTRY_COUNT] = { "fails to create image list",
		"fails to create object list", "fails to create light list", "fails to create fxemitter list",
		"fails to create camera shader list", "fails to create effect list", "fails to create cubemap list",
		"fails to create renderer list", "fails to create probes list" };
	SRyEngineContext* context = ryGetEngineContext();
	SRyIdTable** tables[RY_REGISTRY_COUNT] = { &context->images, &context->objects, &context->lights,
		&context->fxEmitters, &context->cameraShaders, &context->effects, &context->cubeMaps, &context->renderers,
		&context->probes };
	for (int r = 0; r < RY_REGISTRY_COUNT; ++r)
	{
		*tables[r] = ryIdTableCreate(RY_REGISTRY_IDS);
		// Tables created before the failing one stay in the context; the caller frees them with
		// ryFreeRegistries.
		if (!*tables[r])
		{
			*failure = Failures[r];
			return false;
		}
	}
	return true;
}

// The effect-emitter set-up needs nothing here; the step keeps its place in the start.
bool initFxEmitters()
{
	return true;
}
} // namespace

const char* ryGetSetupError()
{
	return SetupError;
}

const char* ryGetStartupError()
{
	return StartupError;
}

void ryFormatSetupError(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	formatInto(SetupError, format, args);
	va_end(args);
}

void ryFormatStartupError(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	formatInto(StartupError, format, args);
	va_end(args);
}

int ryGetDriverSettings(s32* driverType, bool* stencil, u8* antialias)
{
	// The switch is read from the context, so rySystemInit must store lightPrePass before calling
	// this.
	const bool lightPrePass = ryGetEngineContext()->lightPrePass != 0;
	if (driverType)
		*driverType = lightPrePass ? 5 : 2;
	if (stencil)
		*stencil = true;
	// Without light pre-pass the caller's level is kept. Example: antialias on gives 4, and light
	// pre-pass turns that into 0.
	if (antialias && lightPrePass)
		*antialias = 0;
	return 0;
}

int rySystemInit(s32 windowX, s32 windowY, s32 width, s32 height, s32 bitsPerPixel, bool fullScreen, bool vsync,
	bool antialias, bool lightPrePass, s32 stereo)
{
	// The context is zeroed first so that no value from a previous start leaks into this one.
	zeroContext();
	SRyEngineContext* context = ryGetEngineContext();
	context->width = width;
	context->height = height;
	context->bitsPerPixel = bitsPerPixel;
	context->antialias = antialias ? 1 : 0;
	context->stereo = stereo;
	context->lightPrePass = lightPrePass ? 1 : 0;
	context->renderSettings.antialiasLocation = 1;
	context->renderSettings.antialiasMode = 1;
	context->reflectionFilter = 1;

	SIrrlichtCreationParameters params;
	params.DeviceType = EIDT_BEST;
	s32 driverType = 0;
	bool stencil = true;
	u8 antialiasLevel = antialias ? 4 : 0;
	ryGetDriverSettings(&driverType, &stencil, &antialiasLevel);
	// The codes 2 and 5 only tell the device which renderer the engine runs; it takes them as given.
	params.DriverType = video::E_DRIVER_TYPE(driverType);
	params.Stencilbuffer = stencil;
	params.AntiAlias = antialiasLevel;
	// A negative size would wrap to a huge one: it is taken as 0, which the device raises to its
	// least size.
	params.WindowSize = core::dimension2du(u32(width < 0 ? 0 : width), u32(height < 0 ? 0 : height));
	params.WindowPosition = core::position2di(windowX, windowY);
	params.Bits = u8(bitsPerPixel);
	params.ZBufferBits = 24;
	params.Fullscreen = fullScreen;
	params.Vsync = vsync;
	params.Doublebuffer = true;
	params.UsePerformanceTimer = true;
	params.EventReceiver = ryGetEventReceiver();
	const int logLevel = ryGetLogLevel();
	// The log level is clamped to the range ELL_DEBUG to ELL_NONE before the device sees it.
	params.LoggingLevel = ELOG_LEVEL(logLevel < ELL_DEBUG ? ELL_DEBUG : logLevel > ELL_NONE ? ELL_NONE : logLevel);

	IrrlichtDevice* device = createDeviceD3D12(params);
	if (!device)
	{
		// No device exists yet, so zeroing the context is all the undo needed.
		ryFormatSetupError("fails to createDevice");
		zeroContext();
		return 1;
	}
	context->device = device;
	// No icon resources on this platform: the window keeps the desktop's default icon.
	device->setWindowCaption(L"Ryno");

	video::IVideoDriver* driver = device->getVideoDriver();
	if (!driver)
		return failWithDevice(device, "fails to getVideoDriver");
	context->driver = driver;
	if (ryReapplyFilesystem() != 0)
		return failWithDevice(device, "fails to setup filesystem");
	driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);

	scene::ISceneManager* sceneManager = device->getSceneManager();
	if (!sceneManager)
		return failWithDevice(device, "fails to getSceneManager");
	context->sceneManager = sceneManager;
	gui::IGUIEnvironment* gui = device->getGUIEnvironment();
	if (!gui)
		return failWithDevice(device, "fails to getGUIEnvironment");
	context->gui = gui;
	context->font = gui->getBuiltInFont();

	scene::ICameraSceneNode* camera =
		sceneManager->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100), -1, true);
	if (!camera)
		return failWithDevice(device, "fails to create camera");
	context->camera = camera;
	CRySceneNodeAnimatorCamera* animator = new CRySceneNodeAnimatorCamera(device, device->getCursorControl(), 100.f,
		0.01f, 0.f, nullptr, 0, false, false);
	camera->addAnimator(animator);
	// The camera holds the animator, and the context keeps a plain pointer to it.
	animator->drop();
	animator->setMode(2);
	context->cameraAnimator = animator;

	addSkeletalMeshLoaders(device, sceneManager);
	sceneManager->getParameters()->setAttribute("Allow_ZWrite_On_Transparent", true);
	ryInit2DQueue();

	// The start-up text is copied into the set-up error, so both buffers tell the reason.
	if (ryIrrlicht() != 0)
		return failWithDevice(device, ryGetStartupError());
	if (!initFxEmitters())
	{
		// The engine manager exists after ryIrrlicht, so it must be shut down before the device
		// goes.
		ryShutdownManager();
		return failWithDevice(device, "fails to init fx emitter");
	}
	const char* failure = nullptr;
	if (!createRegistries(&failure))
	{
		// This frees the registries that were already created before the failing one.
		ryFreeRegistries();
		ryShutdownManager();
		return failWithDevice(device, failure);
	}
	// The context is marked initialised only after every step has succeeded.
	context->initialised = 1;
	return 0;
}

int rySystemShutdown()
{
	SRyEngineContext* context = ryGetEngineContext();
	// Entries hold effects, textures and renderers of the driver: they go while it still exists.
	ryReleaseRegistryEntries();
	ryClearActiveCameraEffects();
	ryLoadingScreenForgetDriver();
	ryClear2DQueue();
	ryShutdownManager();
	// When the engine is down the device is null, and only the drop is skipped.
	if (context->device)
		context->device->drop();
	// Registries are freed after the device is dropped; their entries were already released above.
	ryFreeRegistries();
	zeroContext();
	return 0;
}
