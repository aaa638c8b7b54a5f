// The player over the engine on lavapipe, headless: the setup file starts the engine with its
// values, and a demo captured at a fixed rate writes one image per frame, the same each time.
#include "SystemTestSupport.h"

#include "RyDemo.h"
#include "RySetupFile.h"
#include "RySystem.h"

#include <IImage.h>
#include <IVideoDriver.h>

#include <fstream>
#include <iterator>

namespace
{

std::string readAll(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlayerEngineTest : public SystemFixture
{
protected:
	void startFromSetupFile(const char* display)
	{
		data.write("ryno-setup.ini", std::string("[Setup]\ndisplay = ") + display +
		                                 "\nwindowed = 1\nlightprepass = 0\nantialias = 0\nvsync = 0\n");
		ASSERT_EQ(ryReadSetupFile("ryno-setup.ini", dataFolder.c_str(), &overrides, false), 0) << ryGetSetupError();
	}
	SRyScreenMode overrides;
};

} // namespace

TEST_F(PlayerEngineTest, SetupFileAndOverridesStartTheEngine)
{
	overrides.width = 80;
	startFromSetupFile("96 64 32");
	const SRyEngineContext* context = ryGetEngineContext();
	EXPECT_EQ(context->width, 80);
	EXPECT_EQ(context->height, 64);
	EXPECT_EQ(context->bitsPerPixel, 32);
	EXPECT_EQ(context->lightPrePass, 0);
	EXPECT_EQ(context->antialias, 0);
	EXPECT_TRUE(ryIsSetup());
	EXPECT_EQ(ryTermPlayer(), 0);
	EXPECT_FALSE(ryIsSetup());
}

TEST_F(PlayerEngineTest, CaptureWritesEveryFrameOnceAndRepeats)
{
	startFromSetupFile("64 64 32");
	data.write("cap.demo.ini", "[a part]\ntime=0\n[b part]\ntime=500\n[end part]\ntime=1000\n");
	const std::string demo = dataFolder + "cap.demo.ini";
	for (const char* folder : {"first", "second"})
	{
		std::filesystem::create_directory(data.path / folder);
		const std::string base = (data.path / folder / "f.png").string();
		testing::internal::CaptureStdout();
		const int result = ryPlayDemoCapture(demo.c_str(), -1, base.c_str(), 10.0f);
		const std::string log = testing::internal::GetCapturedStdout();
		ASSERT_EQ(result, 0) << log;
		EXPECT_NE(log.find("Start capturing: basename='"), std::string::npos) << log;
	}
	// 1000 ms at 10 frames per second: frames 0 to 9; the frame that ends the demo is not saved.
	for (int d = 0; d < 10; ++d)
	{
		char name[32];
		std::snprintf(name, sizeof(name), "f_%06d.png", d);
		const std::string first = readAll(data.path / "first" / name);
		ASSERT_FALSE(first.empty()) << name;
		EXPECT_EQ(first, readAll(data.path / "second" / name)) << name;
	}
	EXPECT_FALSE(std::filesystem::exists(data.path / "first" / "f_000010.png"));

	// Before any scene the frame is the backdrop colour 0.
	irr::video::IImage* image =
		ryGetEngineContext()->driver->createImageFromFile((data.path / "first" / "f_000003.png").string().c_str());
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->getDimension().Width, 64u);
	EXPECT_EQ(image->getPixel(32, 32).color & 0x00FFFFFFu, 0u);
	image->drop();
	EXPECT_EQ(ryTermPlayer(), 0);
}
