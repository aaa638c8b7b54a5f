// The engine's camera animator: set positions for the ride and script cameras, walking and
// flying with the keys and mouse look for the viewers.
#ifndef I_RY_SCENE_NODE_ANIMATOR_CAMERA_H_INCLUDED
#define I_RY_SCENE_NODE_ANIMATOR_CAMERA_H_INCLUDED

#include <ISceneNodeAnimator.h>

//! One key of the key map: the library's key action (0 forward, 1 backward, 2 strafe left,
//! 3 strafe right, 4 jump) and its key code.
struct SCamKeyMap
{
	irr::s32 Action;
	irr::s32 KeyCode;
};

//! Animator type of the camera animator.
const irr::s32 RY_CAMERA_ANIMATOR_TYPE = 10001;

//! Modes: 0 nothing; 1 position and rotation as set; 2 position as set, looking along the set
//! rotation; 3 walk or fly with centred mouse look; 4 walk or fly, looking while dragging.
class IRySceneNodeAnimatorCamera : public irr::scene::ISceneNodeAnimator
{
public:
	virtual irr::f32 getMoveSpeed() const = 0;
	//! Distance per millisecond.
	virtual void setMoveSpeed(irr::f32 speed) = 0;
	virtual irr::f32 getRotateSpeed() const = 0;
	//! Degrees per unit of relative cursor movement.
	virtual void setRotateSpeed(irr::f32 speed) = 0;
	virtual irr::f32 getJumpSpeed() const = 0;
	virtual void setJumpSpeed(irr::f32 speed) = 0;
	//! Replaces the key map; entries with an action outside 0 to 4 are skipped. A null map with
	//! a count is ignored.
	virtual void setKeyMap(const SCamKeyMap* map, irr::u32 count) = 0;
	virtual void setVerticalMovement(bool allow) = 0;
	virtual void setInvertMouse(bool invert) = 0;
	//! Modes 3 and 4 re-place the camera at the set position and rotation at their next step.
	virtual void setMode(irr::u32 mode) = 0;
	virtual irr::u32 getMode() const = 0;
	virtual void setCameraPosition(irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	//! Degrees.
	virtual void setCameraRotation(irr::f32 x, irr::f32 y, irr::f32 z) = 0;
};

#endif
