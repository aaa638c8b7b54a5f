// The engine's mesh nodes, node and light extensions and scene manager on a recording driver:
// passes by material kind, extension records and the materials pointing at them, the faults
// around changed material counts and clones, instance-data timing, cube-map box, tangents,
// light defaults, references, morph frame ranges and the mesh asked only on change.
#include "CRyLightSceneNodeExt.h"
#include "CRyMDDMeshSceneNode.h"
#include "IRyMDDMesh.h"
#include "CRyMeshSceneNode.h"
#include "CRyMorphMeshSceneNode.h"
#include "CRySceneManager.h"
#include "CRySceneNodeExt.h"
#include "CRySurfaceLightwave.h"
#include "EffectRuntimeSupport.h"
#include "IRyProbes.h"
#include "ITextureIndirect.h"
#include "RyLog.h"
#include "TestNullDriver.h"

#include "CRyEffect.h"
#include "CRyEffectCallback.h"
#include "CRyEffectTechLookup.h"

#include <IMaterialRenderer.h>
#include <SMesh.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace irr;

namespace
{
// Reports itself transparent and is registered in SetUp after every plain renderer, so its index,
// transparentType, is the only material type the scene treats as transparent.
struct STransparentRenderer : public video::IMaterialRenderer
{
	bool isTransparent() const override { return true; }
};

//! A mesh of count buffers, one triangle each, buffer i with material type types[i].
scene::SMesh* makeMesh(const std::vector<s32>& types, bool indices = true)
{
	// The caller owns the returned mesh. A buffer is one triangle in the XY plane, and an empty
	// types list gives a mesh with no buffers.
	scene::SMesh* mesh = new scene::SMesh();
	for (s32 type : types)
	{
		scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
		// Each vertex has a normal of (0, 0, -1), is white, and has UVs equal to its X and Y, so
		// all buffers are identical apart from their material type.
		buffer->Vertices.push_back(video::S3DVertex(0, 0, 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 0, 0));
		buffer->Vertices.push_back(video::S3DVertex(1, 0, 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 1, 0));
		buffer->Vertices.push_back(video::S3DVertex(0, 1, 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 0, 1));
		// With indices false the buffer has vertices but no indices; TangentsByModeAndIndices uses
		// such a buffer to show it never asks for tangents.
		if (indices)
			for (u16 i = 0; i < 3; ++i)
				buffer->Indices.push_back(i);
		// The raw integer is cast as it is, so a renderer index added by the test, such as
		// transparentType, works like a library type.
		buffer->Material.MaterialType = video::E_MATERIAL_TYPE(type);
		buffer->recalculateBoundingBox();
		mesh->addMeshBuffer(buffer);
		// The mesh holds its own reference after addMeshBuffer, so this drop leaves the mesh as
		// the buffer's only owner.
		buffer->drop();
	}
	// The mesh box is recomputed after every buffer is added, so a node built on it starts with
	// the triangle's box and not an empty one.
	mesh->recalculateBoundingBox();
	return mesh;
}

//! A morph mesh standing in for the real one: counts what it is handed.
class CFakeMorphMesh : public IRyMorphMesh
{
public:
	// Frames is the count that getFrameCount reports, and every buffer is made with material type
	// 0. The fake owns Mesh and releases it in its destructor.
	explicit CFakeMorphMesh(u32 frames, u32 buffers = 1) : Frames(frames), Mesh(makeMesh(std::vector<s32>(buffers, 0))) {}
	~CFakeMorphMesh() override { Mesh->drop(); }
	u32 getMeshBufferCount() const override { return Mesh->getMeshBufferCount(); }
	scene::IMeshBuffer* getMeshBuffer(u32 nr) const override { return Mesh->getMeshBuffer(nr); }
	scene::IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const override { return Mesh->getMeshBuffer(material); }
	const core::aabbox3d<f32>& getBoundingBox() const override { return Mesh->getBoundingBox(); }
	void setBoundingBox(const core::aabbox3df& box) override { Mesh->setBoundingBox(box); }
	void setMaterialFlag(video::E_MATERIAL_FLAG flag, bool value) override { Mesh->setMaterialFlag(flag, value); }
	void setHardwareMappingHint(scene::E_HARDWARE_MAPPING hint, scene::E_BUFFER_TYPE type) override
	{
		Mesh->setHardwareMappingHint(hint, type);
	}
	void setDirty(scene::E_BUFFER_TYPE type) override { Mesh->setDirty(type); }
	// Records each call instead of deforming anything: the count, the first weight and the frame.
	// The first weight is read only when count is nonzero, so a call with zero weights never
	// touches the array.
	void setMorphWeights(u32 count, const u32*, const f32* weights, f32 frame) override
	{
		++Calls;
		LastCount = count;
		LastWeight = count ? weights[0] : 0.f;
		LastFrame = frame;
	}
	u32 getMorphCount() const override { return 1; }
	u32 getFrameCount() const override { return Frames; }
	// A clone gets a new fake with the same frame and buffer counts but its own buffers and zeroed
	// counters, so tests can tell a clone's mesh from the original by pointer.
	IRyMorphMesh* clone() override { return new CFakeMorphMesh(Frames, Mesh->getMeshBufferCount()); }

	u32 Frames;
	scene::SMesh* Mesh;
	u32 Calls = 0;
	u32 LastCount = 0;
	f32 LastWeight = 0.f;
	// Starts at -1, so a mesh that was never handed a frame can be told apart from one handed
	// frame 0.
	f32 LastFrame = -1.f;
};

// Accepts every call, is never rendered and has no positions or radii.
// GrabBeforeDropForEffectSurfaceAndProbes uses it only to count the references the scene manager
// takes.
class CFakeProbes : public IRyProbes
{
public:
	bool create(u32, u32) override { return true; }
	bool setProbe(u32, const core::vector3df&, f32) override { return true; }
	bool render(IRyRenderer*, bool) override { return true; }
	bool isRendered() const override { return false; }
	const core::array<core::vector3df>& getPositions() const override { return Positions; }
	const core::array<f32>& getRadii() const override { return Radii; }
	core::array<core::vector3df> Positions;
	core::array<f32> Radii;
};

class SceneNodesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The test's log capture receives the device's events at debug level, so
		// ExtensionValuesAndTheirDefaults can search it for the engine's warning text.
		SIrrlichtCreationParameters params;
		params.EventReceiver = &log;
		params.LoggingLevel = ELL_DEBUG;
		device = createDeviceNull(params);
		ASSERT_NE(nullptr, device);
		// Swaps the null device's driver for one that records every draw with its buffer and pass.
		// The scene manager is taken after the swap so it draws through this driver.
		driver = new TestRecordingDriver(device->getFileSystem(), core::dimension2du(64, 64));
		ASSERT_TRUE(device->setExternalVideoDriver(driver));
		smgr = device->getSceneManager();
		driver->Manager = smgr;
		ryAttachEngineLogger(device);
		// The null driver has no renderers: plain ones stand for the library's types, so that only
		// the test's own type counts as transparent.
		while (driver->getMaterialRendererCount() <= u32(video::EMT_ONETEXTURE_BLEND))
		{
			video::IMaterialRenderer* plain = new video::IMaterialRenderer();
			driver->addMaterialRenderer(plain);
			plain->drop();
		}
		// addMaterialRenderer returns the new renderer's index. Because the loop above has already
		// filled every library type up to EMT_ONETEXTURE_BLEND, this index comes after all of
		// them.
		STransparentRenderer* renderer = new STransparentRenderer();
		transparentType = driver->addMaterialRenderer(renderer);
		renderer->drop();
		engine = new CRySceneManager(device, nullptr);
		lookup = new CRyEffectTechLookup();
		callback = new CRyEffectCallback();
		// A copy of the library's shared IdentityMaterial. TearDown and
		// ShrunkMaterialCountLeavesTheIdentityMaterialAlone compare against it to catch writes
		// into the shared material.
		identityBefore = video::IdentityMaterial;
	}
	void TearDown() override
	{
		// The engine is deleted and the scene cleared before the test's effects are dropped. This
		// keeps each effect alive until the nodes that referenced it are gone.
		delete engine;
		smgr->clear();
		for (CRyEffect* effect : effects)
			effect->drop();
		lookup->drop();
		callback->drop();
		// Nothing may have written into the library's shared material.
		EXPECT_TRUE(identityBefore == video::IdentityMaterial);
		EXPECT_EQ(nullptr, video::IdentityMaterial.MaterialExt);
		ryClearEngineLogger(device->getLogger());
		device->drop();
	}

	//! A sampler of the effect: its parameter's semantic as written, and the layer the shader
	//! services give its symbol.
	struct SSampler
	{
		const char* Semantic;
		s32 Layer;
	};

	//! An effect of one technique and pass; with renderFx its first technique is annotated
	//! "render" = "fx". Built over recording shader services; each sampler becomes a parameter
	//! "tex<i>" bound to the pixel shader's symbol "sampler<i>" on its layer.
	CRyEffect* effect(bool renderFx, const std::vector<SSampler>& samplers = {})
	{
		// The definition gets its parameters first, then its technique and pass, then the bindings
		// of pass shader 1. The test releases its own reference once the effect is built.
		CTestEffectDef* definition = new CTestEffectDef();
		for (size_t i = 0; i < samplers.size(); ++i)
			definition->addParameter(("tex" + std::to_string(i)).c_str(), ERY_PARAM_SAMPLER2D, samplers[i].Semantic);
		STechnique& technique = definition->addTechnique("main");
		if (renderFx)
			CTestEffectDef::annotate(technique.Annotations, "render", "fx");
		SPass& pass = CTestEffectDef::addPass(technique);
		for (size_t i = 0; i < samplers.size(); ++i)
		{
			const std::string symbol = "sampler" + std::to_string(i);
			CTestEffectDef::bind(pass.Shaders[1], symbol.c_str(), ("tex" + std::to_string(i)).c_str());
			// The recording services report this layer for the sampler's symbol.
			// SurfaceTextureLayers-style checks in SurfaceTexturesReachTheLayersOfTheirSamplers
			// expect the surface texture on exactly that layer.
			services.PixelSlots[symbol] = samplers[i].Layer;
		}
		bool success = false;
		core::stringc error;
		// The constructor fills success and error. A failure only fails an EXPECT, so the effect
		// is still stored and dropped in TearDown either way.
		CRyEffect* made = new CRyEffect(&services, device->getFileSystem(), binds, resolvers, folders, folders, lookup,
			definition, -1, nullptr, callback, &success, &error);
		definition->drop();
		EXPECT_TRUE(success) << error.c_str();
		// Every effect made is kept here for TearDown to drop, so tests may ignore the test's own
		// reference.
		effects.push_back(made);
		return made;
	}

	// The node is added under the root, which keeps it alive. Both creation references are
	// dropped, so the returned pointer stays valid until the node is removed or the scene is
	// cleared.
	CRyMeshSceneNode* addMeshNode(const std::vector<s32>& types, bool indices = true)
	{
		scene::SMesh* mesh = makeMesh(types, indices);
		CRyMeshSceneNode* node = new CRyMeshSceneNode(mesh, smgr->getRootSceneNode(), smgr, -1);
		node->drop();
		mesh->drop();
		return node;
	}

	//! The passes each buffer of the node's mesh was drawn in during one drawAll.
	std::vector<std::vector<s32>> passesPerBuffer(scene::IMeshSceneNode* node)
	{
		// Draws from earlier frames are cleared, so only this drawAll counts. A draw is matched to
		// a buffer by pointer and its pass is appended. For example, a buffer drawn once in the
		// solid pass gives a one-element list.
		driver->Draws.clear();
		smgr->drawAll();
		std::vector<std::vector<s32>> passes(node->getMesh()->getMeshBufferCount());
		for (const TestRecordingDriver::Draw& draw : driver->Draws)
			for (u32 i = 0; i < passes.size(); ++i)
				if (draw.Buffer == node->getMesh()->getMeshBuffer(i))
					passes[i].push_back(draw.Pass);
		return passes;
	}

	TestLogCapture log;
	CIrrDeviceNull* device = nullptr;
	TestRecordingDriver* driver = nullptr;
	scene::ISceneManager* smgr = nullptr;
	CRySceneManager* engine = nullptr;
	s32 transparentType = -1;
	video::SMaterial identityBefore;

	CRecordingGPUServices services;
	core::array<IRyEffectBind*> binds;
	core::array<IRyEffectTextureResolver*> resolvers;
	core::array<io::path> folders;
	CRyEffectTechLookup* lookup = nullptr;
	CRyEffectCallback* callback = nullptr;
	std::vector<CRyEffect*> effects;
};
} // namespace

TEST_F(SceneNodesTest, MaterialsDrawOnlyInThePassOfTheirKind)
{
	const s32 solid = video::EMT_SOLID;
	const s32 transparent = transparentType;
	const struct
	{
		const char* Case;
		std::vector<s32> Types;
		std::vector<bool> Fx;
		std::vector<s32> Passes;
	} rows[] = {
		{"solid only", {solid, solid}, {false, false}, {8, 8}},
		{"transparent only", {transparent}, {false}, {16}},
		{"effect on material 1", {solid, solid}, {false, true}, {8, 32}},
		{"solid, transparent, effect", {solid, transparent, solid}, {false, false, true}, {8, 16, 32}},
		{"effect not rendered as fx stays solid", {transparent, solid}, {false, false}, {16, 8}},
	};
	for (const auto& row : rows)
	{
		// A fresh node is made for each row and removed at the end of it, so the next drawAll
		// records only that row's buffers.
		CRyMeshSceneNode* node = addMeshNode(row.Types);
		IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
		for (u32 i = 0; i < row.Fx.size(); ++i)
			if (row.Fx[i])
				ext->setMaterialEffect(i, effect(true), 0, 0);
		const std::vector<std::vector<s32>> passes = passesPerBuffer(node);
		for (u32 i = 0; i < row.Passes.size(); ++i)
			EXPECT_EQ(std::vector<s32>{row.Passes[i]}, passes[i]) << row.Case << " buffer " << i;
		node->remove();
	}
	// A hidden node registers for nothing.
	CRyMeshSceneNode* hidden = addMeshNode({solid});
	// A hidden node draws nothing, and asking it for a shadow volume node gives null.
	hidden->setVisible(false);
	EXPECT_EQ(std::vector<s32>{}, passesPerBuffer(hidden)[0]);
	EXPECT_EQ(nullptr, hidden->addShadowVolumeSceneNode());
}

TEST_F(SceneNodesTest, RecordsOnePerMaterialAndMaterialsPointAtThem)
{
	CRyMeshSceneNode* node = addMeshNode({0, 0, 0});
	CRySceneNodeExt* ext = static_cast<CRySceneNodeExt*>(engine->getSceneNodeExt(node));
	// The extension is created on the first request and returned again on later requests, never
	// made twice for one node.
	EXPECT_EQ(ext, engine->getSceneNodeExt(node)) << "the same extension twice";
	ASSERT_EQ(3u, ext->getRecordCount());
	EXPECT_TRUE(ext->updateMaterials());
	for (u32 i = 0; i < 3; ++i)
	{
		const SRyNodeExtMaterial* record = ext->getRecord(i);
		EXPECT_EQ(RY_NODE_EXT_MATERIAL_MAGIC, record->Magic);
		EXPECT_EQ(i, record->MaterialIndex);
		EXPECT_EQ(node, record->Node);
		// Each material's MaterialExt points back at its own record, which carries the node and
		// the material index. This link is how code holding only a material finds its node.
		EXPECT_EQ(record, node->getMaterial(i).MaterialExt);
	}
	// An effect set, a technique set on a material without effect, a removal back to solid.
	CRyEffect* fx = effect(false);
	// A technique set on a material without an effect is not stored: the record's Technique stays
	// 0.
	ext->setMaterialTechnique(1, 5);
	EXPECT_EQ(0u, ext->getRecord(1)->Technique);
	ext->setMaterialEffect(1, fx, 0, 0);
	EXPECT_EQ(fx, ext->getMaterialEffect(1));
	EXPECT_EQ(fx, ext->getRecord(1)->Effect);
	// Setting an effect replaces the material type with the pass's own. Removing the effect puts
	// the solid type back, since type 0 is what this material started with.
	EXPECT_NE(s32(video::EMT_SOLID), s32(node->getMaterial(1).MaterialType)) << "the pass's material type";
	ext->removeMaterialEffect(1);
	EXPECT_EQ(nullptr, ext->getMaterialEffect(1));
	EXPECT_EQ(s32(video::EMT_SOLID), s32(node->getMaterial(1).MaterialType));
	// Indices past the records do nothing.
	ext->setMaterialEffect(3, fx, 0, 0);
	EXPECT_EQ(nullptr, ext->getMaterialEffect(3));
	EXPECT_EQ(-1, ext->getMaterialTechniqueById(3, 0));
	EXPECT_EQ(nullptr, ext->getMaterialSurface(3));
}

TEST_F(SceneNodesTest, GrabBeforeDropForEffectSurfaceAndProbes)
{
	CRyMeshSceneNode* node = addMeshNode({0});
	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	CRyEffect* fx = effect(false);
	ext->setMaterialEffect(0, fx, 0, 0);
	// The extension grabs the effect, so the count is the test's reference plus the material's.
	// Setting the same effect again must not grab a second time.
	EXPECT_EQ(2, fx->getReferenceCount());
	ext->setMaterialEffect(0, fx, 0, 0);
	EXPECT_EQ(2, fx->getReferenceCount()) << "the same effect again keeps one reference";

	CRySurfaceLightwave* surface = new CRySurfaceLightwave();
	ext->setMaterialSurface(0, surface);
	// After the test drops its own reference, the extension holds the only one. Setting the same
	// surface again, or a null one, leaves both the reference and the surface unchanged.
	surface->drop();
	ASSERT_EQ(1, surface->getReferenceCount());
	ext->setMaterialSurface(0, surface);
	EXPECT_EQ(1, surface->getReferenceCount());
	EXPECT_EQ(surface, ext->getMaterialSurface(0));
	ext->setMaterialSurface(0, nullptr);
	EXPECT_EQ(surface, ext->getMaterialSurface(0)) << "a null surface is ignored";

	CFakeProbes* probes = new CFakeProbes();
	// The scene manager grabs the probes it is given, and ignores a second set of the same object.
	// Setting null clears what getProbes returns.
	engine->setProbes(probes);
	probes->drop();
	ASSERT_EQ(1, probes->getReferenceCount());
	engine->setProbes(probes);
	EXPECT_EQ(1, probes->getReferenceCount());
	EXPECT_EQ(probes, engine->getProbes());
	engine->setProbes(nullptr);
	EXPECT_EQ(nullptr, engine->getProbes());

	// Saved effects hold their references until the next save into the same array.
	core::array<SRyNodeExtSavedEffect> saved;
	// Saving grabs every saved effect, giving 3: the test's, the material's and the saved one.
	// After a restore and a removal, saving again into the same array releases the earlier saved
	// reference. Only the test's reference is left, so the count is 1.
	ext->saveMaterialEffects(saved);
	EXPECT_EQ(3, fx->getReferenceCount());
	ext->removeAllMaterialEffects();
	ext->restoreMaterialEffects(saved);
	EXPECT_EQ(fx, ext->getMaterialEffect(0));
	ext->removeAllMaterialEffects();
	ext->saveMaterialEffects(saved);
	EXPECT_EQ(1, fx->getReferenceCount());
}

// A surface's channel textures reach the layers of the effect's samplers whose semantic is
// "LW_Tex_" and the channel, in any letter case, when either the surface or the effect comes
// last; a channel without texture leaves its sampler's layer empty.
TEST_F(SceneNodesTest, SurfaceTexturesReachTheLayersOfTheirSamplers)
{
	// Each row pairs a channel with a sampler semantic in a different letter case and a distinct
	// layer. The one untextured channel checks that its layer ends up empty.
	const struct
	{
		u32 Channel;
		SSampler Sampler;
		bool Textured;
	} rows[] = {
		{ ERYLW_BASE_COLOR, { "LW_Tex_BaseColor", 3 }, true },
		{ ERYLW_BUMP, { "LW_TEX_BUMP", 5 }, true },
		{ ERYLW_REFLECTION_IMAGE, { "lw_tex_reflectionimage", 6 }, true },
		{ ERYLW_TRANSPARENCY, { "LW_Tex_Transparency", 2 }, false },
	};
	std::vector<SSampler> samplers;
	CRySurfaceLightwave* surface = new CRySurfaceLightwave();
	std::vector<video::ITexture*> textures;
	for (const auto& row : rows)
	{
		samplers.push_back(row.Sampler);
		// An untextured channel is set to null, so the expected value for its layer is null.
		video::ITexture* texture = row.Textured ?
			driver->addTexture(core::dimension2du(2, 2), ("channel" + std::to_string(row.Channel)).c_str()) : nullptr;
		if (row.Textured)
		{
			ASSERT_NE(nullptr, texture);
		}
		surface->setChannelImage(row.Channel, texture);
		textures.push_back(texture);
	}
	// One effect with four samplers, on layers 3, 5, 6 and 2. It is shared by both orders below.
	CRyEffect* fx = effect(false, samplers);
	// Each order gets a fresh node. Effects are removed at the end of the pass, so the shared
	// effect starts the next pass unattached.
	for (bool surfaceLast : { true, false })
	{
		SCOPED_TRACE(surfaceLast ? "surface set last" : "effect set last");
		CRyMeshSceneNode* node = addMeshNode({0});
		IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
		if (surfaceLast)
		{
			ext->setMaterialEffect(0, fx, 0, 0);
			ext->setMaterialSurface(0, surface);
		}
		else
		{
			ext->setMaterialSurface(0, surface);
			ext->setMaterialEffect(0, fx, 0, 0);
		}
		const video::SMaterial& material = node->getMaterial(0);
		for (size_t i = 0; i < textures.size(); ++i)
			EXPECT_EQ(textures[i], material.TextureLayer[rows[i].Sampler.Layer].Texture) << rows[i].Sampler.Semantic;
		ext->removeAllMaterialEffects();
	}
	surface->drop();
}

TEST_F(SceneNodesTest, RestoreGivesAMaterialWithoutAnEffectBackWhole)
{
	// Renderers put a stand-in effect on such a material for one draw (a shadow map's fallback,
	// a probe's uv effect); taking it off must not leave the material plain solid.
	CRyMeshSceneNode* node = addMeshNode({0, 0, 0});
	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	// A reference to the node's own material, so the checks below see whatever the restore wrote
	// into it.
	video::SMaterial& material = node->getMaterial(0);
	material.MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
	material.MaterialTypeParam = 0.25f;
	material.BackfaceCulling = false;
	material.ZWriteEnable = false;
	core::array<SRyNodeExtSavedEffect> saved;
	ext->saveMaterialEffects(saved);
	CRyEffect* fx = effect(false);
	ext->setMaterialEffect(0, fx, 0, 0);
	ext->restoreMaterialEffects(saved);
	EXPECT_EQ(nullptr, ext->getMaterialEffect(0));
	EXPECT_EQ(video::EMT_TRANSPARENT_ADD_COLOR, material.MaterialType);
	EXPECT_EQ(0.25f, material.MaterialTypeParam);
	EXPECT_FALSE(material.BackfaceCulling);
	EXPECT_FALSE(material.ZWriteEnable);
	EXPECT_NE(nullptr, material.MaterialExt) << "the material still points at its record";
}

TEST_F(SceneNodesTest, ShrunkMaterialCountLeavesTheIdentityMaterialAlone)
{
	CRyMeshSceneNode* node = addMeshNode({0, 0, 0});
	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	scene::SMesh* smaller = makeMesh({0});
	// The extension was made for three materials, but the node now has one. Calls on indices 1 and
	// 2 below therefore refer to materials the node no longer has.
	node->setMesh(smaller);
	smaller->drop();
	ASSERT_EQ(1u, node->getMaterialCount());
	CRyEffect* fx = effect(false);
	CRySurfaceLightwave* surface = new CRySurfaceLightwave();
	// A transparency value gives the surface something that would change a material if it were
	// applied to one.
	surface->setChannelFloat(ERYLW_TRANSPARENCY, 0.5f);
	for (u32 i = 0; i < 3; ++i)
	{
		ext->setMaterialEffect(i, fx, 0, 0);
		ext->setMaterialSurface(i, surface);
		ext->setMaterialTechniquePass(i, 0, 0);
	}
	EXPECT_TRUE(ext->updateMaterials());
	ext->removeAllMaterialEffects();
	ext->removeAllMaterialSurfaces();
	surface->drop();
	EXPECT_TRUE(identityBefore == video::IdentityMaterial);
	// The node still draws its one buffer.
	EXPECT_EQ(1u, passesPerBuffer(node)[0].size());
}

TEST_F(SceneNodesTest, ACloneOutlivesItsOriginal)
{
	CRyMeshSceneNode* node = addMeshNode({0, 0});
	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	CRySurfaceLightwave* surface = new CRySurfaceLightwave();
	ext->setMaterialSurface(1, surface);
	surface->drop();
	ext->setMaterialEffect(0, effect(false), 0, 0);

	// The library's own cloning, without the engine's material update.
	scene::ISceneNode* copy = node->clone();
	ASSERT_NE(nullptr, copy);
	IRySceneNodeExt* copyExt = ryFindSceneNodeExt(copy);
	ASSERT_NE(nullptr, copyExt);
	EXPECT_NE(ext, copyExt);
	EXPECT_NE(surface, copyExt->getMaterialSurface(1)) << "a surface clone of its own";
	EXPECT_EQ(ext->getMaterialEffect(0), copyExt->getMaterialEffect(0));
	// With the original removed first, the copy's records must still carry the magic and point at
	// the copy, not at the freed original.
	node->remove(); // the original goes first
	for (u32 i = 0; i < 2; ++i)
	{
		SRyNodeExtMaterial* record = copy->getMaterial(i).MaterialExt;
		ASSERT_NE(nullptr, record);
		EXPECT_EQ(RY_NODE_EXT_MATERIAL_MAGIC, record->Magic);
		EXPECT_EQ(copy, record->Node);
	}
	// The engine's cloning of the clone.
	scene::ISceneNode* second = engine->cloneSceneNode(copy);
	ASSERT_NE(nullptr, second);
	EXPECT_EQ(copy->getParent(), second->getParent());
	EXPECT_EQ(second, second->getMaterial(0).MaterialExt->Node);
	EXPECT_EQ(nullptr, engine->cloneSceneNode(nullptr));
}

TEST_F(SceneNodesTest, ExtensionValuesAndTheirDefaults)
{
	CRyMeshSceneNode* node = addMeshNode({0});
	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	// Before any instance data is set, both derived values are 0 instead of a division by zero,
	// and a node counts as one instance.
	EXPECT_EQ(0.f, ext->getInstanceDataFps()) << "no division by a zero step";
	EXPECT_EQ(0.f, ext->getInstanceDataStartTime()) << "no division by a zero rate";
	EXPECT_EQ(1u, ext->getInstanceCount());
	video::ITexture* data = driver->addTexture(core::dimension2du(8, 2), "instances");
	ext->setInstanceData(data, 4, 20, 30.f, 15, 2);
	EXPECT_FLOAT_EQ(15.f, ext->getInstanceDataFps());
	EXPECT_FLOAT_EQ(0.5f, ext->getInstanceDataStartTime());
	EXPECT_EQ(data, ext->getInstanceDataTexture()->getTexture());
	EXPECT_EQ(core::dimension2du(8, 2), ext->getInstanceDataTexture()->getSize());
	// Still held by the driver's cache and this test: left alone with a warning, the data reset.
	data->grab();
	ext->removeInstanceData();
	EXPECT_GE(log.find("Cannot remove texture of instance data still references 2 on it!\n"), 0);
	EXPECT_EQ(nullptr, ext->getInstanceDataTexture()->getTexture());
	EXPECT_EQ(core::dimension2du(0, 0), ext->getInstanceDataTexture()->getSize());
	EXPECT_EQ(1u, ext->getInstanceCount());
	EXPECT_EQ(0u, ext->getInstanceDataFrames());
	// Balances the grab above, leaving only the driver cache's reference.
	data->drop();

	// Disabling the box before it was ever enabled leaves the position at zero. Only an enable
	// followed by a disable moves the position and scale to 1000000 on each axis.
	EXPECT_EQ(core::vector3df(0, 0, 0), ext->getCubeMapAABBPosition());
	ext->setCubeMapAABBEnabled(false);
	EXPECT_EQ(core::vector3df(0, 0, 0), ext->getCubeMapAABBPosition());
	ext->setCubeMapAABBEnabled(true);
	ext->setCubeMapAABBEnabled(false);
	EXPECT_EQ(core::vector3df(1000000.f, 1000000.f, 1000000.f), ext->getCubeMapAABBPosition());
	EXPECT_EQ(core::vector3df(1000000.f, 1000000.f, 1000000.f), ext->getCubeMapAABBScale());
	// setSelectionMask returns the mask it replaces: 0 at first, then 6.
	EXPECT_EQ(0u, ext->setSelectionMask(6));
	EXPECT_EQ(6u, ext->setSelectionMask(1));
	// The cube map is an indirect texture named "tex_indirect", even before anything is assigned
	// to it.
	EXPECT_EQ(video::ETT_INDIRECT, ext->getCubeMapTexture()->getType());
	EXPECT_EQ(io::path("tex_indirect"), ext->getCubeMapTexture()->getName().getPath());
}

TEST_F(SceneNodesTest, TangentsByModeAndIndices)
{
	CRyMeshSceneNode* node = addMeshNode({0, 0});
	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	// The messages give the modes: 0 asks for tangents only when a surface has a bump texture, 1
	// never asks, and 2 always asks.
	EXPECT_FALSE(ext->needTangents());
	ext->setTangentMode(2);
	EXPECT_TRUE(ext->needTangents()) << "always, even without surfaces";
	ext->setTangentMode(1);
	CRySurfaceLightwave* bumpy = new CRySurfaceLightwave();
	bumpy->setChannelImage(ERYLW_BUMP, driver->addTexture(core::dimension2du(4, 4), "bump"));
	ext->setMaterialSurface(1, bumpy);
	EXPECT_FALSE(ext->needTangents()) << "never";
	ext->setTangentMode(0);
	EXPECT_TRUE(ext->needTangents()) << "the bump texture asks for them";
	// The material update then gives the node a tangent copy of its mesh.
	EXPECT_TRUE(ext->updateMaterials());
	EXPECT_EQ(video::EVT_TANGENTS, node->getMesh()->getMeshBuffer(0)->getVertexType());
	EXPECT_EQ(static_cast<CRySceneNodeExt*>(ext)->getRecord(0), node->getMaterial(0).MaterialExt);

	// A node whose buffer has no indices, made to show that even mode 2 with a bumpy surface does
	// not ask for tangents.
	CRyMeshSceneNode* loose = addMeshNode({0}, false);
	IRySceneNodeExt* looseExt = engine->getSceneNodeExt(loose);
	looseExt->setTangentMode(2);
	looseExt->setMaterialSurface(0, bumpy);
	EXPECT_FALSE(looseExt->needTangents()) << "a buffer without indices";
	bumpy->drop();
}

TEST_F(SceneNodesTest, LightExtensionDefaultsAndClone)
{
	scene::ILightSceneNode* light = smgr->addLightSceneNode();
	IRyLightSceneNodeExt* ext = engine->getLightSceneNodeExt(light);
	ASSERT_NE(nullptr, ext);
	// Like node extensions, a light's extension is made once and returned again on later requests.
	EXPECT_EQ(ext, engine->getLightSceneNodeExt(light));
	EXPECT_EQ(light, ext->getLightNode());
	EXPECT_EQ(4322, s32(ext->getType()));
	const SRyLightExtSettings& s = ext->getSettings();
	EXPECT_EQ(1, s.FalloffType);
	EXPECT_EQ(1.f, s.Intensity);
	EXPECT_EQ(nullptr, s.ProjectionImage);
	EXPECT_EQ((std::vector<f32>{0, 0, 0, 1}), std::vector<f32>(s.ShadowColor, s.ShadowColor + 4));
	EXPECT_EQ(512, s.ShadowMapSize);
	EXPECT_EQ(5.f, s.ShadowEpsilon);
	EXPECT_EQ(0.f, s.ShadowMapFuzz);
	EXPECT_FALSE(s.DistantShadowPosition);
	EXPECT_EQ(1.f, s.DistantShadowPositionOffset);
	EXPECT_EQ(30.f, s.DistantShadowDimWidth);
	EXPECT_EQ(30.f, s.DistantShadowDimHeight);
	EXPECT_FALSE(s.Volumetric);
	EXPECT_EQ(1.f, s.VolumetricDensity);
	EXPECT_FALSE(s.VolumetricColorEnabled);
	EXPECT_EQ((std::vector<f32>{1, 1, 1, 1}), std::vector<f32>(s.VolumetricColor, s.VolumetricColor + 4));
	EXPECT_EQ(0.f, s.VolumetricBase);
	EXPECT_FALSE(s.VolumetricClamp);
	EXPECT_EQ(1.f, s.VolumetricClampMax);
	EXPECT_EQ(0, s.VolumetricQuality);

	// getSettings returns a writable reference, so this change is in the light's extension before
	// the clone is made. The copy then has its own extension carrying 2048 and naming the copy.
	ext->getSettings().ShadowMapSize = 2048;
	scene::ISceneNode* copy = light->clone();
	IRyLightSceneNodeExt* copyExt = engine->getLightSceneNodeExt(static_cast<scene::ILightSceneNode*>(copy));
	EXPECT_NE(ext, copyExt);
	EXPECT_EQ(2048, copyExt->getSettings().ShadowMapSize);
	EXPECT_EQ(copy, copyExt->getLightNode());
}

TEST_F(SceneNodesTest, MorphFrameRangesAndWeightsHandedOnChange)
{
	// Ten frames give a default loop of 0 to 9.
	CFakeMorphMesh* mesh = new CFakeMorphMesh(10);
	CRyMorphMeshSceneNode* node = new CRyMorphMeshSceneNode(mesh, smgr->getRootSceneNode(), smgr, -1);
	node->drop();
	EXPECT_EQ(RY_ESNT_MORPH_MESH, node->getType());
	EXPECT_EQ(0, node->getStartFrame());
	EXPECT_EQ(9, node->getEndFrame());
	// Each row is setFrameLoop(Begin, End), then setFrame(SetFrame) unless SetFrame is -1, then
	// the expected loop and frame. Reversed bounds are swapped: 7..3 becomes 3..7. Out-of-range
	// bounds are clamped to 0..9: -5..40 becomes 0..9, and 20..30 becomes 9..9. The frame is
	// clamped into the loop: 12 becomes 7, and 0 under 5..5 becomes 5.
	const struct
	{
		s32 Begin, End;
		f32 SetFrame;
		s32 Start, Finish;
		f32 Frame;
	} rows[] = {{7, 3, -1, 3, 7, 3}, {3, 7, 12, 3, 7, 7}, {-5, 40, 4.5f, 0, 9, 4.5f}, {20, 30, -1, 9, 9, 9},
		{5, 5, 0, 5, 5, 5}};
	for (const auto& row : rows)
	{
		// setFrameLoop returns true for every row, including loops it swapped or clamped.
		EXPECT_TRUE(node->setFrameLoop(row.Begin, row.End));
		if (row.SetFrame >= 0)
			node->setFrame(row.SetFrame);
		EXPECT_EQ(row.Start, node->getStartFrame()) << row.Begin << ".." << row.End;
		EXPECT_EQ(row.Finish, node->getEndFrame()) << row.Begin << ".." << row.End;
		EXPECT_EQ(row.Frame, node->getFrame()) << row.Begin << ".." << row.End;
	}

	// Weights reach the mesh at the next step, and only when they changed.
	node->OnAnimate(0);
	const u32 base = mesh->Calls;
	const u32 indices[2] = {1, 2};
	const f32 weights[2] = {0.5f, 1.f};
	// Setting weights only stores them. The fake's counter rises at the next OnAnimate, with the
	// count and the first weight.
	node->setMorphWeights(2, indices, weights);
	node->OnAnimate(10);
	EXPECT_EQ(base + 1, mesh->Calls);
	EXPECT_EQ(2u, mesh->LastCount);
	EXPECT_EQ(0.5f, mesh->LastWeight);
	node->setMorphWeights(2, indices, weights);
	node->OnAnimate(20);
	EXPECT_EQ(base + 1, mesh->Calls) << "the same weights twice ask once";
	// A nonzero count with null arrays is ignored and is not treated as a change, so the next step
	// makes no call.
	node->setMorphWeights(3, nullptr, nullptr);
	node->OnAnimate(30);
	EXPECT_EQ(base + 1, mesh->Calls) << "a count without arrays is ignored";

	// A mesh of no frames has the single frame 0.
	CFakeMorphMesh* still = new CFakeMorphMesh(0);
	// Zero frames are treated as the single frame 0, so the loop stays 0..0 whatever setFrameLoop
	// is asked.
	node->setMorphMesh(still);
	still->drop();
	EXPECT_EQ(0, node->getStartFrame());
	EXPECT_EQ(0, node->getEndFrame());
	node->setFrameLoop(4, 2);
	EXPECT_EQ(0, node->getEndFrame());
	// A null mesh is ignored and the node keeps its current mesh.
	node->setMorphMesh(nullptr);
	EXPECT_EQ(still, node->getMorphMesh());
	// The test kept its creation reference to the first mesh so it could read the fake's counters
	// after the node replaced it.
	mesh->drop();
}

TEST_F(SceneNodesTest, MorphNodeDrawsOnlyBuffersItHasMaterialsFor)
{
	CFakeMorphMesh* mesh = new CFakeMorphMesh(2, 1);
	CRyMorphMeshSceneNode* node = new CRyMorphMeshSceneNode(mesh, smgr->getRootSceneNode(), smgr, -1);
	node->drop();
	// The mesh gains a buffer after the node copied its materials.
	scene::SMesh* extra = makeMesh({transparentType});
	// mesh->Mesh takes its own reference to the buffer, so extra can be dropped. The node copied
	// one material before this, so the added transparent buffer is never drawn.
	mesh->Mesh->addMeshBuffer(extra->getMeshBuffer(0));
	extra->drop();
	driver->Draws.clear();
	smgr->drawAll();
	ASSERT_EQ(1u, driver->Draws.size());
	EXPECT_EQ(mesh->getMeshBuffer(0), driver->Draws[0].Buffer);
	// Only buffer 0 is drawn, once, in the solid pass. The added buffer's transparent type has no
	// effect because it has no material on the node.
	EXPECT_EQ(scene::ESNRP_SOLID, driver->Draws[0].Pass);
	mesh->drop();
}

namespace
{
//! A point-cache mesh standing in for the real one: counts the frames it is handed.
class CFakeMDDMesh : public IRyMDDMesh
{
public:
	// Has one solid buffer. setFrame only counts calls and keeps the last frame, and a clone is a
	// new fake with zeroed counters.
	CFakeMDDMesh() : Mesh(makeMesh({0})) {}
	~CFakeMDDMesh() override { Mesh->drop(); }
	u32 getMeshBufferCount() const override { return Mesh->getMeshBufferCount(); }
	scene::IMeshBuffer* getMeshBuffer(u32 nr) const override { return Mesh->getMeshBuffer(nr); }
	scene::IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const override { return Mesh->getMeshBuffer(material); }
	const core::aabbox3d<f32>& getBoundingBox() const override { return Mesh->getBoundingBox(); }
	void setBoundingBox(const core::aabbox3df& box) override { Mesh->setBoundingBox(box); }
	void setMaterialFlag(video::E_MATERIAL_FLAG flag, bool value) override { Mesh->setMaterialFlag(flag, value); }
	void setHardwareMappingHint(scene::E_HARDWARE_MAPPING hint, scene::E_BUFFER_TYPE type) override
	{
		Mesh->setHardwareMappingHint(hint, type);
	}
	void setDirty(scene::E_BUFFER_TYPE type) override { Mesh->setDirty(type); }
	void setFrame(f32 frame) override
	{
		++Calls;
		LastFrame = frame;
	}
	void setLooping(bool) override {}
	IRyMDDMesh* clone() override { return new CFakeMDDMesh(); }
	scene::SMesh* Mesh;
	u32 Calls = 0;
	f32 LastFrame = -1.f;
};
} // namespace

TEST_F(SceneNodesTest, PointCacheFrameHandedOnChangeAndCloned)
{
	CFakeMDDMesh* mesh = new CFakeMDDMesh();
	CRyMDDMeshSceneNode* node = new CRyMDDMeshSceneNode(mesh, smgr->getRootSceneNode(), smgr, 3);
	node->drop();
	EXPECT_EQ(RY_ESNT_MDD_MESH, node->getType());
	// A newly set mesh is handed the node's frame at the first step, even though no frame was set.
	node->OnAnimate(0);
	EXPECT_EQ(1u, mesh->Calls) << "a new mesh is handed its frame once";
	// Setting frame 4 twice, with two steps after it, hands the mesh one more frame. A step passes
	// a frame on only when it changed.
	node->setFrame(4.f);
	node->setFrame(4.f);
	node->OnAnimate(10);
	node->OnAnimate(20);
	EXPECT_EQ(2u, mesh->Calls) << "the same frame twice asks once";
	EXPECT_EQ(4.f, mesh->LastFrame);
	// The extension reaches the point-cache mesh through the node.
	IRySceneNodeExt* ext = engine->getSceneNodeExt(node);
	u32 uvs = 9, channels = 9;
	// The extension reads vertex flags through the node's mesh: buffer 0 exists and succeeds,
	// while buffer 1 is past the single buffer and fails.
	EXPECT_TRUE(ext->getMeshBufferVertexFlags(0, uvs, channels));
	EXPECT_FALSE(ext->getMeshBufferVertexFlags(1, uvs, channels));
	scene::ISceneNode* copy = engine->cloneSceneNode(node);
	ASSERT_NE(nullptr, copy);
	// The engine's clone of a point-cache node gets its own mesh and keeps the source's ID, 3.
	EXPECT_NE(static_cast<IRyMDDMesh*>(mesh), static_cast<IRyMDDMeshSceneNode*>(copy)->getMDDMesh());
	EXPECT_EQ(3, copy->getID());
	// A null mesh is ignored and the node keeps its mesh. The test's own reference is dropped
	// last.
	node->setMDDMesh(nullptr);
	EXPECT_EQ(mesh, node->getMDDMesh());
	mesh->drop();
}
