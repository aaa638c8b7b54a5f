// The engine's shader folders around the GPU programming services: the cache folder and flags
// the services are given, the include folders, and the folder watch's callback handing changed
// files to updateShaders (never while an archive is mounted).
#include "RecordingShaderServices.h"
#include "RyEngineHooks.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RyShaderFolders.h"
#include "temp_dir.h"
#include "zip_fixture.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace irr;

namespace
{
// Collects the text of each log event the device passes to its receiver, so a test can search for
// a run of messages in order.
class LogLines : public IEventReceiver
{
public:
	bool OnEvent(const SEvent& event) override
	{
		// Only log-text events are stored, but every event is reported as handled because the
		// method returns true.
		if (event.EventType == EET_LOG_TEXT_EVENT)
			lines.push_back(event.LogEvent.Text);
		return true;
	}
	std::vector<std::string> lines;
};

class ShaderFoldersTest : public ::testing::Test
{
protected:
	// The file-system modes reach the engine's device through the engine hooks.
	static inline IrrlichtDevice* hookedDevice = nullptr;

	void SetUp() override
	{
		// The third argument 1 overwrites any value already set for this variable.
		setenv("RYNO_HEADLESS", "1", 1);
		device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(device, nullptr);
		device->setEventReceiver(&log);
		hookedDevice = device;
		SRyEngineHooks hooks = {};
		// The hook is a capture-free lambda, so the device it returns has to sit in the static
		// member rather than in the fixture.
		hooks.getDevice = [] { return hookedDevice; };
		rySetEngineHooks(&hooks);
		ryAttachEngineLogger(device);
		// With the data folder set to "data", the folders built from it come out as
		// "data/shadersCache", "data/shadersSURF2" and "data/shadersPP".
		rySetDataDir("data");
	}
	void TearDown() override
	{
		// Shader folders are stopped before the file system and data folder are reset, so the next
		// test starts with no include folders.
		ryStopShaderFolders();
		// Whatever the switch back to the plain file system prints on stdout is captured and
		// thrown away.
		testing::internal::CaptureStdout();
		rySetFilesystem(RY_FILESYSTEM_PLAIN, nullptr, 0);
		testing::internal::GetCapturedStdout();
		rySetDataDir("");
		// The logger and hooks are released while the device is still alive; the device is dropped
		// last.
		ryClearEngineLogger(device->getLogger());
		rySetEngineHooks(nullptr);
		hookedDevice = nullptr;
		device->drop();
	}
	IrrlichtDevice* device = nullptr;
	LogLines log;
	// Records what it is handed: the cache folder, the flags, one name list per updateShaders call
	// and the include-folder array's address.
	CRecordingShaderServices services;
};
} // namespace

TEST_F(ShaderFoldersTest, StartGivesTheCacheAndBuildsTheIncludeFolders)
{
	ryStartShaderFolders(&services);
	EXPECT_EQ(services.folder, "data/shadersCache");
	// With the plain file system the flags are 7; the archive test below expects 1 from the same
	// call.
	EXPECT_EQ(services.flags, 7u);
	const core::array<io::path>& folders = ryGetShaderIncludeFolders();
	ASSERT_EQ(folders.size(), 2u);
	EXPECT_EQ(folders[0], io::path("data/shadersSURF2"));
	EXPECT_EQ(folders[1], io::path("data/shadersPP"));

	rySetDataDir("");
	// Starting again re-reads the data folder, which is now empty, so each name comes without a
	// leading folder or slash.
	ryStartShaderFolders(&services);
	EXPECT_EQ(services.folder, "shadersCache") << "an empty data folder never makes a root folder";
	EXPECT_EQ(ryGetShaderIncludeFolders()[0], io::path("shadersSURF2"));

	ryStopShaderFolders();
	// Stopping empties the include-folder array.
	EXPECT_EQ(ryGetShaderIncludeFolders().size(), 0u);
}

TEST_F(ShaderFoldersTest, ChangedFilesGoToUpdateShadersWithSlashes)
{
	ryStartShaderFolders(&services);
	const char* names[] = { "data\\shaders\\Lpp.hlsl", "data/shadersPP/common.h" };
	// Only the first count names are read, so a count of zero makes no call even though the array
	// holds two names.
	ryOnShaderFilesChanged(0, names);
	EXPECT_TRUE(services.calls.empty());

	// Both names arrive in a single call with backslashes turned into forward slashes:
	// "data\\shaders\\Lpp.hlsl" becomes "data/shaders/Lpp.hlsl".
	ryOnShaderFilesChanged(2, names);
	ASSERT_EQ(services.calls.size(), 1u);
	EXPECT_EQ(services.calls[0], (std::vector<std::string>{ "data/shaders/Lpp.hlsl", "data/shadersPP/common.h" }));
	EXPECT_TRUE(services.updatedWasEmpty);
	// The comparison is of addresses: the very array that ryGetShaderIncludeFolders returns is
	// passed on.
	EXPECT_EQ(services.includeFolders, &ryGetShaderIncludeFolders());
	EXPECT_FALSE(services.errorTextGiven);
	const std::vector<std::string> expected = { "detected file change data/shaders/Lpp.hlsl",
		"detected file change data/shadersPP/common.h", "updating shaders...", "updating shaders done" };
	// std::search needs the four lines consecutive and in this order, though other lines may come
	// before or after them.
	EXPECT_TRUE(std::search(log.lines.begin(), log.lines.end(), expected.begin(), expected.end()) != log.lines.end());
}

TEST_F(ShaderFoldersTest, AMountedArchiveReadsTheCacheOnlyAndIgnoresChanges)
{
	TempDir temp;
	ASSERT_TRUE(writeZip(temp.str() + "/pack.zip", { { "shaders/a.hlsl", "a" } }));
	testing::internal::CaptureStdout();
	// Returns 0 when the mount succeeds, which is asserted below.
	const int mounted = rySetFilesystem(RY_FILESYSTEM_ARCHIVE_FILE, (temp.str() + "/pack.zip").c_str(), 0);
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(mounted, 0);
	ASSERT_TRUE(ryIsFilesystemArchive());
	// Started after the mount, so the flags differ from the plain case: 1 instead of 7.
	ryStartShaderFolders(&services);
	EXPECT_EQ(services.flags, 1u);
	const char* names[] = { "shaders/a.hlsl" };
	// A valid change list still produces no updateShaders call while the archive is mounted.
	ryOnShaderFilesChanged(1, names);
	EXPECT_TRUE(services.calls.empty());
}
