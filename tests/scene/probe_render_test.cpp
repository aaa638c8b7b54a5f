// The probe renderer on a recording driver with real run-time effects: the order of face
// renders and copies with their probe and face numbers, the empty position list, a failing face
// giving the scene's camera back, the "probe_render" switch around the renderer, and the
// texture-space form drawing each material with its own "uv" technique or the uv effect.
#include "CRyMeshSceneNode.h"
#include "CRyRenderProbes.h"
#include "CRySceneManager.h"
#include "EffectRuntimeSupport.h"
#include "IRyRenderer.h"
#include "RyLog.h"
#include "TestNullDriver.h"

#include "CRyEffect.h"
#include "CRyEffectCallback.h"
#include "CRyEffectTechLookup.h"

#include <ICameraSceneNode.h>
#include <SMesh.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace irr;

namespace
{
//! An effect that remembers the integers set on it by name, so that each draw can tell them.
class CRecordingEffect : public CRyEffect
{
public:
	using CRyEffect::CRyEffect;
	bool setParameterIntByName(const c8* name, s32 value) override
	{
		Ints[name] = value;
		return CRyEffect::setParameterIntByName(name, value);
	}
	std::map<std::string, s32> Ints;
};

//! Every render-target change and every draw, in order, as text.
class CProbeDriver : public TestRecordingDriver
{
public:
	using TestRecordingDriver::TestRecordingDriver;

	bool setRenderTarget(video::ITexture* texture, u16 clearFlag, video::SColor clearColor, f32 clearDepth,
		u8 clearStencil) override
	{
		Log.push_back(std::string("target ") + (texture ? texture->getName().getPath().c_str() : "back") + " clear " +
			std::to_string(clearFlag));
		return TestRecordingDriver::setRenderTarget(texture, clearFlag, clearColor, clearDepth, clearStencil);
	}
	void drawVertexPrimitiveList(const void*, u32, const void*, u32, video::E_VERTEX_TYPE, scene::E_PRIMITIVE_TYPE,
		video::E_INDEX_TYPE) override
	{
		// The screen quad: the copy effect tells which probe and face it copies.
		const SRyNodeExtMaterial* record = static_cast<const SRyNodeExtMaterial*>(LastMaterial.MaterialExt);
		CRecordingEffect* effect = record ? dynamic_cast<CRecordingEffect*>(record->Effect) : nullptr;
		std::string text = "copy";
		if (effect)
			text += " probe " + std::to_string(effect->Ints["Probe"]) + " face " + std::to_string(effect->Ints["Face"]);
		text += std::string(" from ") +
			(LastMaterial.getTexture(0) ? LastMaterial.getTexture(0)->getName().getPath().c_str() : "none");
		Log.push_back(text);
	}
	void drawMeshBuffer(const scene::IMeshBuffer* buffer) override
	{
		// The record is read now: its effect and technique change back after the node is drawn.
		const SRyNodeExtMaterial* record = static_cast<const SRyNodeExtMaterial*>(LastMaterial.MaterialExt);
		DrawnWith.push_back({ record ? record->Effect : nullptr, record ? s32(record->Technique) : -1 });
		TestRecordingDriver::drawMeshBuffer(buffer);
	}
	std::vector<std::string> Log;
	std::vector<std::pair<IRyEffect*, s32>> DrawnWith;
};

//! Asks what each listed node's materials draw with at the moment of every render; fails the
//! call numbered FailAt (from 0).
class CRecordingRenderer : public IRyRenderer
{
public:
	explicit CRecordingRenderer(scene::ISceneManager* scene) : Scene(scene) {}
	bool render(video::ITexture* target) override
	{
		Targets.push_back(target);
		Cameras.push_back(Scene->getActiveCamera());
		for (scene::ISceneNode* node : Watched)
		{
			const std::vector<s32> now = techniquesOf(node);
			Techniques.insert(Techniques.end(), now.begin(), now.end());
		}
		return Calls++ != FailAt;
	}
	//! Per material the technique its record draws, -1 for a material without a record.
	static std::vector<s32> techniquesOf(scene::ISceneNode* node)
	{
		std::vector<s32> techniques;
		for (u32 i = 0; i < node->getMaterialCount(); ++i)
		{
			const SRyNodeExtMaterial* record = static_cast<const SRyNodeExtMaterial*>(node->getMaterial(i).MaterialExt);
			techniques.push_back(record ? s32(record->Technique) : -1);
		}
		return techniques;
	}
	scene::ISceneManager* Scene;
	u32 Calls = 0;
	u32 FailAt = ~0u;
	std::vector<scene::ISceneNode*> Watched;
	std::vector<video::ITexture*> Targets;
	std::vector<scene::ICameraSceneNode*> Cameras;
	std::vector<s32> Techniques;
};

scene::SMesh* triangles(u32 buffers)
{
	scene::SMesh* mesh = new scene::SMesh();
	for (u32 b = 0; b < buffers; ++b)
	{
		scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
		buffer->Vertices.push_back(video::S3DVertex(0, 0, 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 0, 0));
		buffer->Vertices.push_back(video::S3DVertex(1, 0, 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 1, 0));
		buffer->Vertices.push_back(video::S3DVertex(0, 1, 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 0, 1));
		for (u16 i = 0; i < 3; ++i)
			buffer->Indices.push_back(i);
		buffer->recalculateBoundingBox();
		mesh->addMeshBuffer(buffer);
		buffer->drop();
	}
	mesh->recalculateBoundingBox();
	return mesh;
}

class ProbeRenderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SIrrlichtCreationParameters params;
		params.EventReceiver = &log;
		params.LoggingLevel = ELL_DEBUG;
		device = createDeviceNull(params);
		ASSERT_NE(nullptr, device);
		driver = new CProbeDriver(device->getFileSystem(), core::dimension2du(64, 64));
		ASSERT_TRUE(device->setExternalVideoDriver(driver));
		smgr = device->getSceneManager();
		driver->Manager = smgr;
		ryAttachEngineLogger(device);
		engine = new CRySceneManager(device, nullptr);
		lookup = new CRyEffectTechLookup();
		callback = new CRyEffectCallback();
		probeTexture = driver->addRenderTargetTexture(core::dimension2du(96, 48), "p.render");
		faceTexture = driver->addRenderTargetTexture(core::dimension2du(16, 16), "p.face");
		sceneCamera = smgr->addCameraSceneNode();
	}
	void TearDown() override
	{
		delete probes;
		delete engine;
		smgr->clear();
		for (CRyEffect* effect : effects)
			effect->drop();
		lookup->drop();
		callback->drop();
		ryClearEngineLogger(device->getLogger());
		device->drop();
	}

	//! An effect of one pass per named technique.
	CRyEffect* effect(const std::vector<const char*>& techniques)
	{
		CTestEffectDef* definition = new CTestEffectDef();
		definition->addParameter("Probe", ERY_PARAM_INT);
		definition->addParameter("Face", ERY_PARAM_INT);
		for (const char* name : techniques)
			CTestEffectDef::addPass(definition->addTechnique(name));
		bool success = false;
		core::stringc error;
		CRyEffect* made = new CRecordingEffect(&services, device->getFileSystem(), binds, resolvers, folders, folders,
			lookup, definition, -1, nullptr, callback, &success, &error);
		definition->drop();
		EXPECT_TRUE(success) << error.c_str();
		effects.push_back(made);
		return made;
	}

	//! A probe renderer with a copy effect and a uv effect that has a "uv" technique.
	void makeProbes()
	{
		probes = new CRyRenderProbes(device, nullptr, lookup);
		copyEffect = effect({ "copy" });
		uvEffect = effect({ "write", "uv" });
		ASSERT_TRUE(probes->setEffects(copyEffect, uvEffect));
	}

	CRyMeshSceneNode* addNode(u32 buffers)
	{
		scene::SMesh* mesh = triangles(buffers);
		CRyMeshSceneNode* node = new CRyMeshSceneNode(mesh, smgr->getRootSceneNode(), smgr, -1);
		node->drop();
		mesh->drop();
		return node;
	}

	static std::vector<std::string> only(const std::vector<std::string>& log, const std::string& prefix)
	{
		std::vector<std::string> kept;
		for (const std::string& line : log)
			if (line.compare(0, prefix.size(), prefix) == 0)
				kept.push_back(line);
		return kept;
	}

	TestLogCapture log;
	CIrrDeviceNull* device = nullptr;
	CProbeDriver* driver = nullptr;
	scene::ISceneManager* smgr = nullptr;
	CRySceneManager* engine = nullptr;
	CRyRenderProbes* probes = nullptr;
	CRyEffect* copyEffect = nullptr;
	CRyEffect* uvEffect = nullptr;
	video::ITexture* probeTexture = nullptr;
	video::ITexture* faceTexture = nullptr;
	scene::ICameraSceneNode* sceneCamera = nullptr;
	core::array<scene::ISceneNode*> none;

	CRecordingGPUServices services;
	core::array<IRyEffectBind*> binds;
	core::array<IRyEffectTextureResolver*> resolvers;
	core::array<io::path> folders;
	CRyEffectTechLookup* lookup = nullptr;
	CRyEffectCallback* callback = nullptr;
	std::vector<CRyEffect*> effects;
};
} // namespace

TEST_F(ProbeRenderTest, ThreePositionsGiveEighteenFacesEachCopiedToItsTile)
{
	makeProbes();
	EXPECT_EQ(sceneCamera, smgr->getActiveCamera()) << "making the renderer leaves the scene's camera active";
	core::array<core::vector3df> positions;
	positions.push_back(core::vector3df(1, 2, 3));
	positions.push_back(core::vector3df(-1, 0, 0));
	positions.push_back(core::vector3df(0, 50, 0));
	CRecordingRenderer renderer(smgr);
	driver->Log.clear();
	ASSERT_TRUE(probes->renderProbes(probeTexture, faceTexture, &positions, &renderer, none));

	ASSERT_EQ(18u, renderer.Calls);
	std::vector<std::string> copies;
	for (u32 p = 0; p < 3; ++p)
		for (u32 f = 0; f < 6; ++f)
			copies.push_back("copy probe " + std::to_string(p) + " face " + std::to_string(f) + " from p.face");
	EXPECT_EQ(copies, only(driver->Log, "copy"));
	for (u32 call = 0; call < 18; ++call)
	{
		EXPECT_EQ(faceTexture, renderer.Targets[call]);
		EXPECT_EQ(probes->getCamera(), renderer.Cameras[call]) << "faces are seen from the own camera";
	}
	// The probe texture is cleared once, each copy binds it without clearing, the back buffer
	// ends the call.
	EXPECT_EQ("target p.render clear 1", driver->Log.front());
	EXPECT_EQ("target back clear 0", driver->Log.back());
	EXPECT_EQ(18u, only(driver->Log, "target p.render clear 0").size());
	EXPECT_EQ(sceneCamera, smgr->getActiveCamera());
	// The last face looked at -Z from the last position.
	EXPECT_TRUE(probes->getCamera()->getAbsolutePosition().equals(core::vector3df(0, 50, 0)));
	EXPECT_TRUE(probes->getCamera()->getTarget().equals(core::vector3df(0, 50, -10)));
}

TEST_F(ProbeRenderTest, AnEmptyListClearsTheProbeTextureAndSucceeds)
{
	makeProbes();
	CRecordingRenderer renderer(smgr);
	const core::array<core::vector3df> positions;
	const core::array<core::vector3df>* lists[2] = { &positions, nullptr };
	for (const core::array<core::vector3df>* list : lists)
	{
		driver->Log.clear();
		EXPECT_TRUE(probes->renderProbes(probeTexture, faceTexture, list, &renderer, none));
		EXPECT_EQ((std::vector<std::string>{ "target p.render clear 1", "target back clear 0" }), driver->Log);
		EXPECT_TRUE(probes->renderProbesUV(probeTexture, faceTexture, list, none));
	}
	EXPECT_EQ(0u, renderer.Calls);
}

TEST_F(ProbeRenderTest, AFailingFaceStopsTheCallAndGivesTheSceneCameraBack)
{
	makeProbes();
	core::array<core::vector3df> positions;
	positions.push_back(core::vector3df(0, 0, 0));
	positions.push_back(core::vector3df(5, 0, 0));
	CRecordingRenderer renderer(smgr);
	renderer.FailAt = 8; // face 2 of probe 1
	driver->Log.clear();
	EXPECT_FALSE(probes->renderProbes(probeTexture, faceTexture, &positions, &renderer, none));
	EXPECT_EQ(9u, renderer.Calls) << "nothing after the failed face";
	EXPECT_EQ(8u, only(driver->Log, "copy").size()) << "faces before it stay copied";
	EXPECT_EQ(sceneCamera, smgr->getActiveCamera());
	EXPECT_EQ("target back clear 0", driver->Log.back());
	EXPECT_NE(-1, log.find("CRyRenderProbes failed to render face 2 of probe 1"));

	// Without a scene camera there is none to give back, and none is made up.
	smgr->setActiveCamera(nullptr);
	renderer.Calls = 0;
	renderer.FailAt = 0;
	EXPECT_FALSE(probes->renderProbes(probeTexture, faceTexture, &positions, &renderer, none));
	EXPECT_EQ(nullptr, smgr->getActiveCamera());
}

TEST_F(ProbeRenderTest, ProbeRenderTechniquesAreSwitchedOnlyWhileTheRendererDraws)
{
	makeProbes();
	CRyEffect* lit = effect({ "main", "glow", "probe_render" });
	CRyEffect* plain = effect({ "main", "glow" });
	CRyMeshSceneNode* node = addNode(3);
	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	ext->setMaterialEffect(0, lit, 0, 0);
	// Material 1 draws with its second technique: it has no "probe_render" and keeps it.
	ext->setMaterialEffect(1, plain, 1, 0);
	core::array<scene::ISceneNode*> visible;
	visible.push_back(node);
	visible.push_back(smgr->addEmptySceneNode()); // no extension: left out
	core::array<core::vector3df> positions;
	positions.push_back(core::vector3df(0, 0, 0));
	CRecordingRenderer renderer(smgr);
	renderer.Watched.push_back(node);
	// Material 2 has no effect, and no record of one.
	const std::vector<s32> before = CRecordingRenderer::techniquesOf(node);
	ASSERT_EQ((std::vector<s32>{ 0, 1, -1 }), before);
	ASSERT_TRUE(probes->renderProbes(probeTexture, faceTexture, &positions, &renderer, visible));
	ASSERT_EQ(18u, renderer.Techniques.size());
	for (u32 face = 0; face < 6; ++face)
		EXPECT_EQ((std::vector<s32>{ 2, 1, -1 }),
			std::vector<s32>(renderer.Techniques.begin() + face * 3, renderer.Techniques.begin() + face * 3 + 3));
	// Every material draws with the technique it had before, not with technique 0.
	EXPECT_EQ(before, CRecordingRenderer::techniquesOf(node));
	EXPECT_EQ(lit, ext->getMaterialEffect(0));
	EXPECT_EQ(plain, ext->getMaterialEffect(1));
	EXPECT_EQ(2, plain->getReferenceCount()) << "the saved records let their effects go";

	// A material on another technique keeps it also when the renderer fails on a face.
	ext->setMaterialTechnique(0, 1);
	renderer.FailAt = renderer.Calls;
	EXPECT_FALSE(probes->renderProbes(probeTexture, faceTexture, &positions, &renderer, visible));
	EXPECT_EQ((std::vector<s32>{ 1, 1, -1 }), CRecordingRenderer::techniquesOf(node));
}

TEST_F(ProbeRenderTest, TextureSpaceDrawsEachMaterialWithItsUvTechniqueOrTheUvEffect)
{
	makeProbes();
	CRyEffect* own = effect({ "main", "uv" });
	CRyEffect* without = effect({ "main", "glow" });
	CRyMeshSceneNode* node = addNode(3);
	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	ext->setMaterialEffect(0, own, 0, 0);
	ext->setMaterialEffect(1, without, 1, 0);
	// Material 2 has no effect at all; it is drawn by the library's additive material.
	node->getMaterial(2).MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
	node->getMaterial(2).Wireframe = true;
	CRyMeshSceneNode* bare = addNode(1); // no extension: not drawn
	core::array<scene::ISceneNode*> visible;
	visible.push_back(node);
	visible.push_back(bare);
	core::array<core::vector3df> positions;
	positions.push_back(core::vector3df(0, 0, 0));
	const video::SOverrideMaterial overrideBefore = driver->getOverrideMaterial();
	const scene::E_SCENE_NODE_RENDER_PASS passBefore = smgr->getCurrentRenderPass();

	driver->Draws.clear();
	driver->DrawnWith.clear();
	driver->Log.clear();
	ASSERT_TRUE(probes->renderProbesUV(probeTexture, faceTexture, &positions, visible));
	ASSERT_EQ(18u, driver->Draws.size()) << "three materials of one node, six faces";
	const std::pair<IRyEffect*, s32> expected[3] = { { own, 1 }, { uvEffect, 0 }, { uvEffect, 0 } };
	for (u32 d = 0; d < driver->Draws.size(); ++d)
	{
		EXPECT_EQ(node->getMesh()->getMeshBuffer(d % 3), driver->Draws[d].Buffer) << "draw " << d;
		EXPECT_EQ(scene::ESNRP_SOLID, driver->Draws[d].Pass) << "draw " << d;
		EXPECT_EQ(expected[d % 3], driver->DrawnWith[d]) << "draw " << d;
	}
	// Each face is cleared, colour and depth, before the node is drawn into it.
	EXPECT_EQ(6u, only(driver->Log, "target p.face clear 3").size());
	EXPECT_EQ(6u, only(driver->Log, "copy").size());
	// Everything comes back: effects and techniques, the override material and the pass.
	EXPECT_EQ(own, ext->getMaterialEffect(0));
	EXPECT_EQ(without, ext->getMaterialEffect(1));
	EXPECT_EQ(1u, static_cast<const SRyNodeExtMaterial*>(node->getMaterial(1).MaterialExt)->Technique);
	EXPECT_EQ(nullptr, ext->getMaterialEffect(2));
	EXPECT_EQ(video::EMT_TRANSPARENT_ADD_COLOR, node->getMaterial(2).MaterialType);
	EXPECT_TRUE(node->getMaterial(2).Wireframe);
	EXPECT_EQ(overrideBefore.Enabled, driver->getOverrideMaterial().Enabled);
	EXPECT_EQ(overrideBefore.EnableFlags, driver->getOverrideMaterial().EnableFlags);
	EXPECT_EQ(passBefore, smgr->getCurrentRenderPass());
	EXPECT_EQ(2, uvEffect->getReferenceCount()) << "the renderer's and the test's references only";
}

TEST_F(ProbeRenderTest, EffectsNeedAUvTechniqueSomewhere)
{
	probes = new CRyRenderProbes(device, nullptr, lookup);
	CRyEffect* copy = effect({ "copy" });
	CRyEffect* write = effect({ "write" });
	EXPECT_FALSE(probes->setEffects(copy, write));
	EXPECT_NE(-1, log.find("CRyRenderProbes failed to find technique 'uv' "));
	EXPECT_EQ(1, copy->getReferenceCount()) << "both let go";
	EXPECT_EQ(1, write->getReferenceCount());
	core::array<core::vector3df> positions;
	EXPECT_FALSE(probes->renderProbesUV(probeTexture, faceTexture, &positions, none));
	EXPECT_NE(-1, log.find("CRyRenderProbes::renderProbesUV not loaded"));
	// Once any effect has made "uv" known, the same pair is accepted.
	effect({ "uv" });
	EXPECT_TRUE(probes->setEffects(copy, write));
	EXPECT_EQ(2, copy->getReferenceCount());
	// A later pair replaces the first.
	EXPECT_TRUE(probes->setEffects(write, write));
	EXPECT_EQ(1, copy->getReferenceCount());
	EXPECT_EQ(3, write->getReferenceCount());
}

TEST_F(ProbeRenderTest, TheOwnCameraSurvivesAClearedScene)
{
	makeProbes();
	smgr->clear();
	EXPECT_EQ(nullptr, probes->getCamera()->getParent());
	core::array<core::vector3df> positions;
	positions.push_back(core::vector3df(0, 0, 0));
	CRecordingRenderer renderer(smgr);
	EXPECT_TRUE(probes->renderProbes(probeTexture, faceTexture, &positions, &renderer, none));
	EXPECT_EQ(smgr->getRootSceneNode(), probes->getCamera()->getParent());
	EXPECT_EQ(6u, renderer.Calls);
}
