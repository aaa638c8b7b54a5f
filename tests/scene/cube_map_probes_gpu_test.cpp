// Cube maps and probe sets on the engine's own driver (lavapipe): the textures the driver
// really makes, a standalone probe render that begins and ends its own scene, the position
// texture read back row by row at the pitch the driver's lock reports, and the textures gone
// from the driver once their owner is.
#include "CRdD3D12Device.h"
#include "CRyCubeMap.h"
#include "CRyProbes.h"
#include "CRySceneManager.h"
#include "IRyManager.h"
#include "CRyRdVideoDriverExt.h"
#include "CRyTextureManager.h"
#include "CapturingLogger.h"
#include "RecordingRenderSupport.h"
#include "RyFloatToHalf.h"
#include "SRdTextureLockInfo.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstring>

using namespace irr;

namespace
{
//! The three services the scene manager hands to cube maps and probe sets; nothing else.
class CServicesOnlyManager : public IRyManager
{
public:
	// Hands the cube maps and probe sets only the texture manager, the render services and the
	// driver extension taken from Services; every other getter returns null.
	IRyGPUProgrammingServices* getGPUProgrammingServices() override { return nullptr; }
	IRyEffectManager* getEffectManager() override { return nullptr; }
	IRySceneManager* getSceneManager() override { return nullptr; }
	IRyTextureManager* getTextureManager() override { return Services.TextureManager; }
	IRySurfaceManager* getSurfaceManager() override { return nullptr; }
	IRyRendererManager* getRendererManager() override { return nullptr; }
	IRyRenderServices* getRenderServices() override { return Services.RenderServices; }
	IRyVideoDriverExt* getVideoDriverExt() override { return Services.DriverExt; }
	IRyResourceManager* getResourceManager() override { return nullptr; }
	IRySceneDrawList* getSceneDrawList() override { return nullptr; }
	SRyEventReceiver* getEventReceiver() override { return nullptr; }
	video::E_DRIVER_TYPE getVideoDriverType() override { return video::EDT_NULL; }
	SRyEngineServices Services;
};

class CubeMapProbesGpuTest : public ::testing::Test
{
protected:
	// A 64 × 64 device that logs warnings and worse; the driver extension, texture manager and
	// recording render services are built on it and gathered into Services.
	void SetUp() override
	{
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2du(64, 64);
		params.LoggingLevel = ELL_WARNING;
		Device = createDeviceD3D12(params);
		ASSERT_NE(nullptr, Device);
		Driver = Device->getVideoDriver();
		ASSERT_NE(nullptr, Driver);
		Ext = new CRyRdVideoDriverExt(Device);
		Textures = new CRyTextureManager(Device, Ext, nullptr);
		// The render services record each pass into Calls, while the textures are real textures on
		// the driver.
		Render = new CRecordingRenderServices(Calls);
		Services.DriverExt = Ext;
		Services.TextureManager = Textures;
		Services.RenderServices = Render;
	}
	// Deletes in the reverse order of creation; Device is null when creation failed, and TearDown
	// still runs after a failed SetUp.
	void TearDown() override
	{
		delete Render;
		delete Textures;
		delete Ext;
		if (Device)
			Device->drop();
	}

	CallList Calls;
	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	CRyRdVideoDriverExt* Ext = nullptr;
	CRyTextureManager* Textures = nullptr;
	CRecordingRenderServices* Render = nullptr;
	SRyEngineServices Services;
};

TEST_F(CubeMapProbesGpuTest, ProbeTexturesAndPositionsOnTheDriver)
{
	CapturingLogger log;
	CRyProbes* probes = new CRyProbes("hall", Driver, Services);
	ASSERT_TRUE(probes->create(16, 3)) << log.all();
	struct SExpected
	{
		video::ITexture* Texture;
		u32 Width, Height;
		video::ECOLOR_FORMAT Format;
		bool Target;
	};
	// Face 16 × 16; uv and render 6 * 16 = 96 wide and 16 * 3 = 48 high; 9 spherical-harmonic
	// texels per probe row; and 1 × 3 positions, one texel per probe and not a render target. Each
	// is found on the driver under its own name.
	const SExpected expected[] = { { probes->getFaceTexture(), 16, 16, video::ECF_A16B16G16R16F, true },
		{ probes->getUVTexture(), 96, 48, video::ECF_G16R16F, true },
		{ probes->getRenderTexture(), 96, 48, video::ECF_A16B16G16R16F, true },
		{ probes->getSHTexture(), 9, 3, video::ECF_A16B16G16R16F, true },
		{ probes->getPosTexture(), 1, 3, video::ECF_A16B16G16R16F, false } };
	for (const SExpected& e : expected)
	{
		ASSERT_NE(nullptr, e.Texture);
		EXPECT_EQ(core::dimension2du(e.Width, e.Height), e.Texture->getSize()) << nameOf(e.Texture);
		EXPECT_EQ(e.Format, e.Texture->getColorFormat()) << nameOf(e.Texture);
		EXPECT_EQ(e.Target, e.Texture->isRenderTarget()) << nameOf(e.Texture);
		EXPECT_EQ(e.Texture, Driver->findTexture(e.Texture->getName()));
	}

	const core::vector3df where[3] = { { 1.5f, -2.0f, 3.25f }, { 100.0f, 0.0f, -0.5f }, { -7.0f, 8.0f, 9.0f } };
	const f32 radii[3] = { 0.5f, 10.0f, 2.0f };
	for (u32 i = 0; i < 3; ++i)
		ASSERT_TRUE(probes->setProbe(i, where[i], radii[i]));
	// Only the render services record, so the list shows just the uv pass; without a renderer the
	// capture and spherical-harmonic passes do not run.
	ASSERT_TRUE(probes->render(nullptr, true)) << log.all();
	EXPECT_EQ(CallList{ "probes uv hall.uv hall.face" }, Calls);

	video::SRdTextureLockInfo info;
	// A read-only lock of level 0 fills info with the data pointer, height and the row pitch the
	// driver uses, which can exceed the 8 bytes of one texel.
	video::SRdTextureLock* lock = Ext->lockTexture(probes->getPosTexture(), video::ETLM_READ_ONLY, 0, &info);
	ASSERT_NE(nullptr, lock);
	ASSERT_EQ(3u, info.height);
	for (u32 p = 0; p < 3; ++p)
	{
		u16 texel[4];
		// Each row starts with four half floats: x, y and z of the position, then the radius,
		// compared bit for bit with ryFloatToHalf.
		std::memcpy(texel, static_cast<const u8*>(info.data) + size_t(p) * info.rowPitch, sizeof(texel));
		EXPECT_EQ(ryFloatToHalf(where[p].X), texel[0]) << p;
		EXPECT_EQ(ryFloatToHalf(where[p].Y), texel[1]) << p;
		EXPECT_EQ(ryFloatToHalf(where[p].Z), texel[2]) << p;
		EXPECT_EQ(ryFloatToHalf(radii[p]), texel[3]) << p;
	}
	Ext->unlockTexture(lock);

	// Dropping the last reference removes all five textures named after the set.
	probes->drop();
	for (const char* name : { "hall.face", "hall.uv", "hall.render", "hall.sh", "hall.pos" })
		EXPECT_EQ(nullptr, Driver->findTexture(name)) << name;
}

TEST_F(CubeMapProbesGpuTest, CubeMapTexturesOnTheDriver)
{
	CapturingLogger log;
	CRyCubeMap* unfiltered = new CRyCubeMap(Driver, Services);
	// Unfiltered with lat-long: the texture answered is the lat-long one, 64 × 32.
	ASSERT_TRUE(unfiltered->create("room", 64, video::ECF_A16B16G16R16F, false, true)) << log.all();
	ASSERT_NE(nullptr, unfiltered->getTexture());
	EXPECT_EQ(core::dimension2du(64, 32), unfiltered->getTexture()->getSize());
	// Clearing the lat-long target on the driver, then back to the frame buffer.
	unfiltered->clear();
	// Only the render-services call is recorded; the target clear runs on the driver.
	EXPECT_EQ(CallList{ "clear cube room" }, Calls);

	CRyCubeMap* filtered = new CRyCubeMap(Driver, Services);
	// Filtered without lat-long gives a real cube map with more than one mip level.
	ASSERT_TRUE(filtered->create("sky", 64, video::ECF_A16B16G16R16F, true, false)) << log.all();
	ASSERT_NE(nullptr, filtered->getTexture());
	EXPECT_EQ(video::ETT_CUBEMAP, filtered->getTexture()->getType());
	EXPECT_EQ(core::dimension2du(64, 64), filtered->getTexture()->getSize());
	EXPECT_GT(Ext->getTextureMipLevelCount(filtered->getTexture()), 1u);

	unfiltered->drop();
	filtered->drop();
	EXPECT_EQ(nullptr, Driver->findTexture("room"));
	EXPECT_EQ(nullptr, Driver->findTexture("sky"));
	// No "Cannot remove texture" warning means nothing else held either texture.
	EXPECT_FALSE(log.contains("Cannot remove texture"));
}
}

namespace
{
TEST_F(CubeMapProbesGpuTest, SceneManagerMakesCubeMapsAndProbeSetsOverTheEngineServices)
{
	CapturingLogger log;
	CServicesOnlyManager manager;
	manager.Services = Services;
	// The scene manager reaches the three services through the manager.
	CRySceneManager engine(Device, &manager);

	IRyCubeMap* cube = engine.createCubeMap("hallway", 64, video::ECF_A16B16G16R16F, false, true);
	ASSERT_NE(nullptr, cube) << log.all();
	// The caller holds the only reference.
	EXPECT_EQ(1, cube->getReferenceCount());
	ASSERT_NE(nullptr, cube->getTexture());
	EXPECT_EQ(core::dimension2du(64, 32), cube->getTexture()->getSize());
	EXPECT_NE(nullptr, Driver->findTexture("hallway"));
	// The scene manager's cube map renders through the same services.
	ASSERT_TRUE(cube->render(nullptr, core::vector3df(1, 2, 3), true)) << log.all();
	EXPECT_TRUE(cube->isRendered());
	EXPECT_EQ(3.0f, cube->getPosition()[2]);

	// A create that fails leaves no object behind.
	EXPECT_EQ(nullptr, engine.createCubeMap("empty", 0, video::ECF_A16B16G16R16F, false, false));
	// A face size of 0 yields null together with the cube map's own message.
	EXPECT_TRUE(log.contains("failed to create cubemap texture")) << log.all();
	cube->drop();
	EXPECT_EQ(nullptr, Driver->findTexture("hallway"));

	IRyProbes* probes = engine.createProbes("atrium");
	ASSERT_NE(nullptr, probes) << log.all();
	EXPECT_EQ(1, probes->getReferenceCount());
	EXPECT_EQ(nullptr, Driver->findTexture("atrium.face")) << "textures come with create";
	ASSERT_TRUE(probes->create(16, 2)) << log.all();
	EXPECT_NE(nullptr, Driver->findTexture("atrium.render"));
	// The scene holds its own reference to the current set.
	engine.setProbes(probes);
	EXPECT_EQ(2, probes->getReferenceCount());
	// Clearing the scene's set gives back its reference, so the next drop is the last and removes
	// the textures.
	engine.setProbes(nullptr);
	probes->drop();
	EXPECT_EQ(nullptr, Driver->findTexture("atrium.render"));

	// Without the engine's services there is nothing to make them with.
	CRySceneManager bare(Device, nullptr);
	// Cleared so the checks below see only the messages from the two creates that follow.
	log.Lines.clear();
	EXPECT_EQ(nullptr, bare.createCubeMap("x", 16, video::ECF_A16B16G16R16F, false, false));
	EXPECT_EQ(nullptr, bare.createProbes("y"));
	EXPECT_TRUE(log.contains("CRySceneManager::createCubeMap")) << log.all();
	EXPECT_TRUE(log.contains("CRySceneManager::createProbes")) << log.all();
}
}
