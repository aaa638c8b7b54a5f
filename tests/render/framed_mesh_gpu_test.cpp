// An X mesh inside a transformed frame, still or animated, drawn by the light pre-pass renderer
// on lavapipe (headless, validation on): it is drawn, lit and throws its shadow where its frame
// puts it, the same to the bit as the same cube written there.
#include "RendererLppSupport.h"

#include "IRyMorphMeshSceneNode.h"
#include "RyScreenCommands.h"
#include "XCubeWriter.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace irr;

namespace
{
const u32 ScreenWidth = 256, ScreenHeight = 256;
const u32 Backdrop = 0x102030;

class FramedMeshGpuTest : public RendererLppFixture
{
protected:
	FramedMeshGpuTest() : RendererLppFixture(ScreenWidth, ScreenHeight, true) {}

	void TearDown() override
	{
		RendererLppFixture::TearDown();
		for (const std::string& file : Files)
			std::remove(file.c_str());
	}

	std::string write(const std::string& name, const std::string& text)
	{
		const std::string path = ::testing::TempDir() + "ryno_framed_" + std::to_string(getpid()) + "_" + name;
		std::ofstream(path, std::ios::binary) << text;
		Files.push_back(path);
		return path;
	}

	//! A white cube node of the file that throws shadows, hidden until shown.
	scene::ISceneNode* cube(const std::string& file)
	{
		scene::ISceneNode* node = Engine->getSceneManager()->addMeshSceneNode(file.c_str());
		EXPECT_NE(nullptr, node) << file;
		if (!node)
			return nullptr;
		IRySurfaceLightwave* white = surface(1.f, 1.f, 1.f);
		EXPECT_TRUE(wear(node, white));
		white->drop();
		Engine->getSceneManager()->getSceneNodeExt(node)->setCastShadows(true);
		node->setVisible(false);
		return node;
	}

	//! The renderers, a grey floor, a spot light above and to the side that throws shadows, a
	//! dim directional light, and the camera, which looks at the stage from the front and above;
	//! null when the renderers cannot be set up.
	scene::ICameraSceneNode* stage()
	{
		EXPECT_EQ(0, setupRenderers(Device, Engine));
		if (::testing::Test::HasFailure())
			return nullptr;
		rySetBackdropColor(Backdrop);
		scene::ISceneManager* scene = Device->getSceneManager();
		scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 6, -8), core::vector3df(0, 2, 0));
		camera->setAspectRatio(1.f);
		scene::IMesh* plane = scene->getGeometryCreator()->createPlaneMesh(core::dimension2df(30, 30));
		scene::IMeshSceneNode* floor = scene->addMeshSceneNode(plane);
		plane->drop();
		IRySurfaceLightwave* grey = surface(0.8f, 0.8f, 0.8f);
		EXPECT_TRUE(wear(floor, grey));
		grey->drop();
		scene::ILightSceneNode* spot = light(video::ELT_SPOT, core::vector3df(2, 10, 1), core::vector3df(90, 0, 0), 30.f);
		spot->getLightData().InnerCone = 40.f;
		spot->getLightData().OuterCone = 60.f;
		spot->enableCastShadow(true);
		light(video::ELT_DIRECTIONAL, core::vector3df(0, 20, 0), core::vector3df(60, 20, 0), 100.f,
			video::SColorf(0.25f, 0.25f, 0.25f));
		return camera;
	}

	std::vector<u32> frameShowing(scene::ISceneNode* shown)
	{
		for (scene::ISceneNode* node : Cubes)
			node->setVisible(node == shown);
		syncFrame();
		syncFrame();
		return screenshot();
	}

	std::vector<std::string> Files;
	std::vector<scene::ISceneNode*> Cubes;
};

size_t differing(const std::vector<u32>& a, const std::vector<u32>& b)
{
	size_t count = 0;
	for (size_t i = 0; i < a.size() && i < b.size(); ++i)
		count += a[i] != b[i] ? 1 : 0;
	return count;
}
} // namespace

TEST_F(FramedMeshGpuTest, ACubeInAFrameIsDrawnAndShadowedWhereItsFramePutsIt)
{
	// The frame halves the cube of side 2 and lifts it by 3; the other file holds the cube of
	// side 1 at (0, 3, 0) itself. A spot light above and to the side throws its shadow on the
	// floor, the camera looks at both from the front and above.
	const rytest::SFramedAndPlacedCube cubes = rytest::framedAndPlacedCube();
	const std::string framedFile = write("framed.x", cubes.Framed);
	const std::string placedFile = write("placed.x", cubes.Placed);

	scene::ICameraSceneNode* camera = stage();
	ASSERT_NE(nullptr, camera);

	scene::ISceneNode* framed = cube(framedFile);
	scene::ISceneNode* placed = cube(placedFile);
	ASSERT_NE(nullptr, framed);
	ASSERT_NE(nullptr, placed);
	Cubes = { framed, placed };

	const std::vector<u32> empty = frameShowing(nullptr);
	const std::vector<u32> expected = frameShowing(placed);
	const std::vector<u32> drawn = frameShowing(framed);
	ASSERT_EQ(size_t(ScreenWidth) * ScreenHeight, drawn.size());
	ASSERT_EQ(drawn.size(), expected.size());

	// The written cube shows, and so does its shadow on the floor straight under it (the light
	// is 2 aside, so the shadow falls beside the cube's own foot).
	EXPECT_GT(differing(empty, expected), 200u) << "the cube is in view";
	const auto pixelOf = [&](const core::vector3df& world) {
		const core::matrix4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
		f32 clip[4];
		viewProjection.transformVect(clip, world);
		return size_t(s32((0.5f - clip[1] / clip[3] * 0.5f) * ScreenHeight)) * ScreenWidth +
			size_t(s32((clip[0] / clip[3] * 0.5f + 0.5f) * ScreenWidth));
	};
	const size_t shadow = pixelOf(core::vector3df(-0.6f, 0, -0.3f));
	const u32 lit = empty[shadow] & 0xFF00, dark = expected[shadow] & 0xFF00;
	EXPECT_LT(dark + 0x2000, lit) << std::hex << "the cube's shadow: " << expected[shadow] << " for " << empty[shadow];

	// The framed cube: the same picture to the bit.
	EXPECT_EQ(0u, differing(expected, drawn)) << "pixels that differ from the cube written in place";

	// The boxes the engine frames and culls by agree with what is drawn.
	EXPECT_EQ(placed->getBoundingBox().MinEdge, framed->getBoundingBox().MinEdge);
	EXPECT_EQ(placed->getBoundingBox().MaxEdge, framed->getBoundingBox().MaxEdge);
	EXPECT_EQ(core::vector3df(-0.5f, 2.5f, -0.5f), framed->getTransformedBoundingBox().MinEdge);
	EXPECT_EQ(core::vector3df(0.5f, 3.5f, 0.5f), framed->getTransformedBoundingBox().MaxEdge);
}

TEST_F(FramedMeshGpuTest, ACubeInAnAnimatedFrameIsDrawnAndShadowedWhereTheFramePutsItAtEachFrame)
{
	// The frame halves the cube and lifts it from 3 at frame 0 to 5 at frame 1; at each frame the
	// animated node draws it as the cube written there.
	const std::string risingFile = write("rising.x", rytest::xRisingFramedCube());
	ASSERT_NE(nullptr, stage());
	scene::ISceneNode* rising = cube(risingFile);
	ASSERT_NE(nullptr, rising);
	ASSERT_EQ(RY_ESNT_MORPH_MESH, rising->getType());
	const std::vector<u32> empty = frameShowing(nullptr);
	for (int frame : { 0, 1 })
	{
		SCOPED_TRACE("frame " + std::to_string(frame));
		scene::ISceneNode* placed = cube(write("placed" + std::to_string(frame) + ".x", rytest::xPlacedRisenCube(frame)));
		ASSERT_NE(nullptr, placed);
		Cubes = { rising, placed };
		static_cast<IRyMorphMeshSceneNode*>(rising)->setFrame(f32(frame));
		const std::vector<u32> expected = frameShowing(placed);
		const std::vector<u32> drawn = frameShowing(rising);
		ASSERT_EQ(size_t(ScreenWidth) * ScreenHeight, drawn.size());
		EXPECT_GT(differing(empty, expected), 200u) << "the cube is in view";
		EXPECT_EQ(0u, differing(expected, drawn)) << "pixels that differ from the cube written in place";
		EXPECT_EQ(placed->getTransformedBoundingBox().MinEdge, rising->getTransformedBoundingBox().MinEdge);
		EXPECT_EQ(placed->getTransformedBoundingBox().MaxEdge, rising->getTransformedBoundingBox().MaxEdge);
		placed->setVisible(false);
	}
}
