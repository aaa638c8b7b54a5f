// The device manager headless (and, under Xvfb, with a window): frames on four back buffers
// with their fences, the frame guards, quitting, a long run and the lost-device exit.
#include "DeviceManager.h"
#include "GpuTestSupport.h"
#include "RdGpuHeap.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace
{
class DeviceManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		DeviceManagerSettings settings;
		settings.width = 64;
		settings.height = 48;
		settings.enableDebugLayer = true;
		settings.errorCallback = &errors;
		ASSERT_EQ(manager.openWindowAndDevice(settings, "Ryno"), RD_S_OK);
		device = manager.getDevice();
	}
	void TearDown() override
	{
		manager.teardown();
		EXPECT_TRUE(errors.messages.empty());
	}

	//! One frame that clears its back buffer to the colour (bytes R, G, B, A).
	bool clearFrame(const float colour[4], bool present = true)
	{
		if (!manager.openFrame(0.0))
			return false;
		device->clearTextureFloat(manager.getCurrentBackBuffer(), colour);
		return manager.closeFrame(present);
	}

	std::vector<uint32_t> readCurrent()
	{
		std::vector<uint32_t> pixels(size_t(manager.getWidth()) * manager.getHeight());
		EXPECT_TRUE(device->readTexture(manager.getCurrentBackBuffer(), pixels.data(), manager.getWidth() * 4));
		return pixels;
	}

	RecordingErrorCallback errors;
	DeviceManager manager;
	rdkit::IDevice* device = nullptr;
};

bool allEqual(const std::vector<uint32_t>& pixels, uint32_t value)
{
	for (uint32_t p : pixels)
		if (p != value)
			return false;
	return !pixels.empty();
}
} // namespace

TEST_F(DeviceManagerTest, FramesCycleThroughFourBackBuffers)
{
	// Under a display (the Xvfb run) the same frames go through a window and its swap chain.
	EXPECT_EQ(manager.getWindow() != nullptr, !DeviceManager::isHeadlessEnvironment());
	EXPECT_EQ(manager.getBackBufferCount(), 4u);
	EXPECT_EQ(manager.getWidth(), 64u);
	EXPECT_EQ(manager.getHeight(), 48u);
	// Cleared at creation: a read before any frame sees opaque black, not leftovers.
	EXPECT_TRUE(allEqual(readCurrent(), 0xFF000000u));

	const float colour[4] = { 51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f };
	std::vector<unsigned> indices;
	for (int frame = 0; frame < 5; ++frame)
	{
		ASSERT_TRUE(clearFrame(colour));
		indices.push_back(manager.getCurrentBackBufferIndex());
		// After closeFrame the current index is still the frame just drawn.
		EXPECT_TRUE(allEqual(readCurrent(), 0xFF996633u));
	}
	EXPECT_EQ(indices, (std::vector<unsigned>{ 0, 1, 2, 3, 0 }));

	// A frame closed without presenting is drawn again into the same back buffer.
	ASSERT_TRUE(clearFrame(colour, false));
	const unsigned kept = manager.getCurrentBackBufferIndex();
	ASSERT_TRUE(clearFrame(colour));
	EXPECT_EQ(manager.getCurrentBackBufferIndex(), kept);
}

TEST_F(DeviceManagerTest, FrameGuards)
{
	EXPECT_FALSE(manager.closeFrame(true)) << "no frame open";
	ASSERT_TRUE(manager.openFrame(0.0));
	EXPECT_FALSE(manager.openFrame(0.0)) << "a second open would wait on its own fence";
	EXPECT_TRUE(manager.closeFrame(true));
	EXPECT_FALSE(manager.closeFrame(true)) << "the second close submits nothing";

	manager.setMinimizedForTesting(true);
	EXPECT_EQ(manager.queryWindowState(), 2);
	EXPECT_FALSE(manager.openFrame(0.0));
	EXPECT_FALSE(manager.closeFrame(true));
	manager.setMinimizedForTesting(false);
	EXPECT_TRUE(manager.openFrame(0.0));
	EXPECT_TRUE(manager.closeFrame(true));
}

TEST_F(DeviceManagerTest, PostedQuitEndsDrainingOnce)
{
	EXPECT_TRUE(manager.drainMessages());
	EXPECT_FALSE(manager.hasQuit());
	manager.postQuit();
	EXPECT_FALSE(manager.drainMessages());
	EXPECT_TRUE(manager.hasQuit());
	EXPECT_TRUE(manager.drainMessages()) << "false only in the call that took the quit";
	EXPECT_TRUE(manager.hasQuit()) << "the quit is remembered";
}

TEST_F(DeviceManagerTest, LongRunKeepsMemoryFlat)
{
	const float colour[4] = { 0, 1, 0, 1 };
	std::vector<uint8_t> data(16 * 16 * 4, 7);
	rdkit::SStatistics atFrame40;
	for (int frame = 0; frame < 240; ++frame)
	{
		ASSERT_TRUE(manager.openFrame(0.0)) << "frame " << frame;
		device->runGarbageCollection();
		rdkit::STextureDesc desc;
		desc.width = desc.height = 16;
		desc.format = rdkit::Format::R8G8B8A8_UNORM;
		rdkit::ITexture* texture = device->createTexture(desc);
		device->writeTexture(texture, 0, data.data(), 64, 0);
		texture->drop();
		device->clearTextureFloat(manager.getCurrentBackBuffer(), colour);
		ASSERT_TRUE(manager.closeFrame(true));
		if (frame == 40)
			atFrame40 = device->getStatistics();
	}
	const rdkit::SStatistics end = device->getStatistics();
	EXPECT_EQ(end.liveTextures, atFrame40.liveTextures);
	EXPECT_LE(end.uploadChunks, atFrame40.uploadChunks);
	EXPECT_LE(end.pendingReleases, 8u);
	EXPECT_TRUE(allEqual(readCurrent(), 0xFF00FF00u));
}

// Only a GPU that runs on the CPU allocates its working memory in this process: the heap keeps
// its freed memory for such a device alone, and the manager on lavapipe has it kept.
TEST_F(DeviceManagerTest, TheHeapKeepsFreedMemoryOnlyForAGpuOnTheCpu)
{
	const struct
	{
		VkPhysicalDeviceType type;
		bool kept;
	} devices[] = { { VK_PHYSICAL_DEVICE_TYPE_OTHER, false }, { VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, false },
		{ VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, false }, { VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU, false },
		{ VK_PHYSICAL_DEVICE_TYPE_CPU, true } };
	for (const auto& device : devices)
		EXPECT_EQ(rdHeapKeptForDevice(device.type), device.kept) << "device type " << int(device.type);

	EXPECT_TRUE(manager.isHeapKeptForGpu());
	// In effect: a block of 16 MiB comes from the heap, not from a mapping of its own.
	const size_t mapped = mallinfo2().hblkhd;
	volatile char* block = static_cast<char*>(std::malloc(16 << 20));
	ASSERT_NE(block, nullptr);
	block[0] = 1;
	EXPECT_EQ(mallinfo2().hblkhd, mapped);
	std::free(const_cast<char*>(block));
}

TEST_F(DeviceManagerTest, LostDeviceEndsTheProcessWithALogLine)
{
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_EXIT(
		{
			dup2(STDERR_FILENO, STDOUT_FILENO); // the log writes to standard output; the check reads errors
			device->injectDeviceLost();
			manager.openFrame(0.0);
			manager.closeFrame(true);
			device->waitForIdle();
		},
		::testing::ExitedWithCode(1), "Device Removed! Error code = 0xfffffffc. Terminating the process.");
}

TEST(DeviceManagerSetup, HeadlessFollowsTheEnvironment)
{
	const char* saved = std::getenv("RYNO_HEADLESS");
	const std::string restore = saved ? saved : "";
	setenv("RYNO_HEADLESS", "1", 1);
	EXPECT_TRUE(DeviceManager::isHeadlessEnvironment());
	if (saved)
		setenv("RYNO_HEADLESS", restore.c_str(), 1);
	else
		unsetenv("RYNO_HEADLESS");
}
