// The shadow camera of a light: the rendering pipeline installs its own at start-up; until then
// a camera along the light's direction with the engine's defaults stands in (near 0.01, far
// 5000 limited by the light's radius, a 30 degree cone, or the spot's outer cone).
#ifndef RY_LIGHT_SHADOW_H_INCLUDED
#define RY_LIGHT_SHADOW_H_INCLUDED

#include <matrix4.h>

namespace irr { namespace scene { class ILightSceneNode; class ISceneManager; } }

typedef void (*RyLightShadowMatricesFunction)(irr::scene::ILightSceneNode* light, irr::scene::ISceneManager* scene,
	irr::core::matrix4& view, irr::core::matrix4& projection, irr::f32 position[3], irr::f32& nearValue,
	irr::f32& farValue);

void rySetLightShadowMatricesFunction(RyLightShadowMatricesFunction function);
//! Always fills every out-parameter.
void ryGetLightShadowMatrices(irr::scene::ILightSceneNode* light, irr::scene::ISceneManager* scene,
	irr::core::matrix4& view, irr::core::matrix4& projection, irr::f32 position[3], irr::f32& nearValue,
	irr::f32& farValue);

#endif
