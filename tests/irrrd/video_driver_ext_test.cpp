// The engine layer's video-driver extension on the engine's own driver (lavapipe): the feature
// answers, the depth-bias line, scenes begun without clearing and ended without presenting,
// separate alpha blending and the stencil drawn into texture targets and read back, and the
// null answers on a device whose driver is another class.
#include "CRyRdVideoDriverExt.h"
#include "DriverTestSupport.h"
#include "RyLog.h"

#include <CIrrDeviceNull.h>
#include <IImage.h>
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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

	//! A draw target of the given size, made through the extension (a 2-D texture, one sample).
	ITexture* addTarget(CRyRdVideoDriverExt& ext, u32 width, u32 height)
	{
		return ext.addRenderTargetTexture(core::dimension2du(width, height), "target", ECF_A8R8G8B8, 0, 1);
	}

	//! The texture's pixels as 0xAARRGGBB words, read through the extension's lock.
	std::vector<u32> readBack(CRyRdVideoDriverExt& ext, ITexture* texture)
	{
		SRdTextureLockInfo info;
		SRdTextureLock* lock = ext.lockTexture(texture, ETLM_READ_ONLY, 0, &info);
		if (!lock)
			return {};
		std::vector<u32> pixels(info.width * info.height);
		for (u32 y = 0; y < info.height; ++y)
			std::memcpy(&pixels[y * info.width], static_cast<const u8*>(info.data) + y * info.rowPitch, info.width * 4);
		ext.unlockTexture(lock);
		return pixels;
	}

	//! A material drawn with identity transforms and no depth test: positions are clip space
	//! and every draw lands whatever was drawn before.
	SMaterial flat(E_MATERIAL_TYPE type)
	{
		SMaterial material;
		material.MaterialType = type;
		material.Lighting = false;
		material.ZBuffer = ECFN_DISABLED;
		material.ZWriteEnable = false;
		material.BackfaceCulling = false;
		driver->setTransform(ETS_WORLD, core::IdentityMatrix);
		driver->setTransform(ETS_VIEW, core::IdentityMatrix);
		driver->setTransform(ETS_PROJECTION, core::IdentityMatrix);
		return material;
	}

	//! A 3-D quad over the pixels [x0, x1) × [y0, y1) of a target of the given size.
	void drawQuad(u32 width, u32 height, s32 x0, s32 y0, s32 x1, s32 y1, SColor colour)
	{
		const f32 left = 2.0f * x0 / width - 1, right = 2.0f * x1 / width - 1;
		const f32 top = 1 - 2.0f * y0 / height, bottom = 1 - 2.0f * y1 / height;
		const S3DVertex corners[4] = { S3DVertex(left, bottom, 0.5f, 0, 0, -1, colour, 0, 0),
			S3DVertex(left, top, 0.5f, 0, 0, -1, colour, 0, 0), S3DVertex(right, top, 0.5f, 0, 0, -1, colour, 0, 0),
			S3DVertex(right, bottom, 0.5f, 0, 0, -1, colour, 0, 0) };
		const u16 indices[6] = { 0, 1, 2, 0, 2, 3 };
		driver->drawVertexPrimitiveList(corners, 4, indices, 2, EVT_STANDARD, scene::EPT_TRIANGLES, EIT_16BIT);
	}

	CIrrDeviceNull* device = nullptr;
};

std::string hex(u32 colour)
{
	char text[16];
	std::snprintf(text, sizeof(text), "0x%08X", colour);
	return text;
}

//! Each byte of two 0xAARRGGBB words within one step of rounding.
::testing::AssertionResult nearColour(u32 actual, u32 expected)
{
	for (u32 shift = 0; shift < 32; shift += 8)
		if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 1)
			return ::testing::AssertionFailure() << hex(actual) << " is not " << hex(expected);
	return ::testing::AssertionSuccess();
}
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

TEST_F(VideoDriverExtTest, SeparateAlphaBlendGivesAlphaItsOwnOperationAndFactors)
{
	// Every column: a vertex-alpha quad (red at alpha 128) over a target cleared to blue at
	// alpha 64. The colour always blends source alpha over the target: red 128, blue 127. The
	// alpha channel blends as the extension was last told before the column's draw.
	struct Case
	{
		const char* what;
		std::function<void(CRyRdVideoDriverExt&)> set;
		u32 alpha;
	};
	const std::vector<Case> cases = {
		// Set before the first 3-D draw: entering 3-D mode resets the states but keeps these.
		{ "add, one, zero: the source alpha",
			[](CRyRdVideoDriverExt& e) {
				e.enableSeparateAlphaBlend(true);
				e.setSeparateAlphaBlend(EBO_ADD, EBF_ONE, EBF_ZERO);
			},
			128 },
		{ "off: alpha follows the colour factors, 128 * 128/255 + 64 * 127/255",
			[](CRyRdVideoDriverExt& e) { e.enableSeparateAlphaBlend(false); }, 96 },
		{ "on again with add, zero, one: the target keeps its alpha",
			[](CRyRdVideoDriverExt& e) {
				e.enableSeparateAlphaBlend(true);
				e.setSeparateAlphaBlend(EBO_ADD, EBF_ZERO, EBF_ONE);
			},
			64 },
		{ "add, one, one", [](CRyRdVideoDriverExt& e) { e.setSeparateAlphaBlend(EBO_ADD, EBF_ONE, EBF_ONE); }, 192 },
		{ "the source factor alone: 128 * (1 - 64/255) + 64",
			[](CRyRdVideoDriverExt& e) { e.setSeparateAlphaBlendSrc(EBF_ONE_MINUS_DST_ALPHA); }, 160 },
		{ "max ignores the factors", [](CRyRdVideoDriverExt& e) { e.setSeparateAlphaBlend(EBO_MAX, EBF_ZERO, EBF_ZERO); },
			128 },
		{ "reverse subtract: 64 - 128 clamps to 0",
			[](CRyRdVideoDriverExt& e) { e.setSeparateAlphaBlend(EBO_REVSUBTRACT, EBF_ONE, EBF_ONE); }, 0 },
		{ "the blend-factor colour's alpha 200: 128 * 200/255",
			[](CRyRdVideoDriverExt& e) {
				e.setSeparateAlphaBlend(EBO_ADD, EBF_BLEND_FACTOR_COLOR, EBF_ZERO);
				e.setSeparateAlphaBlendColor(SColor(200, 10, 20, 30));
			},
			100 },
		{ "the blend-factor colour's alpha 51: 128 * 51/255",
			[](CRyRdVideoDriverExt& e) { e.setSeparateAlphaBlendColor(SColor(51, 255, 255, 255)); }, 26 },
		{ "after 2-D drawing (the start material resets the states) and back in 3-D: still the same",
			[this](CRyRdVideoDriverExt&) {
				// White across the bottom band, past the right edge.
				driver->draw2DRectangle(SColor(255, 255, 255, 255), core::rect<s32>(0, 4, 64, 8));
				driver->setMaterial(flat(EMT_TRANSPARENT_VERTEX_ALPHA));
			},
			26 },
		{ "off again", [](CRyRdVideoDriverExt& e) { e.enableSeparateAlphaBlend(false); }, 96 },
	};
	// The quads cover the top four rows; the bottom ones are left to 2-D drawing.
	const u32 width = 4 * u32(cases.size()), height = 8;

	CRyRdVideoDriverExt ext(device);
	ITexture* target = addTarget(ext, width, height);
	ASSERT_NE(target, nullptr);
	ASSERT_TRUE(ext.beginScene());
	ASSERT_TRUE(driver->setRenderTarget(target, ECBF_COLOR | ECBF_DEPTH, SColor(64, 0, 0, 255)));
	driver->setMaterial(flat(EMT_TRANSPARENT_VERTEX_ALPHA));
	for (u32 i = 0; i < cases.size(); ++i)
	{
		cases[i].set(ext);
		drawQuad(width, height, s32(4 * i), 0, s32(4 * i + 4), 4, SColor(128, 255, 0, 0));
	}
	// Switched off, the blend-factor colour is zero again.
	for (float channel : driver->getDrawCallState().blendFactor)
		EXPECT_EQ(channel, 0.0f);
	ASSERT_TRUE(driver->setRenderTarget(nullptr, 0));
	ASSERT_TRUE(ext.endSceneNoPresent());

	const std::vector<u32> pixels = readBack(ext, target);
	ASSERT_EQ(pixels.size(), width * height);
	EXPECT_EQ(hex(pixels[6 * width + 1]), hex(0xFFFFFFFFu)) << "the 2-D rectangle";
	for (u32 i = 0; i < cases.size(); ++i)
		for (u32 y : { 0u, 3u })
			EXPECT_TRUE(nearColour(pixels[y * width + 4 * i + 1], cases[i].alpha << 24 | 0x800000u | 0x7Fu))
				<< cases[i].what;
}

TEST_F(VideoDriverExtTest, StencilMarksAShapeThatLaterDrawsTest)
{
	const u32 size = 32;
	const u32 black = 0xFF000000u, red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
	CRyRdVideoDriverExt ext(device);
	ITexture* target = addTarget(ext, size, size);
	ASSERT_NE(target, nullptr);
	ASSERT_TRUE(ext.beginScene());
	// The texture target's depth texture carries a stencil, cleared to 0 here.
	ASSERT_TRUE(driver->setRenderTarget(target, ECBF_COLOR | ECBF_DEPTH | ECBF_STENCIL, SColor(black)));
	driver->setMaterial(flat(EMT_SOLID));

	// Entering 3-D mode turns the stencil off: a test set before the first 3-D draw (of the
	// driver's life, or after 2-D drawing) is dropped, so this band draws although the stencil
	// is 0 there.
	ext.enableStencil(1);
	ext.setStencilFunc(ECFN_EQUAL);
	drawQuad(size, size, 0, 24, size, size, SColor(white));

	// Now in 3-D mode: the shape writes the reference value 1 wherever it draws ...
	ext.enableStencil(1);
	ext.setStencilFunc(ECFN_ALWAYS);
	ext.setStencilPassOp(3);
	drawQuad(size, size, 8, 4, 16, 20, SColor(red));
	// ... and a full-screen quad that passes only where the stencil equals 1 covers just it.
	ext.setStencilFunc(ECFN_EQUAL);
	ext.setStencilPassOp(1);
	drawQuad(size, size, 0, 0, size, size, SColor(blue));
	ASSERT_TRUE(driver->setRenderTarget(nullptr, 0));
	ASSERT_TRUE(ext.endSceneNoPresent());

	std::vector<u32> pixels = readBack(ext, target);
	ASSERT_EQ(pixels.size(), size * size);
	const auto at = [&](u32 x, u32 y) { return hex(pixels[y * size + x]); };
	EXPECT_EQ(at(8, 4), hex(blue));
	EXPECT_EQ(at(15, 19), hex(blue));
	EXPECT_EQ(at(12, 12), hex(blue));
	EXPECT_EQ(at(7, 12), hex(black));
	EXPECT_EQ(at(16, 12), hex(black));
	EXPECT_EQ(at(12, 3), hex(black));
	EXPECT_EQ(at(12, 20), hex(black));
	EXPECT_EQ(at(30, 22), hex(black));
	EXPECT_EQ(at(12, 26), hex(white)) << "the stencil set before entering 3-D mode was dropped";

	// The stencil values stay in the target's depth texture, and the driver stays in 3-D mode
	// with the stencil on. The next frame, not clearing them: not equal to 1 passes outside the
	// shape; reference 2 with equal passes nowhere; switched off, everything draws.
	ASSERT_TRUE(ext.beginScene());
	ASSERT_TRUE(driver->setRenderTarget(target, 0));
	ext.setStencilFunc(ECFN_NOTEQUAL);
	drawQuad(size, size, 0, 0, size, size, SColor(green));
	ext.enableStencil(2);
	ext.setStencilFunc(ECFN_EQUAL);
	drawQuad(size, size, 0, 0, size, size, SColor(red));
	ext.enableStencil(0);
	drawQuad(size, size, 0, 24, size, size, SColor(white));
	ASSERT_TRUE(driver->setRenderTarget(nullptr, 0));
	ASSERT_TRUE(ext.endSceneNoPresent());

	pixels = readBack(ext, target);
	ASSERT_EQ(pixels.size(), size * size);
	EXPECT_EQ(at(12, 12), hex(blue));
	EXPECT_EQ(at(8, 4), hex(blue));
	EXPECT_EQ(at(7, 12), hex(green));
	EXPECT_EQ(at(30, 2), hex(green));
	EXPECT_EQ(at(12, 22), hex(green));
	EXPECT_EQ(at(12, 26), hex(white));
}
