// The forwarding texture on the engine's driver (lavapipe): a material sampling it draws its
// target, then a new target once the proxy is pointed elsewhere, and nothing of a texture
// without target; clearing the proxy clears its target.
#include "DriverTestSupport.h"
#include "ITextureIndirect.h"

#include <IImage.h>

using namespace irr;
using namespace irr::video;

namespace
{
const u32 Size = 64;

class IndirectTextureGpuTest : public DriverFixture
{
protected:
	IndirectTextureGpuTest() : DriverFixture(Size) {}

	std::vector<u32> screenshot()
	{
		IImage* image = driver->createScreenShot();
		if (!image)
			return {};
		const u32* data = static_cast<const u32*>(image->lock());
		std::vector<u32> pixels(data, data + Size * Size);
		image->unlock();
		image->drop();
		return pixels;
	}

	ITexture* solid(const char* name, u32 colour)
	{
		IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(8, 8));
		image->fill(SColor(colour));
		ITexture* texture = driver->addTexture(name, image);
		image->drop();
		return texture;
	}

	//! The pixel at the middle of an 8 × 8 image drawn through texture at (20, 20).
	u32 drawn(ITexture* texture)
	{
		EXPECT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 0, 0, 0)));
		driver->draw2DImage(texture, core::position2d<s32>(20, 20));
		EXPECT_TRUE(driver->endScene());
		const std::vector<u32> pixels = screenshot();
		return pixels.empty() ? 0 : pixels[24 * Size + 24];
	}
};
} // namespace

TEST_F(IndirectTextureGpuTest, DrawsItsTargetThenANewTarget)
{
	ITexture* red = solid("red", 0xFFFF0000u);
	ITexture* blue = solid("blue", 0xFF0000FFu);
	ASSERT_NE(nullptr, red);
	ASSERT_NE(nullptr, blue);
	ITextureIndirect* proxy = new ITextureIndirect("tex_indirect");
	proxy->setTexture(red);
	EXPECT_EQ(core::dimension2du(8, 8), proxy->getOriginalSize());
	EXPECT_EQ(0xFFFF0000u, drawn(proxy));
	proxy->setTexture(blue);
	EXPECT_EQ(0xFF0000FFu, drawn(proxy));
	// Without a target there is nothing to draw: the cleared frame stays.
	proxy->setTexture(nullptr);
	EXPECT_EQ(0xFF000000u, drawn(proxy));
	proxy->drop();
}

TEST_F(IndirectTextureGpuTest, ClearingTheProxyClearsItsTarget)
{
	ITexture* target = solid("target", 0xFFFF0000u);
	ASSERT_NE(nullptr, target);
	ITextureIndirect* proxy = new ITextureIndirect("tex_indirect");
	proxy->setTexture(target);
	EXPECT_TRUE(driver->clearTexture(proxy, SColor(255, 0, 255, 0)));
	EXPECT_EQ(0xFF00FF00u, drawn(target));
	proxy->drop();
}
