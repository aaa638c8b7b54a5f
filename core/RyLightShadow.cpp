/*
 * Routes each shadow-camera request to one installed function, or to a built-in default while none
 * is installed; calling rySetLightShadowMatricesFunction with null brings the default back.
 */
#include "RyLightShadow.h"

#include <ILightSceneNode.h>

using namespace irr;

namespace
{
RyLightShadowMatricesFunction Installed = nullptr;

void defaultShadowMatrices(scene::ILightSceneNode* light, scene::ISceneManager*, core::matrix4& view,
	core::matrix4& projection, f32 position[3], f32& nearValue, f32& farValue)
{
	nearValue = 0.01f;
	farValue = 5000.0f;
	core::vector3df from(0, 0, 0);
	core::vector3df direction(0, 0, 1);
	f32 cone = 30.0f;
	if (light)
	{
		const video::SLight& data = light->getLightData();
		from = light->getAbsolutePosition();
		if (data.Direction.getLengthSQ() > 0.0f)
			direction = data.Direction;
		// The radius only shortens the far plane: a radius of 300 gives far 300, while a radius of
		// 8000 keeps 5000.
		if (data.Radius > 0.0f && data.Radius < farValue)
			farValue = data.Radius;
		// The field of view is twice the outer cone: OuterCone 20 gives a 40 degree projection.
		if (data.Type == video::ELT_SPOT && data.OuterCone > 0.0f)
			cone = data.OuterCone * 2.0f;
	}
	direction.normalize();
	// A nearly vertical direction is almost parallel to a Y up vector, so Z serves as up instead.
	const core::vector3df up = core::abs_(direction.Y) > 0.99f ? core::vector3df(0, 0, 1) : core::vector3df(0, 1, 0);
	view.buildCameraLookAtMatrixLH(from, from + direction, up);
	projection.buildProjectionMatrixPerspectiveFovLH(cone * core::DEGTORAD, 1.0f, nearValue, farValue);
	position[0] = from.X;
	position[1] = from.Y;
	position[2] = from.Z;
}
}

void rySetLightShadowMatricesFunction(RyLightShadowMatricesFunction function)
{
	Installed = function;
}

void ryGetLightShadowMatrices(scene::ILightSceneNode* light, scene::ISceneManager* scene, core::matrix4& view,
	core::matrix4& projection, f32 position[3], f32& nearValue, f32& farValue)
{
	(Installed ? Installed : defaultShadowMatrices)(light, scene, view, projection, position, nearValue, farValue);
}
