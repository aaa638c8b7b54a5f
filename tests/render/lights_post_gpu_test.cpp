// Lights, shadows, volumetric light, glow, depth of field and antialias drawn on lavapipe and
// read back. One engine serves every test, so the renderer's effects compile once; each test
// sets up its own small scene or picture in the named render targets.
#include "CRyPostAntialias.h"
#include "CRyPostChain.h"
#include "CRyPostDepthOfField.h"
#include "CRyPostEffect.h"
#include "CRyPostGlow.h"
#include "CRyPostLightStreak.h"
#include "CRyPostSMAA.h"
#include "CRyRenderLightBuffer.h"
#include "CRyRenderLightPass.h"
#include "CRyRenderLightShadowMap.h"
#include "CRyRenderLightVolumetric.h"
#include "DriverTestSupport.h"
#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyLightSceneNodeExt.h"
#include "IRyManager.h"
#include "IRyRenderServices.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRyTextureManager.h"
#include "IRyVideoDriverExt.h"
#include "RyEngineServices.h"
#include "RyLightShadowMatrices.h"
#include "SRdTextureLockInfo.h"

#include <CIrrDeviceNull.h>
#include <irrlicht.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace irr;
using namespace irr::video;
namespace fs = std::filesystem;

namespace
{
const u32 Size = 64;

//! The renderer's file of a name in the engine's own post folder.
io::path asset(const char* name)
{
	return io::path(RYNO_ASSETS "/shadersPP/") + name;
}

struct SEngine
{
	RecordingErrorCallback Errors;
	DeviceManager Manager;
	LogRecorder Log;
	CLogger* Logger = nullptr;
	io::IFileSystem* Files = nullptr;
	CRdD3D12Driver* Driver = nullptr;
	IrrlichtDevice* Device = nullptr;
	IRyManager* Engine = nullptr;

	CRyRenderLightBuffer* LightBuffer = nullptr;
	CRyRenderLightShadowMap* ShadowMap = nullptr;
	CRyRenderLightPass* LightPass = nullptr;
	CRyRenderLightVolumetric* Volumetric = nullptr;
	CRyPostEffect DepthClear, Blur, DownSample, Compose, Gamma;
	CRyPostLightStreak Streak;
	CRyPostGlow Glow;
	CRyPostDepthOfField Dof;
	CRyPostSMAA Smaa;
	CRyPostAntialias Antialias;
	IRyEffect* Surface = nullptr;
	core::array<SRyShadowTexBind> Pool;
	IRenderTarget* NormalDepth = nullptr;
	IRenderTarget* Light = nullptr;
	std::string LoadFailure;

	bool load()
	{
		IRyEffectManager* effects = Engine->getEffectManager();
		IRyVideoDriverExt* ext = Engine->getVideoDriverExt();
		LightBuffer = new CRyRenderLightBuffer(Device, ext);
		ShadowMap = new CRyRenderLightShadowMap(Device, ext);
		LightPass = new CRyRenderLightPass(Device);
		Volumetric = new CRyRenderLightVolumetric(Device);
		ITexture* glowTargets[CRyPostGlow::TEXTURE_COUNT];
		const char* glowNames[CRyPostGlow::TEXTURE_COUNT] = { "HalfScreen[0]", "HalfScreen[1]", "QuarterScreen[0]",
			"QuarterScreen[1]", "EighthScreen[0]", "EighthScreen[1]", "SixTeenthScreen[0]", "SixTeenthScreen[1]",
			"ThirtyTwothScreen[0]", "ThirtyTwothScreen[1]", "SixtyFourthScreen[0]", "SixtyFourthScreen[1]" };
		for (u32 i = 0; i < CRyPostGlow::TEXTURE_COUNT; ++i)
			glowTargets[i] = Driver->findTexture(glowNames[i]);
		const struct
		{
			const char* What;
			bool Loaded;
		} steps[] = {
			{ "light buffer", LightBuffer->load(effects, asset("LppLightPass.hlsl")) },
			{ "shadow map", ShadowMap->load(effects, asset("LppShadowDepth.hlsl")) },
			{ "light pass", LightPass->init(LightBuffer, ShadowMap) },
			{ "volumetric", Volumetric->load(effects, asset("VolumetricSpotLight.hlsl"), asset("VolumetricPointLight.hlsl")) },
			{ "smaa", Smaa.load(Driver, effects, Engine->getTextureManager(), asset("SMAA-1-LumaEdgeDetection.fx"),
					asset("SMAA-2-BlendingWeightCalculation.fx"), asset("SMAA-3-NeighborhoodBlending.fx"),
					asset("Gamma.hlsl"), asset("AreaTexDX9.png"), asset("SearchTex.png")) },
			{ "antialias", Antialias.load(&Smaa, effects, asset("BlendAntialias.hlsl")) },
			{ "depth clear", DepthClear.load(effects, asset("LppDepthClear.hlsl"), nullptr) },
			{ "blur", Blur.load(effects, asset("GaussianBlur.hlsl"), nullptr) },
			{ "down-sample", DownSample.load(effects, asset("DownSampleBlur.hlsl"), nullptr) },
			{ "compose", Compose.load(effects, asset("ComposeUpSample.hlsl"), nullptr) },
			{ "streak", Streak.load(&Compose, effects, asset("LightStreakMaxInt.hlsl"), asset("LightStreakDraw.hlsl")) },
			{ "glow", Glow.load(&DownSample, &Blur, &Compose, &Streak, glowTargets, effects, asset("GlowAlphaMul.hlsl")) },
			{ "depth of field", Dof.load(effects, asset("DofCocArtist.hlsl"), asset("DofCocPhysical.hlsl"), asset("Dof.hlsl")) },
			{ "gamma", Gamma.load(effects, asset("Gamma.hlsl"), nullptr) },
		};
		for (const auto& step : steps)
			if (!step.Loaded)
			{
				LoadFailure += std::string(step.What) + ": " + effects->getLastError() + "\n";
				for (const std::string& text : Log.texts)
					LoadFailure += text + "\n";
				return false;
			}
		Surface = effects->createEffect(io::path(RYNO_RENDER_FIXTURES "/ContractSurface.hlsl"), -1, nullptr, nullptr);
		if (!Surface)
		{
			LoadFailure = std::string("contract surface: ") + effects->getLastError();
			return false;
		}
		return true;
	}
};

SEngine* E = nullptr;

void createTargets(IVideoDriver* driver)
{
	const bool mipMaps = driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
	const core::dimension2du full(Size, Size);
	const char* colour[] = { "BackRTT[0]", "BackRTT[1]", "BackRTT[2]", "BackRTT[3]", "NormalRTT", "LightRTT" };
	for (const char* name : colour)
		driver->addRenderTargetTexture(full, name, ECF_A8R8G8B8);
	driver->addRenderTargetTexture(full, "DepthRTT", ECF_R32F);
	driver->addRenderTargetTexture(full, "Velocity", ECF_G16R16F);
	driver->addRenderTargetTexture(full, "DepthStencil", ECF_D24S8);
	const char* fractions[][2] = { { "HalfScreen[0]", "HalfScreen[1]" }, { "QuarterScreen[0]", "QuarterScreen[1]" },
		{ "EighthScreen[0]", "EighthScreen[1]" }, { "SixTeenthScreen[0]", "SixTeenthScreen[1]" },
		{ "ThirtyTwothScreen[0]", "ThirtyTwothScreen[1]" }, { "SixtyFourthScreen[0]", "SixtyFourthScreen[1]" } };
	for (u32 i = 0; i < 6; ++i)
		for (const char* name : fractions[i])
			driver->addRenderTargetTexture(core::dimension2du(Size >> (i + 1), Size >> (i + 1)), name, ECF_A8R8G8B8);
	driver->addRenderTargetTexture(core::dimension2du(Size / 2, Size / 2), "HalfScreen[2]", ECF_A8R8G8B8);
	const u32 shadowSizes[] = { 256, 512, 512, 1024 };
	const char* shadowNames[] = { "ShadowMap.256", "ShadowMap.512", "ShadowMap.512.1", "ShadowMap.1024" };
	for (u32 i = 0; i < 4; ++i)
	{
		const core::dimension2du size(shadowSizes[i], shadowSizes[i]);
		ITexture* map = driver->addRenderTargetTexture(size, shadowNames[i], ECF_R32F);
		ITexture* depth = driver->addRenderTargetTexture(size, (std::string(shadowNames[i]) + "_DepthStencil").c_str(),
			ECF_D24S8);
		SRyShadowTexBind entry;
		entry.Target = driver->addRenderTarget();
		entry.Target->setTexture(map, depth);
		E->Pool.push_back(entry);
	}
	driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, mipMaps);
	core::array<ITexture*> normalDepth;
	normalDepth.push_back(driver->findTexture("NormalRTT"));
	normalDepth.push_back(driver->findTexture("DepthRTT"));
	E->NormalDepth = driver->addRenderTarget();
	E->NormalDepth->setTexture(normalDepth, driver->findTexture("DepthStencil"));
	E->Light = driver->addRenderTarget();
	E->Light->setTexture(driver->findTexture("LightRTT"), driver->findTexture("DepthStencil"));
}

class LightsPostGpuTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		E = new SEngine();
		DeviceManagerSettings settings;
		settings.width = Size;
		settings.height = Size;
		settings.enableDebugLayer = true;
		settings.errorCallback = &E->Errors;
		ASSERT_EQ(E->Manager.openWindowAndDevice(settings, "Ryno"), RD_S_OK);
		E->Logger = new CLogger(&E->Log);
		E->Logger->setLogLevel(ELL_INFORMATION);
		CRdD3D12Driver::setLogger(E->Logger);
		E->Files = io::createFileSystem();
		E->Driver = new CRdD3D12Driver(&E->Manager);
		E->Manager.getDevice()->setErrorCallback(&E->Errors);
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2du(Size, Size);
		ASSERT_TRUE(E->Driver->initDriver(params, E->Files));
		CIrrDeviceNull* device = createDeviceNull(params);
		ASSERT_NE(nullptr, device);
		E->Device = device;
		E->Driver->grab();
		ASSERT_TRUE(device->setExternalVideoDriver(E->Driver));
		ryInstallEngineServices();
		ryInstallLightShadowMatrices();
		E->Engine = createRyManager(E->Device);
		ASSERT_NE(nullptr, E->Engine);
		E->Engine->getEffectManager()->addIncludeFolder(RYNO_ASSETS "/shadersPP");
		createTargets(E->Driver);
		ASSERT_TRUE(E->load()) << E->LoadFailure;
	}
	static void TearDownTestSuite()
	{
		if (!E)
			return;
		if (E->Surface)
			E->Surface->drop();
		delete E->Volumetric;
		delete E->LightPass;
		delete E->ShadowMap;
		delete E->LightBuffer;
		E->DepthClear.release();
		E->Blur.release();
		E->DownSample.release();
		E->Compose.release();
		E->Gamma.release();
		delete E->Engine;
		E->Device->getSceneManager()->clear();
		E->Device->drop();
		E->Driver->drop();
		E->Manager.teardown();
		CRdD3D12Driver::setLogger(nullptr);
		E->Files->drop();
		E->Logger->drop();
		delete E;
		E = nullptr;
	}
	void SetUp() override
	{
		ASSERT_NE(nullptr, E);
		ASSERT_TRUE(E->Engine);
		driver = E->Driver;
		scene = E->Device->getSceneManager();
		ext = E->Engine->getVideoDriverExt();
		services = E->Engine->getRenderServices();
		ASSERT_TRUE(ext->beginScene());
	}
	void TearDown() override
	{
		ext->endSceneNoPresent();
		scene->clear();
		EXPECT_TRUE(E->Errors.messages.empty());
		E->Errors.messages.clear();
	}

	ITexture* texture(const char* name)
	{
		ITexture* found = driver->findTexture(name);
		EXPECT_NE(nullptr, found) << name;
		return found;
	}

	//! The texture's pixels, rows from the top; R32F as floats in the red channel.
	std::vector<SColorf> read(ITexture* target)
	{
		ext->endSceneNoPresent();
		SRdTextureLockInfo info;
		SRdTextureLock* lock = ext->lockTexture(target, ETLM_READ_ONLY, 0, 0, &info);
		EXPECT_NE(nullptr, lock);
		std::vector<SColorf> pixels;
		if (lock)
		{
			for (u32 y = 0; y < info.height; ++y)
				for (u32 x = 0; x < info.width; ++x)
				{
					const u8* row = static_cast<const u8*>(info.data) + size_t(y) * info.rowPitch;
					if (target->getColorFormat() == ECF_R32F)
					{
						f32 value;
						std::memcpy(&value, row + x * 4, 4);
						pixels.push_back(SColorf(value, 0.f, 0.f, 0.f));
					}
					else
					{
						u32 value;
						std::memcpy(&value, row + x * 4, 4);
						pixels.push_back(SColorf(SColor(value)));
					}
				}
			ext->unlockTexture(lock);
		}
		ext->beginScene();
		return pixels;
	}

	static SColorf at(const std::vector<SColorf>& pixels, u32 x, u32 y, u32 width = Size)
	{
		const size_t i = size_t(y) * width + x;
		return i < pixels.size() ? pixels[i] : SColorf(-1.f, -1.f, -1.f, -1.f);
	}

	//! A picture from a function of the pixel, put into the target through a texture.
	void paint(ITexture* target, SColor (*pixel)(u32 x, u32 y))
	{
		IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2du(Size, Size));
		for (u32 y = 0; y < Size; ++y)
			for (u32 x = 0; x < Size; ++x)
				image->setPixel(x, y, pixel(x, y));
		const bool mipMaps = driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
		ITexture* picture = driver->addTexture("picture", image);
		driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, mipMaps);
		image->drop();
		ASSERT_NE(nullptr, picture);
		driver->setRenderTarget(target, ECBF_COLOR, SColor(0), 1.f, 0);
		services->drawTexture(picture);
		driver->removeTexture(picture);
	}

	//! A camera looking from position at target, made active and its matrices set.
	scene::ICameraSceneNode* camera(const core::vector3df& position, const core::vector3df& target,
		const core::vector3df& up = core::vector3df(0, 1, 0))
	{
		scene::ICameraSceneNode* node = scene->addCameraSceneNode(nullptr, position, target);
		node->setUpVector(up);
		node->setAspectRatio(1.f);
		node->setNearValue(0.5f);
		node->setFarValue(1000.f);
		node->updateAbsolutePosition();
		node->render();
		return node;
	}

	//! The pixel a world point lands on under the driver's camera.
	core::vector2di pixelOf(const core::vector3df& world)
	{
		const core::matrix4 viewProjection = driver->getTransform(ETS_PROJECTION) * driver->getTransform(ETS_VIEW);
		f32 clip[4];
		viewProjection.transformVect(clip, world);
		const f32 x = (clip[0] / clip[3] * 0.5f + 0.5f) * Size;
		const f32 y = (0.5f - clip[1] / clip[3] * 0.5f) * Size;
		return core::vector2di(s32(x), s32(y));
	}

	//! A node drawn with the contract surface, casting shadows when asked.
	scene::IMeshSceneNode* surfaceNode(scene::IMesh* mesh, const core::vector3df& position, bool castShadows)
	{
		scene::IMeshSceneNode* node = scene->addMeshSceneNode(mesh, nullptr, -1, position);
		node->updateAbsolutePosition();
		IRySceneNodeExt* nodeExt = E->Engine->getSceneManager()->getSceneNodeExt(node);
		nodeExt->setMaterialEffect(0, E->Surface, 0, 0);
		nodeExt->setCastShadows(castShadows);
		return node;
	}

	scene::IMeshSceneNode* plane(f32 side)
	{
		scene::IMesh* mesh = scene->getGeometryCreator()->createPlaneMesh(core::dimension2df(side, side));
		scene::IMeshSceneNode* node = surfaceNode(mesh, core::vector3df(0, 0, 0), false);
		mesh->drop();
		return node;
	}

	scene::ILightSceneNode* light(video::E_LIGHT_TYPE type, const core::vector3df& position,
		const core::vector3df& rotation, f32 radius)
	{
		scene::ILightSceneNode* node = scene->addLightSceneNode(nullptr, position, SColorf(1.f, 1.f, 1.f), radius);
		node->setLightType(type);
		node->setRotation(rotation);
		node->updateAbsolutePosition();
		node->getLightData().Radius = radius;
		// The library turns the light's direction with its node only when the scene registers it.
		node->getLightData().Direction = core::vector3df(0, 0, 1);
		node->getAbsoluteTransformation().rotateVect(node->getLightData().Direction);
		IRyLightSceneNodeExt* lightExt = E->Engine->getSceneManager()->getLightSceneNodeExt(node);
		lightExt->getSettings().FalloffType = 1;
		return node;
	}

	//! Normals and depth of the nodes, after the "no geometry" reset.
	void depthPass(const core::array<scene::ISceneNode*>& nodes)
	{
		driver->setRenderTargetEx(E->NormalDepth, ECBF_COLOR | ECBF_DEPTH | ECBF_STENCIL, SColor(0), 1.f, 0);
		E->DepthClear.render(driver);
		for (u32 i = 0; i < nodes.size(); ++i)
			nodes[i]->render();
	}

	CRdD3D12Driver* driver = nullptr;
	scene::ISceneManager* scene = nullptr;
	IRyVideoDriverExt* ext = nullptr;
	IRyRenderServices* services = nullptr;
};
} // namespace

TEST_F(LightsPostGpuTest, ContractSurfaceFillsNormalsAndDepth)
{
	camera(core::vector3df(0, 10, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	core::array<scene::ISceneNode*> nodes;
	nodes.push_back(plane(10.f));
	depthPass(nodes);
	const std::vector<SColorf> normals = read(texture("NormalRTT"));
	const std::vector<SColorf> depth = read(texture("DepthRTT"));
	// The plane faces the camera: its view normal is -Z, encoded (0.5, 0.5, 0).
	const SColorf centre = at(normals, 32, 32);
	EXPECT_NEAR(0.5f, centre.r, 0.02f);
	EXPECT_NEAR(0.5f, centre.g, 0.02f);
	EXPECT_NEAR(0.f, centre.b, 0.02f);
	EXPECT_NEAR(1.f, centre.a, 0.01f);
	EXPECT_NEAR(10.f, at(depth, 32, 32).r, 0.01f) << "linear view depth";
	EXPECT_EQ(0.f, at(normals, 0, 0).a) << "beyond the plane nothing was drawn";
	EXPECT_EQ(100000000.f, at(depth, 0, 0).r);
}

TEST_F(LightsPostGpuTest, PointLightLightsThePixelBelowItMost)
{
	camera(core::vector3df(0, 10, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	core::array<scene::ISceneNode*> nodes;
	nodes.push_back(plane(10.f));
	core::array<scene::ISceneNode*> lights;
	lights.push_back(light(ELT_POINT, core::vector3df(0, 2, 0), core::vector3df(0, 0, 0), 5.f));
	depthPass(nodes);
	E->LightPass->render(E->Light, lights, nodes, E->Pool, false);
	const std::vector<SColorf> lit = read(texture("LightRTT"));
	const core::vector2di below = pixelOf(core::vector3df(0, 0, 0));
	const core::vector2di edge = pixelOf(core::vector3df(4.5f, 0, 0));
	EXPECT_GT(at(lit, below.X, below.Y).r, 0.3f);
	EXPECT_GT(at(lit, below.X, below.Y).r, at(lit, edge.X, edge.Y).r + 0.2f);
	EXPECT_EQ(0.f, at(lit, 0, 0).r) << "no geometry stays unlit";
}

TEST_F(LightsPostGpuTest, DirectionalLightLeavesNoGeometryUnlit)
{
	camera(core::vector3df(0, 10, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	core::array<scene::ISceneNode*> nodes;
	nodes.push_back(plane(10.f));
	core::array<scene::ISceneNode*> lights;
	lights.push_back(light(ELT_DIRECTIONAL, core::vector3df(0, 5, 0), core::vector3df(90, 0, 0), 5.f));
	depthPass(nodes);
	E->LightPass->render(E->Light, lights, nodes, E->Pool, false);
	const std::vector<SColorf> lit = read(texture("LightRTT"));
	EXPECT_NEAR(1.f, at(lit, 32, 32).r, 0.02f) << "a light straight down fully lights the plane";
	const core::vector2di edge = pixelOf(core::vector3df(4.5f, 0, 4.5f));
	EXPECT_NEAR(1.f, at(lit, edge.X, edge.Y).r, 0.02f);
	EXPECT_EQ(0.f, at(lit, 0, 0).r);
	EXPECT_EQ(0.f, at(lit, 63, 63).r);
}

TEST_F(LightsPostGpuTest, SpotLightLightsInsideItsConeOnly)
{
	camera(core::vector3df(0, 10, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	core::array<scene::ISceneNode*> nodes;
	nodes.push_back(plane(10.f));
	core::array<scene::ISceneNode*> lights;
	scene::ILightSceneNode* spot = light(ELT_SPOT, core::vector3df(0, 5, 0), core::vector3df(90, 0, 0), 20.f);
	spot->getLightData().OuterCone = 20.f;
	spot->getLightData().InnerCone = 15.f;
	lights.push_back(spot);
	depthPass(nodes);
	E->LightPass->render(E->Light, lights, nodes, E->Pool, false);
	const std::vector<SColorf> lit = read(texture("LightRTT"));
	const core::vector2di inside = pixelOf(core::vector3df(0.5f, 0, 0));
	const core::vector2di outside = pixelOf(core::vector3df(3.5f, 0, 0));
	EXPECT_GT(at(lit, inside.X, inside.Y).r, 0.4f);
	EXPECT_EQ(0.f, at(lit, outside.X, outside.Y).r);
}

TEST_F(LightsPostGpuTest, BoxShadowsThePlaneBehindIt)
{
	camera(core::vector3df(0, 10, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	core::array<scene::ISceneNode*> nodes;
	nodes.push_back(plane(12.f));
	scene::IMesh* cube = scene->getGeometryCreator()->createCubeMesh(core::vector3df(1.f, 1.f, 1.f));
	nodes.push_back(surfaceNode(cube, core::vector3df(0, 4, 0), true));
	cube->drop();
	core::array<scene::ISceneNode*> lights;
	scene::ILightSceneNode* spot = light(ELT_SPOT, core::vector3df(-3, 8, 0), core::vector3df(90, 0, 0), 30.f);
	spot->getLightData().OuterCone = 60.f;
	spot->getLightData().InnerCone = 55.f;
	spot->getLightData().CastShadows = true;
	lights.push_back(spot);
	depthPass(nodes);
	E->Pool[0].Holder = nullptr;
	E->LightPass->render(E->Light, lights, nodes, E->Pool, false);
	EXPECT_EQ(spot, E->Pool[1].Holder) << "the default 512 request takes the first 512 map";
	const std::vector<SColorf> lit = read(texture("LightRTT"));
	// The box's shadow falls where the ray from the light through the box meets the plane.
	const core::vector2di shadowed = pixelOf(core::vector3df(3.f, 0, 0));
	const core::vector2di open = pixelOf(core::vector3df(3.f, 0, 3.f));
	EXPECT_GT(at(lit, open.X, open.Y).r, 0.2f);
	EXPECT_LT(at(lit, shadowed.X, shadowed.Y).r, at(lit, open.X, open.Y).r * 0.3f);
	for (u32 i = 0; i < E->Pool.size(); ++i)
		E->Pool[i].Holder = nullptr;
}

TEST_F(LightsPostGpuTest, VolumetricSpotAddsLightAlongItsCone)
{
	camera(core::vector3df(0, 3, -10), core::vector3df(0, 3, 0));
	core::array<scene::ISceneNode*> nodes;
	depthPass(nodes);
	scene::ILightSceneNode* spot = light(ELT_SPOT, core::vector3df(0, 6, 0), core::vector3df(90, 0, 0), 10.f);
	spot->getLightData().OuterCone = 20.f;
	spot->getLightData().InnerCone = 15.f;
	IRyLightSceneNodeExt* lightExt = ryGetLightSceneNodeExt(spot);
	lightExt->getSettings().Volumetric = true;
	lightExt->getSettings().VolumetricDensity = 4.f;
	core::array<scene::ISceneNode*> lights;
	lights.push_back(spot);
	ITexture* frame = texture("BackRTT[0]");
	driver->setRenderTarget(frame, ECBF_COLOR, SColor(0), 1.f, 0);
	E->Volumetric->render(frame, lights, E->Pool, false);
	const std::vector<SColorf> pixels = read(frame);
	const core::vector2di inCone = pixelOf(core::vector3df(0, 3, 0));
	const core::vector2di beside = pixelOf(core::vector3df(3, 3, 0));
	EXPECT_GT(at(pixels, inCone.X, inCone.Y).r, 0.05f);
	EXPECT_EQ(0.f, at(pixels, beside.X, beside.Y).r);
}

TEST_F(LightsPostGpuTest, BrightPixelGlowsOntoItsNeighbours)
{
	paint(texture("BackRTT[0]"), [](u32 x, u32 y) {
		return x >= 30 && x < 34 && y >= 30 && y < 34 ? SColor(255, 255, 255, 255) : SColor(0, 0, 0, 0);
	});
	E->Glow.getMask().getEffect()->setParameterFloatByName("GlowSurfaceIntensity", 1.f);
	ITexture* destination = texture("BackRTT[1]");
	driver->setRenderTarget(destination, ECBF_COLOR, SColor(0), 1.f, 0);
	E->Glow.render(driver, destination, texture("BackRTT[0]"), 16.f, 1.f, false);
	const std::vector<SColorf> pixels = read(destination);
	EXPECT_GT(at(pixels, 32, 32).r, 0.1f);
	EXPECT_GT(at(pixels, 36, 32).r, 0.02f) << "glow reaches beyond the bright square";
	EXPECT_LT(at(pixels, 36, 32).r, at(pixels, 32, 32).r);
	EXPECT_LT(at(pixels, 2, 2).r, 0.01f) << "far away stays dark";
}

TEST_F(LightsPostGpuTest, DepthOfFieldBlursOnlyTheOutOfFocusEdge)
{
	// A vertical edge; the upper half in focus (depth 0.2), the lower half far (depth 1).
	paint(texture("BackRTT[0]"), [](u32 x, u32) { return x < 32 ? SColor(255, 0, 0, 0) : SColor(255, 255, 255, 255); });
	paint(texture("DepthRTT"), [](u32, u32 y) { return y < 32 ? SColor(255, 51, 0, 0) : SColor(255, 255, 0, 0); });
	IRyEffect* artist = E->Dof.getArtist().getEffect();
	artist->setParameterFloatByName("DofFocalRangeMin", 0.1f);
	artist->setParameterFloatByName("DofFocalRangeFocused", 0.2f);
	artist->setParameterFloatByName("DofFocalRangeMax", 0.4f);
	E->Dof.renderArtist(driver, texture("BackRTT[1]"), texture("BackRTT[0]"), texture("DepthRTT"), texture("BackRTT[2]"),
		1.f);
	const std::vector<SColorf> pixels = read(texture("BackRTT[1]"));
	EXPECT_LT(at(pixels, 30, 10).r, 0.02f) << "in focus: sharp";
	EXPECT_GT(at(pixels, 33, 10).r, 0.98f);
	EXPECT_GT(at(pixels, 30, 50).r, 0.1f) << "out of focus: the white spreads left";
	EXPECT_LT(at(pixels, 33, 50).r, 0.9f);
	EXPECT_LT(at(pixels, 2, 50).r, 0.02f) << "away from the edge nothing changes";
}

TEST_F(LightsPostGpuTest, MorphologicalAntialiasSoftensADiagonalEdgeOnly)
{
	// White above a shallow line (one pixel up every four), black below.
	paint(texture("BackRTT[0]"), [](u32 x, u32 y) { return y * 4 < x + 64 ? SColor(255, 255, 255, 255) : SColor(255, 0, 0, 0); });
	const std::vector<SColorf> before = read(texture("BackRTT[0]"));
	E->Smaa.render(driver, ext, texture("BackRTT[1]"), texture("BackRTT[0]"), texture("BackRTT[2]"), false, false);
	const std::vector<SColorf> after = read(texture("BackRTT[1]"));
	u32 softened = 0;
	for (u32 i = 0; i < after.size(); ++i)
		if (after[i].r > 0.05f && after[i].r < 0.95f)
			++softened;
	EXPECT_GT(softened, 20u) << "the staircase gets in-between values";
	EXPECT_NEAR(1.f, at(after, 2, 2).r, 0.01f) << "flat areas keep their colour";
	EXPECT_NEAR(0.f, at(after, 60, 60).r, 0.01f);
	// Along one step the blend follows the outline: darker towards the step's low end.
	(void)before;
}

TEST_F(LightsPostGpuTest, TemporalBlendMixesFramesAndACutTakesTheCurrentOne)
{
	SRyAntialiasSettings& settings = E->Antialias.getSettings();
	settings = SRyAntialiasSettings();
	settings.Smaa = 0;
	settings.Blending = 1;
	settings.BlendWeight = 2;
	paint(texture("BackRTT[3]"), [](u32, u32) { return SColor(255, 0, 0, 0); });
	paint(texture("BackRTT[0]"), [](u32, u32) { return SColor(255, 255, 255, 255); });
	ITexture* result = E->Antialias.render(driver, ext, services, texture("BackRTT[1]"), texture("BackRTT[0]"),
		texture("BackRTT[2]"), texture("BackRTT[3]"), nullptr, false, false, false);
	EXPECT_EQ(texture("BackRTT[1]"), result);
	EXPECT_NEAR(0.5f, at(read(result), 10, 10).r, 0.01f);
	EXPECT_NEAR(0.5f, at(read(texture("BackRTT[3]")), 10, 10).r, 0.01f) << "the history takes the result";

	paint(texture("BackRTT[3]"), [](u32, u32) { return SColor(255, 0, 0, 0); });
	result = E->Antialias.render(driver, ext, services, texture("BackRTT[1]"), texture("BackRTT[0]"),
		texture("BackRTT[2]"), texture("BackRTT[3]"), nullptr, false, false, true);
	EXPECT_EQ(texture("BackRTT[0]"), result) << "a camera cut blends nothing";
	EXPECT_NEAR(1.f, at(read(texture("BackRTT[3]")), 10, 10).r, 0.01f);
	settings = SRyAntialiasSettings();
}
