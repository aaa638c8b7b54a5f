// The viewers' shader watches over a data folder that has only some of the shader folders, and a
// scene folder where other programs (the viewer's own log, say) write too.
#include "PlayerTestSupport.h"
#include "RecordingShaderServices.h"
#include "RyFileSystem.h"
#include "RyShaderFolders.h"
#include "RyShaderWatches.h"
#include "RyWatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace irr;

namespace
{

//! True once the watch's worker has seen a write (it then stays changed until a reset).
bool waitForChange(u32 id)
{
	for (int i = 0; i < 1000; ++i)
	{
		if (ryFolderWatchChanged(id))
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return false;
}

//! A data folder of the test's own and recording shader services; the watches go with the test,
//! however it ends, before its folder does.
class ShaderWatchesTest : public testing::Test
{
protected:
	void SetUp() override
	{
		std::filesystem::create_directories(data.path / "shaders");
		rySetDataDir((data.path.string() + "/").c_str());
		ryStartShaderFolders(&services);
	}
	void TearDown() override
	{
		ryStopShaderFolders();
		ryShutdownWatches();
		rySetDataDir("");
	}

	STempFolder data;
	CRecordingShaderServices services;
};

} // namespace

TEST_F(ShaderWatchesTest, MissingFoldersAreNoErrorAndOnlyFilesTheEngineReadsReload)
{
	std::filesystem::create_directories(data.path / "shadersPP");
	std::filesystem::create_directories(data.path / "scene");

	// Four of the six shader folders are missing: neither the watches nor the polls complain.
	testing::internal::CaptureStdout();
	ryWatchShaderFolders(data.file("scene").c_str());
	for (int i = 0; i < 3; ++i)
		ryPollShaderWatches();
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out, "");
	EXPECT_TRUE(services.calls.empty());

	// A log written in the scene folder wakes its watch but reloads nothing.
	data.write("scene/viewer.log", "Update Scene...\n");
	ASSERT_TRUE(waitForChange(6));
	testing::internal::CaptureStdout();
	ryPollShaderWatches();
	out = testing::internal::GetCapturedStdout();
	EXPECT_TRUE(services.calls.empty());
	EXPECT_EQ(out, "");

	// A shader in the scene folder and an include in a shader folder's sub-folder do, named in
	// any letter case; the log written with them is left out.
	data.write("scene/look.HLSL", "float4 main() : SV_Target { return 1; }");
	data.write("shadersPP/include/common.fxh", "#define ONE 1\n");
	data.write("scene/viewer.log", "Update Scene...\nUpdate Scene...\n");
	ASSERT_TRUE(waitForChange(6));
	ASSERT_TRUE(waitForChange(2));
	ryPollShaderWatches();
	ASSERT_EQ(services.calls.size(), 1u);
	std::vector<std::string> reloadedNames = services.calls[0];
	std::sort(reloadedNames.begin(), reloadedNames.end());
	EXPECT_EQ(reloadedNames,
	          (std::vector<std::string>{data.file("scene/look.HLSL"), data.file("shadersPP/include/common.fxh")}));

	// A shader saved in another folder while the poll waits for the editor to finish is
	// reloaded, by this poll or the next, never reset unread.
	services.calls.clear();
	data.write("scene/look.HLSL", "float4 main() : SV_Target { return 0.5; }");
	ASSERT_TRUE(waitForChange(6));
	std::thread saver([&] {
		std::this_thread::sleep_for(std::chrono::milliseconds(60));
		data.write("shaders/late.hlsl", "float4 main() : SV_Target { return 0; }");
	});
	ryPollShaderWatches();
	saver.join();
	const auto reloadedFiles = [&] {
		std::vector<std::string> files;
		for (const std::vector<std::string>& names : services.calls)
			files.insert(files.end(), names.begin(), names.end());
		return files;
	};
	std::vector<std::string> reloaded = reloadedFiles();
	if (std::count(reloaded.begin(), reloaded.end(), data.file("shaders/late.hlsl")) == 0 && waitForChange(0))
	{
		ryPollShaderWatches();
		reloaded = reloadedFiles();
	}
	EXPECT_EQ(std::count(reloaded.begin(), reloaded.end(), data.file("shaders/late.hlsl")), 1)
		<< testing::PrintToString(services.calls);
}

// A reload takes time (about a second for the sample's shaders). A shader saved again while it
// runs is newer than what the poll read, and the next poll reloads it.
TEST_F(ShaderWatchesTest, ShaderSavedDuringTheReloadIsReloadedNext)
{
	ryWatchShaderFolders(nullptr);

	const std::string shader = data.file("shaders/slow.hlsl");
	bool savedDuringReload = false;
	services.duringUpdate = [&] {
		if (savedDuringReload)
			return;
		savedDuringReload = true;
		data.write("shaders/slow.hlsl", "float4 main() : SV_Target { return 0.25; }");
		// The rest of the reload: the watch's worker sees the save meanwhile.
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	};
	data.write("shaders/slow.hlsl", "float4 main() : SV_Target { return 1; }");
	ASSERT_TRUE(waitForChange(0));
	ryPollShaderWatches();
	ASSERT_EQ(services.calls, (std::vector<std::vector<std::string>>{{shader}}));
	ASSERT_TRUE(savedDuringReload);

	ASSERT_TRUE(waitForChange(0)) << "the save during the reload was reset unread";
	ryPollShaderWatches();
	ASSERT_EQ(services.calls.size(), 2u);
	EXPECT_EQ(services.calls[1], std::vector<std::string>{shader});
}
