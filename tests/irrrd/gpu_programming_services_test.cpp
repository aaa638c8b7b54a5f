// The GPU programming services on the engine's driver (lavapipe): HLSL files compiled by the
// driver's compiler through the extension, reused from the disk cache by a later run, compiled
// again when an include is newer, and replaced in place by updateShaders while the material
// keeps drawing, with the new code on screen.
#include "CRyGPUProgrammingServices.h"
#include "CRyRdVideoDriverExt.h"
#include "DriverTestSupport.h"
#include "RyLog.h"

#include <CIrrDeviceNull.h>
#include <IImage.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace irr;
using namespace irr::video;
namespace fs = std::filesystem;

namespace
{
// Vertex stage shared by every material in these tests: it passes the position through with w = 1,
// so the quads' clip-space corners land on screen as given.
const char* const VertexShader = R"(
struct VSOut
{
	float4 Position : SV_Position;
};
VSOut vsMain(float3 position : POSITION)
{
	VSOut output;
	output.Position = float4(position, 1.0);
	return output;
}
)";
// Pixel stage whose colour comes only from colour.h, so rewriting that include (Red, then Green)
// is the one change that alters what this shader draws.
const char* const IncludingPixelShader = R"(
#include "colour.h"
float4 psMain(float4 position : SV_Position) : SV_Target
{
	return shaderColour();
}
)";
// Pixel stage with no include: no change to colour.h may make it compile again or change its blue.
const char* const BluePixelShader = R"(
float4 psMain(float4 position : SV_Position) : SV_Target
{
	return float4(0, 0, 1, 1);
}
)";
// The two bodies written to shaders/colour.h: Red at SetUp, Green when a test changes the include.
const char* const Red = "float4 shaderColour() { return float4(1, 0, 0, 1); }\n";
const char* const Green = "float4 shaderColour() { return float4(0, 1, 0, 1); }\n";

class ServicesGpuTest : public DriverFixture
{
protected:
	ServicesGpuTest() : DriverFixture(64) {}

	void SetUp() override
	{
		DriverFixture::SetUp();
		// mkdtemp replaces the X's in place and creates the folder, so each test gets its own
		// empty cache and shader tree.
		char pattern[] = "/tmp/ryno-gpu-services-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		folder = pattern;
		// Saved so TearDown can step back out of the folder before removing it.
		previousCwd = fs::current_path();
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2d<u32>(64, 64);
		device = createDeviceNull(params);
		ASSERT_NE(device, nullptr);
		driver->grab();
		ASSERT_TRUE(device->setExternalVideoDriver(driver));
		// engineLog records the engine's log texts at debug level; compiled() and the error checks
		// read them.
		device->setEventReceiver(&engineLog);
		device->getLogger()->setLogLevel(ELL_DEBUG);
		ryAttachEngineLogger(device);
		// From here on, the relative names "cache" and "shaders/..." resolve inside the temporary
		// folder.
		ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(folder.c_str()));
		fs::create_directories(folder / "cache");
		write("shaders/vs.hlsl", VertexShader);
		write("shaders/colour_ps.hlsl", IncludingPixelShader);
		write("shaders/blue_ps.hlsl", BluePixelShader);
		write("shaders/colour.h", Red);
		// Built only after the device holds the driver; startRun hands this extension to every
		// services object.
		ext.reset(new CRyRdVideoDriverExt(device));
	}
	void TearDown() override
	{
		// Torn down in reverse: services was made over ext.get() and both over the device, so each
		// goes before what it uses.
		services.reset();
		ext.reset();
		if (device)
		{
			ryClearEngineLogger(device->getLogger());
			device->drop();
		}
		fs::current_path(previousCwd);
		std::error_code ignored;
		fs::remove_all(folder, ignored);
		DriverFixture::TearDown();
	}

	void write(const std::string& name, const std::string& text)
	{
		fs::create_directories((folder / name).parent_path());
		// Truncating, so rewriting colour.h replaces its text instead of appending to it.
		std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << text;
	}
	//! A new run: new services over the same cache folder, the compile count from zero.
	void startRun()
	{
		services.reset(new CRyGPUProgrammingServices(device, ext.get()));
		// Read, check dates and write: a later run loads cached code unless a source or include is
		// newer than it, and whatever is compiled is written back.
		services->setShaderCache("cache", ERSCF_READ | ERSCF_CHECK_DATES | ERSCF_WRITE);
		// Cleared so compiled() lists only this run's compiles.
		engineLog.texts.clear();
	}
	s32 material(const char* pixelFile, core::stringc* error = nullptr)
	{
		// The vertex file and entry are fixed and the pixel entry is always psMain; the returned
		// material type is what draw() sets on its quads.
		return services->getShaderMaterial("shaders/vs.hlsl", "vsMain", EVST_VS_5_0, pixelFile, "psMain", EPST_PS_5_0,
			nullptr, EMT_SOLID, 0, nullptr, nullptr, error);
	}
	//! The files the compiler was run on since the run began, as the log names them.
	std::vector<std::string> compiled() const
	{
		std::vector<std::string> files;
		// Each compile is logged as this prefix followed by the file name, so the rest of the text
		// is the file.
		const std::string prefix = "RyGPU: compile shader ";
		for (const std::string& text : engineLog.texts)
			if (text.compare(0, prefix.size(), prefix) == 0)
				files.push_back(text.substr(prefix.size()));
		return files;
	}
	//! Draws the left half with one material and the right half with the other; the colours
	//! of the two halves.
	std::pair<SColor, SColor> draw(s32 left, s32 right)
	{
		// Cleared to black, so a half that no quad covered reads back black and fails the colour
		// checks.
		EXPECT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
		quad(left, -1, 0);
		quad(right, 0, 1);
		EXPECT_TRUE(driver->endScene());
		IImage* image = driver->createScreenShot();
		if (!image)
			return {};
		// In the 64 × 64 shot, (16, 32) is the middle of the left half and (48, 32) the middle of
		// the right.
		const std::pair<SColor, SColor> colours(image->getPixel(16, 32), image->getPixel(48, 32));
		image->drop();
		return colours;
	}
	void quad(s32 type, f32 x0, f32 x1)
	{
		SMaterial material;
		material.MaterialType = E_MATERIAL_TYPE(type);
		// Culling off so the winding of the two triangles does not matter; depth off so the second
		// quad is never rejected because of the first.
		material.BackfaceCulling = false;
		material.ZBuffer = ECFN_DISABLED;
		driver->setMaterial(material);
		// Clip-space corners from (x0, -1) to (x1, 1) at depth 0.5: x0 = -1, x1 = 0 fills the left
		// half, and 0 to 1 fills the right.
		const S3DVertex vertices[4] = { S3DVertex(x0, -1, 0.5f, 0, 0, 1, SColor(~0u), 0, 0),
			S3DVertex(x1, -1, 0.5f, 0, 0, 1, SColor(~0u), 1, 0), S3DVertex(x1, 1, 0.5f, 0, 0, 1, SColor(~0u), 1, 1),
			S3DVertex(x0, 1, 0.5f, 0, 0, 1, SColor(~0u), 0, 1) };
		// Two triangles, 0-1-2 and 0-2-3, over the four corners.
		const u16 indices[6] = { 0, 1, 2, 0, 2, 3 };
		driver->drawVertexPrimitiveList(vertices, 4, indices, 2, EVT_STANDARD, scene::EPT_TRIANGLES, EIT_16BIT);
	}

	fs::path folder;
	fs::path previousCwd;
	CIrrDeviceNull* device = nullptr;
	LogRecorder engineLog;
	std::unique_ptr<CRyRdVideoDriverExt> ext;
	std::unique_ptr<CRyGPUProgrammingServices> services;
};

// Opaque colours, in alpha-red-green-blue order, as the three pixel shaders write them.
const SColor RedColour(255, 255, 0, 0);
const SColor GreenColour(255, 0, 255, 0);
const SColor BlueColour(255, 0, 0, 255);
} // namespace

TEST_F(ServicesGpuTest, ALaterRunDrawsFromTheCacheUntilAnIncludeIsNewer)
{
	startRun();
	s32 colour = material("shaders/colour_ps.hlsl");
	s32 blue = material("shaders/blue_ps.hlsl");
	ASSERT_GE(colour, 24);
	ASSERT_GE(blue, 24);
	// The vertex file is compiled once, though both materials use it.
	EXPECT_EQ(compiled(), (std::vector<std::string>{ "shaders/vs.hlsl", "shaders/colour_ps.hlsl", "shaders/blue_ps.hlsl" }));
	EXPECT_EQ(draw(colour, blue), std::make_pair(RedColour, BlueColour));

	startRun();
	colour = material("shaders/colour_ps.hlsl");
	blue = material("shaders/blue_ps.hlsl");
	ASSERT_GE(colour, 24);
	ASSERT_GE(blue, 24);
	EXPECT_EQ(compiled(), std::vector<std::string>{}) << "every shader came from the cache";
	EXPECT_EQ(draw(colour, blue), std::make_pair(RedColour, BlueColour));

	// The include changes and is newer than the cached code: only the shader using it compiles.
	write("shaders/colour.h", Green);
	// Five seconds ahead, so the include is surely newer than the cached code written moments
	// before, whatever the resolution of file times.
	fs::last_write_time(folder / "shaders/colour.h", fs::file_time_type::clock::now() + std::chrono::seconds(5));
	startRun();
	colour = material("shaders/colour_ps.hlsl");
	blue = material("shaders/blue_ps.hlsl");
	ASSERT_GE(colour, 24);
	ASSERT_GE(blue, 24);
	// The vertex shader and the blue shader still load from the cache; only the shader including
	// colour.h is compiled.
	EXPECT_EQ(compiled(), std::vector<std::string>{ "shaders/colour_ps.hlsl" });
	EXPECT_EQ(draw(colour, blue), std::make_pair(GreenColour, BlueColour));
}

TEST_F(ServicesGpuTest, UpdateShadersDrawsWithTheRecompiledCode)
{
	startRun();
	const s32 colour = material("shaders/colour_ps.hlsl");
	const s32 blue = material("shaders/blue_ps.hlsl");
	ASSERT_GE(colour, 24);
	ASSERT_GE(blue, 24);
	EXPECT_EQ(draw(colour, blue), std::make_pair(RedColour, BlueColour));

	// Named as a folder watch names it: absolute, with its own spelling.
	write("shaders/colour.h", Green);
	core::array<io::path> changed;
	// Matching must see through the absolute prefix, the "./" and the different letter case to
	// reach shaders/colour.h.
	changed.push_back((folder.string() + "/shaders/./Colour.H").c_str());
	core::array<s32> updated;
	core::stringc error;
	ASSERT_TRUE(services->updateShaders(changed, updated, nullptr, &error));
	EXPECT_EQ(error, core::stringc(""));
	ASSERT_EQ(updated.size(), 1u);
	// Only the material whose pixel shader includes colour.h is rebuilt; blue is left alone.
	EXPECT_EQ(updated[0], colour);
	EXPECT_EQ(draw(colour, blue), std::make_pair(GreenColour, BlueColour));

	// New source that does not compile: the material keeps drawing with its last good code.
	write("shaders/colour.h", "float4 shaderColour() { return float4(0, 0, 0, 1) }\n");
	// updateShaders still returns true when a compile fails; updated comes back empty and the
	// reason goes into error.
	ASSERT_TRUE(services->updateShaders(changed, updated, nullptr, &error));
	EXPECT_EQ(updated.size(), 0u);
	EXPECT_EQ(error.find("Failed to compile shaders/colour_ps.hlsl\nFailed to Compile Pixel shader shaders/colour_ps.hlsl\n"), 0)
		<< error.c_str();
	engineLog.texts.clear();
	// With no error string, the same failure text goes to the engine log with the RyGPU prefix.
	ASSERT_TRUE(services->updateShaders(changed, updated, nullptr, nullptr));
	bool logged = false;
	for (const std::string& text : engineLog.texts)
		logged |= text.find("RyGPU: Failed to Compile Pixel shader shaders/colour_ps.hlsl\n") == 0;
	EXPECT_TRUE(logged);
	EXPECT_EQ(draw(colour, blue), std::make_pair(GreenColour, BlueColour));
}

TEST_F(ServicesGpuTest, LookUpsAnswerFromTheDriversReflection)
{
	write("shaders/tint_ps.hlsl", R"(
cbuffer Material : register(b0)
{
	float4 g_first;
	float4x4 g_matrix;
};
Texture2D g_texture : register(t2);
SamplerState g_sampler : register(s2);
float4 psMain(float4 position : SV_Position) : SV_Target
{
	return g_texture.Sample(g_sampler, position.xy) * mul(g_first, g_matrix);
}
)");
	startRun();
	const s32 type = material("shaders/tint_ps.hlsl");
	ASSERT_GE(type, 24);
	// Started at -5 so the index check shows that the call wrote a value.
	s32 index = -5, size = -5, slot = -5;
	ASSERT_TRUE(services->getPixelShaderConstantInfo(type, "g_matrix", &index, &size));
	// 16 for the float4x4: four rows of four.
	EXPECT_EQ(size, 16);
	EXPECT_GT(index, -1);
	EXPECT_FALSE(services->getPixelShaderConstantInfo(type, "g_missing", &index, &size));
	// The vertex shader declares no g_matrix, so the vertex-stage lookup fails for the same
	// material.
	EXPECT_FALSE(services->getVertexShaderConstantInfo(type, "g_matrix", &index, &size));
	ASSERT_TRUE(services->getPixelShaderTextureSlot(type, "g_texture", &slot));
	// The slot follows register(t2) in the source.
	EXPECT_EQ(slot, 2);
	EXPECT_FALSE(services->getVertexShaderTextureSlot(type, "g_texture", &slot));
	EXPECT_TRUE(services->printShaderConstants(type));
}
