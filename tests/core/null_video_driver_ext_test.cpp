// The null video-driver extension on the library's null device: every feature is off, every
// question answers "no" and out-parameters keep what the caller put in them.
#include "CRyNullVideoDriverExt.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{
// Each test gets its own 64 by 64 device on the library's null driver, so the extension under test
// always wraps a real device and driver.
class NullVideoDriverExtTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		// A failed assertion in SetUp skips the test body and leaves device null, which is why
		// TearDown checks it before dropping.
		ASSERT_NE(device, nullptr);
	}
	void TearDown() override
	{
		if (device)
			device->drop();
	}
	IrrlichtDevice* device = nullptr;
};
} // namespace

TEST_F(NullVideoDriverExtTest, KeepsTheDeviceAndItsDriver)
{
	CRyNullVideoDriverExt ext(device);
	// The extension hands back the very device it was built with and that device's own video
	// driver.
	EXPECT_EQ(ext.getDevice(), device);
	EXPECT_EQ(ext.getDriver(), device->getVideoDriver());
}

TEST_F(NullVideoDriverExtTest, NoFeatureIsSupported)
{
	CRyNullVideoDriverExt ext(device);
	// Feature numbers 0 to 7 and the largest u32 are all refused; each number is streamed into the
	// failure message so the failing one is named.
	for (u32 feature = 0; feature <= 7; ++feature)
		EXPECT_FALSE(ext.supportsFeature(feature)) << feature;
	EXPECT_FALSE(ext.supportsFeature(0xFFFFFFFFu));
}

TEST_F(NullVideoDriverExtTest, EveryAnswerIsNeutralAndOutParametersStayUntouched)
{
	// Used through the interface pointer, so every call below reaches the null extension's
	// overrides by virtual dispatch.
	IRyVideoDriverExt* ext = new CRyNullVideoDriverExt(device);
	video::ITexture* texture = device->getVideoDriver()->addTexture(core::dimension2du(4, 4), "t");

	video::SRdTextureLockInfo info;
	// Sentinel values, with data pointing at the record itself, make any write by either
	// lockTexture overload show in the checks below.
	info.width = 7;
	info.height = 8;
	info.rowPitch = 9;
	info.data = &info;
	EXPECT_EQ(ext->lockTexture(texture, video::ETLM_READ_ONLY, 0, 0, &info), nullptr);
	// The overload without a face argument is checked too; both return no lock.
	EXPECT_EQ(ext->lockTexture(texture, video::ETLM_WRITE_ONLY, 0, &info), nullptr);
	EXPECT_EQ(info.width, 7u);
	EXPECT_EQ(info.height, 8u);
	EXPECT_EQ(info.rowPitch, 9u);
	EXPECT_EQ(info.data, &info);
	// Unlocking a null lock is accepted and has no visible effect.
	ext->unlockTexture(nullptr);
	EXPECT_EQ(ext->getTextureMipLevelCount(texture), 0u);
	EXPECT_FALSE(ext->clearTexture(texture, video::SColor(255, 1, 2, 3)));
	EXPECT_FALSE(ext->copyTexture(texture, texture));
	EXPECT_EQ(ext->addRenderTargetTexture(core::dimension2du(4, 4), "rt", video::ECF_A8R8G8B8, 0, 1), nullptr);

	EXPECT_FALSE(ext->beginScene());
	EXPECT_FALSE(ext->endSceneNoPresent());
	EXPECT_FALSE(ext->endScene(true));

	// The blob starts empty and the error text holds a marker, so output or an error message
	// written by a failed compile would be caught.
	video::SRdShaderBlob code;
	core::stringc error("untouched");
	EXPECT_FALSE(ext->compileVertexShader("float4 main() : SV_Position { return 0; }", "main", 6, nullptr, nullptr,
		&code, &error));
	EXPECT_FALSE(ext->compilePixelShader("float4 main() : SV_Target { return 0; }", "main", 10, nullptr, nullptr,
		&code, &error));
	EXPECT_TRUE(code.empty());
	EXPECT_EQ(error, core::stringc("untouched"));

	// One 4-byte word serves as both vertex and pixel code; -1 is the answer for no material.
	const u32 word = 0x07230203;
	EXPECT_EQ(ext->addShaderMaterial(&word, 4, &word, 4, nullptr, 0, scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP,
		0, nullptr, 0, 0), -1);
	EXPECT_FALSE(ext->updateShaderMaterial(24, &word, 4, &word, 4, nullptr, 0));

	// Sentinels for the constant and slot queries, checked unchanged after all four fail.
	u32 index = 12345;
	s32 size = -77;
	s32 slot = 99;
	EXPECT_FALSE(ext->getPixelShaderConstantInfo(24, "a", &index, &size));
	EXPECT_FALSE(ext->getVertexShaderConstantInfo(24, "a", &index, &size));
	EXPECT_FALSE(ext->getPixelShaderTextureSlot(24, "t", &slot));
	EXPECT_FALSE(ext->getVertexShaderTextureSlot(24, "t", &slot));
	EXPECT_EQ(index, 12345u);
	EXPECT_EQ(size, -77);
	EXPECT_EQ(slot, 99);
	EXPECT_FALSE(ext->printShaderConstants(24));

	// The operations without a result do nothing; the driver's material renderers stay as they were.
	const u32 renderers = device->getVideoDriver()->getMaterialRendererCount();
	ext->enableSeparateAlphaBlend(true);
	ext->setSeparateAlphaBlendSrc(video::EBF_ONE);
	ext->setSeparateAlphaBlend(video::EBO_ADD, video::EBF_ONE, video::EBF_ZERO);
	ext->setSeparateAlphaBlendColor(video::SColor(255, 255, 255, 255));
	ext->setDepthBias(1.0f, 2.0f);
	ext->enableStencil(3);
	ext->setStencilPassOp(3);
	ext->setStencilFunc(video::ECFN_ALWAYS);
	ext->reserved();
	ext->setInstanceCount(4);
	// The renderer count is the driver state these calls could visibly change; it must match the
	// count taken before them.
	EXPECT_EQ(device->getVideoDriver()->getMaterialRendererCount(), renderers);
	delete ext;
}
