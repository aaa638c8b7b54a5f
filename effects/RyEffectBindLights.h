// The lights the light binds count: visible direct children of the scene root of type light,
// in child order. Hidden and nested lights are never counted and shift no index.
#ifndef RY_EFFECT_BIND_LIGHTS_H_INCLUDED
#define RY_EFFECT_BIND_LIGHTS_H_INCLUDED

#include <ILightSceneNode.h>
#include <irrArray.h>

namespace irr { namespace scene { class ISceneManager; } }

//! The light counted as index, or null.
irr::scene::ILightSceneNode* ryFindRootLight(irr::scene::ISceneManager* scene, irr::s32 index);
//! Appends every counted light.
void ryCollectRootLights(irr::scene::ISceneManager* scene, irr::core::array<irr::scene::ISceneNode*>& lights);

#endif
