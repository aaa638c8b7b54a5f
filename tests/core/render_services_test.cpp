// The render services' node drawing on a null device: masks, instancing, techniques that hide
// the materials without them for one pass, the override material and separate alpha.
#include "CRyEffectTechLookup.h"
#include "CRyNullVideoDriverExt.h"
#include "CRyRenderServices.h"
#include "StubSceneInterfaces.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <map>
#include <string>
#include <vector>

using namespace irr;

namespace
{
// Null extension that appends instance-count and separate-alpha calls to Calls as text, in order;
// all other calls keep the null behaviour.
class CRecordingExt : public CRyNullVideoDriverExt
{
public:
	explicit CRecordingExt(IrrlichtDevice* device) : CRyNullVideoDriverExt(device) {}
	void setInstanceCount(u32 count) override { Calls.push_back("instances " + std::to_string(count)); }
	void enableSeparateAlphaBlend(bool on) override { Calls.push_back(on ? "alpha on" : "alpha off"); }
	void setSeparateAlphaBlend(video::E_BLEND_OPERATION operation, video::E_BLEND_FACTOR source,
		video::E_BLEND_FACTOR destination) override
	{
		Calls.push_back("alpha " + std::to_string(operation) + " " + std::to_string(source) + " " +
			std::to_string(destination));
	}
	std::vector<std::string> Calls;
};

//! A node of two materials that records, at each render, the pass and its material types.
class CRecordingNode : public scene::ISceneNode
{
public:
	CRecordingNode(scene::ISceneNode* parent, scene::ISceneManager* scene) : ISceneNode(parent, scene)
	{
		// Material 1 is made additive transparent while material 0 stays solid, so a test can tell
		// which material was swapped for a pass.
		Materials[1].MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
	}
	void render() override
	{
		// Records the pass, both material types and the driver's override record at the moment of
		// drawing, because the services change these around the draw and restore them after.
		const video::SOverrideMaterial& o = SceneManager->getVideoDriver()->getOverrideMaterial();
		Rendered.push_back({ SceneManager->getSceneNodeRenderPass(), Materials[0].MaterialType,
			Materials[1].MaterialType, o.Enabled, o.EnableFlags, o.EnablePasses, o.Material.Wireframe });
	}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	u32 getMaterialCount() const override { return 2; }
	video::SMaterial& getMaterial(u32 i) override { return Materials[i]; }

	struct SRender
	{
		scene::E_SCENE_NODE_RENDER_PASS Pass;
		video::E_MATERIAL_TYPE First, Second;
		bool Override;
		u32 OverrideFlags;
		u16 OverridePasses;
		bool OverrideWireframe;
	};
	std::vector<SRender> Rendered;
	video::SMaterial Materials[2];
	core::aabbox3df Box;
};

// Scripted node extension: mask, shadow flag and instance count are plain fields, a technique
// lookup answers -1 for any (material, id) pair not in Techniques, and save, restore and
// setMaterialTechnique log their calls so their order can be checked.
class CFakeNodeExt : public CStubSceneNodeExt
{
public:
	u32 getSelectionMask() const override { return Mask; }
	bool getCastShadows() const override { return Shadows; }
	u32 getInstanceCount() const override { return Instances; }
	void saveMaterialEffects(core::array<SRyNodeExtSavedEffect>& saved) override
	{
		// Hands back an empty saved list.
		saved.set_used(0);
		Log.push_back("save");
	}
	void restoreMaterialEffects(const core::array<SRyNodeExtSavedEffect>&) override { Log.push_back("restore"); }
	s32 getMaterialTechniqueById(u32 material, u32 id) override
	{
		const auto found = Techniques.find({ material, id });
		return found == Techniques.end() ? -1 : found->second;
	}
	void setMaterialTechnique(u32 material, u32 technique) override
	{
		Log.push_back("technique " + std::to_string(material) + " " + std::to_string(technique));
	}

	u32 Mask = 0;
	bool Shadows = false;
	u32 Instances = 1;
	std::map<std::pair<u32, u32>, s32> Techniques;
	std::vector<std::string> Log;
};

class RenderServicesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Scene = Device->getSceneManager();
		Ext = new CRecordingExt(Device);
		Lookup = new CRyEffectTechLookup();
		Shadow = Lookup->getOrAddTechniqueId("shadow");
		bool made = false;
		Services = new CRyRenderServices(Device, Ext, nullptr, Lookup, &made);
		ASSERT_TRUE(made);
	}
	void TearDown() override
	{
		delete Services;
		Lookup->drop();
		delete Ext;
		Device->drop();
	}
	CRecordingNode* addNode(CFakeNodeExt** ext, u32 mask)
	{
		CRecordingNode* node = new CRecordingNode(Scene->getRootSceneNode(), Scene);
		// The root now holds the node, so dropping the creation reference leaves the scene as its
		// only owner.
		node->drop();
		if (ext)
		{
			*ext = new CFakeNodeExt();
			(*ext)->Mask = mask;
			// The extension rides on the node as an animator and, after its drop, lives as long as
			// the node, so the returned pointer stays usable for the test.
			node->addAnimator(*ext);
			(*ext)->drop();
		}
		Nodes.push_back(node);
		return node;
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Scene = nullptr;
	CRecordingExt* Ext = nullptr;
	CRyEffectTechLookup* Lookup = nullptr;
	CRyRenderServices* Services = nullptr;
	s32 Shadow = -1;
	core::array<scene::ISceneNode*> Nodes;
};

TEST_F(RenderServicesTest, MasksChooseTheNodesAndInstancesAreSetAroundEachDraw)
{
	CFakeNodeExt* selected = nullptr;
	// The masked node has mask 4 and 3 instances; the plain node has no extension at all.
	CRecordingNode* masked = addNode(&selected, 4);
	selected->Instances = 3;
	CRecordingNode* plain = addNode(nullptr, 0);
	const struct
	{
		u32 Exclude, Include, Rendered;
		size_t MaskedDraws;
	} rows[] = { { 0, 0, 2, 1 }, { 4, 0, 1, 1 }, { 0, 2, 1, 1 }, { 0, 4, 2, 2 }, { 1, 0, 2, 3 } };
	for (const auto& row : rows)
	{
		u32 rendered = 99;
		EXPECT_TRUE(Services->renderNodes(Nodes, scene::ESNRP_SOLID, nullptr, nullptr, row.Exclude, row.Include, 0,
			&rendered));
		EXPECT_EQ(row.Rendered, rendered) << row.Exclude << " " << row.Include;
		EXPECT_EQ(row.MaskedDraws, masked->Rendered.size()) << row.Exclude << " " << row.Include;
	}
	EXPECT_EQ(5u, plain->Rendered.size());
	// The instance count goes to the driver for the node with an extension and back to 1.
	ASSERT_GE(Ext->Calls.size(), 2u);
	// The count 3 is set before the masked node's draw and set back to 1 after it.
	EXPECT_EQ("instances 3", Ext->Calls[0]);
	EXPECT_EQ("instances 1", Ext->Calls[1]);
	// An empty list renders nothing and succeeds.
	u32 rendered = 99;
	EXPECT_TRUE(Services->renderNodes(core::array<scene::ISceneNode*>(), scene::ESNRP_SOLID, nullptr, nullptr, 0, 0, 0,
		&rendered));
	EXPECT_EQ(0u, rendered);
}

TEST_F(RenderServicesTest, TechniquesHideMaterialsWithoutThemForThePass)
{
	CFakeNodeExt* ext = nullptr;
	CRecordingNode* node = addNode(&ext, 0);
	// Material 0 of node maps to technique 2 under "shadow"; other has no techniques and is left
	// out of the pass.
	ext->Techniques[{ 0, u32(Shadow) }] = 2;
	CFakeNodeExt* without = nullptr;
	CRecordingNode* other = addNode(&without, 0);
	video::SOverrideMaterial override;
	override.Material.Wireframe = true;
	override.EnableFlags = video::EMF_WIREFRAME;
	override.EnablePasses = scene::ESNRP_TRANSPARENT;
	override.Enabled = true;
	// Set beforehand for the check after the call.
	Device->getVideoDriver()->getOverrideMaterial().Enabled = true;

	u32 rendered = 0;
	ASSERT_TRUE(Services->renderNodes(Nodes, scene::ESNRP_TRANSPARENT, "shadow", &override, 0, 0, 0, &rendered));
	EXPECT_EQ(1u, rendered);
	ASSERT_EQ(1u, node->Rendered.size());
	EXPECT_TRUE(other->Rendered.empty());
	// Material 1 lacks the technique: solid for the transparent pass, its type restored after.
	EXPECT_EQ(scene::ESNRP_TRANSPARENT, node->Rendered[0].Pass);
	EXPECT_EQ(video::EMT_SOLID, node->Rendered[0].Second);
	EXPECT_TRUE(node->Rendered[0].Override);
	EXPECT_EQ(video::EMT_TRANSPARENT_ADD_COLOR, node->Materials[1].MaterialType);
	// Effects are saved, material 0 is switched to technique 2, then effects are restored;
	// material 1 gets no technique call.
	EXPECT_EQ((std::vector<std::string>{ "save", "technique 0 2", "restore" }), ext->Log);
	// The override is off afterwards, whatever it was before.
	EXPECT_FALSE(Device->getVideoDriver()->getOverrideMaterial().Enabled);
	// The transparent pass blends alpha separately: the blend-factor colour over the destination.
	EXPECT_EQ("alpha on", Ext->Calls.front());
	EXPECT_NE(Ext->Calls.end(), std::find(Ext->Calls.begin(), Ext->Calls.end(), "alpha 1 200 7"));
	EXPECT_EQ("alpha off", Ext->Calls.back());

	// In a solid pass a material without the technique is hidden as alpha-transparent.
	ASSERT_TRUE(Services->renderNodes(Nodes, scene::ESNRP_SOLID, "shadow", nullptr, 0, 0, 0, &rendered));
	ASSERT_EQ(2u, node->Rendered.size());
	EXPECT_EQ(video::EMT_TRANSPARENT_ALPHA_CHANNEL, node->Rendered[1].Second);
	// Material 0, which had the technique, keeps its solid type after the pass.
	EXPECT_EQ(video::EMT_SOLID, node->Materials[0].MaterialType);

	// An unknown technique renders nothing.
	EXPECT_FALSE(Services->renderNodes(Nodes, scene::ESNRP_SOLID, "unknown", nullptr, 0, 0, 0, &rendered));
	EXPECT_EQ(0u, rendered);
	// The failed call draws nothing, leaving the node with its two earlier records.
	EXPECT_EQ(2u, node->Rendered.size());
}

// The caller's override record is the one in force while the nodes draw: its own flags, passes
// and switch, not every flag in every pass; afterwards the override is off.
TEST_F(RenderServicesTest, TheCallersOverrideRecordIsTakenWhole)
{
	CRecordingNode* node = addNode(nullptr, 0);
	const struct
	{
		const char* Case;
		u32 Flags;
		u16 Passes;
		bool Enabled;
	} rows[] = {
		{ "wireframe in the solid pass", video::EMF_WIREFRAME, u16(scene::ESNRP_SOLID), true },
		{ "depth and culling in two passes", video::EMF_ZBUFFER | video::EMF_BACK_FACE_CULLING,
			u16(scene::ESNRP_SOLID | scene::ESNRP_TRANSPARENT), true },
		{ "a record switched off", video::EMF_WIREFRAME, u16(scene::ESNRP_SOLID), false },
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.Case);
		video::SOverrideMaterial override;
		override.Material.Wireframe = true;
		override.EnableFlags = row.Flags;
		override.EnablePasses = row.Passes;
		override.Enabled = row.Enabled;
		// Rendered is cleared per row, so record 0 is always this row's draw.
		node->Rendered.clear();
		// The node has no extension, and a null result pointer is accepted.
		ASSERT_TRUE(Services->renderNodes(Nodes, scene::ESNRP_SOLID, nullptr, &override, 0, 0, 1, nullptr));
		ASSERT_EQ(1u, node->Rendered.size());
		EXPECT_EQ(row.Enabled, node->Rendered[0].Override);
		EXPECT_EQ(row.Flags, node->Rendered[0].OverrideFlags);
		EXPECT_EQ(row.Passes, node->Rendered[0].OverridePasses);
		EXPECT_TRUE(node->Rendered[0].OverrideWireframe);
		const video::SOverrideMaterial& after = Device->getVideoDriver()->getOverrideMaterial();
		EXPECT_FALSE(after.Enabled);
		EXPECT_EQ(0u, after.EnableFlags);
		EXPECT_EQ(0u, after.EnablePasses);
	}
}

TEST_F(RenderServicesTest, VisibleNodesAndShadowCasters)
{
	CFakeNodeExt* caster = nullptr;
	CRecordingNode* top = addNode(&caster, 0);
	caster->Shadows = true;
	scene::ILightSceneNode* light = Scene->addLightSceneNode();
	scene::ISceneNode* underLight = Scene->addEmptySceneNode(light);
	scene::ISceneNode* hidden = Scene->addEmptySceneNode();
	hidden->setVisible(false);
	Scene->addEmptySceneNode(hidden);
	scene::ISceneNode* child = Scene->addEmptySceneNode(top);
	core::array<scene::ISceneNode*> visible;
	// The tree: top with child under it, a top-level light with one child, and a hidden node with
	// one child. The expected order top, child, underLight shows the hidden subtree skipped
	// entirely, its own visible child included.
	Services->getVisibleNodes(visible);
	// The top-level light is left out but its children are visited.
	std::vector<scene::ISceneNode*> found(visible.pointer(), visible.pointer() + visible.size());
	EXPECT_EQ((std::vector<scene::ISceneNode*>{ top, child, underLight }), found);
	core::array<scene::ISceneNode*> casters;
	// Only top carries an extension, so it is the one node found.
	Services->getVisibleNodesWithExt(casters);
	ASSERT_EQ(1u, casters.size());
	EXPECT_EQ(top, casters[0]);
	top->setVisible(false);
	// Filtering against Nodes keeps top although it is now hidden.
	Services->filterNodesWithExt(casters, Nodes);
	EXPECT_EQ(1u, casters.size());
}
}
