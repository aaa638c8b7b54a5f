// Render-target objects and the driver operations around them: what a target keeps, the
// driver's list of targets, the clear flags of beginScene / setRenderTarget / clearBuffers.
#include <gtest/gtest.h>

#include "TestNullDriver.h"

#include <vector>

using namespace irr;

namespace
{
struct TestDevice
{
	// Members are initialised in the order they are declared, so device must stay declared before
	// driver: the driver is taken from the device built just before it.
	TestDevice() : device(createTestNullDevice()), driver(getTestNullDriver(device)) {}
	~TestDevice()
	{
		// DriverListAddsRemovesAndDrops drops the device itself and sets this pointer to null, so
		// the test's end does not drop it a second time.
		if (device)
			device->drop();
	}
	CIrrDeviceNull* device;
	TestNullDriver* driver;
};
} // namespace

TEST(RenderTarget, KeepsTexturesDepthAndCubeSurfaces)
{
	TestDevice t;
	ASSERT_NE(nullptr, t.driver);
	video::ITexture* colour = t.driver->addRenderTargetTexture(core::dimension2du(16, 16), "colour");
	video::ITexture* colour2 = t.driver->addRenderTargetTexture(core::dimension2du(16, 16), "colour2");
	video::ITexture* depth = t.driver->addRenderTargetTexture(core::dimension2du(16, 16), "depth", video::ECF_A8R8G8B8);
	video::ITexture* cube = t.driver->addRenderTargetTextureCubemap(16, "cube");
	ASSERT_TRUE(colour && colour2 && depth && cube);
	EXPECT_TRUE(colour->isRenderTarget());
	EXPECT_EQ(video::ETT_CUBEMAP, cube->getType());

	video::IRenderTarget* target = t.driver->addRenderTarget();
	ASSERT_NE(nullptr, target);
	// A fresh target starts with no colour textures and no depth-stencil, and it reports the same
	// driver type as the driver that made it.
	EXPECT_EQ(0u, target->getTexture().size());
	EXPECT_EQ(nullptr, target->getDepthStencil());
	EXPECT_EQ(t.driver->getDriverType(), target->getDriverType());

	// Two arguments: one colour texture and the depth texture, no cube faces.
	target->setTexture(colour, depth);
	ASSERT_EQ(1u, target->getTexture().size());
	EXPECT_EQ(colour, target->getTexture()[0]);
	EXPECT_EQ(depth, target->getDepthStencil());
	EXPECT_EQ(0u, target->getCubeSurfaces().size());

	// Three arguments: a face of a cube texture, no depth.
	target->setTexture(cube, nullptr, video::ECS_NEGY);
	ASSERT_EQ(1u, target->getTexture().size());
	EXPECT_EQ(cube, target->getTexture()[0]);
	EXPECT_EQ(nullptr, target->getDepthStencil());
	core::array<video::E_CUBE_SURFACE> faces = target->getCubeSurfaces();
	ASSERT_EQ(1u, faces.size());
	EXPECT_EQ(video::ECS_NEGY, faces[0]);
	faces[0] = video::ECS_POSZ; // a copy: the target keeps its own
	EXPECT_EQ(video::ECS_NEGY, target->getCubeSurfaces()[0]);

	// Several colour textures with their faces; the caller's arrays are copied.
	core::array<video::ITexture*> textures;
	textures.push_back(colour);
	textures.push_back(cube);
	textures.push_back(colour2);
	core::array<video::E_CUBE_SURFACE> surfaces;
	surfaces.push_back(video::ECS_POSX);
	surfaces.push_back(video::ECS_NEGZ);
	surfaces.push_back(video::ECS_POSX);
	// The third and first entries share the face ECS_POSX. Clearing both arrays right after the
	// call, with the target still reporting three entries, shows that the target holds its own
	// copies.
	target->setTexture(textures, depth, surfaces);
	textures.clear();
	surfaces.clear();
	ASSERT_EQ(3u, target->getTexture().size());
	EXPECT_EQ(cube, target->getTexture()[1]);
	EXPECT_EQ(colour2, target->getTexture()[2]);
	EXPECT_EQ(depth, target->getDepthStencil());
	ASSERT_EQ(3u, target->getCubeSurfaces().size());
	EXPECT_EQ(video::ECS_NEGZ, target->getCubeSurfaces()[1]);

	// Setting a target's own arrays again keeps them intact.
	target->setTexture(target->getTexture(), depth);
	EXPECT_EQ(3u, target->getTexture().size());

	// No colour texture at all.
	target->setTexture(static_cast<video::ITexture*>(nullptr), depth);
	EXPECT_EQ(0u, target->getTexture().size());
	EXPECT_EQ(depth, target->getDepthStencil());
}

TEST(RenderTarget, DriverListAddsRemovesAndDrops)
{
	TestDevice t;
	ASSERT_NE(nullptr, t.driver);
	video::IRenderTarget* a = t.driver->addRenderTarget();
	video::IRenderTarget* b = t.driver->addRenderTarget();
	video::IRenderTarget* c = t.driver->addRenderTarget();
	ASSERT_EQ(3u, t.driver->getRenderTargetCount());

	// The extra reference keeps b alive after the driver releases it. A count of 1 afterwards
	// shows the driver held exactly one reference.
	b->grab();
	t.driver->removeRenderTarget(b);
	EXPECT_EQ(2u, t.driver->getRenderTargetCount());
	EXPECT_EQ(1, b->getReferenceCount()); // the driver dropped its reference

	// Null, or a target the driver no longer holds, changes nothing.
	t.driver->removeRenderTarget(nullptr);
	// Here b is still alive because of the grab, but the driver no longer lists it.
	t.driver->removeRenderTarget(b);
	EXPECT_EQ(2u, t.driver->getRenderTargetCount());
	b->drop();

	a->grab();
	c->grab();
	t.driver->removeAllRenderTargets();
	EXPECT_EQ(0u, t.driver->getRenderTargetCount());
	EXPECT_EQ(1, a->getReferenceCount());
	EXPECT_EQ(1, c->getReferenceCount());
	a->drop();
	c->drop();
	// Called again on an empty list, this must change nothing.
	t.driver->removeAllRenderTargets();

	// Targets still in the list are dropped with the driver.
	video::IRenderTarget* kept = t.driver->addRenderTarget();
	kept->grab();
	t.device->drop();
	// Clearing the pointer stops TestDevice's destructor from dropping the device again.
	t.device = nullptr;
	EXPECT_EQ(1, kept->getReferenceCount());
	kept->drop();
}

TEST(RenderTarget, StockNullDriverHasNoRenderTargets)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(16, 16));
	ASSERT_NE(nullptr, device);
	video::IVideoDriver* driver = device->getVideoDriver();
	// The stock null driver makes no targets or target textures at all, and it refuses to switch
	// targets. Removing null or removing all from its empty list must still be harmless.
	EXPECT_EQ(nullptr, driver->addRenderTarget());
	EXPECT_EQ(nullptr, driver->addRenderTargetTexture(core::dimension2du(8, 8)));
	EXPECT_EQ(nullptr, driver->addRenderTargetTextureCubemap(8));
	EXPECT_FALSE(driver->setRenderTargetEx(nullptr, video::ECBF_ALL));
	driver->removeRenderTarget(nullptr);
	driver->removeAllRenderTargets();

	// The deprecated creator passes the refusal on instead of grabbing a null texture.
	video::CNullDriver* nullDriver = dynamic_cast<video::CNullDriver*>(driver);
	ASSERT_NE(nullptr, nullDriver);
	EXPECT_EQ(nullptr, nullDriver->createRenderTargetTexture(core::dimension2du(8, 8), "rt"));
	device->drop();
}

namespace
{
// Records the clear flags that reach the driver's virtual operations.
class FlagDriver : public TestNullDriver
{
public:
	using TestNullDriver::TestNullDriver;
	using TestNullDriver::beginScene;
	// Declaring this override hides the base class's other beginScene forms, which is why the
	// using declaration comes first. The test's calls in those forms still show up in Flags, so
	// they end here. After recording, the call is forwarded so the base class does its usual work.
	bool beginScene(u16 clearFlag, video::SColor clearColor, f32 clearDepth, u8 clearStencil,
		const video::SExposedVideoData& videoData, core::rect<s32>* sourceRect) override
	{
		Flags.push_back(clearFlag);
		Colours.push_back(clearColor);
		return TestNullDriver::beginScene(clearFlag, clearColor, clearDepth, clearStencil, videoData, sourceRect);
	}
	using TestNullDriver::clearBuffers;
	// This only records the call and does not forward it. Depth and stencil values are ignored.
	void clearBuffers(u16 flag, video::SColor color, f32, u8) override
	{
		Flags.push_back(flag);
		Colours.push_back(color);
	}
	// Holds one entry per beginScene or clearBuffers call, in call order, across both overrides.
	std::vector<u16> Flags;
	std::vector<video::SColor> Colours;
};
} // namespace

TEST(RenderTarget, ClearSwitchesBecomeClearFlags)
{
	CIrrDeviceNull* device = createDeviceNull(SIrrlichtCreationParameters());
	ASSERT_NE(nullptr, device);
	FlagDriver* driver = new FlagDriver(device->getFileSystem(), core::dimension2du(16, 16));
	ASSERT_TRUE(device->setExternalVideoDriver(driver));
	// Every call goes through the interface pointer, so the interface's own overloads and their
	// mapping of boolean switches are what gets checked.
	video::IVideoDriver* d = driver;
	const video::SColor blue(255, 0, 0, 255);

	d->beginScene();
	d->endScene();
	d->beginScene(true, false, blue);
	d->endScene();
	d->beginScene(false, true);
	d->endScene();
	d->beginScene(video::ECBF_NONE, blue, 1.f, 0);
	d->endScene();
	d->clearBuffers(true, true, true, blue);
	d->clearBuffers(false, false, true, blue);
	d->clearZBuffer();
	d->clearBuffers(video::ECBF_COLOR);

	// Traced in order: beginScene() gives colour and depth; (true, false) gives colour only;
	// (false, true) gives depth only; ECBF_NONE passes through as given; clearBuffers(true, true,
	// true) gives all three; (false, false, true) gives stencil only; clearZBuffer gives depth.
	// Colours[1] is the blue passed in the second call.
	const std::vector<u16> expected = {video::ECBF_COLOR | video::ECBF_DEPTH, video::ECBF_COLOR, video::ECBF_DEPTH,
		video::ECBF_NONE, video::ECBF_ALL, video::ECBF_STENCIL, video::ECBF_DEPTH, video::ECBF_COLOR};
	EXPECT_EQ(expected, driver->Flags);
	EXPECT_EQ(blue, driver->Colours[1]);

	video::ITexture* texture = driver->addRenderTargetTexture(core::dimension2du(8, 8), "rt");
	struct Case
	{
		bool colour, depth;
		u16 flag;
	};
	// The expected values match colour as 1 and depth as 2, so (true, true) gives 3 and (false,
	// false) gives 0.
	for (const Case& c : {Case{true, true, 3}, Case{true, false, 1}, Case{false, true, 2}, Case{false, false, 0}})
	{
		EXPECT_TRUE(d->setRenderTarget(texture, c.colour, c.depth, blue));
		EXPECT_EQ(texture, driver->CurrentTexture);
		EXPECT_EQ(c.flag, driver->LastClearFlag);
	}
	// With the default switches, unsetting the target clears colour and depth.
	EXPECT_TRUE(d->setRenderTarget(nullptr));
	EXPECT_EQ(nullptr, driver->CurrentTexture);
	EXPECT_EQ(video::ECBF_COLOR | video::ECBF_DEPTH, driver->LastClearFlag);

	video::IRenderTarget* target = d->addRenderTarget();
	// The Ex form hands its flags over unchanged.
	EXPECT_TRUE(d->setRenderTargetEx(target, video::ECBF_ALL));
	EXPECT_EQ(target, driver->CurrentTarget);
	EXPECT_EQ(video::ECBF_ALL, driver->LastClearFlag);
	device->drop();
}

TEST(RenderTarget, SwapMaterialRenderers)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(16, 16));
	ASSERT_NE(nullptr, device);
	video::IVideoDriver* driver = device->getVideoDriver();
	video::IMaterialRenderer* r0 = driver->getMaterialRenderer(0);
	video::IMaterialRenderer* r1 = driver->getMaterialRenderer(1);

	// A plain swap moves both the renderers and their names.
	driver->swapMaterialRenderers(0, 1);
	EXPECT_EQ(r1, driver->getMaterialRenderer(0));
	EXPECT_EQ(r0, driver->getMaterialRenderer(1));
	EXPECT_STREQ("solid_2layer", driver->getMaterialRendererName(0));
	EXPECT_STREQ("solid", driver->getMaterialRendererName(1));

	// With false the renderers swap back but the names stay where they were, so index 0 keeps the
	// name "solid_2layer".
	driver->swapMaterialRenderers(0, 1, false);
	EXPECT_EQ(r0, driver->getMaterialRenderer(0));
	EXPECT_STREQ("solid_2layer", driver->getMaterialRendererName(0));

	const u32 count = driver->getMaterialRendererCount();
	// count is one past the last index, so this swap is out of range.
	driver->swapMaterialRenderers(0, count); // out of range: nothing changes
	EXPECT_EQ(r0, driver->getMaterialRenderer(0));
	EXPECT_TRUE(driver->queryTextureFormat(video::ECF_A8R8G8B8));
	device->drop();
}
