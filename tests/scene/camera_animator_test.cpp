// The camera animator on a null device whose window focus the test sets, with a cursor control
// of the test's own: set positions, fixed-step timing, pitch limits, walking and flying, the
// movement ramp, focus loss, the reset of modes 3 and 4, mouse dragging and the key map.
#include "CRySceneNodeAnimatorCamera.h"
#include "TestNullDriver.h"

#include <ICameraSceneNode.h>
#include <ISceneNodeAnimatorCollisionResponse.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace irr;

namespace
{
// Stands in for the device so the animator reads window focus from the Focused field, which a test
// can flip between two animate calls.
class FocusDevice : public CIrrDeviceNull
{
public:
	using CIrrDeviceNull::CIrrDeviceNull;
	bool isWindowFocused() const override { return Focused; }
	bool Focused = true;
};

//! A cursor on a 64 × 64 window: the test moves it; warps are counted.
class TestCursor : public gui::ICursorControl
{
public:
	void setVisible(bool visible) override {}
	bool isVisible() const override { return true; }
	void setPosition(const core::position2d<f32>& pos) override { setPosition(pos.X, pos.Y); }
	// Each warp is counted and sets both positions, scaled by the 64-pixel window: (0.5, 0.5)
	// gives pixel (32, 32). The tests check recentring through Relative.
	void setPosition(f32 x, f32 y) override
	{
		++Warps;
		Relative.set(x, y);
		Pixel.set(s32(x * 64), s32(y * 64));
	}
	void setPosition(const core::position2d<s32>& pos) override { setPosition(pos.X, pos.Y); }
	// Integer positions are divided by 64 and passed to the float overload, so they count as warps
	// too: (16, 48) becomes (0.25, 0.75).
	void setPosition(s32 x, s32 y) override { setPosition(f32(x) / 64, f32(y) / 64); }
	const core::position2d<s32>& getPosition() override { return Pixel; }
	core::position2d<f32> getRelativePosition() override { return Relative; }
	void setReferenceRect(core::rect<s32>* rect = 0) override {}

	// Moves the cursor like setPosition but without counting a warp, so it stands for the user
	// moving the mouse rather than the animator placing it.
	void moveTo(f32 x, f32 y)
	{
		Relative.set(x, y);
		Pixel.set(s32(x * 64), s32(y * 64));
	}
	// Starts at the window centre, in both the relative and the pixel form.
	core::position2d<f32> Relative = core::position2d<f32>(0.5f, 0.5f);
	core::position2d<s32> Pixel = core::position2d<s32>(32, 32);
	// Number of setPosition calls since construction.
	int Warps = 0;
};

//! Records when the camera animator asks it to jump; never falling.
class JumpRecorder : public scene::ISceneNodeAnimatorCollisionResponse
{
public:
	// Camera is the animator whose last animation time is read at each jump request; the recorder
	// does not own it.
	explicit JumpRecorder(const CRySceneNodeAnimatorCamera* camera) : Camera(camera) {}
	// Each request appends the animator's last animation time, so Times lists the step times at
	// which a jump was asked for; Speed keeps the most recent jump speed.
	void jump(f32 jumpSpeed) override
	{
		Times.push_back(Camera->getLastAnimationTime());
		Speed = jumpSpeed;
	}
	bool isFalling() const override { return false; }
	scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override { return scene::ESNAT_COLLISION_RESPONSE; }
	// The remaining overrides do nothing or return empty values; only jump and isFalling take part
	// in the tests.
	void animateNode(scene::ISceneNode* node, u32 timeMs) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override { return nullptr; }
	void setEllipsoidRadius(const core::vector3df&) override {}
	core::vector3df getEllipsoidRadius() const override { return core::vector3df(); }
	void setGravity(const core::vector3df&) override {}
	core::vector3df getGravity() const override { return core::vector3df(); }
	void setAnimateTarget(bool) override {}
	bool getAnimateTarget() const override { return false; }
	void setEllipsoidTranslation(const core::vector3df&) override {}
	core::vector3df getEllipsoidTranslation() const override { return core::vector3df(); }
	void setWorld(scene::ITriangleSelector*) override {}
	scene::ITriangleSelector* getWorld() const override { return nullptr; }
	void setTargetNode(scene::ISceneNode*) override {}
	scene::ISceneNode* getTargetNode() const override { return nullptr; }
	bool collisionOccurred() const override { return false; }
	// Zero and Triangle exist so the getters that return references have members to refer to.
	const core::vector3df& getCollisionPoint() const override { return Zero; }
	const core::triangle3df& getCollisionTriangle() const override { return Triangle; }
	const core::vector3df& getCollisionResultPosition() const override { return Zero; }
	scene::ISceneNode* getCollisionNode() const override { return nullptr; }
	void setCollisionCallback(scene::ICollisionCallback*) override {}

	const CRySceneNodeAnimatorCamera* Camera;
	std::vector<u32> Times;
	f32 Speed = 0.0f;
	core::vector3df Zero;
	core::triangle3df Triangle;
};

// Builds a press or release of one key, with no character and no Shift or Control.
SEvent keyEvent(EKEY_CODE key, bool down)
{
	SEvent event;
	event.EventType = EET_KEY_INPUT_EVENT;
	event.KeyInput.Key = key;
	event.KeyInput.PressedDown = down;
	event.KeyInput.Char = 0;
	event.KeyInput.Shift = event.KeyInput.Control = false;
	return event;
}

// Builds a mouse event at (0, 0) with no wheel, buttons or modifiers; the tests place the cursor
// through TestCursor, not through these coordinates.
SEvent mouseEvent(EMOUSE_INPUT_EVENT kind)
{
	SEvent event;
	event.EventType = EET_MOUSE_INPUT_EVENT;
	event.MouseInput.Event = kind;
	event.MouseInput.X = event.MouseInput.Y = 0;
	event.MouseInput.Wheel = 0;
	event.MouseInput.ButtonStates = 0;
	event.MouseInput.Shift = event.MouseInput.Control = false;
	return event;
}

class CameraAnimatorTest : public ::testing::Test
{
protected:
	// Camera at the origin looking toward +z, with the animator built on the test cursor; the
	// later getters show 100 as the rotate speed, 0.01 as the move speed and 3 as the jump speed.
	void SetUp() override
	{
		device = new FocusDevice(SIrrlichtCreationParameters());
		// A failed ASSERT ends only SetUp; gtest still runs TearDown afterwards.
		ASSERT_TRUE(device->setExternalVideoDriver(new TestNullDriver(device->getFileSystem(), core::dimension2du(64, 64))));
		camera = device->getSceneManager()->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 10));
		cursor = new TestCursor();
		animator = new CRySceneNodeAnimatorCamera(device, cursor, 100.0f, 0.01f, 3.0f);
		// The camera takes its own reference, so TearDown's drop releases only the test's
		// reference while the scene still holds the animator.
		camera->addAnimator(animator);
	}
	void TearDown() override
	{
		// The cursor is dropped last, so it outlives the animator and the device while they are
		// torn down.
		animator->drop();
		device->drop();
		cursor->drop();
	}

	//! Pitch and yaw of the camera as the animator reads them, in [0, 360).
	core::vector2df angles() const
	{
		// Pitch is atan2(horizontal length, d.Y) in degrees minus 90. Level d = (0, 0, 10) gives
		// 90 - 90 = 0, straight down gives 180 - 90 = 90, so positive pitch looks down, and
		// looking up gives -90, wrapped to 270. Yaw atan2(X, Z) is 0 along +z and 90 along +x.
		const core::vector3df d = camera->getTarget() - camera->getAbsolutePosition();
		// A single wrap is enough because pitch before wrapping lies in [-90, 90] and yaw in
		// (-180, 180].
		auto wrap = [](f64 a) { return a < 0 ? a + 360 : a >= 360 ? a - 360 : a; };
		return core::vector2df(f32(wrap(std::atan2(std::sqrt(d.X * d.X + d.Z * d.Z), d.Y) * core::RADTODEG64 - 90.0)),
			f32(wrap(std::atan2(d.X, d.Z) * core::RADTODEG64)));
	}
	// Runs one animateNode call on the camera at the given absolute time in milliseconds.
	void animate(u32 timeMs) { animator->animateNode(camera, timeMs); }

	FocusDevice* device = nullptr;
	scene::ICameraSceneNode* camera = nullptr;
	TestCursor* cursor = nullptr;
	CRySceneNodeAnimatorCamera* animator = nullptr;
};
} // namespace

TEST_F(CameraAnimatorTest, SetPositionsAndOtherNodes)
{
	EXPECT_EQ(10001, int(animator->getType()));
	EXPECT_TRUE(animator->isEventReceiverEnabled());
	// Position and rotation set through the animator reach the camera only when it animates, in
	// mode 1 as given.
	animator->setCameraPosition(1.0f, 2.0f, 3.0f);
	animator->setCameraRotation(0.0f, 90.0f, 0.0f);
	animator->setMode(1);
	// Only camera nodes are steered.
	scene::ISceneNode* empty = device->getSceneManager()->addEmptySceneNode();
	// A node that is not a camera, and a null node, are both left alone; the empty node keeps its
	// default transform.
	animator->animateNode(empty, 1000);
	animator->animateNode(nullptr, 1000);
	EXPECT_EQ(core::vector3df(0, 0, 0), empty->getPosition());
	EXPECT_EQ(core::vector3df(0, 0, 0), empty->getRotation());

	animate(1000);
	EXPECT_EQ(core::vector3df(1, 2, 3), camera->getPosition());
	EXPECT_EQ(core::vector3df(0, 90, 0), camera->getRotation());

	// Mode 2 looks along the rotated +z with the rotated +y up.
	animator->setMode(2);
	// Rotation (0, 90, 0) turns +z into +x, so the target is (1, 2, 3) + (1, 0, 0) = (2, 2, 3).
	animate(1100);
	EXPECT_EQ(core::vector3df(1, 2, 3), camera->getPosition());
	EXPECT_TRUE(camera->getTarget().equals(core::vector3df(2, 2, 3), 1e-5f));
	EXPECT_TRUE(camera->getUpVector().equals(core::vector3df(0, 1, 0), 1e-5f));
	animator->setCameraRotation(90.0f, 0.0f, 0.0f);
	// Pitching 90 about x turns +z into -y and +y into +z, giving target (1, 1, 3) and up (0, 0,
	// 1).
	animate(1200);
	EXPECT_TRUE(camera->getTarget().equals(core::vector3df(1, 1, 3), 1e-5f));
	EXPECT_TRUE(camera->getUpVector().equals(core::vector3df(0, 0, 1), 1e-5f));

	animator->setMode(0);
	camera->setPosition(core::vector3df(7, 7, 7));
	// Mode 0 leaves the camera where the scene put it; animating again does not pull it back to
	// (1, 2, 3).
	animate(1200);
	EXPECT_EQ(core::vector3df(7, 7, 7), camera->getPosition());
}

TEST_F(CameraAnimatorTest, FixedStepsCatchUpAndAreCapped)
{
	JumpRecorder* jumps = new JumpRecorder(animator);
	camera->addAnimator(jumps);
	jumps->drop();
	animator->setMode(3);
	// With the jump key held, every step asks the recorder to jump, so Times lists every step
	// time.
	animator->OnEvent(keyEvent(KEY_RCONTROL, true)); // jump held: every step asks to jump
	animate(1000);
	EXPECT_EQ(std::vector<u32>({ 1000 }), jumps->Times);
	EXPECT_EQ(3.0f, jumps->Speed);
	// 10 ms is less than one 60 Hz frame of about 16.7 ms, so no step runs and the last animation
	// time stays 1000.
	animate(1010); // less than 16 ms later: nothing
	EXPECT_EQ(1u, jumps->Times.size());
	EXPECT_EQ(1000u, animator->getLastAnimationTime());
	// The times show catch-up steps about a frame apart until less than two frames remain: after
	// 1066 only 24 ms are left, so the final step lands on 1090 itself.
	animate(1090); // four 60 Hz steps, then one at the time given
	EXPECT_EQ(std::vector<u32>({ 1000, 1016, 1033, 1049, 1066, 1090 }), jumps->Times);

	// An hour later: only the last second of steps, then the step at the time given.
	jumps->Times.clear();
	// After an hour the catch-up is capped at MaxCatchUpSteps, all within the last second, plus
	// one step at the time given, so a long pause does not replay every missed frame.
	animate(1090 + 3600000);
	ASSERT_EQ(CRySceneNodeAnimatorCamera::MaxCatchUpSteps + 1, jumps->Times.size());
	EXPECT_EQ(1090u + 3600000, jumps->Times.back());
	EXPECT_LE(jumps->Times.back() - jumps->Times.front(), 1000u);
}

TEST_F(CameraAnimatorTest, PitchStopsAtTheLimits)
{
	struct SCase
	{
		const char* name;
		f32 rotateSpeed;
		f32 cursorY;
		int steps;
		f32 pitch;
	};
	// Cursor Y 1.0 is the bottom edge and 0.0 the top, each 0.5 from the centre. Speed 1000
	// overshoots in one step; speed 20 creeps up to the same limits, 88 down and 272, which is 88
	// up, over 100 steps.
	const SCase cases[] = {
		{ "one flick down", 1000.0f, 1.0f, 1, 88.0f },
		// 150 degrees up from level in one step: past the limit, not turned over.
		{ "one flick up", 1000.0f, 0.0f, 1, 272.0f },
		{ "small steps down", 20.0f, 1.0f, 100, 88.0f },
		{ "small steps up", 20.0f, 0.0f, 100, 272.0f },
	};
	u32 t = 1000;
	for (const SCase& c : cases)
	{
		animator->setRotateSpeed(c.rotateSpeed);
		animator->setMode(3);
		// Each case starts level: mode 3 is chosen again and the target put back on +z, which the
		// next check confirms.
		camera->setTarget(core::vector3df(0, 0, 10));
		animate(t);
		EXPECT_NEAR(0.0f, angles().X, 1e-3f) << c.name;
		for (int i = 0; i < c.steps; ++i)
		{
			cursor->moveTo(0.5f, c.cursorY);
			animator->OnEvent(mouseEvent(EMIE_MOUSE_MOVED));
			animate(t += 17);
			// The animator recentres the cursor after every step, so each moveTo is again a full
			// 0.5 offset.
			EXPECT_EQ(core::position2d<f32>(0.5f, 0.5f), cursor->Relative); // recentred
			const f32 pitch = angles().X;
			// No step may pass a limit on the way: pitch stays in [0, 88] looking down or [272,
			// 360) looking up, with 0.01 of slack.
			EXPECT_TRUE(pitch <= 88.01f || pitch >= 271.99f) << c.name << " " << pitch;
		}
		EXPECT_NEAR(c.pitch, angles().X, 1e-2f) << c.name;
		t += 1000;
	}
}

TEST_F(CameraAnimatorTest, WalkingStaysLevelAndFlyingFollowsTheView)
{
	for (bool walk : { true, false })
	{
		// Walking means vertical movement off.
		animator->setVerticalMovement(!walk);
		animator->setCameraPosition(0.0f, 10.0f, 0.0f);
		animator->setMode(3);
		// From (0, 10, 0) the direction is (0, -10, 10), a pitch of 45 degrees down.
		camera->setTarget(core::vector3df(0, 0, 10)); // 45 degrees down from (0, 10, 0)
		animate(1000);
		animator->OnEvent(keyEvent(KEY_UP, true));
		for (u32 t = 1017; t < 1500; t += 17)
			animate(t);
		animator->OnEvent(keyEvent(KEY_UP, false));
		const core::vector3df p = camera->getPosition();
		EXPECT_GT(p.Z, 1.0f) << walk;
		EXPECT_NEAR(0.0f, p.X, 1e-4f) << walk;
		if (walk)
			EXPECT_EQ(10.0f, p.Y);
		else
			EXPECT_NEAR(10.0f - p.Z, p.Y, 1e-3f);
	}
}

TEST_F(CameraAnimatorTest, MovementRampsUpOverTheAccelerationTime)
{
	animator->setMode(3);
	animate(1000);
	animator->OnEvent(keyEvent(KEY_UP, true));
	// One step per call (each under two frames apart), 25 ms apart from the press at 1020.
	const u32 times[] = { 1020, 1045, 1070, 1095, 1120, 1145 };
	// The ramp factor is 0 at the first step after the press and rises by 0.25 every 25 ms,
	// reaching full at 1120 and staying there.
	const f32 ramps[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f };
	f32 previous = 0.0f;
	// The first step comes 20 ms after the animation at 1000.
	u32 last = 1000;
	for (size_t i = 0; i < 6; ++i)
	{
		animate(times[i]);
		const f32 dt = f32(times[i] - last);
		last = times[i];
		// The velocity keeps the damped share of the last one and gains the ramped push.
		const f32 push = animator->getMoveVelocity().Z - 0.85f * previous;
		EXPECT_NEAR(ramps[i], push / (dt * 0.01f * 0.15f), 1e-3f) << times[i];
		previous = animator->getMoveVelocity().Z;
	}
}

TEST_F(CameraAnimatorTest, LosingTheFocusReleasesEveryKey)
{
	animator->setMode(4);
	animate(1000);
	animator->OnEvent(keyEvent(KEY_UP, true));
	device->Focused = false;
	animate(1020);
	// Mode 3 stops without the focus; mode 4 goes on, with every key released.
	device->Focused = true;
	// Focus is back, but losing it released KEY_UP and no new press arrives, so none of these
	// steps move the camera.
	for (u32 t = 1040; t < 1300; t += 20)
		animate(t);
	EXPECT_EQ(core::vector3df(0, 0, 0), camera->getPosition());

	animator->setMode(3);
	animate(2000);
	animator->OnEvent(keyEvent(KEY_UP, true));
	device->Focused = false;
	animate(2020);
	// While unfocused, mode 3 takes no step at all: the last animation time stays at 2000.
	EXPECT_EQ(2000u, animator->getLastAnimationTime());
	device->Focused = true;
	animate(2040);
	// The held key was released as well, so the first focused step does not move the camera.
	EXPECT_EQ(core::vector3df(0, 0, 0), camera->getPosition());
}

TEST_F(CameraAnimatorTest, ChoosingAWalkModeResetsTheCamera)
{
	animator->setMode(3);
	animate(1000);
	animator->OnEvent(keyEvent(KEY_UP, true));
	cursor->moveTo(0.9f, 0.7f);
	animator->OnEvent(mouseEvent(EMIE_MOUSE_MOVED));
	for (u32 t = 1017; t < 1200; t += 17)
		animate(t);
	// Nonzero velocity and a changed up vector give the reset something to clear.
	ASSERT_NE(0.0f, animator->getMoveVelocity().getLength());
	camera->setUpVector(core::vector3df(1, 0, 0));

	animator->setCameraPosition(4.0f, 5.0f, 6.0f);
	animator->setCameraRotation(10.0f, 20.0f, 0.0f);
	// Choosing mode 3 while already in it still resets: the set position and rotation, +y as up,
	// and both velocities zero.
	animator->setMode(3);
	animate(1300); // the key is still held: it acts from the next step on
	EXPECT_EQ(core::vector3df(4, 5, 6), camera->getPosition());
	EXPECT_EQ(core::vector3df(10, 20, 0), camera->getRotation());
	EXPECT_EQ(core::vector3df(0, 1, 0), camera->getUpVector());
	EXPECT_EQ(core::vector3df(0, 0, 0), animator->getMoveVelocity());
	EXPECT_EQ(core::vector3df(0, 0, 0), animator->getRotationVelocity());
}

TEST_F(CameraAnimatorTest, DraggingLooksInModeFour)
{
	animator->setMode(4);
	animate(1000);
	const f32 yaw = angles().Y;
	// The left button starts the drag; the following step centres the cursor.
	animator->OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN));
	animate(1017); // the drag starts: the cursor goes to the centre, no turn yet
	EXPECT_EQ(core::position2d<f32>(0.5f, 0.5f), cursor->Relative);
	EXPECT_NEAR(yaw, angles().Y, 1e-4f);
	cursor->moveTo(0.6f, 0.5f);
	animator->OnEvent(mouseEvent(EMIE_MOUSE_MOVED));
	animate(1034);
	const f32 turned = angles().Y;
	// The yaw gain is cursor offset 0.1 times rotate speed 100 times 0.3, a turn of 3 degrees.
	EXPECT_NEAR(0.3f * 0.1f * 100.0f, turned - yaw, 1e-2f);
	// The invert setting acts on the yaw in this mode.
	animator->setInvertMouse(true);
	animate(1051);
	animator->OnEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP));
	// Another uninverted step could add up to 3 degrees more; the check bounds the yaw below that.
	EXPECT_LT(angles().Y, turned + 0.3f * 0.1f * 100.0f);
}

TEST_F(CameraAnimatorTest, KeyMapsAndClones)
{
	animator->setKeyMap(nullptr, 5); // ignored: the arrow keys still move
	// One entry uses action code 7, the other maps W to forward.
	const SCamKeyMap map[] = { { 7, KEY_UP }, { EKA_MOVE_FORWARD, KEY_KEY_W } };
	CRySceneNodeAnimatorCamera custom(device, nullptr, 1.0f, 0.01f, 1.0f, map, 2);
	// OnEvent returns true only for keys in the animator's own map: the custom map handles W, and
	// the default map handles the arrow keys but not W.
	EXPECT_FALSE(custom.OnEvent(keyEvent(KEY_UP, true))); // action 7 was skipped
	EXPECT_TRUE(custom.OnEvent(keyEvent(KEY_KEY_W, true)));
	EXPECT_TRUE(animator->OnEvent(keyEvent(KEY_UP, true)));
	EXPECT_FALSE(animator->OnEvent(keyEvent(KEY_KEY_W, true)));

	animator->setInvertMouse(true);
	animator->setMode(3);
	// The clone keeps the speeds and the default key map but starts in mode 0; the caller owns the
	// reference it returns.
	scene::ISceneNodeAnimator* clone = animator->createClone(camera);
	CRySceneNodeAnimatorCamera* copy = static_cast<CRySceneNodeAnimatorCamera*>(clone);
	EXPECT_EQ(0u, copy->getMode());
	EXPECT_EQ(100.0f, copy->getRotateSpeed());
	EXPECT_EQ(0.01f, copy->getMoveSpeed());
	EXPECT_EQ(3.0f, copy->getJumpSpeed());
	EXPECT_TRUE(copy->OnEvent(keyEvent(KEY_UP, true)));
	clone->drop();
}
