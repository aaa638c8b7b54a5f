// A light's reach and its shadow camera. The light passes, the render services and the light
// binds all ask these with the same arguments, so they agree on every light.
#ifndef RY_LIGHT_SHADOW_MATRICES_H_INCLUDED
#define RY_LIGHT_SHADOW_MATRICES_H_INCLUDED

#include <matrix4.h>
#include <vector3d.h>

namespace irr { namespace scene { class ILightSceneNode; class ISceneManager; } }

//! The distance a light reaches, by the falloff kind of its settings (1 without settings):
//! 1 the radius, 4 radius / 0.05, 5 sqrt(radius^2 / 0.01), any other kind 10000000.
irr::f32 getLightRange(irr::scene::ILightSceneNode* light);

//! The vector turned about X, then Y, then Z by the rotation's angles in degrees, as the
//! library turns a node (and so the direction a light shines).
irr::core::vector3df rotateHeadingPitchBank(const irr::core::vector3df& rotationDegrees,
	const irr::core::vector3df& vector);

//! The up vector of a shadow camera looking from position to target: +Z when the look is
//! (within rounding) straight down or up, or its X and Z differences cancel; else +Y.
irr::core::vector3df getLightShadowUpVector(const irr::core::vector3df& position, const irr::core::vector3df& target);

//! The light's shadow camera: view and projection, its position, near and far. A spot looks
//! along its rotation with a perspective of its outer cone as far as its range (at most
//! 5000); a point light likewise; a directional light looks orthographically over its
//! shadow box, centred at the light or ahead of the camera, and reports far 1.
void getLightShadowMatrices(irr::scene::ILightSceneNode* light, irr::scene::ISceneManager* sceneManager,
	irr::core::matrix4& view, irr::core::matrix4& projection, irr::f32 position[3], irr::f32& nearValue,
	irr::f32& farValue);

//! Makes getLightShadowMatrices the shadow camera every layer below asks for.
void ryInstallLightShadowMatrices();

#endif
