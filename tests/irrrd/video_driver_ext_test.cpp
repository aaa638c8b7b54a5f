// The engine layer's video-driver extension on the engine's own driver (lavapipe): the feature
// answers, the depth-bias line, scenes begun without clearing and ended without presenting,
// and the null answers on a device whose driver is another class.
#include "CRyRdVideoDriverExt.h"
#include "DriverTestSupport.h"
#include "RyLog.h"

#include <CIrrDeviceNull.h>
#include <IImage.h>
#include <irrlicht.h>

using namespace irr;
using namespace irr::video;

namespace
{
class VideoDriverExtTest : public DriverFixture
{
protected:
	VideoDriverExtTest() : DriverFixture(64) {}

	void SetUp() override
	{
		DriverFixture::SetUp();
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2d<u32>(64, 64);
		device = createDeviceNull(params);
		ASSERT_NE(device, nullptr);
		// The device takes a reference of its own; the fixture keeps its one.
		driver->grab();
		ASSERT_TRUE(device->setExternalVideoDriver(driver));
	}
	void TearDown() override
	{
		if (device)
			device->drop();
		DriverFixture::TearDown();
	}

	u32 firstPixel()
	{
		IImage* image = driver->createScreenShot();
		if (!image)
			return 0;
		const u32 pixel = image->getPixel(5, 5).color;
		image->drop();
		return pixel;
	}

	CIrrDeviceNull* device = nullptr;
};
} // namespace

TEST_F(VideoDriverExtTest, FeaturesZeroToSixWithoutAskingTheDriver)
{
	CRyRdVideoDriverExt ext(device);
	ASSERT_EQ(ext.getDriver(), driver);
	for (u32 feature = 0; feature <= 6; ++feature)
		EXPECT_TRUE(ext.supportsFeature(feature)) << feature;
	EXPECT_FALSE(ext.supportsFeature(7));
	EXPECT_FALSE(ext.supportsFeature(0xFFFFFFFFu));
}

TEST_F(VideoDriverExtTest, DepthBiasOnlyLogsItsLineThroughTheEngineLog)
{
	CLogger* engineLogger = new CLogger(&log);
	engineLogger->setLogLevel(ELL_INFORMATION);
	ILogger* saved = ryEngineLogger;
	ryEngineLogger = engineLogger;
	log.texts.clear();
	CRyRdVideoDriverExt ext(device);
	ext.setDepthBias(1.0f, 2.0f);
	ryEngineLogger = saved;
	engineLogger->drop();
	ASSERT_EQ(log.texts.size(), 1u);
	EXPECT_EQ(log.texts[0], "CRyRdVideoDriverExt::setDepthBias not available for this video driver");
	EXPECT_EQ(driver->getDrawCallState().raster.depthBias, 0);
}

TEST_F(VideoDriverExtTest, SceneEndedWithoutPresentKeepsItsBackBuffer)
{
	CRyRdVideoDriverExt ext(device);
	// Every back buffer blue first, so a frame that moved on to another buffer shows blue.
	for (int frame = 0; frame < 4; ++frame)
	{
		ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 0, 0, 255)));
		ASSERT_TRUE(driver->endScene());
	}
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 255, 0, 0)));
	ASSERT_TRUE(ext.endSceneNoPresent());
	EXPECT_EQ(firstPixel(), 0xFFFF0000u);

	// Begun through the extension: nothing is cleared, the same buffer is drawn again.
	ASSERT_TRUE(ext.beginScene());
	EXPECT_FALSE(ext.beginScene());
	ASSERT_TRUE(ext.endScene(true));
	EXPECT_EQ(firstPixel(), 0xFFFF0000u);
	EXPECT_FALSE(ext.endSceneNoPresent());
}

TEST_F(VideoDriverExtTest, ShaderOperationsReachTheDriver)
{
	CRyRdVideoDriverExt ext(device);
	SRdShaderBlob vertex;
	SRdShaderBlob pixel;
	core::stringc error;
	ASSERT_TRUE(ext.compileVertexShader("float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }",
		"main", EVST_VS_5_0, nullptr, nullptr, &vertex, &error)) << error.c_str();
	ASSERT_TRUE(ext.compilePixelShader("cbuffer C { float4 tint; }; float4 main() : SV_Target { return tint; }",
		"main", EPST_PS_5_0, nullptr, nullptr, &pixel, &error)) << error.c_str();
	const s32 type = ext.addShaderMaterial(vertex.getCode(), vertex.getSize(), pixel.getCode(), pixel.getSize(), nullptr,
		0, scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, nullptr, EMT_SOLID, 0);
	ASSERT_EQ(type, 24);
	u32 index = 99;
	s32 size = 0;
	EXPECT_TRUE(ext.getPixelShaderConstantInfo(type, "tint", &index, &size));
	EXPECT_EQ(index, 0u);
	EXPECT_EQ(size, 4);
	EXPECT_FALSE(ext.getVertexShaderConstantInfo(type, "tint", &index, &size));
	EXPECT_TRUE(ext.printShaderConstants(type));
	EXPECT_TRUE(ext.updateShaderMaterial(type, vertex.getCode(), vertex.getSize(), pixel.getCode(), pixel.getSize(),
		nullptr, 0));
}

TEST_F(VideoDriverExtTest, AnotherDriverClassGetsTheNullAnswers)
{
	IrrlichtDevice* stock = createDevice(EDT_NULL, core::dimension2d<u32>(16, 16));
	ASSERT_NE(stock, nullptr);
	{
		// The library's null driver reports the same driver type as the engine's own.
		ASSERT_EQ(stock->getVideoDriver()->getDriverType(), driver->getDriverType());
		CRyRdVideoDriverExt ext(stock);
		EXPECT_EQ(ext.getDriver(), nullptr);
		for (u32 feature = 0; feature <= 7; ++feature)
			EXPECT_FALSE(ext.supportsFeature(feature)) << feature;
		const u32 word = 0x07230203;
		EXPECT_EQ(ext.addShaderMaterial(&word, 4, &word, 4, nullptr, 0, scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP,
			0, nullptr, 0, 0), -1);
		u32 index = 5;
		s32 size = 6;
		s32 slot = 7;
		EXPECT_FALSE(ext.getPixelShaderConstantInfo(24, "a", &index, &size));
		EXPECT_FALSE(ext.getVertexShaderTextureSlot(24, "a", &slot));
		EXPECT_EQ(index, 5u);
		EXPECT_EQ(size, 6);
		EXPECT_EQ(slot, 7);
		EXPECT_FALSE(ext.beginScene());
		EXPECT_EQ(ext.lockTexture(nullptr, ETLM_READ_ONLY, 0, nullptr), nullptr);
		EXPECT_EQ(ext.getTextureMipLevelCount(nullptr), 0u);
		EXPECT_EQ(stock->getVideoDriver()->getMaterialRendererCount(), 24u);
	}
	stock->drop();
}
