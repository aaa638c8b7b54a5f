// The scene draw list on the library's null device: which pass takes a node, culling, the sort
// orders (only distances and grouping: the heap sort keeps no order among equal keys), the
// scene put back as it was, and the plain node walks.
#include "AllocationCounter.h"
#include "CRySceneDrawList.h"
#include "StubSceneInterfaces.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

using namespace irr;

namespace
{

//! Registers for a chosen pass and remembers what its scene manager answered meanwhile.
class CTestNode : public scene::ISceneNode
{
public:
	// The bounding box is a cube centred on the node, extending halfSize along each axis.
	CTestNode(scene::ISceneNode* parent, scene::ISceneManager* smgr, scene::E_SCENE_NODE_RENDER_PASS pass,
		const core::vector3df& position, f32 halfSize = 1.0f)
		: ISceneNode(parent, smgr, -1, position), Pass(pass), Box(-halfSize, -halfSize, -halfSize, halfSize, halfSize, halfSize)
	{
	}
	// Only a visible node records what it saw and registers itself; it registers Registrations
	// times and keeps each answer in order. The base call then passes registration on to the
	// children, and the library does this only for visible nodes.
	void OnRegisterSceneNode() override
	{
		if (IsVisible)
		{
			Manager = SceneManager;
			RootAsked = SceneManager->getRootSceneNode();
			ParametersAsked = SceneManager->getParameters();
			for (u32 i = 0; i < Registrations; ++i)
				Answers.push_back(SceneManager->registerNodeForRendering(this, Pass));
		}
		ISceneNode::OnRegisterSceneNode();
	}
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	u32 getMaterialCount() const override { return Materials.size(); }
	video::SMaterial& getMaterial(u32 i) override { return Materials[i]; }
	scene::ESCENE_NODE_TYPE getType() const override { return Type; }

	scene::E_SCENE_NODE_RENDER_PASS Pass;
	core::aabbox3df Box;
	std::vector<video::SMaterial> Materials;
	scene::ESCENE_NODE_TYPE Type = scene::ESNT_UNKNOWN;
	// Counts the registrations per walk, so a test can check how a repeated registration is
	// answered.
	u32 Registrations = 1;
	// One entry per registerNodeForRendering call: 1 when the pass took the node, 0 when it
	// refused it.
	std::vector<u32> Answers;
	scene::ISceneManager* Manager = nullptr;
	// Starts at a non-null marker, so a null read after collect proves the node really asked and
	// got null, and not that it never asked.
	scene::ISceneNode* RootAsked = reinterpret_cast<scene::ISceneNode*>(1);
	io::IAttributes* ParametersAsked = reinterpret_cast<io::IAttributes*>(1);
};

// Attached to a node as an animator, this stub answers the cast-shadows question with a fixed
// value.
class CShadowExt : public CStubSceneNodeExt
{
public:
	explicit CShadowExt(bool casts) : Casts(casts) {}
	bool getCastShadows() const override { return Casts; }
	bool Casts;
};

class SceneDrawListTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The null driver draws nothing, so the tests check only which lists the draw list fills.
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Scene = Device->getSceneManager();
		DrawList = new CRySceneDrawList(Device);
	}
	void TearDown() override
	{
		// The draw list was built on the device and is released first.
		DrawList->drop();
		Device->drop();
	}

	//! A camera at the origin looking along +z.
	void addCamera()
	{
		// The camera is also a child of the root, so it takes part in every walk.
		Camera = Scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
		Scene->setActiveCamera(Camera);
	}
	// The parent grabs the new node, so the creation reference is dropped. The returned pointer
	// stays valid until the node is removed or the scene goes.
	CTestNode* add(scene::E_SCENE_NODE_RENDER_PASS pass, const core::vector3df& position, f32 halfSize = 1.0f,
		scene::ISceneNode* parent = nullptr)
	{
		CTestNode* node = new CTestNode(parent ? parent : Scene->getRootSceneNode(), Scene, pass, position, halfSize);
		node->drop();
		return node;
	}
	typedef void (CRySceneDrawList::*Getter)(core::array<scene::ISceneNode*>&);
	std::vector<scene::ISceneNode*> list(Getter getter)
	{
		core::array<scene::ISceneNode*> out;
		out.push_back(nullptr); // emptied first
		(DrawList->*getter)(out);
		// Copied into a std::vector so gtest can compare and print whole lists.
		return std::vector<scene::ISceneNode*>(out.pointer(), out.pointer() + out.size());
	}
	// Checks only the four pass lists; the renderable and shadow-caster walks are tested on their
	// own.
	bool inAnyList(scene::ISceneNode* node)
	{
		for (Getter g : { &CRySceneDrawList::getLightNodes, &CRySceneDrawList::getSolidNodes,
				 &CRySceneDrawList::getTransparentNodes, &CRySceneDrawList::getTransparentEffectNodes })
		{
			const std::vector<scene::ISceneNode*> nodes = list(g);
			if (std::find(nodes.begin(), nodes.end(), node) != nodes.end())
				return true;
		}
		return false;
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Scene = nullptr;
	scene::ICameraSceneNode* Camera = nullptr;
	CRySceneDrawList* DrawList = nullptr;
};

TEST_F(SceneDrawListTest, PassesTakeVisibleNodesAndRefuseCulledOnes)
{
	addCamera();
	// The first position is 10 units ahead of the camera; the second is far behind it and outside
	// the frustum.
	const core::vector3df seen(0, 0, 10), behind(0, 0, -1000);
	struct SCase
	{
		scene::E_SCENE_NODE_RENDER_PASS Pass;
		Getter List;
		bool NeverCulled;
	};
	// A node without materials registered for the automatic pass is counted as solid. Shadow and
	// sky-box nodes have no list to read, so only their answers are checked. Light and sky-box
	// nodes are taken even when outside the view.
	const SCase cases[] = {
		{ scene::ESNRP_SOLID, &CRySceneDrawList::getSolidNodes, false },
		{ scene::ESNRP_TRANSPARENT, &CRySceneDrawList::getTransparentNodes, false },
		{ scene::ESNRP_AUTOMATIC, &CRySceneDrawList::getSolidNodes, false },
		{ scene::ESNRP_TRANSPARENT_EFFECT, &CRySceneDrawList::getTransparentEffectNodes, false },
		{ scene::ESNRP_SHADOW, nullptr, false },
		{ scene::ESNRP_LIGHT, &CRySceneDrawList::getLightNodes, true },
		{ scene::ESNRP_SKY_BOX, nullptr, true },
	};
	for (const SCase& c : cases)
	{
		CTestNode* visible = add(c.Pass, seen);
		CTestNode* culled = add(c.Pass, behind);
		DrawList->collect();
		// Every node registers once, so exactly one answer is expected.
		EXPECT_EQ(std::vector<u32>{ 1 }, visible->Answers) << c.Pass;
		EXPECT_EQ(std::vector<u32>{ c.NeverCulled ? 1u : 0u }, culled->Answers) << c.Pass;
		if (c.List)
		{
			const std::vector<scene::ISceneNode*> nodes = list(c.List);
			EXPECT_NE(nodes.end(), std::find(nodes.begin(), nodes.end(), visible)) << c.Pass;
			EXPECT_EQ(c.NeverCulled, std::find(nodes.begin(), nodes.end(), culled) != nodes.end()) << c.Pass;
		}
		if (!c.NeverCulled)
		{
			EXPECT_FALSE(inAnyList(culled)) << c.Pass;
		}
		// Both nodes go before the next case, so each list holds only that case's nodes.
		visible->remove();
		culled->remove();
	}

	// No pass, or one the list does not know: nothing.
	CTestNode* none = add(scene::ESNRP_NONE, seen);
	// A value the enumeration can hold but names no pass (the shadow and effect bits together).
	CTestNode* odd = add(scene::E_SCENE_NODE_RENDER_PASS(96), seen);
	DrawList->collect();
	// Each node asks once and is refused.
	EXPECT_EQ(std::vector<u32>{ 0 }, none->Answers);
	EXPECT_EQ(std::vector<u32>{ 0 }, odd->Answers);
	EXPECT_FALSE(inAnyList(none));
	EXPECT_FALSE(inAnyList(odd));
}

// Without an active camera there is no frustum to test, so even a node behind the origin is taken.
TEST_F(SceneDrawListTest, WithoutACameraNothingIsCulled)
{
	CTestNode* behind = add(scene::ESNRP_SOLID, core::vector3df(0, 0, -1000));
	DrawList->collect();
	EXPECT_EQ(std::vector<u32>{ 1 }, behind->Answers);
	EXPECT_EQ(nullptr, DrawList->getActiveCamera());
	EXPECT_FALSE(DrawList->isCulled(behind));
}

TEST_F(SceneDrawListTest, CullingTestsFollowTheNodesFlags)
{
	addCamera();
	// collect runs first so the draw list has taken up the active camera that isCulled tests
	// against.
	DrawList->collect();
	// Beside the view, inside the frustum's bounding box but outside the frustum itself.
	CTestNode* beside = add(scene::ESNRP_SOLID, core::vector3df(2000, 0, 100));
	// A node added after the last walk has no absolute transform yet; without this update its box
	// would be tested at the origin.
	beside->updateAbsolutePosition();
	struct SCase
	{
		u32 Flags;
		bool Culled;
	};
	// The node lies inside the box around the frustum, so the box test alone keeps it, while any
	// flag set that includes the frustum-box test culls it.
	const SCase cases[] = { { scene::EAC_OFF, false }, { scene::EAC_BOX, false }, { scene::EAC_FRUSTUM_BOX, true },
		{ scene::EAC_BOX | scene::EAC_FRUSTUM_BOX, true } };
	for (const SCase& c : cases)
	{
		beside->setAutomaticCulling(c.Flags);
		EXPECT_EQ(c.Culled, DrawList->isCulled(beside)) << c.Flags;
	}
	// A million units ahead is past the far plane, so the sphere test culls it.
	CTestNode* far = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 1.0e6f));
	far->updateAbsolutePosition();
	far->setAutomaticCulling(scene::EAC_FRUSTUM_SPHERE);
	EXPECT_TRUE(DrawList->isCulled(far));
	CTestNode* ahead = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 50));
	ahead->updateAbsolutePosition();
	// With every test flag set, a node well inside the view must pass all of them.
	ahead->setAutomaticCulling(scene::EAC_FRUSTUM_SPHERE | scene::EAC_FRUSTUM_BOX | scene::EAC_BOX);
	EXPECT_FALSE(DrawList->isCulled(ahead));
}

TEST_F(SceneDrawListTest, CameraRegisteringTwiceIsRecordedOnce)
{
	CTestNode* camera = add(scene::ESNRP_CAMERA, core::vector3df(0, 0, 0));
	camera->Registrations = 2;
	DrawList->collect();
	// Only the first registration is taken; the repeat gets 0.
	EXPECT_EQ((std::vector<u32>{ 1, 0 }), camera->Answers);
}

// Only the second material is set and the first stays at its defaults, so one transparent material
// is enough to make a node transparent.
TEST_F(SceneDrawListTest, AutomaticPassSortsByMaterial)
{
	addCamera();
	struct SCase
	{
		const char* Name;
		video::E_MATERIAL_TYPE Type;
		video::E_BLEND_OPERATION Operation;
		video::E_BLEND_FACTOR Source, Destination;
		bool Transparent;
	};
	// Expected outcomes: alpha reference is solid, while alpha channel and add colour are
	// transparent. A solid material with blending is transparent when a blend factor reads source
	// or destination alpha, but additive one/one blending stays solid. Blend factors count for
	// nothing without a blend operation.
	const SCase cases[] = {
		{ "alpha reference", video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF, video::EBO_NONE, video::EBF_ONE, video::EBF_ZERO, false },
		{ "alpha channel", video::EMT_TRANSPARENT_ALPHA_CHANNEL, video::EBO_NONE, video::EBF_ONE, video::EBF_ZERO, true },
		{ "add colour", video::EMT_TRANSPARENT_ADD_COLOR, video::EBO_NONE, video::EBF_ONE, video::EBF_ZERO, true },
		{ "solid blending by alpha", video::EMT_SOLID, video::EBO_ADD, video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA, true },
		{ "solid under destination alpha", video::EMT_SOLID, video::EBO_ADD, video::EBF_ONE, video::EBF_ONE_MINUS_DST_ALPHA, true },
		{ "solid adding", video::EMT_SOLID, video::EBO_ADD, video::EBF_ONE, video::EBF_ONE, false },
		{ "solid", video::EMT_SOLID, video::EBO_NONE, video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA, false },
	};
	for (const SCase& c : cases)
	{
		CTestNode* node = add(scene::ESNRP_AUTOMATIC, core::vector3df(0, 0, 10));
		node->Materials.resize(2);
		node->Materials[1].MaterialType = c.Type;
		node->Materials[1].BlendOperation = c.Operation;
		// The source and destination factors are packed into the single BlendFactor value.
		node->Materials[1].BlendFactor = video::pack_textureBlendFunc(c.Source, c.Destination);
		DrawList->collect();
		const std::vector<scene::ISceneNode*> transparent = list(&CRySceneDrawList::getTransparentNodes);
		const std::vector<scene::ISceneNode*> solid = list(&CRySceneDrawList::getSolidNodes);
		EXPECT_EQ(c.Transparent, transparent.size() == 1 && transparent[0] == node) << c.Name;
		EXPECT_EQ(!c.Transparent, solid.size() == 1 && solid[0] == node) << c.Name;
		node->remove();
	}
	// A node without materials is solid.
	CTestNode* bare = add(scene::ESNRP_AUTOMATIC, core::vector3df(0, 0, 10));
	DrawList->collect();
	EXPECT_EQ(std::vector<scene::ISceneNode*>{ bare }, list(&CRySceneDrawList::getSolidNodes));
}

TEST_F(SceneDrawListTest, SortsTransparentFarthestFirstLightsNearestFirstSolidsByTexture)
{
	addCamera();
	// Distances are measured from the camera at the origin: squared 4 and 9 for the plain
	// transparent nodes, 5 and 160 for the effect nodes, so the farther one comes first in each
	// list.
	CTestNode* near = add(scene::ESNRP_TRANSPARENT, core::vector3df(0, 0, 2));
	CTestNode* far = add(scene::ESNRP_TRANSPARENT, core::vector3df(0, 0, 3));
	CTestNode* effectNear = add(scene::ESNRP_TRANSPARENT_EFFECT, core::vector3df(0, 1, 2));
	CTestNode* effectFar = add(scene::ESNRP_TRANSPARENT_EFFECT, core::vector3df(0, 4, 12));
	CTestNode* lightA = add(scene::ESNRP_LIGHT, core::vector3df(0, 0, 5));
	// A half size of 5 gives a box with edges of 10, so its squared diagonal is 300, against 12
	// for the lights of half size 1.
	CTestNode* lightBig = add(scene::ESNRP_LIGHT, core::vector3df(0, 0, 6), 5.0f);
	CTestNode* lightC = add(scene::ESNRP_LIGHT, core::vector3df(0, 0, 4));

	video::ITexture* first = Device->getVideoDriver()->addTexture(core::dimension2du(4, 4), "first");
	video::ITexture* second = Device->getVideoDriver()->addTexture(core::dimension2du(4, 4), "second");
	std::vector<CTestNode*> solids;
	for (int i = 0; i < 6; ++i)
	{
		CTestNode* node = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 10));
		node->Materials.resize(1);
		// The textures alternate, so an unsorted list of six would change texture five times.
		node->Materials[0].setTexture(0, i % 2 ? first : second);
		solids.push_back(node);
	}

	DrawList->collect();
	EXPECT_EQ((std::vector<scene::ISceneNode*>{ far, near }), list(&CRySceneDrawList::getTransparentNodes));
	EXPECT_EQ((std::vector<scene::ISceneNode*>{ effectFar, effectNear }),
		list(&CRySceneDrawList::getTransparentEffectNodes));
	// The big light's box brings it nearest: 36 - 0.5 x 300 against 16 - 6 and 25 - 6.
	EXPECT_EQ((std::vector<scene::ISceneNode*>{ lightBig, lightC, lightA }), list(&CRySceneDrawList::getLightNodes));

	// Nodes sharing a first texture are next to each other.
	const std::vector<scene::ISceneNode*> solid = list(&CRySceneDrawList::getSolidNodes);
	ASSERT_EQ(6u, solid.size());
	u32 changes = 0;
	for (u32 i = 1; i < solid.size(); ++i)
		if (solid[i]->getMaterial(0).getTexture(0) != solid[i - 1]->getMaterial(0).getTexture(0))
			++changes;
	// A single change means each texture's nodes form one run, in whichever order the two runs
	// come.
	EXPECT_EQ(1u, changes);
}

TEST_F(SceneDrawListTest, SceneIsPutBackAndRegistrationSeesOnlyTheDrawList)
{
	addCamera();
	CTestNode* a = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 10));
	CTestNode* b = add(scene::ESNRP_TRANSPARENT, core::vector3df(0, 0, 11));
	CTestNode* child = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 1), 1.0f, b);
	CTestNode* c = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 12));
	// Copied by value, since the live list is what the walk would disturb.
	const core::list<scene::ISceneNode*> before = Scene->getRootSceneNode()->getChildren();

	DrawList->collect();
	const core::list<scene::ISceneNode*>& after = Scene->getRootSceneNode()->getChildren();
	ASSERT_EQ(before.size(), after.size());
	// After the walk the root has the same children in the same order, each with its original
	// scene manager and parent.
	for (auto i = before.begin(), j = after.begin(); i != before.end(); ++i, ++j)
	{
		EXPECT_EQ(*i, *j);
		EXPECT_EQ(Scene, (*j)->getSceneManager());
		EXPECT_EQ(Scene->getRootSceneNode(), (*j)->getParent());
	}
	// The nested child also gets back the real scene manager, not only the top-level nodes.
	EXPECT_EQ(Scene, child->getSceneManager());
	for (CTestNode* node : { a, b, child, c })
	{
		// During registration every node, nested ones included, saw the draw list as its scene
		// manager, and that manager answered null for both the root and the parameters.
		EXPECT_EQ(static_cast<scene::ISceneManager*>(DrawList), node->Manager);
		EXPECT_EQ(nullptr, node->RootAsked);
		EXPECT_EQ(nullptr, node->ParametersAsked);
	}
	EXPECT_EQ(Camera, DrawList->getActiveCamera());
}

TEST_F(SceneDrawListTest, InvisibleSubtreesAndLightsStayOutOfTheWalks)
{
	addCamera();
	CTestNode* hidden = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 10));
	CTestNode* underHidden = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 1), 1.0f, hidden);
	// An invisible node neither registers itself nor passes registration on, so its child asks
	// nothing at all.
	hidden->setVisible(false);
	CTestNode* light = add(scene::ESNRP_LIGHT, core::vector3df(0, 0, 5));
	light->Type = scene::ESNT_LIGHT;
	CTestNode* meshUnderLight = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 5), 1.0f, light);
	CTestNode* mesh = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 20));
	CTestNode* nestedLight = add(scene::ESNRP_LIGHT, core::vector3df(0, 0, 1), 1.0f, mesh);
	nestedLight->Type = scene::ESNT_LIGHT;
	CTestNode* belowNestedLight = add(scene::ESNRP_SOLID, core::vector3df(0, 0, 1), 1.0f, nestedLight);

	// One extension object is shared by four nodes; each addAnimator grabs it, so the test's own
	// references are dropped at the end.
	CShadowExt* casts = new CShadowExt(true);
	CShadowExt* doesNot = new CShadowExt(false);
	mesh->addAnimator(casts);
	meshUnderLight->addAnimator(casts);
	belowNestedLight->addAnimator(casts);
	underHidden->addAnimator(casts);
	light->addAnimator(doesNot);

	DrawList->collect();
	EXPECT_FALSE(inAnyList(hidden));
	EXPECT_FALSE(inAnyList(underHidden));
	EXPECT_TRUE(underHidden->Answers.empty());

	// Sorted by pointer because only membership is checked, not order.
	std::vector<scene::ISceneNode*> renderable = list(&CRySceneDrawList::getRenderableNodes);
	std::sort(renderable.begin(), renderable.end());
	// The top-level light is left out but its mesh is drawn; the camera is no renderable node.
	std::vector<scene::ISceneNode*> expected{ meshUnderLight, mesh };
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(expected, renderable);

	// Top-level nodes are tested whatever their type; nested lights hide what is below them.
	const std::vector<scene::ISceneNode*> casters = list(&CRySceneDrawList::getShadowCasterNodes);
	// Of the nodes that cast, underHidden sits below an invisible node and belowNestedLight below
	// a nested light, which leaves two. The top-level light's extension answers false.
	EXPECT_EQ(2u, casters.size());
	EXPECT_NE(casters.end(), std::find(casters.begin(), casters.end(), mesh));
	EXPECT_NE(casters.end(), std::find(casters.begin(), casters.end(), meshUnderLight));

	// On a flat array the filter checks only each node's own extension: the light's answers false
	// and the hidden node has none, while the node below the nested light casts and is kept.
	core::array<scene::ISceneNode*> input, filtered;
	input.push_back(light);
	input.push_back(belowNestedLight);
	input.push_back(hidden);
	DrawList->filterNodesWithExt(filtered, input);
	ASSERT_EQ(1u, filtered.size());
	EXPECT_EQ(belowNestedLight, filtered[0]);
	casts->drop();
	doesNot->drop();
}

} // namespace

namespace
{
TEST_F(SceneDrawListTest, SteadySceneCollectsWithoutAllocatingOfItsOwn)
{
	// The library's own nodes, which keep nothing per frame themselves.
	addCamera();
	Scene->addLightSceneNode(nullptr, core::vector3df(0, 0, 5));
	Scene->addLightSceneNode(nullptr, core::vector3df(0, 0, 9));
	scene::ISceneNode* parent = Scene->addCubeSceneNode(1.f, nullptr, -1, core::vector3df(0, 0, 10));
	Scene->addCubeSceneNode(1.f, parent, -1, core::vector3df(2, 0, 0))
		->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	for (int i = 0; i < 6; ++i)
	{
		scene::ISceneNode* node = Scene->addCubeSceneNode(1.f, nullptr, -1, core::vector3df(f32(i), 0, 20));
		if (i % 2)
			node->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	}
	// Here the camera, two lights, the parent cube and six cubes make ten top-level nodes, so each
	// collect is expected to allocate 2 x 10 + 1 = 21 times.
	const u32 topLevel = Scene->getRootSceneNode()->getChildren().size();

	// A first walk lets the draw list's arrays grow to their working size before counting starts.
	DrawList->collect();
	for (int frame = 0; frame < 3; ++frame)
	{
		const long before = testAllocationCount();
		DrawList->collect();
		const long made = testAllocationCount() - before;
		// The draw list's own arrays keep their room from frame to frame. What remains are the
		// light sort's array and the library's child-list links: moving each top-level node under
		// the draw list and back adds one link each way.
		EXPECT_EQ(long(2 * topLevel + 1), made) << "frame " << frame;
	}
	EXPECT_EQ(2u, list(&CRySceneDrawList::getLightNodes).size());
	// The solid list holds the parent and the three even cubes; the transparent list holds the
	// three odd cubes and the parent's transparent child.
	EXPECT_EQ(4u, list(&CRySceneDrawList::getSolidNodes).size());
	EXPECT_EQ(4u, list(&CRySceneDrawList::getTransparentNodes).size());
}
} // namespace
