// The light pre-pass renderer drawing whole frames through the frame cycle on lavapipe
// (headless, validation on, 128 x 96), read back from the display.
#include "RendererLppSupport.h"

#include "CRyPostAntialias.h"
#include "IRyRendererCtxAdv.h"
#include "IRyRendererManager.h"
#include "RyScreenCommands.h"

using namespace irr;

namespace
{
const u32 ScreenWidth = 128, ScreenHeight = 96;

class RendererLppGpuTest : public RendererLppFixture
{
protected:
	RendererLppGpuTest() : RendererLppFixture(ScreenWidth, ScreenHeight, true) {}

	//! A floor of the given side at height 0 under a camera looking straight down from 12.
	scene::IMeshSceneNode* floorUnderCamera(f32 side, IRySurfaceLightwave* s)
	{
		scene::ISceneManager* scene = Device->getSceneManager();
		scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 12, 0),
			core::vector3df(0, 0, 0));
		camera->setUpVector(core::vector3df(0, 0, 1));
		scene::IMesh* mesh = scene->getGeometryCreator()->createPlaneMesh(core::dimension2df(side, side));
		scene::IMeshSceneNode* node = scene->addMeshSceneNode(mesh);
		mesh->drop();
		EXPECT_TRUE(wear(node, s));
		return node;
	}
};
} // namespace

TEST_F(RendererLppGpuTest, LitFloorThroughTheLightBufferOverTheBackdrop)
{
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	ASSERT_NE(nullptr, getAdvancedRendererCtx()) << "the light pre-pass renderer is the default";
	rySetBackdropColor(0x000040);
	IRySurfaceLightwave* grey = surface(0.8f, 0.8f, 0.8f);
	floorUnderCamera(10.f, grey);
	grey->drop();
	light(video::ELT_POINT, core::vector3df(0, 3, 0), core::vector3df(0, 0, 0), 8.f);

	syncFrame();
	const std::vector<u32> pixels = screenshot();
	ASSERT_EQ(size_t(ScreenWidth) * ScreenHeight, pixels.size());
	const u32 centre = at(pixels, ScreenWidth / 2, ScreenHeight / 2);
	EXPECT_GT(red(centre), 100u) << std::hex << centre;
	EXPECT_NEAR(red(centre), blue(centre), 3) << "white light on a grey floor";
	EXPECT_EQ(0x000040u, at(pixels, 1, 1)) << "the backdrop where nothing is";
	EXPECT_EQ(0x000040u, at(pixels, ScreenWidth - 2, ScreenHeight - 2));
	// The light fades away from its foot: a point near the floor's edge is darker.
	const u32 edge = at(pixels, ScreenWidth / 2 + 30, ScreenHeight / 2);
	EXPECT_LT(red(edge), red(centre)) << std::hex << edge;
}
