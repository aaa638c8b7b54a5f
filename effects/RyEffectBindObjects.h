// The objects the object and node binds count: visible direct children of the scene root whose
// type is a mesh, an animated mesh, a point-cache mesh or a morph mesh, in child order.
#ifndef RY_EFFECT_BIND_OBJECTS_H_INCLUDED
#define RY_EFFECT_BIND_OBJECTS_H_INCLUDED

#include <ISceneNode.h>

namespace irr { namespace scene { class ISceneManager; } }

bool ryIsCountedObject(irr::scene::ISceneNode* node);
//! The object counted as index, or null.
irr::scene::ISceneNode* ryFindRootObject(irr::scene::ISceneManager* scene, irr::s64 index);
//! The node's index among the counted objects, 0 when it is not one of them.
irr::u32 ryRootObjectIndex(irr::scene::ISceneManager* scene, irr::scene::ISceneNode* node);

#endif
