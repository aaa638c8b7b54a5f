// The engine manager on a test driver of another type than the engine's own: the services come
// up in their order through the installed makers, the null extension is chosen, the image
// loaders are registered, and everything goes in the reverse order.
#include "CRyEffectManager.h"
#include "CRyEffectTechLookup.h"
#include "CRyNullVideoDriverExt.h"
#include "CRyRendererManager.h"
#include "CRySceneDrawList.h"
#include "CRySceneManager.h"
#include "CRySurfaceManager.h"
#include "IRyManager.h"
#include "IRyResourceManager.h"
#include "RyCurlNoise.h"
#include "RySceneServicesInstall.h"
#include "RyLog.h"
#include "RyManagerFactories.h"
#include "TestNullDriver.h"

#include <CIrrDeviceNull.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>
#include <vector>

using namespace irr;

namespace
{
// Log of maker calls and destructor calls in the order they happen. SetUp clears it for each test.
std::vector<std::string> Events;

// Each CLogged class is the real service with a destructor that appends its name, so the teardown
// order can be checked.
class CLoggedSceneManager : public CRySceneManager
{
public:
	using CRySceneManager::CRySceneManager;
	~CLoggedSceneManager() override { Events.push_back("~scene"); }
};
class CLoggedSurfaceManager : public CRySurfaceManager
{
public:
	using CRySurfaceManager::CRySurfaceManager;
	~CLoggedSurfaceManager() override { Events.push_back("~surface"); }
};
class CLoggedRendererManager : public CRyRendererManager
{
public:
	using CRyRendererManager::CRyRendererManager;
	~CLoggedRendererManager() override { Events.push_back("~renderer"); }
};
class CLoggedLookup : public CRyEffectTechLookup
{
public:
	~CLoggedLookup() override { Events.push_back("~lookup"); }
};
class CLoggedDrawList : public CRySceneDrawList
{
public:
	using CRySceneDrawList::CRySceneDrawList;
	~CLoggedDrawList() override { Events.push_back("~drawlist"); }
};
class CLoggedEffectManager : public CRyEffectManager
{
public:
	using CRyEffectManager::CRyEffectManager;
	~CLoggedEffectManager() override { Events.push_back("~effects"); }
};

// Set by the scene maker to the manager it is handed. The first test compares it with what
// createRyManager returns.
IRyManager* Creating = nullptr;

// Makers installed in place of the real ones, each logging its name. All but the extension maker
// build a logged service. The extension maker returns nullptr, and a call to it would show up as
// d3d12 ext in the log.
const SRyManagerFactories LoggedFactories = {
	[](IrrlichtDevice*) -> IRyVideoDriverExt* {
		Events.push_back("d3d12 ext");
		return nullptr;
	},
	[](IrrlichtDevice* device, IRyManager* manager) -> IRySceneManager* {
		Events.push_back("scene");
		Creating = manager;
		return new CLoggedSceneManager(device, manager);
	},
	[](IrrlichtDevice* device) -> IRySurfaceManager* {
		Events.push_back("surface");
		return new CLoggedSurfaceManager(device);
	},
	[](IrrlichtDevice* device, IRyManager* manager) -> IRyRendererManager* {
		Events.push_back("renderer");
		return new CLoggedRendererManager(device, manager);
	},
	[]() -> CRyEffectTechLookup* {
		Events.push_back("lookup");
		return new CLoggedLookup();
	},
	[](IrrlichtDevice* device) -> IRySceneDrawList* {
		Events.push_back("drawlist");
		return new CLoggedDrawList(device);
	},
	[](IrrlichtDevice* device, IRyVideoDriverExt* ext, IRyGPUProgrammingServices* services, CRyEffectTechLookup* lookup,
		IRyRendererManager* renderers, IRyRenderServices* renderServices, IRyTextureManager* textures,
		IRySceneManager* scene, SRyEventReceiver* receiver) -> IRyEffectManager* {
		Events.push_back("effects");
		// Every service created before the effect manager reaches it.
		EXPECT_TRUE(ext && services && lookup && renderers && renderServices && textures && scene && receiver);
		return new CLoggedEffectManager(device, ext, services, lookup, renderers, renderServices, textures, scene,
			receiver);
	},
	[](CRyEffectTechLookup* lookup) { lookup->drop(); },
};

// SetUp builds a null device and swaps in a TestNullDriver that reports EDT_SOFTWARE, so the
// manager sees a driver of another type than the engine's. It then installs the logged makers, and
// TearDown uninstalls them before dropping the device.
class EngineManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Events.clear();
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2du(64, 64);
		CIrrDeviceNull* nullDevice = createDeviceNull(params);
		ASSERT_NE(nullptr, nullDevice);
		Device = nullDevice;
		Driver = new TestNullDriver(Device->getFileSystem(), core::dimension2du(64, 64), video::EDT_SOFTWARE);
		ASSERT_TRUE(nullDevice->setExternalVideoDriver(Driver));
		rySetManagerFactories(&LoggedFactories);
	}
	void TearDown() override
	{
		rySetManagerFactories(nullptr);
		Device->drop();
	}

	IrrlichtDevice* Device = nullptr;
	TestNullDriver* Driver = nullptr;
};
} // namespace

TEST_F(EngineManagerTest, ServicesComeUpInOrderWithTheNullExtensionAndGoInReverse)
{
	// The count taken before the manager exists is the baseline; the manager adds two image
	// loaders to the driver.
	const u32 loaders = Driver->getImageLoaderCount();
	IRyManager* manager = createRyManager(Device);
	ASSERT_NE(nullptr, manager);
	EXPECT_EQ(manager, Creating);
	// A driver of another type never asks for the engine driver's extension.
	EXPECT_EQ((std::vector<std::string> { "scene", "surface", "renderer", "lookup", "drawlist", "effects" }), Events);
	EXPECT_NE(nullptr, dynamic_cast<CRyNullVideoDriverExt*>(manager->getVideoDriverExt()));
	EXPECT_EQ(video::EDT_SOFTWARE, manager->getVideoDriverType());
	EXPECT_EQ(loaders + 2, Driver->getImageLoaderCount());
	// While the manager lives, the engine logs through the device's logger.
	EXPECT_EQ(Device->getLogger(), ryEngineLogger);
	// Every service getter returns a non-null object.
	for (void* service : { (void*)manager->getGPUProgrammingServices(), (void*)manager->getEffectManager(),
			 (void*)manager->getSceneManager(), (void*)manager->getTextureManager(), (void*)manager->getSurfaceManager(),
			 (void*)manager->getRendererManager(), (void*)manager->getRenderServices(),
			 (void*)manager->getResourceManager(), (void*)manager->getSceneDrawList(), (void*)manager->getEventReceiver() })
		EXPECT_NE(nullptr, service);

	// Cleared so that only the destructors' entries are compared. They run exactly in reverse
	// creation order, with the lookup going between the draw list and the renderer manager.
	Events.clear();
	delete manager;
	EXPECT_EQ((std::vector<std::string> { "~effects", "~drawlist", "~lookup", "~renderer", "~surface", "~scene" }), Events);
	// The engine layer no longer logs through the device's logger once its manager is gone.
	EXPECT_EQ(nullptr, ryEngineLogger);
	// The loaders stay with the driver.
	EXPECT_EQ(loaders + 2, Driver->getImageLoaderCount());
}

// With no makers installed, createRyManager returns nullptr without registering a loader or
// calling any maker.
TEST_F(EngineManagerTest, WithoutInstalledServicesNothingIsCreated)
{
	rySetManagerFactories(nullptr);
	const u32 loaders = Driver->getImageLoaderCount();
	EXPECT_EQ(nullptr, createRyManager(Device));
	EXPECT_EQ(loaders, Driver->getImageLoaderCount());
	EXPECT_TRUE(Events.empty());
}

namespace
{
//! Keeps the engine-layer lines while it is the engine's logger.
class CLinesLogger : public ILogger
{
public:
	// Reports the debug level so no line is filtered out. Narrow texts are kept, with the hint
	// appended when one is passed, and wide-only texts are dropped.
	ELOG_LEVEL getLogLevel() const override { return ELL_DEBUG; }
	void setLogLevel(ELOG_LEVEL) override {}
	void log(const c8* text, ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const c8* text, const c8* hint, ELOG_LEVEL) override { Lines.push_back(std::string(text) + hint); }
	void log(const c8* text, const wchar_t*, ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const wchar_t*, const wchar_t*, ELOG_LEVEL) override {}
	void log(const wchar_t*, ELOG_LEVEL) override {}
	std::vector<std::string> Lines;
};
} // namespace

TEST_F(EngineManagerTest, ResourceManagerReportsMissingEffectsAndFreesTheCurlNoise)
{
	ryInstallSceneServices();
	IRyManager* manager = createRyManager(Device);
	ASSERT_NE(nullptr, manager);
	IRyResourceManager* resources = manager->getResourceManager();
	CLinesLogger lines;
	ILogger* saved = ryEngineLogger;
	// The engine logger points at the local collector only around the two failing calls. It is
	// restored before anything else logs, since the collector dies with the test.
	ryEngineLogger = &lines;
	EXPECT_FALSE(resources->initEffectReflectionMapFilter("/no/such/ReflectionMapFilter.hlsl"));
	EXPECT_FALSE(resources->initEffectCubeMapToLatLong("/no/such/cubemaptolatlong.hlsl"));
	ryEngineLogger = saved;
	int filterLines = 0;
	for (const std::string& line : lines.Lines)
		filterLines += line.find("CRyResourceManager::initEffectReflectionMapFilter failed to load "
								 "/no/such/ReflectionMapFilter.hlsl ") != std::string::npos;
	// The filter failure must be logged exactly once, with the path followed by a space. The
	// lat-long failure only has to appear at least once.
	EXPECT_EQ(1, filterLines);
	bool cubeLine = false;
	for (const std::string& line : lines.Lines)
		cubeLine |= line.find("CRyResourceManager::initEffectCubeMapToLatLong failed to load /no/such/cubemaptolatlong.hlsl ") !=
			std::string::npos;
	EXPECT_TRUE(cubeLine);

	// The field is built through the manager and freed with it.
	ASSERT_TRUE(resources->createCurlNoise());
	// The curl noise reports size 64 while built and 1 once the manager is deleted, so deleting
	// the manager is what frees it.
	EXPECT_EQ(64, ryCurlNoiseGetSize());
	delete manager;
	EXPECT_EQ(1, ryCurlNoiseGetSize());
}
