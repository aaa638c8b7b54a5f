// The camera animator: modes 3 and 4 run in fixed 60 Hz steps with inertia and damping, reading
// the keys and mouse through events and the cursor through the device's cursor control.
#ifndef C_RY_SCENE_NODE_ANIMATOR_CAMERA_H_INCLUDED
#define C_RY_SCENE_NODE_ANIMATOR_CAMERA_H_INCLUDED

#include "IRySceneNodeAnimatorCamera.h"

#include <irrArray.h>
#include <position2d.h>
#include <vector3d.h>

namespace irr
{
class IrrlichtDevice;
namespace gui { class ICursorControl; }
namespace scene { class ICameraSceneNode; }
}

class CRySceneNodeAnimatorCamera : public IRySceneNodeAnimatorCamera
{
public:
	//! Catch-up steps one call makes at most: after a long pause (a debugger stop, a minimised
	//! window) the camera does not replay every missed 60 Hz frame.
	static const irr::u32 MaxCatchUpSteps = 60;

	//! device: asked for the window focus, not owned. cursor: a reference is held; may be null.
	//! keyMap null or keyMapSize 0: the arrow keys and right Ctrl.
	CRySceneNodeAnimatorCamera(irr::IrrlichtDevice* device, irr::gui::ICursorControl* cursor, irr::f32 rotateSpeed,
		irr::f32 moveSpeed, irr::f32 jumpSpeed, const SCamKeyMap* keyMap = nullptr, irr::u32 keyMapSize = 0,
		bool noVerticalMovement = false, bool invertMouse = false);
	~CRySceneNodeAnimatorCamera() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
		irr::scene::ISceneManager* newManager = 0) override;
	bool isEventReceiverEnabled() const override { return true; }
	bool OnEvent(const irr::SEvent& event) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return irr::scene::ESCENE_NODE_ANIMATOR_TYPE(RY_CAMERA_ANIMATOR_TYPE);
	}
	bool hasFinished() const override { return false; }

	irr::f32 getMoveSpeed() const override { return MoveSpeed; }
	void setMoveSpeed(irr::f32 speed) override { MoveSpeed = speed; }
	irr::f32 getRotateSpeed() const override { return RotateSpeed; }
	void setRotateSpeed(irr::f32 speed) override { RotateSpeed = speed; }
	irr::f32 getJumpSpeed() const override { return JumpSpeed; }
	void setJumpSpeed(irr::f32 speed) override { JumpSpeed = speed; }
	void setKeyMap(const SCamKeyMap* map, irr::u32 count) override;
	void setVerticalMovement(bool allow) override { NoVerticalMovement = !allow; }
	void setInvertMouse(bool invert) override { MouseYDirection = invert ? -1.0f : 1.0f; }
	void setMode(irr::u32 mode) override;
	irr::u32 getMode() const override { return Mode; }
	void setCameraPosition(irr::f32 x, irr::f32 y, irr::f32 z) override { CameraPosition.set(x, y, z); }
	void setCameraRotation(irr::f32 x, irr::f32 y, irr::f32 z) override { CameraRotation.set(x, y, z); }

	//! The inertia, for tests and tools.
	const irr::core::vector3df& getMoveVelocity() const { return MoveVelocity; }
	const irr::core::vector3df& getRotationVelocity() const { return RotationVelocity; }
	irr::u32 getLastAnimationTime() const { return LastAnimationTime; }

private:
	void step(irr::scene::ICameraSceneNode* camera, irr::u32 timeMs);
	void lookInput(irr::scene::ICameraSceneNode* camera, irr::f32& pitchDelta, irr::f32& yawDelta);
	void centreCursor();
	irr::core::position2d<irr::f32> cursorPosition() const;

	irr::IrrlichtDevice* Device;
	irr::gui::ICursorControl* CursorControl;
	irr::f32 MaxVerticalAngle = 88.0f;
	irr::f32 MoveSpeed;
	irr::f32 RotateSpeed;
	irr::f32 JumpSpeed;
	irr::f32 MouseYDirection;
	irr::u32 LastAnimationTime = 0;
	irr::core::array<SCamKeyMap> KeyMap;
	irr::core::position2d<irr::f32> CenterCursor = irr::core::position2d<irr::f32>(0.0f, 0.0f);
	irr::core::position2d<irr::f32> CursorPos = irr::core::position2d<irr::f32>(0.0f, 0.0f);
	//! Held state of actions 0 to 5 and of the left mouse button (entry 6).
	bool CursorKeys[7] = { false, false, false, false, false, false, false };
	bool FirstUpdate = true;
	bool NoVerticalMovement;
	irr::u32 Mode = 0;
	bool FocusLost = false;
	bool ResetRequested = false;
	bool Dragging = false;
	irr::f32 MoveDamping = 0.85f;
	irr::f32 RotationDamping = 0.7f;
	irr::u32 MoveStartTime = 0;
	bool Moving = false;
	irr::u32 AccelerationTime = 100;
	irr::core::vector3df MoveVelocity;
	irr::core::vector3df RotationVelocity;
	irr::core::vector3df CameraRotation;
	irr::core::vector3df CameraPosition;
};

#endif
