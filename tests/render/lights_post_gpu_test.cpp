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
#include "CRyRendererCtxAdv.h"
#include "../core/CapturingLogger.h"
#include "DriverTestSupport.h"
#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyLightSceneNodeExt.h"
#include "IRyManager.h"
#include "IRyRenderServices.h"
#include "IRyRendererManager.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRyTextureManager.h"
#include "IRyVideoDriverExt.h"
#include "RyEngineServices.h"
#include "RyLightShadowMatrices.h"
#include "SRdTextureLockInfo.h"
#include "SRyRendererShaderFiles.h"

#include <CIrrDeviceNull.h>
#include <irrlicht.h>

#include <cmath>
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
	// RYNO_ASSETS is a build-time path; every renderer file the tests load comes from its
	// shadersPP folder.
	return io::path(RYNO_ASSETS "/shadersPP/") + name;
}

// Everything the suite shares, made once in SetUpTestSuite and released in TearDownTestSuite, so
// the context's effects compile a single time for all tests.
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
	//! The context every test draws with: its init compiles the renderer's effects once.
	CRyRendererCtxAdv* Ctx = nullptr;
	// The fixture's surface effect, which surfaceNode puts on nodes so that they fill normals and
	// depth.
	IRyEffect* Surface = nullptr;
	// NormalRTT and DepthRTT as two colour targets sharing DepthStencil; depthPass draws into it.
	IRenderTarget* NormalDepth = nullptr;
	// LightRTT with the same DepthStencil, so the light pass reads the depth the depth pass left.
	IRenderTarget* Light = nullptr;
	// Text for the assert message when load() returns false, naming the step that failed.
	std::string LoadFailure;

	//! The renderer's files as start-up names them, from the engine's own folder.
	static SRyRendererShaderFiles files()
	{
		// Every slot is filled from the engine's folder; the failure test then replaces a single
		// slot to make init fail.
		SRyRendererShaderFiles names;
		names.AntialiasOption = 1;
		for (u32 i = 0; i < RY_RENDERER_SHADER_FILE_COUNT; ++i)
			*ryRendererShaderFile(names, i) = asset(RyRendererShaderFileNames[i]);
		return names;
	}

	bool load()
	{
		const core::dimension2du size(Size, Size);
		// The Size targets come first; later in load() NormalRTT, DepthRTT, LightRTT and
		// DepthStencil are looked up by name.
		if (!Engine->getRendererManager()->createRenderTargets(ECF_A8R8G8B8, &size))
		{
			LoadFailure = "render targets";
			return false;
		}
		Ctx = new CRyRendererCtxAdv(Device, Engine);
		if (!Ctx->init(files()))
		{
			// The effect manager's last error is followed by every logged line, so a compile
			// failure shows its full log in the assert.
			LoadFailure = std::string("context init: ") + Engine->getEffectManager()->getLastError() + "\n";
			for (const std::string& text : Log.texts)
				LoadFailure += text + "\n";
			return false;
		}
		Surface = Engine->getEffectManager()->createEffect(io::path(RYNO_RENDER_FIXTURES "/ContractSurface.hlsl"), -1,
			nullptr, nullptr);
		if (!Surface)
		{
			LoadFailure = std::string("contract surface: ") + Engine->getEffectManager()->getLastError();
			return false;
		}
		core::array<ITexture*> normalDepth;
		normalDepth.push_back(Driver->findTexture("NormalRTT"));
		normalDepth.push_back(Driver->findTexture("DepthRTT"));
		NormalDepth = Driver->addRenderTarget();
		NormalDepth->setTexture(normalDepth, Driver->findTexture("DepthStencil"));
		Light = Driver->addRenderTarget();
		Light->setTexture(Driver->findTexture("LightRTT"), Driver->findTexture("DepthStencil"));
		return true;
	}
};

// The suite's shared engine; null before SetUpTestSuite and after TearDownTestSuite.
SEngine* E = nullptr;

class LightsPostGpuTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		E = new SEngine();
		DeviceManagerSettings settings;
		settings.width = Size;
		settings.height = Size;
		// The debug layer reports through E->Errors, which TearDown expects to stay empty after
		// each test.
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
		// The driver is held both here and by the device, so TearDownTestSuite drops it once after
		// dropping the device.
		E->Driver->grab();
		ASSERT_TRUE(device->setExternalVideoDriver(E->Driver));
		ryInstallEngineServices();
		ryInstallLightShadowMatrices();
		E->Engine = createRyManager(E->Device);
		ASSERT_NE(nullptr, E->Engine);
		// Lets effects include files from the engine's shader folder.
		E->Engine->getEffectManager()->addIncludeFolder(RYNO_ASSETS "/shadersPP");
		ASSERT_TRUE(E->load()) << E->LoadFailure;
	}
	static void TearDownTestSuite()
	{
		if (!E)
			return;
		if (E->Surface)
			E->Surface->drop();
		if (E->Ctx)
			E->Ctx->drop();
		// The engine goes first, then the scene nodes, then the device and the driver, and only
		// then the window and the device manager.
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
		// Each test starts inside a begun scene; TearDown ends it without presenting.
		ASSERT_TRUE(ext->beginScene());
	}
	void TearDown() override
	{
		ext->endSceneNoPresent();
		// Clearing the scene removes the cameras, lights and nodes of one test, so none of them
		// stay around for the next.
		scene->clear();
		EXPECT_TRUE(E->Errors.messages.empty());
		// Errors a test expected are cleared so that they do not fail the next test.
		E->Errors.messages.clear();
	}

	ITexture* texture(const char* name)
	{
		ITexture* found = driver->findTexture(name);
		EXPECT_NE(nullptr, found) << name;
		return found;
	}

	//! The volumetric pass of one light alone over a cleared frame, read back.
	std::vector<SColorf> volumetricFrame(scene::ILightSceneNode* light)
	{
		core::array<scene::ISceneNode*> lights;
		lights.push_back(light);
		ITexture* frame = texture("BackRTT[0]");
		// The frame is cleared to black, so whatever the volumetric pass adds is all the read
		// shows.
		driver->setRenderTarget(frame, ECBF_COLOR, SColor(0), 1.f, 0);
		E->Ctx->getLightVolumetric()->render(frame, lights, E->Ctx->getShadowTexBinds(), false);
		return read(frame);
	}

	//! The texture's pixels, rows from the top; R32F as floats in the red channel.
	std::vector<SColorf> read(ITexture* target)
	{
		// The scene is ended for the lock and begun again afterwards, so a test can keep drawing
		// after a read.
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
					// Rows are stepped by rowPitch, which can be larger than width × 4.
					const u8* row = static_cast<const u8*>(info.data) + size_t(y) * info.rowPitch;
					// An R32F target keeps its raw float in red; any other target is read as a
					// packed 32-bit colour and turned into 0 to 1 floats.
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
		// An index outside the read pixels gives −1 in every channel, so a wrong coordinate fails
		// the expectation instead of reading past the end.
		return i < pixels.size() ? pixels[i] : SColorf(-1.f, -1.f, -1.f, -1.f);
	}

	//! A picture from a function of the pixel, put into the target through a texture.
	void paint(ITexture* target, SColor (*pixel)(u32 x, u32 y))
	{
		IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2du(Size, Size));
		for (u32 y = 0; y < Size; ++y)
			for (u32 x = 0; x < Size; ++x)
				image->setPixel(x, y, pixel(x, y));
		// Mip maps are turned off only for the picture and the flag is set back afterwards, so
		// textures made later are unaffected.
		const bool mipMaps = driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
		ITexture* picture = driver->addTexture("picture", image);
		driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, mipMaps);
		image->drop();
		ASSERT_NE(nullptr, picture);
		driver->setRenderTarget(target, ECBF_COLOR, SColor(0), 1.f, 0);
		// The picture is drawn into the target just set, then removed, so the name "picture" is
		// free for the next paint.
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
		// Rendering the camera puts its view and projection on the driver, which pixelOf and the
		// passes read.
		node->render();
		return node;
	}

	//! The pixel a world point lands on under the driver's camera.
	core::vector2di pixelOf(const core::vector3df& world)
	{
		// Under the top-down camera the origin lands at the centre: clip x and y are 0, so the
		// pixel is (0.5 × 64, 0.5 × 64) = (32, 32).
		const core::matrix4 viewProjection = driver->getTransform(ETS_PROJECTION) * driver->getTransform(ETS_VIEW);
		f32 clip[4];
		viewProjection.transformVect(clip, world);
		const f32 x = (clip[0] / clip[3] * 0.5f + 0.5f) * Size;
		// Rows count from the top, so clip y is flipped.
		const f32 y = (0.5f - clip[1] / clip[3] * 0.5f) * Size;
		return core::vector2di(s32(x), s32(y));
	}

	//! A node drawn with the contract surface, casting shadows when asked.
	scene::IMeshSceneNode* surfaceNode(scene::IMesh* mesh, const core::vector3df& position, bool castShadows)
	{
		scene::IMeshSceneNode* node = scene->addMeshSceneNode(mesh, nullptr, -1, position);
		node->updateAbsolutePosition();
		IRySceneNodeExt* nodeExt = E->Engine->getSceneManager()->getSceneNodeExt(node);
		// The contract surface goes on material 0, the only one the plane and cube meshes are used
		// with here.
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
		// The radius is written into the light data as well as passed when the node is created.
		node->getLightData().Radius = radius;
		// The library turns the light's direction with its node only when the scene registers it.
		node->getLightData().Direction = core::vector3df(0, 0, 1);
		// With rotation (90, 0, 0) the light's +Z turns to point straight down.
		node->getAbsoluteTransformation().rotateVect(node->getLightData().Direction);
		IRyLightSceneNodeExt* lightExt = E->Engine->getSceneManager()->getLightSceneNodeExt(node);
		lightExt->getSettings().FalloffType = 1;
		return node;
	}

	//! Normals and depth of the nodes, after the "no geometry" reset.
	void depthPass(const core::array<scene::ISceneNode*>& nodes)
	{
		driver->setRenderTargetEx(E->NormalDepth, ECBF_COLOR | ECBF_DEPTH | ECBF_STENCIL, SColor(0), 1.f, 0);
		// The reset leaves, where nothing is drawn, the values the first test reads: normal alpha
		// 0 and depth 100000000.
		E->Ctx->getDepthClear().render(driver);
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
	// The camera is 10 above the plane, so the linear depth at the centre is 10.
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
	E->Ctx->getLightPass()->render(E->Light, lights, nodes, E->Ctx->getShadowTexBinds(), false);
	const std::vector<SColorf> lit = read(texture("LightRTT"));
	const core::vector2di below = pixelOf(core::vector3df(0, 0, 0));
	const core::vector2di edge = pixelOf(core::vector3df(4.5f, 0, 0));
	EXPECT_GT(at(lit, below.X, below.Y).r, 0.3f);
	// The pixel below the light sits 2 from it, while the edge point is √(4.5² + 2²), about 4.9,
	// close to the radius of 5, so it gets far less light.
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
	E->Ctx->getLightPass()->render(E->Light, lights, nodes, E->Ctx->getShadowTexBinds(), false);
	const std::vector<SColorf> lit = read(texture("LightRTT"));
	// The light points straight down onto a plane facing up, so it meets the surface at full
	// strength.
	EXPECT_NEAR(1.f, at(lit, 32, 32).r, 0.02f) << "a light straight down fully lights the plane";
	const core::vector2di edge = pixelOf(core::vector3df(4.5f, 0, 4.5f));
	EXPECT_NEAR(1.f, at(lit, edge.X, edge.Y).r, 0.02f);
	// The corners lie past the plane's edge, where the reset left no geometry to light.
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
	// The light is 5 above the plane: 0.5 aside is atan(0.5 / 5), about 5.7 degrees off its axis,
	// and 3.5 aside is about 35 degrees, past the 20 degree outer cone.
	spot->getLightData().InnerCone = 15.f;
	lights.push_back(spot);
	depthPass(nodes);
	E->Ctx->getLightPass()->render(E->Light, lights, nodes, E->Ctx->getShadowTexBinds(), false);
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
	// The unit cube floats at height 4 between the spot and the plane and casts shadows.
	nodes.push_back(surfaceNode(cube, core::vector3df(0, 4, 0), true));
	// A caster without an effect of its own draws into the map with the fallback effect, and
	// keeps its own material afterwards (its shadow falls off the plane).
	scene::IMeshSceneNode* additive = scene->addMeshSceneNode(cube, nullptr, -1, core::vector3df(-3, 4, -5));
	additive->updateAbsolutePosition();
	additive->getMaterial(0).MaterialType = EMT_TRANSPARENT_ADD_COLOR;
	additive->getMaterial(0).ZWriteEnable = false;
	// Only the extension marks it as a caster; no effect is set on it.
	E->Engine->getSceneManager()->getSceneNodeExt(additive)->setCastShadows(true);
	nodes.push_back(additive);
	cube->drop();
	core::array<scene::ISceneNode*> lights;
	scene::ILightSceneNode* spot = light(ELT_SPOT, core::vector3df(-3, 8, 0), core::vector3df(90, 0, 0), 30.f);
	spot->getLightData().OuterCone = 60.f;
	spot->getLightData().InnerCone = 55.f;
	// Without this flag the spot draws no shadow map.
	spot->getLightData().CastShadows = true;
	lights.push_back(spot);
	depthPass(nodes);
	// The first slot is emptied before the pass, so its holder is known when the binds are checked
	// afterwards.
	E->Ctx->getShadowTexBinds()[0].Holder = nullptr;
	E->Ctx->getLightPass()->render(E->Light, lights, nodes, E->Ctx->getShadowTexBinds(), false);
	EXPECT_EQ(spot, E->Ctx->getShadowTexBinds()[1].Holder) << "the default 512 request takes the first 512 map";
	const std::vector<SColorf> lit = read(texture("LightRTT"));
	// The box's shadow falls where the ray from the light through the box meets the plane.
	const core::vector2di shadowed = pixelOf(core::vector3df(3.f, 0, 0));
	const core::vector2di open = pixelOf(core::vector3df(3.f, 0, 3.f));
	EXPECT_GT(at(lit, open.X, open.Y).r, 0.2f);
	EXPECT_LT(at(lit, shadowed.X, shadowed.Y).r, at(lit, open.X, open.Y).r * 0.3f);
	EXPECT_EQ(EMT_TRANSPARENT_ADD_COLOR, additive->getMaterial(0).MaterialType);
	EXPECT_FALSE(additive->getMaterial(0).ZWriteEnable);
	// The context is shared, so every holder is freed for the lights of later tests.
	for (u32 i = 0; i < E->Ctx->getShadowTexBinds().size(); ++i)
		E->Ctx->getShadowTexBinds()[i].Holder = nullptr;
}

TEST_F(LightsPostGpuTest, BankedSpotShadowsAsTheSpotPointingTheSameWay)
{
	// (0, 90, -90) and (90, 0, 0) both point the spot straight down: the box casts the same
	// shadow under either, not one only where the light's camera looks along +X.
	camera(core::vector3df(0, 10, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	scene::IMesh* cube = scene->getGeometryCreator()->createCubeMesh(core::vector3df(1.f, 1.f, 1.f));
	// Each call builds a fresh plane, cube and spot and removes them afterwards, so the two
	// pictures differ only in the spot's rotation.
	auto litUnder = [&](const core::vector3df& rotation) {
		core::array<scene::ISceneNode*> nodes;
		nodes.push_back(plane(12.f));
		nodes.push_back(surfaceNode(cube, core::vector3df(0, 4, 0), true));
		core::array<scene::ISceneNode*> lights;
		scene::ILightSceneNode* spot = light(ELT_SPOT, core::vector3df(-1, 8, 0), rotation, 30.f);
		spot->getLightData().OuterCone = 60.f;
		spot->getLightData().InnerCone = 55.f;
		spot->getLightData().CastShadows = true;
		lights.push_back(spot);
		depthPass(nodes);
		// Holders are freed before the pass, so both calls start from the same free binds, and
		// after it, so nothing stays held.
		for (u32 i = 0; i < E->Ctx->getShadowTexBinds().size(); ++i)
			E->Ctx->getShadowTexBinds()[i].Holder = nullptr;
		E->Ctx->getLightPass()->render(E->Light, lights, nodes, E->Ctx->getShadowTexBinds(), false);
		const std::vector<SColorf> lit = read(texture("LightRTT"));
		for (u32 i = 0; i < E->Ctx->getShadowTexBinds().size(); ++i)
			E->Ctx->getShadowTexBinds()[i].Holder = nullptr;
		for (u32 i = 0; i < nodes.size(); ++i)
			nodes[i]->remove();
		spot->remove();
		return lit;
	};
	const std::vector<SColorf> pitched = litUnder(core::vector3df(90, 0, 0));
	const std::vector<SColorf> banked = litUnder(core::vector3df(0, 90, -90));
	cube->drop();
	// The ray from the light through the box meets the plane past the box as seen from above;
	// the way the wrong shadow camera looked, at 60 degrees round +X, holds neither.
	const core::vector2di shadowed = pixelOf(core::vector3df(1.8f, 0, 0));
	const core::vector2di open = pixelOf(core::vector3df(1.8f, 0, 3.f));
	for (const std::vector<SColorf>* lit : { &pitched, &banked })
	{
		EXPECT_GT(at(*lit, open.X, open.Y).r, 0.2f);
		EXPECT_LT(at(*lit, shadowed.X, shadowed.Y).r, at(*lit, open.X, open.Y).r * 0.3f)
			<< (lit == &banked ? "the banked" : "the pitched") << " spot's box casts its shadow";
	}
	ASSERT_EQ(pitched.size(), banked.size());
	u32 differing = 0;
	for (size_t i = 0; i < pitched.size(); ++i)
		differing += std::fabs(pitched[i].r - banked[i].r) > 0.05f;
	EXPECT_LE(differing, 4u) << "the two rotations light and shadow alike";
}

TEST_F(LightsPostGpuTest, VolumetricSpotAddsLightAlongItsCone)
{
	camera(core::vector3df(0, 3, -10), core::vector3df(0, 3, 0));
	core::array<scene::ISceneNode*> nodes;
	// No nodes are drawn, so the volumetric light is the only thing in the frame.
	depthPass(nodes);
	scene::ILightSceneNode* spot = light(ELT_SPOT, core::vector3df(0, 6, 0), core::vector3df(90, 0, 0), 10.f);
	spot->getLightData().OuterCone = 20.f;
	spot->getLightData().InnerCone = 15.f;
	IRyLightSceneNodeExt* lightExt = ryGetLightSceneNodeExt(spot);
	lightExt->getSettings().Volumetric = true;
	lightExt->getSettings().VolumetricDensity = 4.f;
	const std::vector<SColorf> pixels = volumetricFrame(spot);
	const core::vector2di inCone = pixelOf(core::vector3df(0, 3, 0));
	const core::vector2di beside = pixelOf(core::vector3df(3, 3, 0));
	EXPECT_GT(at(pixels, inCone.X, inCone.Y).r, 0.05f);
	// (3, 3, 0) is 3 down and 3 aside from the light, 45 degrees off its axis, well past the 20
	// degree cone.
	EXPECT_EQ(0.f, at(pixels, beside.X, beside.Y).r);
}

TEST_F(LightsPostGpuTest, VolumetricSpotTakesTheColourOfItsProjectionImage)
{
	camera(core::vector3df(0, 3, -10), core::vector3df(0, 3, 0));
	core::array<scene::ISceneNode*> nodes;
	depthPass(nodes);
	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2du(4, 4));
	image->fill(SColor(255, 255, 0, 0));
	ITexture* red = driver->addTexture("projection", image);
	image->drop();
	ASSERT_NE(nullptr, red);
	scene::ILightSceneNode* spot = light(ELT_SPOT, core::vector3df(0, 6, 0), core::vector3df(90, 0, 0), 10.f);
	spot->getLightData().OuterCone = 20.f;
	spot->getLightData().InnerCone = 15.f;
	spot->getLightData().CastShadows = false;
	SRyLightExtSettings& settings = ryGetLightSceneNodeExt(spot)->getSettings();
	settings.Volumetric = true;
	settings.VolumetricDensity = 4.f;
	settings.VolumetricQuality = 2;
	settings.ProjectionImage = red;
	const std::vector<SColorf> pixels = volumetricFrame(spot);
	const core::vector2di inCone = pixelOf(core::vector3df(0, 3, 0));
	EXPECT_GT(at(pixels, inCone.X, inCone.Y).r, 0.05f);
	// The read's green channel must stay 0.
	EXPECT_EQ(0.f, at(pixels, inCone.X, inCone.Y).g) << "white light through a red image is red";
	// The image is unhooked before the texture is removed, so the light no longer refers to it.
	settings.ProjectionImage = nullptr;
	driver->removeTexture(red);
}

TEST_F(LightsPostGpuTest, VolumetricPointLightGlowsAroundTheLightOnly)
{
	camera(core::vector3df(0, 3, -10), core::vector3df(0, 3, 0));
	core::array<scene::ISceneNode*> nodes;
	depthPass(nodes);
	scene::ILightSceneNode* point = light(ELT_POINT, core::vector3df(0, 3, 0), core::vector3df(0, 0, 0), 2.f);
	IRyLightSceneNodeExt* lightExt = ryGetLightSceneNodeExt(point);
	lightExt->getSettings().Volumetric = true;
	lightExt->getSettings().VolumetricDensity = 4.f;
	lightExt->getSettings().VolumetricClamp = true;
	lightExt->getSettings().VolumetricClampMax = 0.5f;
	const std::vector<SColorf> pixels = volumetricFrame(point);
	const core::vector2di centre = pixelOf(core::vector3df(0, 3, 0));
	const core::vector2di side = pixelOf(core::vector3df(1.5f, 3, 0));
	const core::vector2di away = pixelOf(core::vector3df(3.5f, 3, 0));
	// The point light reaches 2; 1.5 aside is inside that reach and 3.5 aside beyond it.
	EXPECT_NEAR(0.5f, at(pixels, centre.X, centre.Y).r, 0.01f) << "clamped at VolumetricClampMax";
	EXPECT_GT(at(pixels, side.X, side.Y).r, 0.f);
	EXPECT_LT(at(pixels, side.X, side.Y).r, at(pixels, centre.X, centre.Y).r);
	EXPECT_EQ(0.f, at(pixels, away.X, away.Y).r) << "beyond the light's reach";
}

TEST_F(LightsPostGpuTest, BrightPixelGlowsOntoItsNeighbours)
{
	paint(texture("BackRTT[0]"), [](u32 x, u32 y) {
		return x >= 30 && x < 34 && y >= 30 && y < 34 ? SColor(255, 255, 255, 255) : SColor(0, 0, 0, 0);
	});
	// The mask reads the glow strength of surfaces through the context's semantics.
	E->Ctx->getRenderSettings()->GlowSurfaceIntensity = 1.f;
	// Settings reach the effects only when their parameters are updated, so this runs before the
	// glow pass.
	E->Ctx->updateEffectParameters();
	ITexture* destination = texture("BackRTT[1]");
	driver->setRenderTarget(destination, ECBF_COLOR, SColor(0), 1.f, 0);
	E->Ctx->getGlow().render(driver, destination, texture("BackRTT[0]"), 16.f, 1.f, false);
	const std::vector<SColorf> pixels = read(destination);
	EXPECT_GT(at(pixels, 32, 32).r, 0.1f);
	EXPECT_GT(at(pixels, 36, 32).r, 0.02f) << "glow reaches beyond the bright square";
	// The glow fades with distance, so the pixel two beyond the square is dimmer than its centre.
	EXPECT_LT(at(pixels, 36, 32).r, at(pixels, 32, 32).r);
	EXPECT_LT(at(pixels, 2, 2).r, 0.01f) << "far away stays dark";
}

TEST_F(LightsPostGpuTest, LightStreaksSmearBrightLightAlongTheirAngle)
{
	paint(texture("BackRTT[0]"), [](u32 x, u32 y) {
		return x >= 30 && x < 34 && y >= 30 && y < 34 ? SColor(255, 255, 255, 255) : SColor(255, 0, 0, 0);
	});
	SRyLightStreakSettings& streak = *E->Ctx->getLightStreakSettings();
	// The shared settings go back to their defaults before the test and again at its end, so no
	// other test sees the streak changed.
	streak = SRyLightStreakSettings();
	streak.Tint[0] = streak.Tint[1] = streak.Tint[2] = 1.f;
	streak.Intensity = 10.f;
	ITexture* half = texture("HalfScreen[1]");
	driver->setRenderTarget(half, ECBF_COLOR, SColor(0), 1.f, 0);
	E->Ctx->getLightStreak().render(driver, half, texture("BackRTT[0]"), texture("QuarterScreen[0]"),
		texture("QuarterScreen[1]"));
	const std::vector<SColorf> pixels = read(half);
	// The streak is read from a half-size target, 32 wide, where the bright square of columns 30
	// to 33 falls at about column 16 in row 16.
	const u32 width = Size / 2;
	// Angle 0: the streak runs along the row through the bright square, both ways.
	EXPECT_GT(at(pixels, 16, 16, width).r, 0.05f);
	EXPECT_GT(at(pixels, 26, 16, width).r, 0.01f) << "to the right";
	EXPECT_GT(at(pixels, 6, 16, width).r, 0.01f) << "to the left";
	EXPECT_LT(at(pixels, 16, 4, width).r, 0.01f) << "nothing above";
	streak = SRyLightStreakSettings();
}

TEST_F(LightsPostGpuTest, DepthOfFieldBlursOnlyTheOutOfFocusEdge)
{
	// A vertical edge; the upper half in focus (depth 0.2), the lower half far (depth 1).
	paint(texture("BackRTT[0]"), [](u32 x, u32) { return x < 32 ? SColor(255, 0, 0, 0) : SColor(255, 255, 255, 255); });
	// Depth is painted as red: 51 / 255 = 0.2 for the upper half, which is the focused depth, and
	// 255 / 255 = 1 for the lower half, past DofFocalRangeMax of 0.4.
	paint(texture("DepthRTT"), [](u32, u32 y) { return y < 32 ? SColor(255, 51, 0, 0) : SColor(255, 255, 0, 0); });
	SRyRenderSettings& settings = *E->Ctx->getRenderSettings();
	settings.DofFocalRangeMin = 0.1f;
	settings.DofFocalRangeFocused = 0.2f;
	settings.DofFocalRangeMax = 0.4f;
	E->Ctx->updateEffectParameters();
	E->Ctx->getDepthOfField().renderArtist(driver, texture("BackRTT[1]"), texture("BackRTT[0]"), texture("DepthRTT"), texture("BackRTT[2]"),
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
	E->Ctx->getSmaa().render(driver, ext, texture("BackRTT[1]"), texture("BackRTT[0]"), texture("BackRTT[2]"), false, false);
	const std::vector<SColorf> after = read(texture("BackRTT[1]"));
	u32 softened = 0;
	for (u32 i = 0; i < after.size(); ++i)
		if (after[i].r > 0.05f && after[i].r < 0.95f)
			++softened;
	EXPECT_GT(softened, 20u) << "the staircase gets in-between values";
	EXPECT_NEAR(1.f, at(after, 2, 2).r, 0.01f) << "flat areas keep their colour";
	EXPECT_NEAR(0.f, at(after, 60, 60).r, 0.01f);
	// Along each step the blend follows the outline: around the first white pixel of a row the
	// line crosses the pixels at an eighth, three, five and seven eighths of their width, and
	// they take that much white, darker towards the step's low end.
	for (u32 y = 24; y < 30; ++y)
	{
		u32 firstWhite = 0;
		while (firstWhite < Size && before[y * Size + firstWhite].r < 0.5f)
			++firstWhite;
		// Row 24 for example: 4 × 24 − 63 = 33, with the next step four pixels further in row 25.
		ASSERT_EQ(4 * y - 63, firstWhite) << "row " << y;
		const f32 coverage[4] = { 0.125f, 0.375f, 0.625f, 0.875f };
		for (u32 i = 0; i < 4; ++i)
			EXPECT_NEAR(coverage[i], at(after, firstWhite - 2 + i, y).r, 0.05f) << "row " << y << ", x " << firstWhite - 2 + i;
	}
}

TEST_F(LightsPostGpuTest, TemporalBlendMixesFramesAndACutTakesTheCurrentOne)
{
	SRyAntialiasSettings& settings = E->Ctx->getAntialias().getSettings();
	settings = SRyAntialiasSettings();
	settings.Smaa = 0;
	settings.Blending = 1;
	// With blend weight 2 the test expects an even mix: white over black history gives 0.5.
	settings.BlendWeight = 2;
	paint(texture("BackRTT[3]"), [](u32, u32) { return SColor(255, 0, 0, 0); });
	paint(texture("BackRTT[0]"), [](u32, u32) { return SColor(255, 255, 255, 255); });
	ITexture* result = E->Ctx->getAntialias().render(driver, ext, services, texture("BackRTT[1]"), texture("BackRTT[0]"),
		texture("BackRTT[2]"), texture("BackRTT[3]"), nullptr, false, false, false);
	EXPECT_EQ(texture("BackRTT[1]"), result);
	EXPECT_NEAR(0.5f, at(read(result), 10, 10).r, 0.01f);
	// The blended result is written into the history texture as well, for the next frame to blend
	// with.
	EXPECT_NEAR(0.5f, at(read(texture("BackRTT[3]")), 10, 10).r, 0.01f) << "the history takes the result";

	paint(texture("BackRTT[3]"), [](u32, u32) { return SColor(255, 0, 0, 0); });
	result = E->Ctx->getAntialias().render(driver, ext, services, texture("BackRTT[1]"), texture("BackRTT[0]"),
		texture("BackRTT[2]"), texture("BackRTT[3]"), nullptr, false, false, true);
	EXPECT_EQ(texture("BackRTT[0]"), result) << "a camera cut blends nothing";
	// On a cut the history takes the current white frame.
	EXPECT_NEAR(1.f, at(read(texture("BackRTT[3]")), 10, 10).r, 0.01f);
	settings = SRyAntialiasSettings();
}

namespace
{
//! A fixture camera effect (one reference, the caller's).
IRyEffect* fixtureEffect(const char* name)
{
	// The caller receives the only reference and drops it when done.
	IRyEffect* effect = E->Engine->getEffectManager()->createEffect(
		io::path(RYNO_RENDER_FIXTURES "/") + name, -1, nullptr, nullptr);
	EXPECT_NE(nullptr, effect) << name << ": " << E->Engine->getEffectManager()->getLastError();
	return effect;
}

//! The effects as a chain list; the list holds no reference of its own.
core::array<IRyEffect*> listOf(std::initializer_list<IRyEffect*> effects)
{
	// The list is a plain copy of the pointers; the chain takes its own references in setEffects.
	core::array<IRyEffect*> list;
	for (IRyEffect* effect : effects)
		list.push_back(effect);
	return list;
}
} // namespace

TEST_F(LightsPostGpuTest, ChainAlternatesAndEndsInItsTargetWhateverTheCount)
{
	IRyEffect* add = fixtureEffect("AddTenth.hlsl");
	ASSERT_NE(nullptr, add);
	CRyPostChain& chain = E->Ctx->getPostChain();
	ITexture* light = texture("LightRTT");
	ITexture* flip = texture("BackRTT[1]");
	// Counts 1 to 3 give both odd and even numbers of passes between LightRTT and BackRTT[1], and
	// each AddTenth pass adds 0.1, so the result is 0.1 × count.
	for (u32 count = 1; count <= 3; ++count)
	{
		core::array<IRyEffect*> effects;
		for (u32 i = 0; i < count; ++i)
			effects.push_back(add);
		chain.setEffects(effects);
		paint(light, [](u32, u32) { return SColor(255, 0, 0, 0); });
		EXPECT_EQ(light, chain.render(driver, services, light, light, flip, nullptr, true, false)) << count;
		EXPECT_NEAR(0.1f * count, at(read(light), 5, 5).r, 0.01f) << count << " effects, result copied back";
	}
	// After the loop the chain holds three entries, one reference each, on top of the test's own:
	// 4.
	EXPECT_EQ(4, add->getReferenceCount()) << "the chain holds the effect once per entry";
	chain.setEffects(core::array<IRyEffect*>());
	// An empty list releases every reference the chain held.
	EXPECT_EQ(1, add->getReferenceCount());
	add->drop();
}

TEST_F(LightsPostGpuTest, ChainRunsEffectsAtTheirHookAndIntoTheirRenderTarget)
{
	IRyEffect* plain = fixtureEffect("AddTenth.hlsl");
	IRyEffect* solidPost = fixtureEffect("AddTenthSolidPost.hlsl");
	IRyEffect* toHalf = fixtureEffect("AddTenthToHalf.hlsl");
	IRyEffect* glowReader = fixtureEffect("GlowReader.hlsl");
	ASSERT_TRUE(plain && solidPost && toHalf && glowReader);
	CRyPostChain& chain = E->Ctx->getPostChain();
	ITexture* back0 = texture("BackRTT[0]");
	ITexture* back1 = texture("BackRTT[1]");
	chain.setEffects(listOf({ plain, solidPost }));

	// "SolidPost" runs at the hook "solidpost" whatever the case; the plain effect does not.
	paint(back0, [](u32, u32) { return SColor(255, 0, 0, 0); });
	EXPECT_EQ(back0, chain.render(driver, services, back0, back0, back1, "solidpost", true, false));
	EXPECT_NEAR(0.1f, at(read(back0), 5, 5).r, 0.01f);
	// The final chain (no hook) runs only the effect without a "render" annotation.
	paint(back0, [](u32, u32) { return SColor(255, 0, 0, 0); });
	EXPECT_EQ(back1, chain.render(driver, services, back1, back0, nullptr, nullptr, false, false));
	EXPECT_NEAR(0.1f, at(read(back1), 5, 5).r, 0.01f);
	// No effect at a hook nobody names: the source comes back.
	EXPECT_EQ(back0, chain.render(driver, services, back1, back0, nullptr, "prepost", false, false));

	// A "rendertarget" effect draws into its texture and the next effect reads the same source.
	chain.setEffects(listOf({ toHalf, plain }));
	// 51 / 255 gives a source of 0.2.
	paint(back0, [](u32, u32) { return SColor(255, 51, 51, 51); });
	ITexture* half = texture("HalfScreen[0]");
	driver->setRenderTarget(half, ECBF_COLOR, SColor(0), 1.f, 0);
	// toHalf draws 0.2 + 0.1 = 0.3 into HalfScreen[0], and plain, still reading the unchanged
	// source, also gives 0.3 rather than 0.4.
	EXPECT_EQ(back1, chain.render(driver, services, back1, back0, nullptr, nullptr, false, false));
	EXPECT_NEAR(0.3f, at(read(back1), 5, 5).r, 0.01f) << "plain added once to the unchanged source";
	EXPECT_NEAR(0.3f, at(read(half), 5, 5, Size / 2).r, 0.01f) << "the named target got its own picture";

	// Without glow the glow-reading effect is skipped; with it, it reads "HalfScreen[1]".
	chain.setEffects(listOf({ glowReader }));
	paint(back0, [](u32, u32) { return SColor(255, 0, 0, 0); });
	EXPECT_EQ(back0, chain.render(driver, services, back1, back0, nullptr, nullptr, false, false));
	// HalfScreen[1] is cleared to grey 128, about 0.5, so the glow reader's result shows that it
	// read this texture.
	driver->setRenderTarget(texture("HalfScreen[1]"), ECBF_COLOR, SColor(255, 128, 128, 128), 1.f, 0);
	EXPECT_EQ(back1, chain.render(driver, services, back1, back0, nullptr, nullptr, false, true));
	EXPECT_NEAR(0.5f, at(read(back1), 5, 5).r, 0.01f);

	// A chain with nowhere to draw says so and answers its source.
	{
		CapturingLogger log;
		// No target is given, and the chain answers its source.
		EXPECT_EQ(back0, chain.render(driver, services, nullptr, back0, nullptr, nullptr, false, true));
		EXPECT_TRUE(log.contains("CRyPostChain: cannot set second flipflop texture"));
	}

	chain.setEffects(core::array<IRyEffect*>());
	for (IRyEffect* effect : { plain, solidPost, toHalf, glowReader })
		effect->drop();
}

TEST_F(LightsPostGpuTest, MissingOrBrokenShaderFailsInitWithItsMessage)
{
	const fs::path broken = fs::temp_directory_path() / "ryno-broken-GaussianBlur.hlsl";
	// The file declares itself and then holds a shader that does not compile.
	std::ofstream(broken) << "//[RYNO_BEGIN]\n// title Broken\n//[RYNO_END]\nfloat4 ps_main( : SV_Target { }\n";
	// Each row names a file slot, the path put in it and the message init must log.
	const struct
	{
		u32 File;
		std::string Path;
		std::string Message;
	} rows[] = {
		{ 1, "/no/such/LppLightPass.hlsl", "CRyRenderLightBuffer: failed to load /no/such/LppLightPass.hlsl" },
		{ 14, "/no/such/VolumetricSpotLight.hlsl",
			"CRyRenderLightVolumetric failed to load /no/such/VolumetricSpotLight.hlsl (standard)" },
		{ 19, "/no/such/AreaTexDX9.png", "CRyPostSMAA failed to load /no/such/AreaTexDX9.png" },
		{ 3, broken.string(), "CRyPostEffect failed to load " + broken.string() },
	};
	for (const auto& row : rows)
	{
		SRyRendererShaderFiles files = SEngine::files();
		*ryRendererShaderFile(files, row.File) = row.Path.c_str();
		CapturingLogger log;
		// While set, the error callback tolerates the errors the failing load reports; it is reset
		// and emptied after each row.
		E->Errors.expectErrors = true;
		CRyRendererCtxAdv* context = new CRyRendererCtxAdv(E->Device, E->Engine);
		EXPECT_FALSE(context->init(files)) << row.Path;
		EXPECT_FALSE(context->isInitialised());
		// The failed context is dropped at once; the shared one must be untouched by it.
		context->drop();
		EXPECT_TRUE(log.contains(row.Message)) << row.Message;
		E->Errors.expectErrors = false;
		E->Errors.messages.clear();
	}
	fs::remove(broken);
	// The shared context still draws: the failed ones took nothing of it with them.
	ASSERT_TRUE(E->Ctx->isInitialised());
}

TEST_F(LightsPostGpuTest, VelocityBlendReadsTheHistoryWhereThePixelCameFrom)
{
	SRyAntialiasSettings& settings = *E->Ctx->getAntialiasSettings();
	settings = SRyAntialiasSettings();
	settings.Smaa = 0;
	settings.Blending = 3;
	settings.BlendWeight = 2;
	// The history is white in its left quarter; every pixel moved a quarter of the width right.
	paint(texture("BackRTT[3]"), [](u32 x, u32) { return x < 16 ? SColor(255, 255, 255, 255) : SColor(255, 0, 0, 0); });
	paint(texture("BackRTT[0]"), [](u32, u32) { return SColor(255, 0, 0, 0); });
	paint(texture("Velocity"), [](u32, u32) { return SColor(255, 64, 0, 0); });
	ITexture* result = E->Ctx->getAntialias().render(driver, ext, services, texture("BackRTT[1]"),
		texture("BackRTT[0]"), texture("BackRTT[2]"), texture("BackRTT[3]"), texture("Velocity"), false, false, false);
	EXPECT_EQ(texture("BackRTT[1]"), result);
	const std::vector<SColorf> pixels = read(result);
	// Half white history, half black current frame, with weight 2: 0.5.
	EXPECT_NEAR(0.5f, at(pixels, 20, 10).r, 0.02f) << "came from the white quarter";
	EXPECT_NEAR(0.f, at(pixels, 50, 10).r, 0.02f);
	EXPECT_NEAR(0.f, at(pixels, 8, 10).r, 0.02f) << "came from outside the picture: the current frame alone";
	settings = SRyAntialiasSettings();
}

TEST_F(LightsPostGpuTest, ViewPositionReachesAThreeComponentConstant)
{
	// A position is most often declared float3; it must arrive, not stay at the origin.
	IRyEffect* eye = fixtureEffect("ViewPositionColour.hlsl");
	ASSERT_NE(nullptr, eye);
	camera(core::vector3df(2, 4, 6), core::vector3df(0, 0, 0));
	ITexture* target = texture("BackRTT[0]");
	driver->setRenderTarget(target, ECBF_COLOR, SColor(0), 1.f, 0);
	// The screen quad draws the effect into the target just set.
	services->renderScreenQuad(eye, 0, 0, nullptr);
	const SColorf pixel = at(read(target), 5, 5);
	// The expected colour is the camera position (2, 4, 6) divided by ten.
	EXPECT_NEAR(0.2f, pixel.r, 0.01f);
	EXPECT_NEAR(0.4f, pixel.g, 0.01f);
	EXPECT_NEAR(0.6f, pixel.b, 0.01f);
	eye->drop();
}
