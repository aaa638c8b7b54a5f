// The camera's collision world: one meta triangle selector on the camera node that plain mesh
// objects add their triangles to, and a collision-response animator that slides the camera
// along them.
#ifndef RY_CAMERA_COLLISION_H_INCLUDED
#define RY_CAMERA_COLLISION_H_INCLUDED

#include <irrTypes.h>

namespace irr { namespace scene { class IMetaTriangleSelector; } }

//! The camera's selector, made (a meta selector) when it has none; null without a camera.
irr::scene::IMetaTriangleSelector* ryGetCameraMetaSelector();
//! Replaces the camera's collision response with one of an ellipsoid of that radius lifted by
//! height, falling by gravity per second, sliding at 0.0005.
void ryAutomaticCameraCollisionOn(irr::f32 radius, irr::f32 gravity, irr::f32 height);
//! Removes the camera's collision-response animator (the last one it has).
void ryAutomaticCameraCollisionOff();
//! A plain mesh object without a selector gets one from its mesh, added to the camera's world.
void rySetObjectCollisionOn(int objectId);
//! Takes a plain mesh object's selector out of the camera's world; the node keeps it.
void ryRemoveObjectCollision(int objectId);

#endif
