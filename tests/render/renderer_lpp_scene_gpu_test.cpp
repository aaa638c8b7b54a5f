// The light pre-pass renderer at 1280 x 720 through the frame cycle on lavapipe (headless,
// validation on): a floor, a textured and a plain box, a point light, a shadow-casting spot
// light, a directional light and a transparent pane, seen from straight above.
#include "RendererLppSupport.h"

#include "CRyRenderLightShadowMap.h"
#include "CRyRendererCtxAdv.h"
#include "IRyManager.h"
#include "IRyRendererCtxAdv.h"
#include "IRyVideoDriverExt.h"
#include "RyScreenCommands.h"

using namespace irr;

namespace
{
const u32 ScreenWidth = 1280, ScreenHeight = 720;
const u32 Backdrop = 0x102030;

class RendererLppSceneGpuTest : public RendererLppFixture
{
protected:
	RendererLppSceneGpuTest() : RendererLppFixture(ScreenWidth, ScreenHeight, true) {}

	void buildScene()
	{
		ASSERT_EQ(0, setupRenderers(Device, Engine));
		ASSERT_NE(nullptr, getAdvancedRendererCtx());
		rySetBackdropColor(Backdrop);
		scene::ISceneManager* scene = Device->getSceneManager();
		Camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 30, 0), core::vector3df(0, 0, 0));
		Camera->setUpVector(core::vector3df(0, 0, 1));

		scene::IMesh* plane = scene->getGeometryCreator()->createPlaneMesh(core::dimension2df(40, 40));
		scene::IMeshSceneNode* floor = scene->addMeshSceneNode(plane);
		plane->drop();
		IRySurfaceLightwave* grey = surface(0.8f, 0.8f, 0.8f);
		ASSERT_TRUE(wear(floor, grey));
		grey->drop();

		// The plain box hangs under the spot light and throws its shadow around its foot.
		scene::IMeshSceneNode* plain = scene->addCubeSceneNode(2.f, nullptr, -1, core::vector3df(6, 6, 0));
		IRySurfaceLightwave* white = surface(1.f, 1.f, 1.f);
		ASSERT_TRUE(wear(plain, white));
		white->drop();
		Engine->getSceneManager()->getSceneNodeExt(plain)->setCastShadows(true);

		// The textured box: a checker of black and white squares.
		video::IImage* image = Driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(8, 8));
		for (u32 y = 0; y < 8; ++y)
			for (u32 x = 0; x < 8; ++x)
				image->setPixel(x, y, ((x / 4 + y / 4) & 1) ? video::SColor(255, 255, 255, 255) : video::SColor(255, 0, 0, 0));
		video::ITexture* checker = Driver->addTexture("checker", image);
		image->drop();
		scene::IMeshSceneNode* textured = scene->addCubeSceneNode(4.f, nullptr, -1, core::vector3df(-6, 2, -12));
		IRySurfaceLightwave* checkered = surface(1.f, 1.f, 1.f);
		checkered->setChannelImage(ERYLW_BASE_COLOR, checker);
		checkered->setChannelFloat(ERYLW_LUMINOSITY, 1.f);
		ASSERT_TRUE(wear(textured, checkered));
		checkered->drop();

		// A luminous red pane, half transparent, over a dim part of the floor.
		scene::IMesh* paneMesh = scene->getGeometryCreator()->createPlaneMesh(core::dimension2df(4, 4));
		scene::IMeshSceneNode* pane = scene->addMeshSceneNode(paneMesh, nullptr, -1, core::vector3df(-8, 1, 10));
		paneMesh->drop();
		IRySurfaceLightwave* red = surface(1.f, 0.f, 0.f);
		red->setChannelFloat(ERYLW_LUMINOSITY, 1.f);
		red->setChannelFloat(ERYLW_TRANSPARENCY, 0.5f);
		ASSERT_TRUE(wear(pane, red));
		red->drop();

		light(video::ELT_POINT, core::vector3df(-8, 2, -2), core::vector3df(0, 0, 0), 5.f);
		scene::ILightSceneNode* spot = light(video::ELT_SPOT, core::vector3df(6, 10, 0), core::vector3df(90, 0, 0), 20.f);
		spot->getLightData().InnerCone = 30.f;
		spot->getLightData().OuterCone = 50.f;
		spot->enableCastShadow(true);
		scene::ILightSceneNode* sun = light(video::ELT_DIRECTIONAL, core::vector3df(0, 20, 0), core::vector3df(90, 0, 0),
			100.f, video::SColorf(0.25f, 0.25f, 0.25f));
		(void)sun;
	}

	//! A grey floor 60 wide at height 0, the camera 30 above its middle, the top of the screen
	//! towards +z.
	void floorSeenFromAbove()
	{
		ASSERT_EQ(0, setupRenderers(Device, Engine));
		rySetBackdropColor(Backdrop);
		scene::ISceneManager* scene = Device->getSceneManager();
		Camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 30, 0), core::vector3df(0, 0, 0));
		Camera->setUpVector(core::vector3df(0, 0, 1));
		scene::IMesh* plane = scene->getGeometryCreator()->createPlaneMesh(core::dimension2df(60, 60));
		scene::IMeshSceneNode* floor = scene->addMeshSceneNode(plane);
		plane->drop();
		IRySurfaceLightwave* grey = surface(0.8f, 0.8f, 0.8f);
		ASSERT_TRUE(wear(floor, grey));
		grey->drop();
	}

	//! The pixel a world point lands on under the scene's camera.
	core::vector2di pixelOf(const core::vector3df& world) const
	{
		const core::matrix4 viewProjection = Camera->getProjectionMatrix() * Camera->getViewMatrix();
		f32 clip[4];
		viewProjection.transformVect(clip, world);
		return core::vector2di(s32((clip[0] / clip[3] * 0.5f + 0.5f) * ScreenWidth),
			s32((0.5f - clip[1] / clip[3] * 0.5f) * ScreenHeight));
	}
	u32 atWorld(const std::vector<u32>& pixels, const core::vector3df& world) const
	{
		const core::vector2di p = pixelOf(world);
		return at(pixels, u32(p.X), u32(p.Y));
	}

	scene::ICameraSceneNode* Camera = nullptr;
};
} // namespace

TEST_F(RendererLppSceneGpuTest, LightsShadowBackdropAndPaneAt720p)
{
	buildScene();
	if (HasFatalFailure())
		return;
	syncFrame();
	syncFrame();
	const std::vector<u32> pixels = screenshot();
	ASSERT_EQ(size_t(ScreenWidth) * ScreenHeight, pixels.size());

	const u32 dim = atWorld(pixels, core::vector3df(12, 0, 14));
	const u32 nearPoint = atWorld(pixels, core::vector3df(-8, 0, -2));
	const u32 underSpot = atWorld(pixels, core::vector3df(6 + 4.5f, 0, 0));
	const u32 shadow = atWorld(pixels, core::vector3df(6, 0, 2.5f));
	const u32 paneOver = atWorld(pixels, core::vector3df(-8, 1, 10));
	const u32 floorBeside = atWorld(pixels, core::vector3df(-4, 0, 10));
	std::ostringstream seen;
	seen << std::hex << "dim " << dim << " point " << nearPoint << " spot " << underSpot << " shadow " << shadow
		 << " pane " << paneOver << " beside " << floorBeside;
	const std::string where = seen.str();

	EXPECT_GT(green(dim), 20u) << "the directional light reaches everything; " << where;
	EXPECT_GT(green(nearPoint), green(dim) + 60) << "lit at the point light's foot; " << where;
	EXPECT_GT(green(underSpot), green(dim) + 60) << "lit inside the spot's cone; " << where;
	EXPECT_LT(green(shadow) + 60, green(underSpot)) << "the box's shadow is darker than the cone around it; " << where;
	EXPECT_EQ(Backdrop, at(pixels, 2, 2)) << "backdrop where nothing is";
	EXPECT_EQ(Backdrop, at(pixels, ScreenWidth - 3, ScreenHeight - 3));
	// The pane: half its own red, half the floor behind it.
	EXPECT_GT(red(paneOver), red(floorBeside) + 60) << where;
	EXPECT_LT(green(paneOver) + 8, green(floorBeside)) << where;
	EXPECT_GT(green(paneOver), 4u) << "the floor shows through; " << where;
	// The checker's squares on the textured box's top.
	const u32 a = atWorld(pixels, core::vector3df(-6 - 1, 4, -12 - 1));
	const u32 b = atWorld(pixels, core::vector3df(-6 + 1, 4, -12 - 1));
	EXPECT_GT(std::max(green(a), green(b)), std::min(green(a), green(b)) + 100) << std::hex << a << " " << b;
}

TEST_F(RendererLppSceneGpuTest, DebugViewThumbnailsSitInTheirPlaces)
{
	buildScene();
	if (HasFatalFailure())
		return;
	syncFrame();
	const std::vector<u32> plain = screenshot();
	setRenderDebugMode(1);
	syncFrame();
	const std::vector<u32> debug = screenshot();
	setRenderDebugMode(0);
	ASSERT_EQ(plain.size(), debug.size());
	// Each thumbnail's middle shows the middle of the screen: the floor, seen from above.
	const u32 normal = at(debug, 80, 60);
	EXPECT_NEAR(128, int(red(normal)), 3) << std::hex << normal;
	EXPECT_NEAR(128, int(green(normal)), 3) << std::hex << normal;
	EXPECT_NEAR(0, int(blue(normal)), 3) << std::hex << normal;
	const u32 depth = at(debug, 180 + 80, 60);
	EXPECT_EQ(255u, red(depth)) << "thirty units away" << std::hex << " " << depth;
	const u32 light = at(debug, 360 + 80, 60);
	// White light: the directional light and the spot's rim, unscaled by the floor's grey.
	EXPECT_GT(green(light), 64u + 20) << std::hex << light;
	EXPECT_EQ(red(light), green(light)) << std::hex << light;
	EXPECT_GT(green(light), green(at(plain, ScreenWidth / 2, ScreenHeight / 2))) << "the light before the floor's grey";
	// Between the thumbnails, and right of the last one, the frame itself.
	for (u32 x : { 170u, 350u, 700u })
		EXPECT_EQ(at(plain, x, 60), at(debug, x, 60)) << x;
	EXPECT_EQ(at(plain, 80, 130), at(debug, 80, 130)) << "between the rows";
	EXPECT_NE(at(plain, 80, 60), at(debug, 80, 60));
}

TEST_F(RendererLppSceneGpuTest, CastersOutsideTheViewShadowAndCastersOutsideTheLightAreLeftOut)
{
	// Seen from straight above: a floor and a spot light shining straight down on it at the
	// screen's lower part. A box hangs under the light, too close to the camera and too far
	// aside to be seen itself, and throws its shadow into the view: a shadow map holds what
	// the light sees, not what the camera sees. A second box lies far outside the light's cone
	// and is not drawn into its map.
	floorSeenFromAbove();
	if (HasFatalFailure())
		return;
	scene::ISceneManager* scene = Device->getSceneManager();
	const core::vector3df hidden(0, 20, 12), aside(-30, 1, -20);
	IRySurfaceLightwave* white = surface(1.f, 1.f, 1.f);
	for (const core::vector3df& at : { hidden, aside })
	{
		scene::IMeshSceneNode* box = scene->addCubeSceneNode(2.f, nullptr, -1, at);
		ASSERT_TRUE(wear(box, white));
		Engine->getSceneManager()->getSceneNodeExt(box)->setCastShadows(true);
	}
	white->drop();
	scene::ILightSceneNode* spot = light(video::ELT_SPOT, core::vector3df(0, 28, 12), core::vector3df(90, 0, 0), 40.f);
	spot->getLightData().InnerCone = 25.f;
	spot->getLightData().OuterCone = 35.f;
	spot->enableCastShadow(true);

	syncFrame();
	rdkit::IDevice* kit = Manager.getDevice();
	const uint64_t drawsBefore = kit->getStatistics().draws;
	syncFrame();
	const uint64_t draws = kit->getStatistics().draws - drawsBefore;
	const std::vector<u32> pixels = screenshot();
	ASSERT_EQ(size_t(ScreenWidth) * ScreenHeight, pixels.size());
	const core::vector2di boxOnScreen = pixelOf(hidden);
	EXPECT_TRUE(boxOnScreen.Y < 0 || boxOnScreen.Y >= s32(ScreenHeight)) << "the box itself is out of sight";
	const u32 shadow = atWorld(pixels, core::vector3df(0, 0, 12));
	const u32 lit = atWorld(pixels, core::vector3df(7, 0, 12));
	EXPECT_GT(green(lit), 40u) << std::hex << lit;
	EXPECT_LT(green(shadow) + 40, green(lit)) << std::hex << "shadow " << shadow << " lit " << lit;

	// The same frame with the far box no caster: it was left out of the map already, so the
	// frame draws as many meshes as before and shows the same picture.
	scene::ISceneNode* far = nullptr;
	for (scene::ISceneNode* node : scene->getRootSceneNode()->getChildren())
		if (node->getAbsolutePosition() == aside)
			far = node;
	ASSERT_NE(nullptr, far);
	Engine->getSceneManager()->getSceneNodeExt(far)->setCastShadows(false);
	const uint64_t again = kit->getStatistics().draws;
	syncFrame();
	EXPECT_EQ(draws, kit->getStatistics().draws - again) << "the far box was no draw of the shadow map";
	EXPECT_EQ(pixels, screenshot());
}

TEST_F(RendererLppSceneGpuTest, AShadowMapAtRestIsKeptUntilItsCasterMovesOrItIsOverwritten)
{
	// A box under a spot light shining straight down, out of the camera's sight above, throws
	// its shadow into the view.
	floorSeenFromAbove();
	if (HasFatalFailure())
		return;
	scene::ISceneManager* scene = Device->getSceneManager();
	scene::IMeshSceneNode* box = scene->addCubeSceneNode(2.f, nullptr, -1, core::vector3df(0, 20, 12));
	IRySurfaceLightwave* white = surface(1.f, 1.f, 1.f);
	ASSERT_TRUE(wear(box, white));
	white->drop();
	Engine->getSceneManager()->getSceneNodeExt(box)->setCastShadows(true);
	scene::ILightSceneNode* spot = light(video::ELT_SPOT, core::vector3df(0, 28, 12), core::vector3df(90, 0, 0), 40.f);
	spot->getLightData().InnerCone = 25.f;
	spot->getLightData().OuterCone = 35.f;
	spot->enableCastShadow(true);
	CRyRenderLightShadowMap* maps = static_cast<CRyRendererCtxAdv*>(getAdvancedRendererCtx())->getLightShadowMap();
	rdkit::IDevice* kit = Manager.getDevice();

	struct SFrame
	{
		std::vector<u32> pixels;
		uint64_t passes = 0;
		u32 kept = 0;
	};
	const auto frame = [&] {
		SFrame f;
		const uint64_t passes = kit->getStatistics().renderPasses;
		const u32 kept = maps->getKeptCount();
		syncFrame();
		f.passes = kit->getStatistics().renderPasses - passes;
		f.kept = maps->getKeptCount() - kept;
		f.pixels = screenshot();
		return f;
	};
	// The shadow's place, and where it goes when the box moves 2 aside (the light is 8 above it).
	const core::vector3df under(0, 0, 12), aside(7, 0, 12);

	// Drawn twice the same: the light gets a map of its own, drawn once more; from then on the
	// map is kept, one render pass fewer, and the picture stays the same to the bit.
	const SFrame first = frame();
	frame();
	const SFrame own = frame();
	EXPECT_EQ(1u, maps->getOwnMapCount());
	EXPECT_EQ(0u, own.kept);
	const SFrame kept = frame();
	EXPECT_EQ(1u, kept.kept);
	EXPECT_EQ(own.passes - 1, kept.passes);
	EXPECT_EQ(first.pixels, kept.pixels);
	EXPECT_LT(green(atWorld(kept.pixels, under)) + 40, green(atWorld(kept.pixels, aside)));

	// Something else writes the map (cleared to "nothing in the way"): it is drawn again.
	video::ITexture* map = maps->getOwnMap(spot);
	ASSERT_NE(nullptr, map);
	ASSERT_TRUE(Engine->getVideoDriverExt()->clearTexture(map, video::SColor(255, 255, 255, 255)));
	const SFrame overwritten = frame();
	EXPECT_EQ(0u, overwritten.kept);
	EXPECT_EQ(first.pixels, overwritten.pixels);

	// The caster moves: the map is drawn again at once, and the shadow moves with it.
	box->setPosition(core::vector3df(2, 20, 12));
	box->updateAbsolutePosition();
	const SFrame moved = frame();
	EXPECT_EQ(0u, moved.kept);
	EXPECT_LT(green(atWorld(moved.pixels, aside)) + 40, green(atWorld(moved.pixels, under)));
}
