/*
 * A camera animator with five modes: mode 1 copies the stored position and rotation onto the
 * camera, mode 2 builds the up vector and target from them, and modes 3 and 4 fly the camera from
 * keys and mouse. OnEvent only records held keys, the left button and the cursor position. In
 * modes 3 and 4, animateNode turns elapsed time into fixed 60 Hz calls to step, which reads that
 * state through lookInput and moves the camera with damped inertia. setMode with 3 or 4 makes the
 * next step reset the camera to the stored position and rotation.
 */
#include "CRySceneNodeAnimatorCamera.h"

#include <ICameraSceneNode.h>
#include <ICursorControl.h>
#include <ISceneManager.h>
#include <ISceneNodeAnimatorCollisionResponse.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <Keycodes.h>
#include <SKeyMap.h>

#include <cmath>

using namespace irr;

namespace
{
const SCamKeyMap DefaultKeyMap[] = {
	{ EKA_MOVE_FORWARD, KEY_UP },
	{ EKA_MOVE_BACKWARD, KEY_DOWN },
	{ EKA_STRAFE_LEFT, KEY_LEFT },
	{ EKA_STRAFE_RIGHT, KEY_RIGHT },
	{ EKA_JUMP_UP, KEY_RCONTROL },
};

//! One 60 Hz frame in milliseconds.
const double FrameMs = 16.666666;

// Example: -30 gives fmod -30, then 330. The second test catches a tiny negative angle whose sum
// with 360 rounds to exactly 360.0f, and turns it into 0.
f32 wrapDegrees(f32 angle)
{
	angle = std::fmod(angle, 360.0f);
	if (angle < 0.0f)
		angle += 360.0f;
	if (angle >= 360.0f)
		angle -= 360.0f;
	return angle;
}

// Turns v by the Euler angles in degrees, as a node rotation does.
core::vector3df rotated(const core::vector3df& degrees, core::vector3df v)
{
	core::matrix4 m;
	m.setRotationDegrees(degrees);
	m.transformVect(v);
	return v;
}
} // namespace

CRySceneNodeAnimatorCamera::CRySceneNodeAnimatorCamera(IrrlichtDevice* device, gui::ICursorControl* cursor,
	f32 rotateSpeed, f32 moveSpeed, f32 jumpSpeed, const SCamKeyMap* keyMap, u32 keyMapSize, bool noVerticalMovement,
	bool invertMouse)
	: Device(device), CursorControl(cursor), MoveSpeed(moveSpeed), RotateSpeed(rotateSpeed), JumpSpeed(jumpSpeed),
	  MouseYDirection(invertMouse ? -1.0f : 1.0f), NoVerticalMovement(noVerticalMovement)
{
	// The reference taken here is released in the destructor, so a cloned animator can share the
	// cursor.
	if (CursorControl)
		CursorControl->grab();
	if (keyMap && keyMapSize)
		setKeyMap(keyMap, keyMapSize);
	else
		setKeyMap(DefaultKeyMap, sizeof(DefaultKeyMap) / sizeof(DefaultKeyMap[0]));
}

CRySceneNodeAnimatorCamera::~CRySceneNodeAnimatorCamera()
{
	if (CursorControl)
		CursorControl->drop();
}

void CRySceneNodeAnimatorCamera::setKeyMap(const SCamKeyMap* map, u32 count)
{
	// A null map with a nonzero count is ignored. A null map with count 0 just empties the map.
	if (!map && count)
		return;
	KeyMap.clear();
	// Only actions from forward to jump up are kept, so each stored action indexes a key entry of
	// CursorKeys and never the mouse entry.
	for (u32 i = 0; i < count; ++i)
		if (map[i].Action >= EKA_MOVE_FORWARD && map[i].Action <= EKA_JUMP_UP)
			KeyMap.push_back(map[i]);
}

void CRySceneNodeAnimatorCamera::setMode(u32 mode)
{
	Mode = mode;
	// The reset runs inside the next step, so the stored position and rotation must be set before
	// that animateNode call.
	if (mode == 3 || mode == 4)
		ResetRequested = true;
}

scene::ISceneNodeAnimator* CRySceneNodeAnimatorCamera::createClone(scene::ISceneNode* node,
	scene::ISceneManager* newManager)
{
	// The constructor grabs the cursor again for the clone. The key map is copied afterwards, over
	// the default map.
	CRySceneNodeAnimatorCamera* clone = new CRySceneNodeAnimatorCamera(
		Device, CursorControl, RotateSpeed, MoveSpeed, JumpSpeed, nullptr, 0, NoVerticalMovement, false);
	clone->setKeyMap(KeyMap.const_pointer(), KeyMap.size());
	return clone;
}

bool CRySceneNodeAnimatorCamera::OnEvent(const SEvent& event)
{
	if (event.EventType == EET_MOUSE_INPUT_EVENT)
	{
		switch (event.MouseInput.Event)
		{
		case EMIE_LMOUSE_PRESSED_DOWN:
			// Entry 6 of CursorKeys is the left button, which mode 4 reads as the drag button.
			CursorKeys[6] = true;
			return true;
		case EMIE_LMOUSE_LEFT_UP:
			CursorKeys[6] = false;
			return true;
		case EMIE_MOUSE_MOVED:
			if (CursorControl)
				CursorPos = CursorControl->getRelativePosition();
			return true;
		default:
			return false;
		}
	}
	if (event.EventType == EET_KEY_INPUT_EVENT)
	{
		// The first map entry with this key wins and the event is consumed. Keys not in the map
		// fall through to false.
		for (u32 i = 0; i < KeyMap.size(); ++i)
			if (KeyMap[i].KeyCode == s32(event.KeyInput.Key))
			{
				CursorKeys[KeyMap[i].Action] = event.KeyInput.PressedDown;
				return true;
			}
	}
	return false;
}

core::position2d<f32> CRySceneNodeAnimatorCamera::cursorPosition() const
{
	// Needs a cursor control: every caller checks for one first.
	return CursorControl->getRelativePosition();
}

void CRySceneNodeAnimatorCamera::centreCursor()
{
	CursorControl->setPosition(0.5f, 0.5f);
	CenterCursor = CursorPos = cursorPosition();
}

void CRySceneNodeAnimatorCamera::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (!node || node->getType() != scene::ESNT_CAMERA)
		return;
	scene::ICameraSceneNode* camera = static_cast<scene::ICameraSceneNode*>(node);
	switch (Mode)
	{
	case 1:
		camera->setPosition(CameraPosition);
		camera->setRotation(CameraRotation);
		break;
	case 2:
		camera->setPosition(CameraPosition);
		camera->setUpVector(rotated(CameraRotation, core::vector3df(0.0f, 1.0f, 0.0f)));
		camera->setTarget(CameraPosition + rotated(CameraRotation, core::vector3df(0.0f, 0.0f, 1.0f)));
		break;
	case 3:
	case 4:
	{
		// A first or reset step runs once at timeMs without catch-up, because step then sets
		// LastAnimationTime to t.
		if (FirstUpdate || ResetRequested)
		{
			step(camera, timeMs);
			break;
		}
		// Also passes when the clock went back, since the unsigned difference wraps. latest is
		// then below last, the loop runs no steps, and step clamps its dt to 0.
		if (timeMs - LastAnimationTime < 16)
			break;
		double last = LastAnimationTime;
		const double latest = double(timeMs) - FrameMs;
		if (latest - last > MaxCatchUpSteps * FrameMs)
		{
			// Only the last steps of a long gap are run, each a normal frame apart.
			last = latest - MaxCatchUpSteps * FrameMs;
			LastAnimationTime = u32(last);
		}
		// Example: last 1000 and timeMs 1050 give latest about 1033.3, steps at 1016 and 1033,
		// then the final step at 1050.
		for (u32 k = 1; last + k * FrameMs <= latest; ++k)
			step(camera, u32(last + k * FrameMs));
		step(camera, timeMs);
		break;
	}
	default:
		break;
	}
}

void CRySceneNodeAnimatorCamera::lookInput(scene::ICameraSceneNode* camera, f32& pitchDelta, f32& yawDelta)
{
	pitchDelta = yawDelta = 0.0f;
	if (!CursorControl)
		return;
	if (Mode == 3)
	{
		// Any movement away from the centre counts. Example: RotateSpeed 100 and cursor X at 0.55
		// give a yaw of 5 degrees, and the cursor is pulled back to the centre.
		if (std::fabs(CursorPos.X - CenterCursor.X) > 0.000001f || std::fabs(CursorPos.Y - CenterCursor.Y) > 0.000001f)
		{
			yawDelta = (CursorPos.X - 0.5f) * RotateSpeed;
			pitchDelta = (CursorPos.Y - 0.5f) * RotateSpeed * MouseYDirection;
			centreCursor();
		}
		video::IVideoDriver* driver = camera->getSceneManager() ? camera->getSceneManager()->getVideoDriver() : nullptr;
		if (driver)
		{
			const core::position2d<s32> pixel = CursorControl->getPosition();
			const core::dimension2d<u32> screen = driver->getScreenSize();
			// A cursor reported beyond the screen size is pulled back to the centre.
			if (pixel.X > s32(screen.Width) || pixel.Y > s32(screen.Height))
				centreCursor();
		}
		return;
	}
	// Mode 4. As in mode 3 the invert setting follows the mouse's vertical axis there, it
	// applies to the yaw here: kept as the viewers expect it.
	const bool held = CursorKeys[6];
	// The press step only centres the cursor and gives no turn. The release step still applies its
	// last delta before dragging stops.
	if (held && !Dragging)
	{
		centreCursor();
		Dragging = true;
	}
	else if (Dragging)
	{
		pitchDelta = (CursorPos.Y - CenterCursor.Y) * RotateSpeed;
		yawDelta = (CursorPos.X - CenterCursor.X) * RotateSpeed * MouseYDirection;
		if (!held)
			Dragging = false;
		CursorControl->setPosition(0.5f, 0.5f);
		CenterCursor = cursorPosition();
	}
}

void CRySceneNodeAnimatorCamera::step(scene::ICameraSceneNode* camera, u32 t)
{
	if (ResetRequested)
	{
		camera->setUpVector(core::vector3df(0.0f, 1.0f, 0.0f));
		camera->setPosition(CameraPosition);
		camera->setRotation(CameraRotation);
		ResetRequested = false;
		Dragging = false;
		LastAnimationTime = MoveStartTime = t;
		Moving = false;
		MoveVelocity.set(0.0f, 0.0f, 0.0f);
		RotationVelocity.set(0.0f, 0.0f, 0.0f);
	}
	if (FirstUpdate)
	{
		camera->updateAbsolutePosition();
		if (CursorControl)
		{
			if (Mode == 3)
				CursorControl->setPosition(0.5f, 0.5f);
			CenterCursor = CursorPos = cursorPosition();
		}
		LastAnimationTime = t;
		FirstUpdate = false;
	}
	// Without a device the window counts as focused.
	const bool focused = !Device || Device->isWindowFocused();
	if (!focused)
	{
		// Key-up events sent while another window has the focus never arrive.
		FocusLost = true;
		for (bool& key : CursorKeys)
			key = false;
	}
	else if (FocusLost)
	{
		if (CursorControl)
			CenterCursor = CursorPos = cursorPosition();
		FocusLost = false;
	}
	// These returns come before LastAnimationTime is updated, so the skipped time is not consumed
	// here; animateNode caps how much of it is replayed later.
	if (Mode == 3 && !focused)
		return;
	if (!camera->isInputReceiverEnabled())
		return;
	if (camera->getSceneManager() && camera->getSceneManager()->getActiveCamera() != camera)
		return;

	// A time before the last step (a clock set back) lets no time pass instead of nearly fifty days.
	const u32 dt = t >= LastAnimationTime ? t - LastAnimationTime : 0;
	LastAnimationTime = t;
	const bool wasMoving = Moving;
	Moving = CursorKeys[EKA_MOVE_FORWARD] || CursorKeys[EKA_MOVE_BACKWARD] || CursorKeys[EKA_STRAFE_LEFT] ||
		CursorKeys[EKA_STRAFE_RIGHT];
	if (Moving && !wasMoving)
		MoveStartTime = t;

	const core::vector3df d = camera->getTarget() - camera->getAbsolutePosition();
	f32 yaw = wrapDegrees(f32(std::atan2(d.X, d.Z) * core::RADTODEG64));
	// Looking level gives 0 and straight down gives 90, so a positive pitch points down and 270 is
	// straight up.
	f32 pitch = wrapDegrees(f32(std::atan2(std::sqrt(d.X * d.X + d.Z * d.Z), d.Y) * core::RADTODEG64) - 90.0f);

	f32 pitchDelta, yawDelta;
	lookInput(camera, pitchDelta, yawDelta);

	// frames is dt in 60 Hz frames: 16 ms gives 0.96 and 33 ms gives about 1.98.
	const f32 frames = f32(dt) / 1000.0f / 0.016666668f;
	if (frames > 0.5f)
		RotationVelocity *= RotationDamping / frames;
	else
		RotationVelocity.set(0.0f, 0.0f, 0.0f);
	RotationVelocity.set(pitchDelta + frames * RotationVelocity.X, yawDelta + frames * RotationVelocity.Y,
		frames * RotationVelocity.Z);

	// Back into [0, 360) before the limits: a flick of more than the pitch upwards would
	// otherwise leave a negative pitch that no limit catches, and the camera turned over.
	pitch = wrapDegrees(pitch + (1.0f - RotationDamping) * RotationVelocity.X);
	yaw += (1.0f - RotationDamping) * RotationVelocity.Y;
	const f32 m = MaxVerticalAngle;
	// With m at 88: a pitch of 100 clamps to 88 (down) and a pitch of 200 to 272 (up), whichever
	// limit is nearer.
	if (pitch > 2.0f * m && pitch < 360.0f - m)
		pitch = 360.0f - m;
	else if (pitch > m && pitch < 360.0f - m)
		pitch = m;

	// The target distance grows with the camera's distance from the origin and is at least 1.
	const f32 length = core::max_(camera->getPosition().getLength(), 1.0f);
	const core::vector3df target = rotated(core::vector3df(pitch, yaw, 0.0f), core::vector3df(0.0f, 0.0f, length));
	core::vector3df direction =
		NoVerticalMovement ? rotated(core::vector3df(0.0f, yaw, 0.0f), core::vector3df(0.0f, 0.0f, length)) : target;
	direction.normalize();

	if (frames > 0.5f)
		MoveVelocity *= MoveDamping / frames;
	else
		MoveVelocity.set(0.0f, 0.0f, 0.0f);
	core::vector3df velocity = MoveVelocity * frames;
	// Example: 50 ms after a key went down, ramp is 0.5; from 100 ms on, it is 1.
	const f32 ramp =
		AccelerationTime == 0 ? 1.0f : core::min_(f32(t - MoveStartTime) / f32(AccelerationTime), 1.0f);
	const f32 share = (1.0f - MoveDamping) * ramp;
	// At full ramp the velocity settles where v = 0.85v + 0.15·dt·MoveSpeed, so it moves
	// dt·MoveSpeed per step.
	const f32 distance = f32(dt) * MoveSpeed * share;
	if (CursorKeys[EKA_MOVE_FORWARD])
		velocity += direction * distance;
	if (CursorKeys[EKA_MOVE_BACKWARD])
		velocity -= direction * distance;
	core::vector3df strafe = target.crossProduct(camera->getUpVector());
	if (NoVerticalMovement)
		strafe.Y = 0.0f;
	strafe.normalize();
	if (CursorKeys[EKA_STRAFE_LEFT])
		velocity += strafe * distance;
	if (CursorKeys[EKA_STRAFE_RIGHT])
		velocity -= strafe * distance;
	MoveVelocity = velocity;

	if (CursorKeys[EKA_JUMP_UP])
	{
		const core::list<scene::ISceneNodeAnimator*>& animators = camera->getAnimators();
		// Every collision-response animator that is not falling gets a jump while the jump key is
		// held.
		for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end(); ++it)
			if ((*it)->getType() == scene::ESNAT_COLLISION_RESPONSE)
			{
				scene::ISceneNodeAnimatorCollisionResponse* response =
					static_cast<scene::ISceneNodeAnimatorCollisionResponse*>(*it);
				if (!response->isFalling())
					response->jump(JumpSpeed);
			}
	}

	const core::vector3df position = camera->getPosition() + velocity;
	camera->setPosition(position);
	camera->setTarget(position + target);
}
