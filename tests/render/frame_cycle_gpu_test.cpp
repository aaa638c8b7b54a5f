// Whole frames through the frame cycle and the simple renderer on the engine's driver
// (lavapipe, headless, 128 x 96): the scene's meshes over the backdrop colour, the 2D queue's box
// and an effect quad on top, and a render into a texture in the same frame as the display.
#include "EngineRenderSupport.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyLastFrameInfo.h"
#include "IRyRendererManager.h"
#include "IRyVideoDriverExt.h"
#include "RyEffectRegistry.h"
#include "RyScreenCommands.h"
#include "SRdTextureLockInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace irr;
namespace fs = std::filesystem;

namespace
{
// The display and the render target below are both this size, and rgb reads their pixels as rows
// of ScreenWidth words, so every probe coordinate must stay under 128 by 96.
const u32 ScreenWidth = 128, ScreenHeight = 96;

// The quad covers the whole target; the pixels outside "Rectangle" (x, y, width, height in
// pixels) are dropped and the others take "Color".
const char* const RectangleEffect = R"(//[RYNO_BEGIN]
// title Rectangle fill
// float4 Rectangle : 0 : pixel
// float4 Color : 0 : pixel
//[RYNO_END]

float4 Rectangle;
float4 Color;

struct SOut
{
	float4 Position : SV_Position;
};

SOut vs_main(float3 position : POSITION)
{
	SOut output;
	output.Position = float4(position.xy, 0.0, 1.0);
	return output;
}

float4 ps_main(SOut input) : SV_Target
{
	float2 p = input.Position.xy - Rectangle.xy;
	clip(p);
	clip(Rectangle.zw - p);
	return Color;
}
)";

// SetUp puts two unlit 4-unit cubes at x = -3 (red) and x = 3 (green) before a camera at z = -10
// over a blue backdrop; the tests probe (44, 48) and (84, 48) for the cubes and spots away from
// them for the backdrop.
class FrameCycleGpuTest : public EngineRenderFixture
{
protected:
	FrameCycleGpuTest() : EngineRenderFixture(ScreenWidth, ScreenHeight, true) {}

	void SetUp() override
	{
		EngineRenderFixture::SetUp();
		// If the base setup failed, no scene is built on top of it.
		if (HasFatalFailure())
			return;
		scene::ISceneManager* scene = Device->getSceneManager();
		scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
		addCube(core::vector3df(-3, 0, 0), video::SColor(255, 255, 0, 0));
		addCube(core::vector3df(3, 0, 0), video::SColor(255, 0, 255, 0));
		rySetBackdropColor(0x000000FF);
	}
	// The effect and the temporary folder are released before the base fixture tears the engine
	// down; the error_code form of remove_all reports failure instead of throwing, and that
	// failure is ignored.
	void TearDown() override
	{
		if (Effect)
			Effect->drop();
		std::error_code ignored;
		if (!Folder.empty())
			fs::remove_all(Folder, ignored);
		EngineRenderFixture::TearDown();
	}

	void addCube(const core::vector3df& position, video::SColor colour)
	{
		scene::ISceneManager* scene = Device->getSceneManager();
		scene::IMeshSceneNode* node = scene->addCubeSceneNode(4.f, nullptr, -1, position);
		ASSERT_NE(nullptr, node);
		// Lighting is off so the vertex colour reaches the screen unchanged, which the exact
		// 0xFF0000 and 0x00FF00 probes depend on.
		scene->getMeshManipulator()->setVertexColors(node->getMesh(), colour);
		node->setMaterialFlag(video::EMF_LIGHTING, false);
	}

	//! The rectangle effect under effect ID 1.
	void registerEffect()
	{
		// mkdtemp rewrites the trailing XXXXXX in place, so the template has to be a writable
		// array rather than a string literal.
		char folder[] = "/tmp/ryno-frame-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(folder));
		Folder = folder;
		const fs::path file = Folder / "rectangle.hlsl";
		// The temporary stream is flushed and closed at the end of this statement, before
		// createEffect reads the file.
		std::ofstream(file) << RectangleEffect;
		Effect = Engine->getEffectManager()->createEffect(file.c_str(), -1, nullptr, nullptr);
		ASSERT_NE(nullptr, Effect) << Engine->getEffectManager()->getLastError();
		// Entry is a fixture member so the address handed to the table stays valid for the whole
		// test; ID 1 is the number that ryQueue2DBoxWithEffect names.
		Entry.ID = 1;
		Entry.Effect = Effect;
		ASSERT_EQ(0, ryIdTableAdd(ryGetEngineContext()->effects, 1, &Entry));
	}

	// Masks the alpha byte off the pixel at (x, y); e.g. (44, 48) is word 48 * 128 + 44 = 6188. A
	// vector of the wrong size yields 0xDEADBEEF, so the expectation fails instead of reading out
	// of range.
	static u32 rgb(const std::vector<u32>& pixels, u32 x, u32 y)
	{
		return pixels.size() == size_t(ScreenWidth) * ScreenHeight ? pixels[size_t(y) * ScreenWidth + x] & 0x00FFFFFF : 0xDEADBEEF;
	}

	fs::path Folder;
	IRyEffect* Effect = nullptr;
	SRyEffectEntry Entry = {};
};

TEST_F(FrameCycleGpuTest, SceneOverTheBackdropWithTwoDimensionalOnTop)
{
	registerEffect();
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	EXPECT_EQ(nullptr, getAdvancedRendererCtx());
	// A yellow box from (4, 4) to (20, 20), probed at (12, 12) and just right of it at (22, 12);
	// the effect box from (100, 70) to (124, 92) is probed inside at (110, 80) and outside at (97,
	// 80) and (110, 94).
	ASSERT_EQ(0, ryQueue2DBox(4, 4, 20, 20, 0xFFFFFF00));
	ASSERT_EQ(0, ryQueue2DBoxWithEffect(100, 70, 124, 92, 0xFFFF00FF, 1));
	syncFrame();
	EXPECT_EQ(0u, ryGet2DQueueCommandCount());
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(0xFF0000u, rgb(pixels, 44, 48)) << "red cube";
	EXPECT_EQ(0x00FF00u, rgb(pixels, 84, 48)) << "green cube";
	EXPECT_EQ(0x0000FFu, rgb(pixels, 64, 20)) << "backdrop between the cubes";
	EXPECT_EQ(0x0000FFu, rgb(pixels, 2, 90)) << "backdrop in a corner";
	EXPECT_EQ(0xFFFF00u, rgb(pixels, 12, 12)) << "2D box";
	EXPECT_EQ(0x0000FFu, rgb(pixels, 22, 12)) << "right of the 2D box";
	EXPECT_EQ(0xFF00FFu, rgb(pixels, 110, 80)) << "effect quad";
	EXPECT_EQ(0x0000FFu, rgb(pixels, 97, 80)) << "left of the effect quad";
	EXPECT_EQ(0x0000FFu, rgb(pixels, 110, 94)) << "below the effect quad";
	EXPECT_EQ(1u, Engine->getRendererManager()->getLastFrameInfo()->getRenderCount());
}

TEST_F(FrameCycleGpuTest, RenderIntoATextureThenTheDisplayInOneFrame)
{
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	video::ITexture* target = Driver->addRenderTargetTexture(core::dimension2du(ScreenWidth, ScreenHeight), "Image",
		video::ECF_A8R8G8B8);
	ASSERT_NE(nullptr, target);
	renderSceneToTarget(target);
	EXPECT_TRUE(ryIsRendering());
	// The backdrop changes only after the target's render, so the texture keeps blue while the
	// display is cleared to grey: each render takes the colour current when it runs.
	rySetBackdropColor(0x00404040);
	syncFrame();
	EXPECT_FALSE(ryIsRendering());
	// Two renders went into this frame, yet the count is one.
	EXPECT_EQ(1u, Engine->getRendererManager()->getLastFrameInfo()->getRenderCount());

	const std::vector<u32> image = readTexture(target);
	// The texture was cleared to the backdrop of its own render.
	EXPECT_EQ(0xFF0000u, rgb(image, 44, 48)) << "red cube in the texture";
	EXPECT_EQ(0x00FF00u, rgb(image, 84, 48)) << "green cube in the texture";
	EXPECT_EQ(0x0000FFu, rgb(image, 64, 48)) << "backdrop in the texture";
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(0xFF0000u, rgb(pixels, 44, 48));
	EXPECT_EQ(0x404040u, rgb(pixels, 64, 48)) << "the display's own backdrop";
}

TEST_F(FrameCycleGpuTest, LightPrePassWithoutItsRendererDrawsWithTheSimpleOne)
{
	// Asks for the light pre-pass; its renderer does not come up here, so setupRenderers has to
	// fall back and still draw the scene.
	ryGetEngineContext()->lightPrePass = 1;
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	EXPECT_TRUE(Log.saw("setupRenderers: the light pre-pass renderer failed, using the simple renderer"));
	EXPECT_EQ(nullptr, getAdvancedRendererCtx());
	syncFrame();
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(0xFF0000u, rgb(pixels, 44, 48));
	EXPECT_EQ(0x0000FFu, rgb(pixels, 64, 20));
}

} // namespace
