// Scene slots on a running engine (rySetup on lavapipe, headless): scenes of our own loaded into
// slots, shown, animated at two times and read back where the projection puts their object;
// hidden and parked scenes draw only the backdrop; deleted slots leave every registry free; the
// load hook's percentages and abort; bad IDs and files with their texts and codes; live updates
// that keep, set up or rebuild single items (a changed command list rebuilding the scene's
// renderer on the light pre-pass renderer), and a broken file that changes nothing.
#include "SystemTestSupport.h"

#include "RyActiveCameraEffects.h"
#include "RyCameraCommands.h"
#include "RyCameraEffectApi.h"
#include "RyFrameCycle.h"
#include "RyCubeMapApi.h"
#include "RyFxEmitterApi.h"
#include "RyProbesApi.h"
#include "RyLightApi.h"
#include "RyObjectApi.h"
#include "IRyFxEmitter.h"
#include "IRyLightSceneNodeExt.h"
#include "IRyParticleSystemSceneNode.h"
#include "IRyRenderer.h"
#include "RySceneSlots.h"
#include "RyScreenCommands.h"

#include <ICameraSceneNode.h>
#include <ILightSceneNode.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <IVideoDriver.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

using namespace irr;

namespace
{
//! What a test scene holds.
struct SceneSpec
{
	int objects = 1;
	//! Mesh file of each object ("" for the cube).
	std::vector<std::string> meshes;
	float lightX = 0.0f;
	float fps = 25.0f;
	int frameStep = 1;
	bool withEmitter = false;
	//! A cube map and this many probes (none without).
	int probes = 0;
	//! Camera shaders over the test's effect: the even ones shown from frame 0, the odd ones from 50.
	int cameraShaders = 0;
	//! A render-command list clearing the display to this colour ("" for none).
	std::string clearColor;
	//! The light's colour and intensity, and whether they are given in lux.
	std::string lightColor = "1 1 1";
	float lightIntensity = 1.0f;
	bool lux = false;
	//! The "LightInfo" ambient colour ("" for none).
	std::string ambient;
};

const char* const TintEffect = R"(//[RYNO_BEGIN]
// title Tint
// float4 Tint : 0,0,0,0 : pixel
//[RYNO_END]

#include "RyUtilityQuad.fxh"

float4 Tint;

float4 ps_main(SRyQuadOut input) : SV_Target
{
	return Tint;
}
)";

class SceneSlotsTest : public RunningEngineFixture
{
protected:
	void beforeStart() override
	{
		std::filesystem::create_directories(data.path / "textures");
		std::filesystem::copy_file(RYNO_ASSETS "/textures/RyDefaultParticle.png",
			data.path / "textures" / "RyDefaultParticle.png");
		std::ofstream(data.path / "cube2.x") << RedCubeX;
		std::ofstream(data.path / "tint.hlsl") << TintEffect;
		std::filesystem::copy_file(RYNO_ASSETS "/shaders/RyUtilityQuad.fxh", data.path / "RyUtilityQuad.fxh");
	}

	void TearDown() override
	{
		rySetLoadSceneCallback(nullptr, nullptr);
		RunningEngineFixture::TearDown();
	}

	//! Writes a scene: a camera moving along x (x = t / 2, 10 units before the origin), objects
	//! moving along x (x = t - 2, from -2 at t = 0 to 2 at t = 4), one point light.
	std::string writeScene(const std::string& name, const SceneSpec& spec)
	{
		std::ostringstream s;
		s << "{ Scene\n{ SceneInfo\nframeStart I4 0\nframeEnd I4 100\nframeStep I4 " << spec.frameStep
		  << "\nframesPerSecond FP " << spec.fps << "\naudioStartTime FP 0\n}\n";
		s << "{ Objects\n";
		for (int i = 0; i < spec.objects; ++i)
		{
			const std::string mesh = i < int(spec.meshes.size()) && !spec.meshes[i].empty() ? spec.meshes[i] : cube;
			s << "{ Object\nname STR Obj" << i << "\nxfilename STR \"" << mesh << "\"\n"
			  << "position FP_C [\nDAT 5 -2 -1 0 1 2\nRUN 5 0\nRUN 5 0\n]\nrotation FP 0 0 0\nscale FP 1 1 1\n}\n";
		}
		s << "}\n{ Cameras\n{ Camera\nposition FP_C [\nDAT 5 0 0.5 1 1.5 2\nRUN 5 0\nRUN 5 -10\n]\n"
		  << "rotation FP 0 0 0\nzoomFactor FP 3.2\nresolution I4 64 64\n}\n}\n";
		s << "{ Lights\n{ Light\nname STR Lamp\ntype I4 1\nposition FP " << spec.lightX
		  << " 5 -5\ncolor FP " << spec.lightColor << "\nintensity FP " << spec.lightIntensity
		  << (spec.lux ? "\nlux I4 1" : "") << "\n}\n}\n";
		if (!spec.ambient.empty())
			s << "{ LightInfo\nambient FP " << spec.ambient << "\n}\n";
		if (spec.withEmitter)
			s << "{ FxEmitters\n{ Emitter\nname STR Sparks\ntype I4 0\nposition FP 0 0 0\n"
			  << "{ ParticleFx\nnozzle I4 0\ngeneratorSize FP 1 1 1\nbirthRate FP 1000\nlifeTime FP 100\nparticleLimit FP 10000\n}\n}\n"
			  << "{ Emitter\nname STR Odd\ntype I4 0\n{ ParticleFx\nnozzle I4 7\n}\n}\n}\n";
		if (!spec.clearColor.empty())
			s << "{ RynoRenderCommands\n{ Commands\n{ Command\nname STR Clear\ncmd STR Clear\n"
			  << "{ Outputs\n{ out\nname STR Out\nvalue STR Display\n}\n}\n{ Parameters\n"
			  << "{ p\nname STR ClearTarget\nvalue I4 1\n}\n{ p\nname STR ClearZBuffer\nvalue I4 1\n}\n"
			  << "{ p\nname STR ClearColor\nvalue FP " << spec.clearColor << "\n}\n}\n}\n}\n}\n";
		if (spec.cameraShaders > 0)
		{
			s << "{ RynoPostProcs\n";
			for (int i = 0; i < spec.cameraShaders; ++i)
				s << "{ Shader\nuseframe I4 1\nstartframe I4 " << (i % 2 ? 50 : 0) << "\nendframe I4 100\n"
				  << "{ Effect\nfilename STR \"" << data.str() << "/tint.hlsl\"\n}\n}\n";
			s << "}\n";
		}
		if (spec.probes > 0)
		{
			s << "{ CubeMaps\n{ CubeMap\nname STR Mirror\nrenderType I4 0\ntextureSize I4 16\nrenderTime FP 0\n"
			  << "position FP 0 0 -3\n}\n}\n{ Probes\n";
			for (int p = 0; p < spec.probes; ++p)
				s << "{ Probe\nname STR P" << p << "\nposition FP " << p << " 0 -3\nradius FP 2\n}\n";
			s << "}\n{ ProbesSettings\nrenderTime FP 0\ntextureName STR probes\ntextureSize I4 8\n}\n";
		}
		s << "{ BackdropInfo\nzenith FP 0 0 0\n}\n}\n";
		const std::string path = data.str() + "/" + name;
		std::ofstream(path) << s.str();
		return path;
	}

	SRySceneIdBases bases(int object, int light = 0) const
	{
		SRySceneIdBases b = {};
		b.object = object;
		b.light = light;
		b.fxEmitter = 10;
		b.cubeMap = 0;
		b.probes = 0;
		b.cameraShader = 0;
		b.renderer = 1;
		b.effect = 0;
		return b;
	}

	static bool reddish(u32 rgb) { return ((rgb >> 16) & 0xFF) > 64 && ((rgb >> 8) & 0xFF) < 64 && (rgb & 0xFF) < 64; }
	static int redCount(const std::vector<u32>& pixels)
	{
		int n = 0;
		for (u32 p : pixels)
			n += reddish(p);
		return n;
	}
};

TEST_F(SceneSlotsTest, ShownSceneAnimatesCameraAndObjectAtTwoTimes)
{
	const std::string path = writeScene("one.lws.ini", SceneSpec());
	SRySceneIdBases b = bases(1);
	ASSERT_EQ(0, ryLoadScene(3, path.c_str(), "one", &b)) << lastError();
	EXPECT_EQ(1, rySceneExist(3));
	EXPECT_EQ(25, rySceneFps(3));
	EXPECT_EQ(4000, rySceneAnimTimeEnd(3));
	EXPECT_EQ(1, rySceneTotalObjects(3));
	EXPECT_EQ(1, rySceneTotalLights(3));
	EXPECT_TRUE(ryObjectExist(1));
	EXPECT_FALSE(ryObjectVisible(1)) << "a loaded scene is hidden";
	EXPECT_EQ(nullptr, rySceneMusicName(3));

	ryShowScene(3);
	// 100 ms at 25 fps and step 1: t = 2.5.
	ryAnimateScene(3, 100);
	frame(); // the camera animator applies the stored position
	float x = 0, y = 0, z = 0;
	ryGetCameraPosition(&x, &y, &z);
	EXPECT_FLOAT_EQ(1.25f, x);
	EXPECT_FLOAT_EQ(0.0f, y);
	EXPECT_FLOAT_EQ(-10.0f, z);

	for (int ms : { 100, 40 })
	{
		ryAnimateScene(3, ms);
		frame();
		const float t = ms * 25.0f / 1000.0f;
		const float objectX = t - 2.0f;
		int sx = -1, sy = -1;
		ryPositionToScreen(objectX, 0.f, 0.f, &sx, &sy);
		const std::vector<u32> pixels = frame();
		EXPECT_TRUE(reddish(at(pixels, sx, sy))) << ms << " ms at " << sx << "," << sy << ": " << std::hex
		                                         << at(pixels, sx, sy);
		EXPECT_FALSE(reddish(at(pixels, 1, 1))) << "the backdrop in the corner";
	}
	// The object moved between the two times: at 40 ms it is left of where it was at 100 ms.
	int sx100 = -1, sx40 = -1, sy = -1;
	ryPositionToScreen(0.5f, 0.f, 0.f, &sx100, &sy);
	ryPositionToScreen(-1.0f, 0.f, 0.f, &sx40, &sy);
	EXPECT_LT(sx40, sx100);

	ryHideScene(3);
	EXPECT_EQ(0, redCount(frame())) << "hidden: the backdrop alone";
	ryShowScene(3);
	ryAnimateScene(3, 100);
	EXPECT_GT(redCount(frame()), 0);
	ryParkScene(3);
	EXPECT_EQ(0, redCount(frame())) << "parked: the backdrop alone";

	ryDeleteScene(3);
	EXPECT_EQ(0, rySceneExist(3));
	EXPECT_FALSE(ryObjectExist(1));
	EXPECT_FALSE(ryLightExist(0));
	EXPECT_EQ(0, redCount(frame()));
}

TEST_F(SceneSlotsTest, BadIdsAndFilesReportAndChangeNothing)
{
	const std::string path = writeScene("one.lws.ini", SceneSpec());
	SRySceneIdBases b = bases(1);
	int code = 0;
	for (int id : { -1, 60 })
	{
		EXPECT_EQ(-1, ryLoadScene(id, path.c_str(), "one", &b));
		EXPECT_EQ("Invalid Scene ID " + std::to_string(id), lastError(&code));
		EXPECT_EQ(1, code);
	}
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "one", &b)) << lastError();
	SRySceneIdBases other = bases(20, 5);
	EXPECT_EQ(-1, ryLoadScene(0, path.c_str(), "two", &other));
	EXPECT_EQ("Scene ID 0 is already in use", lastError(&code));
	EXPECT_EQ(1, code);
	EXPECT_FALSE(ryObjectExist(20)) << "the slot in use is untouched";
	EXPECT_STREQ("one", rySceneSlots[0].name);

	ryShowScene(7);
	EXPECT_EQ("Scene ID 7 does not exist", lastError(&code));
	EXPECT_EQ(1, code);
	ryAnimateScene(7, 0);
	EXPECT_EQ("Invalid Scene ID 7", lastError(&code));
	ryAnimateSceneObject(0, 0, 99);
	EXPECT_EQ("Invalid Object ID 99", lastError(&code));
	EXPECT_EQ(3, code);

	const std::string missing = data.str() + "/missing.lws.ini";
	EXPECT_EQ(-1, ryLoadScene(4, missing.c_str(), "m", &b));
	EXPECT_EQ(0u, lastError(&code).find("Failed to load scene file '" + missing + "', error: ")) << lastError();
	EXPECT_EQ(2, code);
	EXPECT_EQ(0, rySceneExist(4));
	std::ofstream(data.path / "broken.lws.ini") << "{ Scene\n{ SceneInfo\nframeStart I4";
	const std::string broken = data.str() + "/broken.lws.ini";
	EXPECT_EQ(-1, ryLoadScene(4, broken.c_str(), "m", &b));
	EXPECT_EQ(0u, lastError(&code).find("Failed to load scene file '" + broken + "', error: ")) << lastError();
	EXPECT_EQ(2, code);
	EXPECT_EQ(0, rySceneExist(4));

	// An object whose mesh is missing and an emitter of an unsupported nozzle are left out; the
	// rest of the scene loads.
	SceneSpec partial;
	partial.objects = 2;
	partial.meshes = { "", data.str() + "/nowhere.x" };
	partial.withEmitter = true;
	const std::string partialPath = writeScene("partial.lws.ini", partial);
	SRySceneIdBases pb = bases(30, 3);
	ASSERT_EQ(0, ryLoadScene(5, partialPath.c_str(), "partial", &pb)) << lastError();
	EXPECT_TRUE(ryObjectExist(30));
	EXPECT_FALSE(ryObjectExist(31));
	EXPECT_TRUE(ryFxEmitterExist(10));
	EXPECT_FALSE(ryFxEmitterExist(11));

	// ID bases past the registries: the API refuses those items, the load still succeeds.
	SRySceneIdBases far = bases(5000, 5000);
	ASSERT_EQ(0, ryLoadScene(6, path.c_str(), "far", &far)) << lastError();
	EXPECT_FALSE(ryObjectExist(5000));
	ryDeleteScene(6);
	ryDeleteScene(5);
	ryDeleteScene(0);
	ryDeleteScene(0); // a free slot: reported, nothing else
	EXPECT_EQ("Scene ID 0 does not exist", lastError(&code));
}

std::vector<int> HookSeen;
int AbortAt = -1;
int recordHook(int percent, void*)
{
	HookSeen.push_back(percent);
	return percent == AbortAt ? 1 : 0;
}

TEST_F(SceneSlotsTest, LoadHookSeesPercentagesAndAbortKeepsWhatWasBuilt)
{
	SceneSpec four;
	four.objects = 4;
	const std::string path = writeScene("four.lws.ini", four);
	rySetLoadSceneCallback(recordHook, nullptr);
	HookSeen.clear();
	AbortAt = -1;
	SRySceneIdBases b = bases(1);
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "four", &b)) << lastError();
	EXPECT_EQ((std::vector<int>{ 0, 0, 25, 50, 75 }), HookSeen);
	// The four objects share one mesh: the later ones are clones of the first.
	ASSERT_TRUE(ryObjectExist(4));
	EXPECT_EQ(ryGetObjectAnimatedMesh(1), ryGetObjectAnimatedMesh(4));
	ryDeleteScene(0);

	HookSeen.clear();
	AbortAt = 50;
	EXPECT_EQ(1, ryLoadScene(1, path.c_str(), "four", &b));
	EXPECT_EQ(1, rySceneExist(1)) << "an aborted load keeps the slot in use";
	EXPECT_TRUE(ryObjectExist(1));
	EXPECT_TRUE(ryObjectExist(2));
	EXPECT_FALSE(ryObjectExist(3));
	ryDeleteScene(1);
	EXPECT_FALSE(ryObjectExist(1));

	AbortAt = 0;
	EXPECT_EQ(1, ryLoadScene(2, path.c_str(), "four", &b));
	EXPECT_EQ(0, rySceneExist(2)) << "aborted before anything changed";
}

namespace
{
int DeleteAt = -1;
int DeleteSlot = -1;
//! A hook that deletes the slot being loaded, as a script's load function may.
int deletingHook(int percent, void*)
{
	if (percent == DeleteAt)
		ryDeleteScene(DeleteSlot);
	return 0;
}
} // namespace

TEST_F(SceneSlotsTest, LoadStopsWhenItsHookDeletesTheSlot)
{
	SceneSpec four;
	four.objects = 4;
	const std::string path = writeScene("four.lws.ini", four);
	rySetLoadSceneCallback(deletingHook, nullptr);
	DeleteSlot = 5;
	DeleteAt = 50;
	SRySceneIdBases b = bases(1);
	// The hook frees the slot's description half-way: the load stops there as if aborted and
	// builds nothing more into the freed slot.
	EXPECT_EQ(1, ryLoadScene(5, path.c_str(), "four", &b));
	EXPECT_EQ(0, rySceneExist(5));
	for (int id = 1; id <= 4; ++id)
		EXPECT_FALSE(ryObjectExist(id)) << id;
	EXPECT_FALSE(ryLightExist(b.light));

	// The slot loads again afterwards.
	DeleteAt = -1;
	ASSERT_EQ(0, ryLoadScene(5, path.c_str(), "four", &b)) << lastError();
	EXPECT_TRUE(ryObjectExist(4));
	ryDeleteScene(5);
}

TEST_F(SceneSlotsTest, LiveUpdateKeepsUnchangedItemsAndRefusesBrokenFiles)
{
	SceneSpec spec;
	spec.objects = 2;
	const std::string path = writeScene("live.lws.ini", spec);
	SRySceneIdBases b = bases(1);
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "live", &b)) << lastError();
	ryShowScene(0);
	ryAnimateScene(0, 0);
	scene::ISceneNode* object0 = ryGetObjectNode(1);
	scene::ISceneNode* object1 = ryGetObjectNode(2);
	scene::ILightSceneNode* light = ryGetLight(0);
	ASSERT_TRUE(object0 && object1 && light);
	EXPECT_FLOAT_EQ(0.0f, light->getPosition().X);

	// Only the light moves: every item keeps its node, the light moves at the next animation.
	spec.lightX = 3.0f;
	writeScene("live.lws.ini", spec);
	ASSERT_EQ(0, ryUpdateScene(path.c_str(), 0, 1)) << lastError();
	EXPECT_EQ(object0, ryGetObjectNode(1));
	EXPECT_EQ(object1, ryGetObjectNode(2));
	EXPECT_EQ(light, ryGetLight(0));
	ryAnimateScene(0, 0);
	EXPECT_FLOAT_EQ(3.0f, ryGetLight(0)->getPosition().X);

	// A changed mesh file rebuilds that object alone.
	spec.meshes = { "", data.str() + "/cube2.x" };
	writeScene("live.lws.ini", spec);
	ASSERT_EQ(0, ryUpdateScene(path.c_str(), 0, 1)) << lastError();
	EXPECT_EQ(object0, ryGetObjectNode(1));
	EXPECT_TRUE(ryObjectExist(2));
	EXPECT_TRUE(ryObjectVisible(2)) << "the rebuilt object keeps the shown scene's visibility";

	// A broken file: -1, and the slot still animates as before.
	std::ofstream(path) << "{ Scene\n{ SceneInfo\nframeStart I4";
	int code = 0;
	EXPECT_EQ(-1, ryUpdateScene(path.c_str(), 0, 1));
	EXPECT_EQ(0u, lastError(&code).find("Failed to load scene file '" + path + "'"));
	EXPECT_EQ(1, code);
	EXPECT_EQ(object0, ryGetObjectNode(1));
	EXPECT_EQ(2, rySceneTotalObjects(0));
	ryAnimateScene(0, 100);
	EXPECT_FLOAT_EQ(0.5f, ryGetObjectNode(1)->getPosition().X);

	EXPECT_EQ(-1, ryUpdateScene(path.c_str(), 60, 1));
	EXPECT_EQ("Invalid Scene ID 60", lastError(&code));
	EXPECT_EQ(2, code);
}

TEST_F(SceneSlotsTest, PreparedSceneHasItsCubeMapsAndProbesRenderedAndKeepsProbesInUse)
{
	SceneSpec spec;
	spec.probes = 2;
	const std::string path = writeScene("probes.lws.ini", spec);
	SRySceneIdBases b = bases(1);
	b.cubeMap = 4;
	b.probes = 2;
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "probes", &b)) << lastError();
	ASSERT_TRUE(ryCubeMapExist(4));
	ASSERT_TRUE(ryProbesExist(2));
	EXPECT_FALSE(ryCubeMapRendered(4));
	EXPECT_FALSE(ryProbesRendered(2));
	ryPrepareSceneRender(0);
	EXPECT_TRUE(ryCubeMapRendered(4));
	EXPECT_TRUE(ryProbesRendered(2));
	EXPECT_FALSE(ryObjectVisible(1)) << "hidden again after the preparation";

	// A changed probe count cannot be followed while the probes are in use: they stay.
	spec.probes = 3;
	writeScene("probes.lws.ini", spec);
	EXPECT_EQ(0, ryUpdateScene(path.c_str(), 0, 1)) << lastError();
	EXPECT_TRUE(ryProbesExist(2));
	EXPECT_TRUE(ryProbesRendered(2));

	ryDeleteScene(0);
	EXPECT_FALSE(ryCubeMapExist(4));
	EXPECT_FALSE(ryProbesExist(2));
}

TEST_F(SceneSlotsTest, ExtraSceneRidesWithTheCameraAndMakesNoLights)
{
	const std::string path = writeScene("one.lws.ini", SceneSpec());
	SRySceneIdBases main = bases(1);
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "main", &main)) << lastError();
	SRySceneIdBases extra = bases(10, 5);
	extra.fxEmitter = 20;
	extra.extra = 1;
	ASSERT_EQ(0, ryLoadScene(1, path.c_str(), "extra", &extra)) << lastError();
	EXPECT_TRUE(ryObjectExist(10));
	EXPECT_FALSE(ryLightExist(5)) << "an extra scene uses the main scene's lights";
	EXPECT_EQ(static_cast<scene::ISceneNode*>(ryGetEngineContext()->camera), ryGetObjectNode(10)->getParent());

	// At t = 2.5 the object is at x 0.5 and the camera at (1.25, 0, -10): the extra object is
	// placed relative to the camera it rides with.
	ryShowScene(1);
	ryAnimateScene(1, 100);
	const core::vector3df position = ryGetObjectNode(10)->getPosition();
	EXPECT_FLOAT_EQ(-0.75f, position.X);
	EXPECT_FLOAT_EQ(0.0f, position.Y);
	EXPECT_FLOAT_EQ(10.0f, position.Z);
	ryDeleteScene(1);
	EXPECT_FALSE(ryObjectExist(10));
	EXPECT_TRUE(ryObjectExist(1)) << "the main scene keeps its items";
	EXPECT_TRUE(ryLightExist(0));
}

// The main scene and an extra one each bring their own ambient colour: animating a slot sets
// the colour of its scene, whichever kind of slot it is.
TEST_F(SceneSlotsTest, EverySlotAnimatesItsAmbientColour)
{
	SceneSpec mainSpec;
	mainSpec.ambient = "0.2 0.2 0.2";
	SceneSpec extraSpec;
	extraSpec.ambient = "0.4 0.6 0.8";
	const std::string mainPath = writeScene("main.lws.ini", mainSpec);
	const std::string extraPath = writeScene("extra.lws.ini", extraSpec);
	SRySceneIdBases main = bases(1);
	ASSERT_EQ(0, ryLoadScene(0, mainPath.c_str(), "main", &main)) << lastError();
	SRySceneIdBases extra = bases(10, 5);
	extra.fxEmitter = 20;
	extra.extra = 1;
	ASSERT_EQ(0, ryLoadScene(1, extraPath.c_str(), "extra", &extra)) << lastError();

	scene::ISceneManager* smgr = ryGetEngineContext()->device->getSceneManager();
	const struct
	{
		int Slot;
		u32 Rgb;
	} rows[] = { { 0, 0x333333u }, { 1, 0x6699CCu }, { 0, 0x333333u } };
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.Slot);
		ryShowScene(row.Slot);
		ryAnimateScene(row.Slot, 100);
		const video::SColorf expected = ryAmbientColorFromRgb(row.Rgb);
		const video::SColorf ambient = smgr->getAmbientLight();
		EXPECT_FLOAT_EQ(expected.r, ambient.r);
		EXPECT_FLOAT_EQ(expected.g, ambient.g);
		EXPECT_FLOAT_EQ(expected.b, ambient.b);
	}
}

// A light given in lux: its colour is divided by pi when it is made and at every frame; its
// intensity when it is made only, and animated as written.
TEST_F(SceneSlotsTest, LightsInLuxHaveTheirColourDividedByPi)
{
	const float invPi = 0.31830987f;
	const struct
	{
		bool Lux;
		float Scale;
	} rows[] = { { false, 1.0f }, { true, invPi } };
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.Lux ? "lux" : "plain");
		SceneSpec spec;
		spec.lightColor = "0.5 1 2";
		spec.lightIntensity = 3.0f;
		spec.lux = row.Lux;
		const std::string path = writeScene("lux.lws.ini", spec);
		SRySceneIdBases b = bases(1, 2);
		ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "lux", &b)) << lastError();
		scene::ILightSceneNode* light = ryGetLight(2);
		ASSERT_NE(nullptr, light);
		IRyLightSceneNodeExt* ext = ryGetLightSceneNodeExt(light);
		ASSERT_NE(nullptr, ext);
		auto expectColour = [&](const char* when) {
			const video::SColorf& c = light->getLightData().DiffuseColor;
			EXPECT_FLOAT_EQ(0.5f * row.Scale, c.r) << when;
			EXPECT_FLOAT_EQ(1.0f * row.Scale, c.g) << when;
			EXPECT_FLOAT_EQ(2.0f * row.Scale, c.b) << when;
		};
		expectColour("made");
		EXPECT_FLOAT_EQ(3.0f * row.Scale, ext->getSettings().Intensity) << "made";
		ryShowScene(0);
		ryAnimateScene(0, 100);
		expectColour("animated");
		EXPECT_FLOAT_EQ(3.0f, ext->getSettings().Intensity) << "animated";
		ryDeleteScene(0);
	}
}

TEST_F(SceneSlotsTest, AnimatingAtZeroTwiceResetsTheEmittersOnce)
{
	SceneSpec spec;
	spec.withEmitter = true;
	const std::string path = writeScene("sparks.lws.ini", spec);
	SRySceneIdBases b = bases(1);
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "sparks", &b)) << lastError();
	ASSERT_TRUE(ryFxEmitterExist(10));
	IRyFxEmitter* emitter = ryGetFxEmitterNode(10)->getFxEmitter();
	ryShowScene(0);
	auto emit = [&] {
		for (int i = 0; i < 5; ++i)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			frame();
		}
	};
	ryAnimateScene(0, 0); // the first animation at 0 resets: nothing to see yet
	emit();
	const u32 emitted = emitter->getParticleCount();
	ASSERT_GT(emitted, 0u);
	ryAnimateScene(0, 0); // at 0 again: no second reset
	EXPECT_GE(emitter->getParticleCount(), emitted);
	ryAnimateScene(0, 500);
	ryAnimateScene(0, 0); // restarted from its beginning: no particles
	EXPECT_EQ(0u, emitter->getParticleCount());
}

TEST_F(SceneSlotsTest, CameraShadersShowInTheirFrameWindowsAndStopAtTwenty)
{
	SceneSpec spec;
	spec.cameraShaders = 22;
	const std::string path = writeScene("post.lws.ini", spec);
	SRySceneIdBases b = bases(1);
	b.cameraShader = 100;
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "post", &b)) << lastError();
	EXPECT_TRUE(ryCameraEffectExist(119));
	EXPECT_FALSE(ryCameraEffectExist(120)) << "past the twentieth: skipped";
	EXPECT_EQ(0u, ryGetActiveCameraEffectIds().size()) << "a loaded scene is hidden";

	ryShowScene(0);
	ryAnimateScene(0, 0); // frame 0: the even ones
	EXPECT_EQ(10u, ryGetActiveCameraEffectIds().size());
	ryAnimateScene(0, 2000); // frame 50: all twenty
	EXPECT_EQ(20u, ryGetActiveCameraEffectIds().size());
	frame();
	ryAnimateScene(0, 4000); // frame 100: the window has closed
	EXPECT_EQ(0u, ryGetActiveCameraEffectIds().size());
	ryAnimateScene(0, 2000);
	ryParkScene(0);
	EXPECT_EQ(0u, ryGetActiveCameraEffectIds().size()) << "parked";
	ryAnimateScene(0, 2000);
	EXPECT_EQ(20u, ryGetActiveCameraEffectIds().size()) << "shown again by the next animation";
	ryDeleteScene(0);
	EXPECT_FALSE(ryCameraEffectExist(100));
	EXPECT_EQ(0u, ryGetActiveCameraEffectIds().size());
}

// The command-list renderer needs the advanced renderer context, which the engine makes only with
// the light pre-pass; without it the scene's renderer cannot be made and the scene still plays
// on the default renderer.
TEST_F(SceneSlotsTest, SceneWhoseRendererCannotBeMadeStillLoadsAndDraws)
{
	SceneSpec spec;
	spec.clearColor = "0 1 0";
	const std::string path = writeScene("cmds.lws.ini", spec);
	SRySceneIdBases b = bases(1);
	b.renderer = 3;
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "cmds", &b)) << lastError();
	EXPECT_EQ(1, rySceneHasRenderCommands(0));
	EXPECT_EQ("Failed to create renderer, context not avaiable", lastError());
	ryShowScene(0);
	ryAnimateScene(0, 100);
	EXPECT_GT(redCount(frame()), 0) << "drawn by the default renderer";

	spec.clearColor = "0 0 1";
	writeScene("cmds.lws.ini", spec);
	EXPECT_EQ(0, ryUpdateScene(path.c_str(), 0, 1)) << lastError();
	ryAnimateScene(0, 100);
	EXPECT_GT(redCount(frame()), 0);
	ryDeleteScene(0);
	EXPECT_EQ(0, redCount(frame()));
}

//! The same engine on the light pre-pass renderer with the real shaders, so that a scene's
//! command-list renderer can be made.
class SceneSlotsRendererTest : public SceneSlotsTest
{
protected:
	void SetUp() override
	{
		withLightPrePass = true;
		SceneSlotsTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_NE(nullptr, getAdvancedRendererCtx()) << "the light pre-pass renderer was not made";
	}
};

TEST_F(SceneSlotsRendererTest, ChangedCommandListRebuildsTheRendererAloneAndDrawsTheNewList)
{
	SceneSpec spec;
	spec.clearColor = "0 1 0";
	const std::string path = writeScene("cmds.lws.ini", spec);
	SRySceneIdBases b = bases(1);
	b.renderer = 3;
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "cmds", &b)) << lastError();
	ASSERT_EQ(1, rySceneHasRenderCommands(0));
	ryShowScene(0);
	ryAnimateScene(0, 100);
	IRyRenderer* first = getActiveRenderer();
	ASSERT_NE(nullptr, first);
	EXPECT_NE(getDefaultRenderer(), first) << "the scene's renderer is selected";
	// Held, so that a new renderer cannot come back at the same address.
	first->grab();
	std::vector<u32> pixels = frame();
	EXPECT_EQ(0x00FF00u, at(pixels, 1, 1)) << std::hex << at(pixels, 1, 1);
	EXPECT_EQ(0x00FF00u, at(pixels, 32, 32)) << "the list clears and draws nothing else: " << std::hex
	                                         << at(pixels, 32, 32);
	scene::ISceneNode* object = ryGetObjectNode(1);
	scene::ILightSceneNode* light = ryGetLight(0);
	ASSERT_TRUE(object && light);

	spec.clearColor = "0 0 1";
	writeScene("cmds.lws.ini", spec);
	ASSERT_EQ(0, ryUpdateScene(path.c_str(), 0, 1)) << lastError();
	IRyRenderer* second = getActiveRenderer();
	EXPECT_NE(first, second) << "the renderer was rebuilt";
	EXPECT_NE(getDefaultRenderer(), second);
	EXPECT_EQ(object, ryGetObjectNode(1)) << "the object is kept";
	EXPECT_EQ(light, ryGetLight(0)) << "the light is kept";
	first->drop();
	ryAnimateScene(0, 100);
	pixels = frame();
	EXPECT_EQ(0x0000FFu, at(pixels, 1, 1)) << std::hex << at(pixels, 1, 1);
	EXPECT_EQ(0x0000FFu, at(pixels, 32, 32)) << std::hex << at(pixels, 32, 32);
	EXPECT_TRUE(lastError().empty()) << lastError();

	ryDeleteScene(0);
	EXPECT_EQ(getDefaultRenderer(), getActiveRenderer()) << "back on the default renderer";
	EXPECT_EQ(0, redCount(frame()));
}

TEST_F(SceneSlotsTest, DegenerateTimelinesAnswerFiniteValues)
{
	SceneSpec spec;
	spec.fps = 0.0f;
	spec.frameStep = 0;
	spec.withEmitter = true;
	const std::string path = writeScene("flat.lws.ini", spec);
	SRySceneIdBases b = bases(1);
	ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "flat", &b)) << lastError();
	EXPECT_EQ(0, rySceneFps(0));
	EXPECT_EQ(0, rySceneAnimTimeEnd(0));
	EXPECT_EQ(0, rySceneMusicOffset(0));
	ryShowScene(0);
	ryAnimateScene(0, 0);
	ryAnimateScene(0, 500);
	EXPECT_FLOAT_EQ(-2.0f, ryGetObjectNode(1)->getPosition().X) << "t stays 0 without a frame rate";
	ryPrepareSceneRender(0);
	frame();
}

// Lights remade by a live update (their count changed) take the slot's visibility, as objects do:
// those of a hidden slot would otherwise light whatever scene is shown.
TEST_F(SceneSlotsTest, LightsRemadeByALiveUpdateFollowTheSlotsVisibility)
{
	struct Case
	{
		const char* what;
		bool showSlot;
		bool hideObjects;
		bool lit;
	};
	const Case cases[] = {
		{ "hidden slot", false, false, false },
		{ "shown slot", true, false, true },
		{ "shown slot whose objects are hidden for now", true, true, true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string path = writeScene("lights.lws.ini", SceneSpec());
		SRySceneIdBases b = bases(1);
		ASSERT_EQ(0, ryLoadScene(0, path.c_str(), "lights", &b)) << lastError();
		if (c.showSlot)
			ryShowScene(0);
		if (c.hideObjects)
			ryHideObject(1);
		ASSERT_EQ(c.showSlot, ryLightVisible(0));

		// A second light: the count differs, so every light is deleted and made again.
		std::stringstream text;
		text << std::ifstream(path).rdbuf();
		std::string scene = text.str();
		const std::string lights = "{ Lights\n";
		ASSERT_NE(std::string::npos, scene.find(lights));
		scene.insert(scene.find(lights) + lights.size(),
			"{ Light\nname STR Second\ntype I4 1\nposition FP 0 5 5\ncolor FP 1 1 1\nintensity FP 1\n}\n");
		std::ofstream(path) << scene;
		ASSERT_EQ(0, ryUpdateScene(path.c_str(), 0, 1)) << lastError();
		ASSERT_EQ(2, rySceneTotalLights(0));
		ASSERT_TRUE(ryLightExist(0) && ryLightExist(1));
		EXPECT_EQ(c.lit, ryLightVisible(0));
		EXPECT_EQ(c.lit, ryLightVisible(1));
		ryDeleteScene(0);
	}
}

} // namespace
