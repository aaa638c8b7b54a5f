// Engine start and stop through rySetup and ryTerm on lavapipe, headless: what a start with
// nothing given makes, repeated starts, the caches it writes, and failures that leave nothing.
#include "SystemTestSupport.h"

#include "IRyManager.h"
#include "MyEventReceiver.h"
#include "RyEventReceiver.h"
#include "RyIdTable.h"
#include "RyRegistries.h"
#include "RyScreenCommands.h"
#include "RyShaderFolders.h"
#include "RySystem.h"
#include "RyWindowCommands.h"

#include <ICameraSceneNode.h>
#include <ICursorControl.h>
#include <ISceneManager.h>

#include <fstream>

namespace
{
// Registry creations can be made to fail: the n-th creation of a table of that many slots
// answers null (0 for none). rySetup reaches ryIdTableCreate through the linker's wrap.
int FailCapacity = 0;
// Counts from 1: with FailAtCall 3, the third creation of the matching capacity fails.
int FailAtCall = 0;
// Counts only the creations whose capacity matches FailCapacity.
int CallsSeen = 0;

void failTableCreation(int capacity, int call)
{
	// Setting a rule also restarts the count, so the numbering begins from the next setup.
	FailCapacity = capacity;
	FailAtCall = call;
	CallsSeen = 0;
}
} // namespace

extern "C" SRyIdTable* __real__Z15ryIdTableCreatei(int capacity);
// The mangled name belongs to ryIdTableCreate(int). The linker's --wrap sends calls to __wrap_,
// and __real_ reaches the real function. With capacity 0 nothing ever fails, because FailCapacity
// is tested first.
extern "C" SRyIdTable* __wrap__Z15ryIdTableCreatei(int capacity)
{
	if (FailCapacity && capacity == FailCapacity && ++CallsSeen == FailAtCall)
		return nullptr;
	return __real__Z15ryIdTableCreatei(capacity);
}

namespace
{
int DeletedCount = 0;
int LastDeleted = -1;
int ClearedCount = 0;

// Counts the call and removes the entry from the objects table itself, passing on the removal's
// result.
int deleteObject(int id)
{
	++DeletedCount;
	LastDeleted = id;
	return ryIdTableRemove(ryGetEngineContext()->objects, id);
}

void clearObjects()
{
	++ClearedCount;
}

class SystemSetupTest : public SystemFixture
{
protected:
	void TearDown() override
	{
		// The fault rule and the object teardown hooks are reset before the base teardown runs.
		failTableCreation(0, 0);
		ryRegisterRegistryTeardown(RY_REGISTRY_OBJECTS, nullptr, nullptr);
		SystemFixture::TearDown();
	}
};

std::string readFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	// Reads the whole file as bytes; a file that is missing gives an empty string.
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(SystemSetupTest, NothingGivenStartsAWindowedEngineOf640By480)
{
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	SRyEngineContext* context = ryGetEngineContext();
	EXPECT_EQ(1, ryIsSetup());
	EXPECT_EQ(1, context->initialised);
	EXPECT_EQ(640, ryScreenWidth());
	EXPECT_EQ(480, ryScreenHeight());
	EXPECT_EQ(32, context->bitsPerPixel);
	EXPECT_EQ(0, ryWindowMode());
	EXPECT_EQ(1, context->antialias);
	EXPECT_EQ(0, context->stereo);
	EXPECT_EQ(1, context->reflectionFilter);
	EXPECT_TRUE(context->device->getCursorControl()->isVisible());
	ASSERT_NE(nullptr, context->camera);
	EXPECT_EQ(context->camera, context->sceneManager->getActiveCamera());
	// The default camera is made with one animator.
	EXPECT_EQ(1, context->camera->getAnimators().size());
	EXPECT_NE(nullptr, context->font);
	EXPECT_NE(nullptr, ryGetManager());
	// The engine's receiver passes events on to the manager's receiver.
	EXPECT_EQ(static_cast<irr::IEventReceiver*>(ryGetManager()->getEventReceiver()), ryGetEventReceiver()->chained);
	for (int r = 0; r < RY_REGISTRY_COUNT; ++r)
	{
		SRyIdTable* table = ryGetRegistry(E_RY_REGISTRY(r));
		ASSERT_NE(nullptr, table) << ryGetRegistryName(E_RY_REGISTRY(r));
		// Every registry is made with 1000 slots.
		EXPECT_EQ(1000, table->capacity) << ryGetRegistryName(E_RY_REGISTRY(r));
	}
	EXPECT_EQ(0u, ryGetBackdropColor());

	EXPECT_EQ(0, ryTerm());
	EXPECT_EQ(0, ryIsSetup());
	// A stop returns every context field to zero.
	EXPECT_TRUE(engineContextIsZero());
	EXPECT_EQ(nullptr, ryGetManager());
	EXPECT_EQ(nullptr, ryGetEventReceiver()->chained);
	EXPECT_FALSE(anyDeviceAlive());
	EXPECT_EQ(0, ryTerm()) << "a second stop does nothing";
}

TEST_F(SystemSetupTest, GivenValuesReachTheEngine)
{
	params.width = 96;
	params.height = 64;
	params.hideMouse = 1;
	params.antialias = 0;
	params.stereo = 3;
	params.cameraNear = 2.f;
	params.cameraFar = 50.f;
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	SRyEngineContext* context = ryGetEngineContext();
	EXPECT_EQ(96, ryScreenWidth());
	EXPECT_EQ(64, ryScreenHeight());
	EXPECT_FALSE(context->device->getCursorControl()->isVisible());
	EXPECT_EQ(0, context->antialias);
	EXPECT_EQ(3, context->stereo);
	EXPECT_FLOAT_EQ(2.f, context->camera->getNearValue());
	EXPECT_FLOAT_EQ(50.f, context->camera->getFarValue());
}

TEST_F(SystemSetupTest, ASecondSetupStopsTheFirstEngineAndReleasesItsEntries)
{
	// Registered before the first start, so the teardown of the first engine, done by the second
	// setup, calls these hooks.
	ryRegisterRegistryTeardown(RY_REGISTRY_OBJECTS, deleteObject, clearObjects);
	DeletedCount = 0;
	ClearedCount = 0;
	ASSERT_EQ(0, setup());
	// A static gives a stable non-null address to store.
	static int marker = 0;
	ASSERT_EQ(0, ryIdTableAdd(ryGetEngineContext()->objects, 7, &marker));
	ASSERT_EQ(0, ryIdTableAdd(ryGetEngineContext()->objects, 3, &marker));
	ASSERT_EQ(0, setup());
	EXPECT_EQ(2, DeletedCount);
	// IDs 7 and 3 are released from the highest down, so 7 goes first and 3 is the last one seen.
	EXPECT_EQ(3, LastDeleted) << "highest ID first";
	EXPECT_EQ(1, ClearedCount);
	EXPECT_EQ(nullptr, ryIdTableGet(ryGetEngineContext()->objects, 7)) << "the new engine starts empty";
	EXPECT_EQ(1, ryIsSetup());
	ASSERT_EQ(0, ryTerm());
	// The count is 2: one clear at the second setup and one at ryTerm, though no entries were
	// left.
	EXPECT_EQ(2, ClearedCount) << "every stop clears the family, also with no entries";
}

TEST_F(SystemSetupTest, EntriesNobodyReleasesAreForgottenWithAWarning)
{
	ASSERT_EQ(0, setup());
	static int marker = 0;
	// Lights have no teardown hook registered here, so their entry is reported in the stop's
	// warning.
	ASSERT_EQ(0, ryIdTableAdd(ryGetEngineContext()->lights, 12, &marker));
	testing::internal::CaptureStdout();
	ryTerm();
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos, out.find("1 light entries were not released")) << out;
}

TEST_F(SystemSetupTest, ThreeCyclesInOneProcess)
{
	for (int cycle = 0; cycle < 3; ++cycle)
	{
		ASSERT_EQ(0, setup()) << "cycle " << cycle << ": " << ryGetLastError(nullptr);
		EXPECT_EQ(1, ryIsSetup());
		ASSERT_EQ(0, ryTerm());
		EXPECT_TRUE(engineContextIsZero());
		EXPECT_FALSE(anyDeviceAlive());
	}
}

TEST_F(SystemSetupTest, CurlNoiseCacheIsWrittenWhenMissingAndReadNextTime)
{
	const std::string cache = dataFolder + "curlNoise3D.cache";
	ASSERT_EQ(0, setup());
	const std::string written = readFile(cache);
	// The 8-cell volume gives 3 × 8 × 8 × 8 = 1536 bytes.
	EXPECT_EQ(3u * 8 * 8 * 8, written.size());
	ryTerm();
	// The volume gone: the next start can only have read the cache.
	std::filesystem::remove(data.path / "textures/NoiseVolume.dds");
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	EXPECT_EQ(written, readFile(cache));
	EXPECT_FALSE(std::filesystem::is_empty(data.path / "shadersCache")) << "the utility effects are cached";
}

TEST_F(SystemSetupTest, TheEnginesOwnNoiseVolumeBuildsTheField)
{
	std::filesystem::remove_all(data.path / "textures");
	// The engine's own textures replace the test ones, so the field is built from a 32-cell
	// volume.
	std::filesystem::create_directory_symlink(RYNO_ASSETS "/textures", data.path / "textures");
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	const std::string field = readFile(dataFolder + "curlNoise3D.cache");
	// 3 × 32 × 32 × 32 = 98304 bytes.
	ASSERT_EQ(3u * 32 * 32 * 32, field.size());
	// At least one byte is not zero.
	EXPECT_NE(std::string::npos, field.find_first_not_of('\0')) << "a field, not the zero placeholder";
}

struct FailureCase
{
	const char* name;
	// Capacity 0 disables the injected fault.
	int capacity;   // registry size whose creation fails (0: none)
	int call;       // at that many-th creation of that size
	// A cache file written before the start.
	bool badCache;  // an unreadable curl-noise cache
	const char* message;
};

class SystemSetupFailureTest : public SystemSetupTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(SystemSetupFailureTest, FailsWithNothingLeftAndTheNextSetupWorks)
{
	const FailureCase& row = GetParam();
	if (row.badCache)
		data.write("curlNoise3D.cache", "7 bytes");
	failTableCreation(row.capacity, row.call);
	testing::internal::CaptureStdout();
	EXPECT_EQ(-1, setup());
	// The captured output is discarded; it is taken only to keep the log quiet.
	testing::internal::GetCapturedStdout();
	int code = 0;
	const char* text = ryGetLastError(&code);
	ASSERT_NE(nullptr, text);
	EXPECT_STREQ(row.message, text);
	// Setup failures set code -1.
	EXPECT_EQ(-1, code);
	EXPECT_EQ(0, ryIsSetup());
	EXPECT_TRUE(engineContextIsZero());
	EXPECT_EQ(nullptr, ryGetManager());
	EXPECT_FALSE(anyDeviceAlive()) << "no device left";

	// Clears the fault, the bad cache and the error, then starts again. This shows the failed
	// start left nothing behind.
	failTableCreation(0, 0);
	std::filesystem::remove(data.path / "curlNoise3D.cache");
	ryClearLastError();
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	EXPECT_EQ(1, ryIsSetup());
}

// The lambda names each instance by its name field. LightList fails the third table of 1000 slots
// and ProbesList the ninth. MusicList fails the first table of 50 slots, and its message has no
// "Setup failed" prefix.
INSTANTIATE_TEST_SUITE_P(Steps, SystemSetupFailureTest,
	::testing::Values(
		FailureCase{ "CurlCache", 0, 0, true, "Setup failed: fails to init curl noise from file cache" },
		FailureCase{ "LightList", 1000, 3, false, "Setup failed: fails to create light list" },
		FailureCase{ "ProbesList", 1000, 9, false, "Setup failed: fails to create probes list" },
		FailureCase{ "MusicList", 50, 1, false, "Failed to setup music replay" }),
	[](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(SystemSettings, DriverSettingsFollowTheLightPrePassSwitch)
{
	// Runs without an engine, writing the context's pre-pass switch directly.
	SRyEngineContext* context = ryGetEngineContext();
	struct Row
	{
		irr::u8 lightPrePass;
		irr::u8 antialiasIn;
		irr::s32 type;
		irr::u8 antialiasOut;
	} rows[] = { { 0, 4, 2, 4 }, { 0, 0, 2, 0 }, { 1, 4, 5, 0 } };
	for (const Row& row : rows)
	{
		context->lightPrePass = row.lightPrePass;
		irr::s32 type = -1;
		bool stencil = false;
		irr::u8 antialias = row.antialiasIn;
		EXPECT_EQ(0, ryGetDriverSettings(&type, &stencil, &antialias));
		EXPECT_EQ(row.type, type);
		EXPECT_TRUE(stencil);
		EXPECT_EQ(row.antialiasOut, antialias);
	}
	// Puts the switch back to 0 for later tests.
	context->lightPrePass = 0;
}
