// The engine started and stopped as the run modes do it (rySetup, ryTerm) on lavapipe, headless,
// with a data folder of the test's own: the engine's shader folder (and, when asked, the light
// pre-pass renderer's shader folders) linked in, a small noise
// volume written, and whatever the engine writes (shader cache, curl-noise cache) kept there.
// The running-engine fixture starts it at 64 x 64 with a red cube to draw and reads frames back.
#ifndef TESTS_API_SYSTEM_TEST_SUPPORT_H_INCLUDED
#define TESTS_API_SYSTEM_TEST_SUPPORT_H_INCLUDED

#include "CRdD3D12Device.h"
#include "DdsWriter.h"
#include "DeviceManager.h"
#include "GpuTestSupport.h"
#include "RyCameraCommands.h"
#include "RyEngineServices.h"
#include "RyEngineContext.h"
#include "RyFileSystem.h"
#include "RyFrameCycle.h"
#include "RyLog.h"
#include "RySetup.h"
#include "temp_dir.h"

#include <IImage.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

//! The engine's last presented frame as 0xRRGGBB pixels, row by row; empty without a screenshot.
inline std::vector<irr::u32> presentedPixels()
{
	std::vector<irr::u32> pixels;
	irr::video::IImage* shot = ryGetEngineContext()->driver->createScreenShot();
	if (!shot)
		return pixels;
	const irr::core::dimension2du size = shot->getDimension();
	for (irr::u32 y = 0; y < size.Height; ++y)
		for (irr::u32 x = 0; x < size.Width; ++x)
			pixels.push_back(shot->getPixel(x, y).color & 0xFFFFFF);
	shot->drop();
	return pixels;
}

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

//! A cube of side 2 around the origin, every vertex red, as the text X format writes it.
inline const char* const RedCubeX = R"(xof 0303txt 0032
Mesh cube {
 8;
 -1.0;-1.0;-1.0;, 1.0;-1.0;-1.0;, 1.0;1.0;-1.0;, -1.0;1.0;-1.0;,
 -1.0;-1.0;1.0;, 1.0;-1.0;1.0;, 1.0;1.0;1.0;, -1.0;1.0;1.0;;
 12;
 3;0,2,1;, 3;0,3,2;, 3;4,5,6;, 3;4,6,7;, 3;0,1,5;, 3;0,5,4;,
 3;3,7,6;, 3;3,6,2;, 3;0,4,7;, 3;0,7,3;, 3;1,2,6;, 3;1,6,5;;
 MeshVertexColors { 8; 0;1.0;0.0;0.0;1.0;;, 1;1.0;0.0;0.0;1.0;;, 2;1.0;0.0;0.0;1.0;;, 3;1.0;0.0;0.0;1.0;;,
  4;1.0;0.0;0.0;1.0;;, 5;1.0;0.0;0.0;1.0;;, 6;1.0;0.0;0.0;1.0;;, 7;1.0;0.0;0.0;1.0;;; }
 MeshMaterialList { 1; 12; 0,0,0,0,0,0,0,0,0,0,0,0;
  Material { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 1.0;0.0;0.0;; }
 }
}
)";

//! The pending error's text, "" when none is pending.
inline std::string lastError(int* code = nullptr)
{
	const char* text = ryGetLastError(code);
	return text ? text : "";
}

//! The engine running at 64 x 64 on the renderers start-up made, the log quiet, no message
//! boxes, the camera in mode 0, no error pending, and the red cube written as "cube".
class RunningEngineFixture : public SystemFixture
{
protected:
	void SetUp() override
	{
		SystemFixture::SetUp();
		cube = data.write("cube.x", RedCubeX);
		beforeStart();
		params.width = 64;
		params.height = 64;
		ASSERT_EQ(0, setup()) << lastError();
		ASSERT_NE(nullptr, getActiveRenderer()) << "start-up made no renderer";
		rySetLogLevel(RY_LOG_NONE);
		ryDisableErrorBoxes();
		rySetCameraMode(0);
		ryClearLastError();
	}

	//! Files the engine must find from its start on: written before rySetup.
	virtual void beforeStart() {}

	//! One frame presented, then the screen's 0xRRGGBB pixels.
	std::vector<irr::u32> frame()
	{
		ryGetEngineContext()->device->run(); // the device's clock moves on, as in the run loops
		syncFrame();
		std::vector<irr::u32> pixels = presentedPixels();
		EXPECT_FALSE(pixels.empty()) << "no screenshot";
		return pixels;
	}
	//! The pixel at (x, y) of a 64 x 64 frame; 0xDEADBEEF outside it or for another size.
	static irr::u32 at(const std::vector<irr::u32>& pixels, int x, int y)
	{
		return pixels.size() == 64u * 64u && x >= 0 && y >= 0 && x < 64 && y < 64 ? pixels[size_t(y) * 64 + size_t(x)]
		                                                                         : 0xDEADBEEF;
	}

	std::string cube;
};

#endif
