// The engine started and stopped as the run modes do it (rySetup, ryTerm) on lavapipe, headless,
// with a data folder of the test's own: the engine's shader folder (and, when asked, the light
// pre-pass renderer's shader folders) linked in, a small noise
// volume written, and whatever the engine writes (shader cache, curl-noise cache) kept there.
#ifndef TESTS_API_SYSTEM_TEST_SUPPORT_H_INCLUDED
#define TESTS_API_SYSTEM_TEST_SUPPORT_H_INCLUDED

#include "CRdD3D12Device.h"
#include "DdsWriter.h"
#include "DeviceManager.h"
#include "GpuTestSupport.h"
#include "RyEngineServices.h"
#include "RyEngineContext.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RySetup.h"
#include "temp_dir.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

//! An 8-bit n x n x n noise volume in the engine's DDS form.
inline std::string noiseVolumeDds(uint32_t n)
{
	ryno_test::DdsDescription d;
	d.width = n;
	d.height = n;
	d.depth = n;
	d.pixelFlags = 0x20000; // luminance
	d.bitCount = 8;
	d.masks[0] = 0xFF;
	std::vector<uint8_t> texels(size_t(n) * n * n);
	uint32_t state = 12345;
	for (uint8_t& t : texels)
	{
		state = state * 1103515245u + 12345u;
		t = uint8_t(state >> 16);
	}
	const std::vector<uint8_t> file = ryno_test::writeDds(d, texels);
	return std::string(file.begin(), file.end());
}

//! Installs the engine services, as the program's start does.
inline void installServicesForStart()
{
	ryInstallEngineServices();
}

//! True when the context holds nothing: every byte zero.
inline bool engineContextIsZero()
{
	static const SRyEngineContext zero = {};
	return std::memcmp(ryGetEngineContext(), &zero, sizeof(SRyEngineContext)) == 0;
}

class SystemFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::filesystem::create_directory_symlink(RYNO_ASSETS "/shaders", data.path / "shaders");
		// The light pre-pass renderer's shaders: without them start-up falls back to the simple
		// renderer, which fixtures of that renderer rely on.
		if (withLightPrePass)
			for (const char* folder : { "shadersPP", "shadersSURF2" })
				std::filesystem::create_directory_symlink(std::string(RYNO_ASSETS "/") + folder, data.path / folder);
		data.write("textures/NoiseVolume.dds", noiseVolumeDds(8));
		std::filesystem::create_directory(data.path / "shadersCache");
		dataFolder = data.str() + "/";
		rySetDataDir(dataFolder.c_str());
		testing::internal::CaptureStdout();
		rySetFilesystem(RY_FILESYSTEM_PLAIN, nullptr, 0);
		testing::internal::GetCapturedStdout();
		ryClearLastError();
		installServicesForStart();
		params.lightPrePass = withLightPrePass ? 1 : 0;
	}
	void TearDown() override
	{
		ryTerm();
		rySetDataDir("");
		EXPECT_TRUE(engineContextIsZero());
		EXPECT_TRUE(errors.messages.empty());
	}

	//! rySetup with the fixture's record; kit errors and validation messages of the device made
	//! fail the test from then on.
	int setup()
	{
		const int result = rySetup(&params);
		if (irr::IrrlichtDevice* device = ryGetEngineContext()->device)
			static_cast<irr::CRdD3D12Device*>(device)->getDeviceManager()->getDevice()->setErrorCallback(&errors);
		return result;
	}

	//! True while some engine device exists: each holds SDL's event subsystem.
	static bool anyDeviceAlive() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

	//! Set before SetUp: the engine starts on the light pre-pass renderer with the real shaders.
	bool withLightPrePass = false;
	TempDir data;
	std::string dataFolder;
	SRySetupParams params;
	RecordingErrorCallback errors;
};

#endif
