/*
 * Tests the last-frame information object on a null device whose timer is stopped and moved only
 * by hand, so each update sees an exact frame time. A driver subclass keeps the transforms set on
 * it, so the object can read back the view and projection of the frame before, and a stub scene
 * manager supplies the scene time. The tests cover the ring of frame times behind the average and
 * the rate, the kept camera with its transition flag, the cut test by distance and turn, and the
 * storing of previous world matrices into extensions attached to nodes as animators.
 */
#include "CRyLastFrameInfo.h"
#include "IRySceneManager.h"
#include "StubSceneInterfaces.h"

#include <CIrrDeviceNull.h>
#include <CNullDriver.h>
#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace irr;

namespace
{

//! The library's null driver keeps no transforms; the last-frame information reads them back.
class CTransformNullDriver : public video::CNullDriver
{
public:
	CTransformNullDriver(io::IFileSystem* fileSystem, const core::dimension2du& size) : CNullDriver(fileSystem, size) {}
	// Each state has its own slot, so setting the view never disturbs the projection that is read
	// back later.
	void setTransform(video::E_TRANSFORMATION_STATE state, const core::matrix4& matrix) override
	{
		Transforms[state] = matrix;
	}
	// A state never set gives back the default matrix4, which the library constructs as the
	// identity.
	const core::matrix4& getTransform(video::E_TRANSFORMATION_STATE state) const override { return Transforms[state]; }

private:
	// Indexed by the transformation state, so only states below ETS_COUNT fit.
	core::matrix4 Transforms[video::ETS_COUNT];
};

using CFakeSceneManager = CStubSceneManager;

//! Records the previous world matrix it is given.
class CPrevWorldExt : public CStubSceneNodeExt
{
public:
	const core::matrix4& getPrevWorld() const override { return PrevWorld; }
	// Counting the calls lets a test prove that a store did not happen, which a matrix left at
	// identity could not show.
	void setPrevWorld(const core::matrix4& world) override
	{
		PrevWorld = world;
		++Stores;
	}
	core::matrix4 PrevWorld;
	int Stores = 0;
};

class LastFrameInfoTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2du(64, 64);
		CIrrDeviceNull* device = createDeviceNull(params);
		ASSERT_NE(nullptr, device);
		Device = device;
		Driver = new CTransformNullDriver(Device->getFileSystem(), params.WindowSize);
		// The device takes the driver's reference.
		ASSERT_TRUE(device->setExternalVideoDriver(Driver));
		// With the timer stopped at 1000, time moves only through frame(), so each measured frame
		// time is exactly the milliseconds passed to it.
		Device->getTimer()->stop();
		Device->getTimer()->setTime(1000);
		// Built last, once the device already carries the transform-keeping driver and the set
		// clock.
		Info = new CRyLastFrameInfo(Device, &Scene);
	}
	void TearDown() override
	{
		// Deleted before the device is dropped, since the object was given the device pointer.
		delete Info;
		if (Device)
			Device->drop();
	}

	//! Advances the clock by ms, then updates.
	void frame(u32 ms, bool storePrevWorld = false)
	{
		// The clock moves before the update, so the update measures the step as the frame time.
		Device->getTimer()->setTime(Device->getTimer()->getTime() + ms);
		Info->update(storePrevWorld);
	}

	// The camera's world matrix is built from the turn and the position and then inverted, which
	// gives the view matrix of a camera at that place with that turn.
	static core::matrix4 viewAt(const core::vector3df& position, const core::vector3df& degrees)
	{
		core::matrix4 camera;
		camera.setRotationDegrees(degrees);
		camera.setTranslation(position);
		core::matrix4 view;
		camera.getInverse(view);
		return view;
	}

	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	CFakeSceneManager Scene;
	CRyLastFrameInfo* Info = nullptr;
};

TEST_F(LastFrameInfoTest, AveragesFrameTimesOverTheRingAndEvictsTheOldest)
{
	EXPECT_EQ(0.0f, Info->getFps());
	frame(0);
	// The first update measures nothing: no infinite rate.
	EXPECT_EQ(0.0f, Info->getFps());
	EXPECT_FALSE(std::isinf(Info->getFps()));
	frame(20);
	frame(20);
	frame(50);
	// The ring holds 0, 20, 20 and 50 ms, which is 90 ms over 4 entries: 0.0225 s, and 1 / 0.0225
	// gives about 44.44 frames a second.
	EXPECT_NEAR(0.0225f, Info->getAverageFrameTime(), 1e-6f);
	EXPECT_NEAR(44.44f, Info->getFps(), 0.01f);
	EXPECT_EQ(4u, Info->getRenderCount());

	// 26 more frames of 10 ms fill the ring: 30 entries, the first still the 0 of the first update.
	for (int i = 0; i < 26; ++i)
		frame(10);
	// 90 ms from the first four entries plus 26 × 10 ms, over 30 entries, converted from
	// milliseconds to seconds.
	EXPECT_NEAR((90.0f + 260.0f) / 30000.0f, Info->getAverageFrameTime(), 1e-6f);
	// The 31st evicts the first (0 ms), the 32nd the first 20 ms; the fill count stays 30.
	frame(40);
	EXPECT_NEAR((90.0f + 260.0f + 40.0f) / 30000.0f, Info->getAverageFrameTime(), 1e-6f);
	frame(40);
	// The two 40 ms frames have evicted the 0 and the first 20, so 90 − 20 = 70 remains of the
	// first entries, with 80 added.
	EXPECT_NEAR((70.0f + 260.0f + 80.0f) / 30000.0f, Info->getAverageFrameTime(), 1e-6f);
	// The render count counts every update, not only those still in the ring.
	EXPECT_EQ(32u, Info->getRenderCount());
}

TEST_F(LastFrameInfoTest, KeepsTheFrameBeforeAndClearsTheTransition)
{
	core::matrix4 projection;
	projection.buildProjectionMatrixPerspectiveFovLH(1.0f, 1.5f, 0.1f, 100.0f);
	const core::matrix4 view = viewAt(core::vector3df(1, 2, 3), core::vector3df(0, 30, 0));
	Driver->setTransform(video::ETS_PROJECTION, projection);
	Driver->setTransform(video::ETS_VIEW, view);
	Scene.SceneTime = 4321;

	EXPECT_TRUE(Info->isCameraTransitionSet());
	// Before any update every camera is a cut, even the same one.
	EXPECT_TRUE(Info->isCameraTransition(core::IdentityMatrix, 1.0f, 20.0f));
	frame(16);
	EXPECT_FALSE(Info->isCameraTransitionSet());
	EXPECT_TRUE(Info->getPrevProjection().equals(projection, 0.0f));
	EXPECT_TRUE(Info->getPrevView().equals(view, 0.0f));
	// The previous scene time comes from the stub scene's SceneTime, which was set to 4321 before
	// the update.
	EXPECT_EQ(4321u, Info->getPrevTimeScene());
	EXPECT_FALSE(Info->isCameraTransition(view, 1.0f, 20.0f));

	// Forcing a transition makes even an unchanged view a cut, and the next update clears it
	// again.
	Info->setCameraTransition();
	EXPECT_TRUE(Info->isCameraTransition(view, 1.0f, 20.0f));
	frame(16);
	EXPECT_FALSE(Info->isCameraTransition(view, 1.0f, 20.0f));
}

TEST_F(LastFrameInfoTest, CameraCutsByDistanceAndTurn)
{
	const core::vector3df start(4, 0, -2);
	Driver->setTransform(video::ETS_VIEW, viewAt(start, core::vector3df(0, 0, 0)));
	frame(16);

	struct SCase
	{
		const char* Name;
		core::vector3df Move;
		core::vector3df Turn;
		bool Cut;
	};
	// Each case moves or turns the camera from start against limits of 1.0 in distance and 20
	// degrees in turn: exactly 1 is not a cut, so only a larger step counts, and a roll about the
	// line of sight alone counts as no turn.
	const SCase cases[] = {
		{ "still", { 0, 0, 0 }, { 0, 0, 0 }, false },
		{ "moved exactly 1", { 1, 0, 0 }, { 0, 0, 0 }, false },
		{ "moved just over 1", { 0, 0, 1.01f }, { 0, 0, 0 }, true },
		{ "turned 19.5 degrees", { 0, 0, 0 }, { 0, 19.5f, 0 }, false },
		{ "turned 20.5 degrees", { 0, 0, 0 }, { 0, 20.5f, 0 }, true },
		{ "pitched 20.5 degrees", { 0, 0, 0 }, { 20.5f, 0, 0 }, true },
		{ "rolled only", { 0, 0, 0 }, { 0, 0, 90 }, false },
		{ "half turn", { 0, 0, 0 }, { 0, 180, 0 }, true },
	};
	for (const SCase& c : cases)
		EXPECT_EQ(c.Cut, Info->isCameraTransition(viewAt(start + c.Move, c.Turn), 1.0f, 20.0f)) << c.Name;
}

TEST_F(LastFrameInfoTest, HalfTurnWhoseCosineRoundsPastMinusOneIsACut)
{
	// An axis whose dot product with its own opposite, over the squared length, rounds to just
	// below -1 in single precision.
	const core::vector3df axis(-0.199542761f, 0.783058882f, -0.433370531f);
	// The ratio computed here is already below −1 in single precision, so acos of it gives NaN;
	// the case shows that such an angle still counts as a cut.
	const f32 cosine = axis.dotProduct(-axis) / (axis.getLength() * axis.getLength());
	ASSERT_LT(cosine, -1.0f);
	ASSERT_TRUE(std::isnan(std::acos(cosine)));

	core::matrix4 prev, now;
	// Entries 8 to 10 hold the matrix's third axis; the previous view and the current one point it
	// in exactly opposite directions.
	prev[8] = -axis.X;
	prev[9] = -axis.Y;
	prev[10] = -axis.Z;
	now[8] = axis.X;
	now[9] = axis.Y;
	now[10] = axis.Z;
	Driver->setTransform(video::ETS_VIEW, prev);
	frame(16);
	EXPECT_TRUE(Info->isCameraTransition(now, 1.0f, 20.0f));
	// A view without an axis is no turn.
	core::matrix4 flat;
	// With that axis zeroed there is no direction to compare, and the test expects no cut.
	flat[8] = flat[9] = flat[10] = 0.0f;
	EXPECT_FALSE(Info->isCameraTransition(flat, 1.0f, 20.0f));
}

TEST_F(LastFrameInfoTest, StoresPreviousWorldMatricesThroughTheTreeWhenAsked)
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	scene::ISceneNode* parent = smgr->addEmptySceneNode();
	parent->setPosition(core::vector3df(1, 2, 3));
	scene::ISceneNode* plain = smgr->addEmptySceneNode(parent);
	plain->setPosition(core::vector3df(10, 0, 0));
	scene::ISceneNode* child = smgr->addEmptySceneNode(plain);
	child->setPosition(core::vector3df(0, 5, 0));

	// The extensions are attached as animators, which the nodes grab; the test keeps its own
	// references and drops them at the end.
	CPrevWorldExt* parentExt = new CPrevWorldExt;
	CPrevWorldExt* childExt = new CPrevWorldExt;
	CPrevWorldExt* secondExt = new CPrevWorldExt;
	parent->addAnimator(parentExt);
	child->addAnimator(childExt);
	child->addAnimator(secondExt);
	// No scene draw runs, so absolute positions are brought up to date by hand, parent first; the
	// child's world position is (1 + 10 + 0, 2 + 0 + 5, 3 + 0 + 0) = (11, 7, 3).
	parent->updateAbsolutePosition();
	plain->updateAbsolutePosition();
	child->updateAbsolutePosition();

	// With storing off the update must leave every extension untouched.
	frame(16, false);
	EXPECT_EQ(0, parentExt->Stores);

	frame(16, true);
	EXPECT_EQ(core::vector3df(1, 2, 3), parentExt->PrevWorld.getTranslation());
	// Reached through a node without an extension.
	EXPECT_EQ(core::vector3df(11, 7, 3), childExt->PrevWorld.getTranslation());
	// Only a node's first extension counts.
	EXPECT_EQ(0, secondExt->Stores);
	parentExt->drop();
	childExt->drop();
	secondExt->drop();
}

} // namespace
