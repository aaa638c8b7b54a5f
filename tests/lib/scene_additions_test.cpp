// Scene-manager additions: the render-pass setter, clearing registered nodes,
// alternative mesh-cache names, the view frustum's bounding sphere and the
// animators' enabled state and start time.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace irr;
using namespace irr::scene;

namespace
{

class SceneFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Smgr = Device->getSceneManager();
	}
	void TearDown() override
	{
		if (Device)
			Device->drop();
	}
	IrrlichtDevice* Device = nullptr;
	ISceneManager* Smgr = nullptr;
};

// A node that counts how often it is drawn and remembers the pass it saw.
class CountingNode : public ISceneNode
{
public:
	CountingNode(ISceneManager* mgr) : ISceneNode(0, mgr) {}
	void render() override
	{
		++Renders;
		SeenPass = SceneManager->getCurrentRenderPass();
	}
	const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
	int Renders = 0;
	E_SCENE_NODE_RENDER_PASS SeenPass = ESNRP_NONE;
	core::aabbox3d<f32> Box{-1, -1, -1, 1, 1, 1};
};

TEST_F(SceneFixture, RenderPassSetterIsWhatNodesSee)
{
	EXPECT_EQ(ESNRP_NONE, Smgr->getCurrentRenderPass());
	Smgr->setCurrentRenderPass(ESNRP_TRANSPARENT_EFFECT);
	EXPECT_EQ(ESNRP_TRANSPARENT_EFFECT, Smgr->getCurrentRenderPass());
	EXPECT_EQ(ESNRP_TRANSPARENT_EFFECT, Smgr->getSceneNodeRenderPass());

	// drawAll sets each pass itself and ends with none
	CountingNode* node = new CountingNode(Smgr);
	Smgr->registerNodeForRendering(node, ESNRP_SOLID);
	Smgr->drawAll();
	EXPECT_EQ(1, node->Renders);
	EXPECT_EQ(ESNRP_SOLID, node->SeenPass);
	EXPECT_EQ(ESNRP_NONE, Smgr->getCurrentRenderPass());
	node->drop();
}

TEST_F(SceneFixture, ClearedRegistrationsAreNotDrawn)
{
	// The node has no parent, so drawAll does not register it again by itself.
	CountingNode* node = new CountingNode(Smgr);
	for (E_SCENE_NODE_RENDER_PASS pass : {ESNRP_SKY_BOX, ESNRP_SOLID, ESNRP_TRANSPARENT,
			ESNRP_TRANSPARENT_EFFECT, ESNRP_SHADOW, ESNRP_LIGHT})
		Smgr->registerNodeForRendering(node, pass);
	Smgr->clearAllRegisteredNodesForRendering();
	Smgr->drawAll();
	EXPECT_EQ(0, node->Renders);
	node->drop();
}

TEST_F(SceneFixture, AlternativeCacheNameLoadsTheFileAgain)
{
	const std::string path = "scene_additions_" + std::to_string(getpid()) + ".obj";
	FILE* f = std::fopen(path.c_str(), "w");
	ASSERT_NE(nullptr, f);
	std::fputs("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", f);
	std::fclose(f);

	IAnimatedMesh* plain = Smgr->getMesh(path.c_str());
	IAnimatedMesh* first = Smgr->getMesh(path.c_str(), "first");
	IAnimatedMesh* again = Smgr->getMesh(path.c_str(), "first");
	IAnimatedMesh* second = Smgr->getMesh(path.c_str(), "second");
	std::remove(path.c_str());

	ASSERT_NE(nullptr, plain);
	ASSERT_NE(nullptr, first);
	ASSERT_NE(nullptr, second);
	EXPECT_NE(plain, first);
	EXPECT_NE(first, second);
	EXPECT_EQ(first, again);
	EXPECT_EQ(plain, Smgr->getMesh(path.c_str(), ""));
	EXPECT_EQ(first, Smgr->getMeshCache()->getMeshByName("first"));
	EXPECT_EQ(3u, Smgr->getMeshCache()->getMeshCount());
}

TEST(BoundingBox, RadiusIsHalfTheExtent)
{
	const core::aabbox3df box(1, 2, 3, 3, 6, 7);
	EXPECT_FLOAT_EQ(3.f, box.getRadius());
	EXPECT_FLOAT_EQ(0.f, core::aabbox3df(core::vector3df(4, 4, 4)).getRadius());
}

ICameraSceneNode* placeCamera(ISceneManager* smgr, const core::vector3df& pos, const core::vector3df& target,
	f32 fovRadians, f32 aspect, f32 zNear, f32 zFar)
{
	ICameraSceneNode* camera = smgr->addCameraSceneNode(0, pos, target);
	camera->setFOV(fovRadians);
	camera->setAspectRatio(aspect);
	camera->setNearValue(zNear);
	camera->setFarValue(zFar);
	camera->updateAbsolutePosition();
	camera->render();
	return camera;
}

void corners(const SViewFrustum& f, core::vector3df out[8])
{
	out[0] = f.getNearLeftUp();
	out[1] = f.getNearRightUp();
	out[2] = f.getNearLeftDown();
	out[3] = f.getNearRightDown();
	out[4] = f.getFarLeftUp();
	out[5] = f.getFarRightUp();
	out[6] = f.getFarLeftDown();
	out[7] = f.getFarRightDown();
}

TEST_F(SceneFixture, FrustumSphereHoldsTheCornersAndIsTight)
{
	struct Case
	{
		core::vector3df pos, target;
		f32 fov, aspect, zNear, zFar;
	};
	// frustums deeper than their far rectangles are wide (see the wide case below)
	const Case cases[] = {
		{{0, 0, 0}, {0, 0, 1}, core::PI / 6, 1.f, 1.f, 10.f},
		{{5, 1, -3}, {6, 2, -3}, core::PI / 6, 16.f / 9.f, 0.5f, 300.f},
		{{-2, 7, 4}, {-2, 6, 5}, core::PI / 2.5f, 0.5f, 2.f, 40.f},
	};
	for (const Case& c : cases)
	{
		ICameraSceneNode* camera = placeCamera(Smgr, c.pos, c.target, c.fov, c.aspect, c.zNear, c.zFar);
		const SViewFrustum* frustum = camera->getViewFrustum();
		const core::vector3df centre = frustum->getBoundingCenter();
		const f32 radius = frustum->getBoundingRadius();
		const f32 tolerance = radius * 1e-4f;

		core::vector3df points[8];
		corners(*frustum, points);
		f32 nearest = radius, farthestNear = 0, farthestFar = 0;
		for (int i = 0; i < 8; ++i)
		{
			const f32 d = points[i].getDistanceFrom(centre);
			EXPECT_LE(d, radius + tolerance) << "corner " << i;
			(i < 4 ? farthestNear : farthestFar) = core::max_(i < 4 ? farthestNear : farthestFar, d);
			nearest = core::min_(nearest, d);
		}
		// The centre lies on the view axis, where a near and a far corner are
		// equally far away: both rectangles touch the sphere.
		EXPECT_NEAR(radius, farthestNear, tolerance);
		EXPECT_NEAR(radius, farthestFar, tolerance);
		const core::vector3df axis = (c.target - c.pos).normalize();
		const core::vector3df offAxis = (centre - c.pos) - axis * (centre - c.pos).dotProduct(axis);
		EXPECT_NEAR(0.f, offAxis.getLength(), tolerance);
		// and it is no larger than the sphere around the frustum's box
		EXPECT_LE(radius, frustum->getBoundingBox().getRadius() + tolerance);
		camera->remove();
	}
}

TEST_F(SceneFixture, WideFrustumSphereSitsOnTheFarPlane)
{
	// 90 degrees, square: the far rectangle alone is wider than the frustum
	// is deep, so the sphere is the far rectangle's circumscribed sphere.
	ICameraSceneNode* camera = placeCamera(Smgr, {0, 0, 0}, {0, 0, 1}, core::PI / 2, 1.f, 1.f, 10.f);
	const SViewFrustum* frustum = camera->getViewFrustum();
	EXPECT_NEAR(0.f, frustum->getBoundingCenter().X, 1e-3f);
	EXPECT_NEAR(0.f, frustum->getBoundingCenter().Y, 1e-3f);
	EXPECT_NEAR(10.f, frustum->getBoundingCenter().Z, 1e-3f);
	EXPECT_NEAR(10.f * sqrtf(2.f), frustum->getBoundingRadius(), 1e-3f);

	// a copy keeps the sphere
	const SViewFrustum copy(*frustum);
	EXPECT_EQ(frustum->getBoundingCenter(), copy.getBoundingCenter());
	EXPECT_EQ(frustum->getBoundingRadius(), copy.getBoundingRadius());

	// moving the camera moves the sphere
	camera->setPosition({0, 0, 5});
	camera->setTarget({0, 0, 6});
	camera->updateAbsolutePosition();
	camera->render();
	EXPECT_NEAR(15.f, camera->getViewFrustum()->getBoundingCenter().Z, 1e-3f);
}

class CountingAnimator : public ISceneNodeAnimator
{
public:
	void animateNode(ISceneNode*, u32 timeMs) override
	{
		++Calls;
		LastTime = timeMs;
	}
	ISceneNodeAnimator* createClone(ISceneNode*, ISceneManager*) override { return new CountingAnimator; }
	int Calls = 0;
	u32 LastTime = 0;
};

TEST_F(SceneFixture, DisabledAnimatorsAreSkipped)
{
	ISceneNode* node = Smgr->addEmptySceneNode();
	CountingAnimator* animator = new CountingAnimator;
	node->addAnimator(animator);

	EXPECT_TRUE(animator->isEnabled());
	node->OnAnimate(10);
	EXPECT_EQ(1, animator->Calls);

	animator->setEnabled(false);
	EXPECT_FALSE(animator->isEnabled());
	node->OnAnimate(20);
	EXPECT_EQ(1, animator->Calls);

	animator->setEnabled(true);
	node->OnAnimate(30);
	EXPECT_EQ(2, animator->Calls);
	EXPECT_EQ(30u, animator->LastTime);
	animator->drop();
}

TEST_F(SceneFixture, LibraryAnimatorFollowsStartTimeAndPause)
{
	ISceneNode* node = Smgr->addEmptySceneNode();
	ISceneNodeAnimator* fly = Smgr->createFlyStraightAnimator({0, 0, 0}, {10, 0, 0}, 1000, false);
	node->addAnimator(fly);
	fly->setStartTime(0);
	EXPECT_EQ(0u, fly->getStartTime());
	node->OnAnimate(500);
	EXPECT_NEAR(5.f, node->getPosition().X, 1e-3f);

	// paused from 500 to 1500: the node stays, then goes on from where it stopped
	fly->setEnabled(false, 500);
	node->OnAnimate(800);
	EXPECT_NEAR(5.f, node->getPosition().X, 1e-3f);
	fly->setEnabled(true, 1500);
	EXPECT_EQ(1000u, fly->getStartTime());
	node->OnAnimate(1750);
	EXPECT_NEAR(7.5f, node->getPosition().X, 1e-3f);
	EXPECT_FALSE(fly->hasFinished());
	node->OnAnimate(2000);
	EXPECT_TRUE(fly->hasFinished());
	fly->drop();
}

TEST(AnimatorDefaults, StartTimeMovesOnByThePause)
{
	CountingAnimator animator;
	EXPECT_EQ(0u, animator.getStartTime());
	animator.setStartTime(100);
	EXPECT_EQ(100u, animator.getStartTime());

	// paused from 150 to 400: the start time moves on by 250
	animator.setEnabled(false, 150);
	animator.setEnabled(true, 400);
	EXPECT_EQ(350u, animator.getStartTime());

	// without times the start time stays
	animator.setEnabled(false);
	animator.setEnabled(true);
	EXPECT_EQ(350u, animator.getStartTime());

	// a new start time forgets a pause in progress
	animator.setEnabled(false, 500);
	animator.setStartTime(600);
	animator.setEnabled(true, 700);
	EXPECT_EQ(600u, animator.getStartTime());
	animator.setStartTime(0, false);
	EXPECT_EQ(0u, animator.getStartTime());
}

} // namespace
