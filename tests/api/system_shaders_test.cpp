// What start-up does with the engine's shader and cache files: the hot-reload callback recompiles
// a changed file named the Windows way, and with an archive mounted nothing is written beside it
// and shader changes are ignored.
#include "SystemTestSupport.h"

#include "IRyGPUProgrammingServices.h"
#include "IRyManager.h"
#include "RyShaderFolders.h"
#include "zip_fixture.h"

#include <EShaderTypes.h>
#include <IImage.h>
#include <IVideoDriver.h>
#include <S3DVertex.h>

#include <algorithm>
#include <fstream>

using namespace irr;
using namespace irr::video;

namespace
{
// Pass-through vertex shader: the quad's corners are given directly in clip space, so positions
// from -1 to 1 cover the whole screen.
const char* const VertexShader = R"(
float4 vsMain(float3 position : POSITION) : SV_Position
{
	return float4(position, 1.0);
}
)";
// Builds a pixel shader that returns one constant colour given as four comma-separated components;
// for example, "1, 0, 0, 1" is read back as SColor(255, 255, 0, 0).
std::string pixelShader(const char* colour)
{
	return std::string("float4 psMain(float4 position : SV_Position) : SV_Target\n{\n\treturn float4(") + colour +
	       ");\n}\n";
}

// Builds a shader material from two files in the data folder, draws a full-screen quad with it,
// and feeds file names to the change callback while capturing what it prints.
class SystemShadersTest : public SystemFixture
{
protected:
	//! A material of the two files below the data folder.
	s32 material()
	{
		IRyGPUProgrammingServices* services = ryGetManager()->getGPUProgrammingServices();
		return services->getShaderMaterial((dataFolder + "hot/vs.hlsl").c_str(), "vsMain", EVST_VS_5_0,
			(dataFolder + "hot/ps.hlsl").c_str(), "psMain", EPST_PS_5_0, nullptr, EMT_SOLID, 0, nullptr, nullptr,
			nullptr);
	}
	//! The centre pixel of a frame that covers the screen with the material.
	SColor draw(s32 type)
	{
		IVideoDriver* driver = ryGetEngineContext()->driver;
		EXPECT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
		SMaterial m;
		m.MaterialType = E_MATERIAL_TYPE(type);
		m.BackfaceCulling = false;
		// With the depth test off and no culling, the quad's winding and depth cannot hide it.
		m.ZBuffer = ECFN_DISABLED;
		driver->setMaterial(m);
		// The two triangles 0-1-2 and 0-2-3 share a diagonal and together fill the screen, so the
		// centre pixel always lies on the quad.
		const S3DVertex vertices[4] = { S3DVertex(-1, -1, 0.5f, 0, 0, 1, SColor(~0u), 0, 0),
			S3DVertex(1, -1, 0.5f, 0, 0, 1, SColor(~0u), 1, 0), S3DVertex(1, 1, 0.5f, 0, 0, 1, SColor(~0u), 1, 1),
			S3DVertex(-1, 1, 0.5f, 0, 0, 1, SColor(~0u), 0, 1) };
		const u16 indices[6] = { 0, 1, 2, 0, 2, 3 };
		driver->drawVertexPrimitiveList(vertices, 4, indices, 2, EVT_STANDARD, scene::EPT_TRIANGLES, EIT_16BIT);
		EXPECT_TRUE(driver->endScene());
		IImage* shot = driver->createScreenShot();
		// Without a screenshot this returns a transparent black, which fails the colour checks
		// rather than crashing.
		if (!shot)
			return SColor(0);
		const SColor centre = shot->getPixel(shot->getDimension().Width / 2, shot->getDimension().Height / 2);
		shot->drop();
		return centre;
	}
	//! What the callback logs for one changed file.
	static std::string reportChange(const std::string& name)
	{
		const char* names[1] = { name.c_str() };
		// The callback's progress lines go to stdout, so capturing stdout is how the log is
		// collected.
		testing::internal::CaptureStdout();
		ryOnShaderFilesChanged(1, names);
		return testing::internal::GetCapturedStdout();
	}
};

std::string fileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(SystemShadersTest, AChangedFileNamedWithBackslashesIsRecompiledAndDrawn)
{
	data.write("hot/vs.hlsl", VertexShader);
	data.write("hot/ps.hlsl", pixelShader("1, 0, 0, 1"));
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	const s32 type = material();
	ASSERT_GE(type, 24);
	EXPECT_EQ(SColor(255, 255, 0, 0), draw(type));

	data.write("hot/ps.hlsl", pixelShader("0, 1, 0, 1"));
	std::string windowsName = dataFolder + "hot/ps.hlsl";
	// Replacement starts at the folder's trailing slash, so only that slash and the rest become
	// backslashes; for example, "/tmp/d/hot/ps.hlsl" becomes "/tmp/d\hot\ps.hlsl".
	std::replace(windowsName.begin() + dataFolder.size() - 1, windowsName.end(), '/', '\\');
	const std::string log = reportChange(windowsName);
	// The expected first line uses forward slashes, so the callback must report the name in that
	// form.
	const std::string expected[] = { "detected file change " + dataFolder + "hot/ps.hlsl", "updating shaders...",
		"updating shaders done" };
	// Each search starts where the previous line was found, so the lines must appear in this
	// order.
	size_t at = 0;
	for (const std::string& line : expected)
	{
		at = log.find(line, at);
		ASSERT_NE(std::string::npos, at) << "missing, or out of order: " << line << "\n" << log;
	}
	// The same material type now draws green, so the recompiled shader replaced the old one under
	// the existing ID.
	EXPECT_EQ(SColor(255, 0, 255, 0), draw(type));
}

TEST_F(SystemShadersTest, WithAnArchiveMountedNothingIsWrittenAndChangesAreIgnored)
{
	ZipEntries entries;
	for (const char* name : { "cubemaptolatlong.hlsl", "ReflectionMapFilter.hlsl", "UVWrite.hlsl",
		     "RenderProbesCopy.hlsl", "Harmonics.hlsl", "RyUtilityQuad.fxh" })
		entries.push_back({ std::string("shaders/") + name, fileBytes(std::string(RYNO_ASSETS "/shaders/") + name) });
	// The noise volume texture goes into the archive as well, because start-up loads it.
	entries.push_back({ "textures/NoiseVolume.dds", noiseVolumeDds(8) });
	const std::string archive = data.str() + "-demo.zip";
	ASSERT_TRUE(writeZip(archive, entries));
	// Nothing of the plain folder may serve the start.
	std::filesystem::remove(data.path / "shaders");
	std::filesystem::remove_all(data.path / "textures");
	ASSERT_EQ(0, rySetFilesystem(RY_FILESYSTEM_ARCHIVE_FILE, archive.c_str(), 0));

	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	EXPECT_EQ(1u, ryShaderCacheFlags()) << "read only";
	EXPECT_TRUE(std::filesystem::is_empty(data.path / "shadersCache")) << "no compiled shader is cached";
	EXPECT_FALSE(std::filesystem::exists(data.path / "curlNoise3D.cache"));
	// An empty log shows the callback ignored the change while the archive was mounted.
	EXPECT_EQ("", reportChange(dataFolder + "shaders\\Harmonics.hlsl"));

	// The next engine's device gets the archive again: nothing else holds the engine's files.
	ryTerm();
	ASSERT_EQ(0, setup()) << ryGetLastError(nullptr);
	ryTerm();
	testing::internal::CaptureStdout();
	// Switching back to plain mode prints to stdout, so the output is captured and discarded; this
	// also leaves later tests with the plain file system.
	rySetFilesystem(RY_FILESYSTEM_PLAIN, nullptr, 0);
	testing::internal::GetCapturedStdout();
	std::filesystem::remove(archive);
}
