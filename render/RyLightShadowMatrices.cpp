/*
 * Works out each light's shadow camera. getLightRange turns a light's radius and falloff kind into
 * a reach. rotateHeadingPitchBank turns the light's absolute rotation into the +Z direction it
 * shines along. getLightShadowMatrices builds from these a left-handed view, with an orthographic
 * projection for a directional light and a perspective one for any other kind.
 * ryInstallLightShadowMatrices hands getLightShadowMatrices to rySetLightShadowMatricesFunction.
 */
#include "RyLightShadowMatrices.h"

#include "IRyLightSceneNodeExt.h"
#include "RyLightShadow.h"

#include <ICameraSceneNode.h>
#include <ILightSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <cmath>

using namespace irr;

f32 getLightRange(scene::ILightSceneNode* light)
{
	if (!light)
		return 0.f;
	const f32 radius = light->getLightData().Radius;
	const IRyLightSceneNodeExt* ext = ryGetLightSceneNodeExt(light);
	// Without extension settings the light counts as falloff kind 1, so its reach is its radius.
	const s32 falloff = ext ? ext->getSettings().FalloffType : 1;
	switch (falloff)
	{
	case 1:
		return radius;
	case 4:
		// Radius 2 reaches 40.
		return radius / 0.05f;
	case 5:
		// This is ten times a non-negative radius: radius 3 gives sqrt(9 / 0.01) = 30.
		return std::sqrt(radius * radius / 0.01f);
	default:
		return 10000000.f;
	}
}

core::vector3df rotateHeadingPitchBank(const core::vector3df& rotationDegrees, const core::vector3df& vector)
{
	// The library's own rotation order, which turns the light the scene is lit by: about X,
	// then Y, then Z. Any other order sends a banked light's shadow camera elsewhere.
	const f64 toRadians = core::PI64 / 180.0;
	const f64 cx = std::cos(rotationDegrees.X * toRadians), sx = std::sin(rotationDegrees.X * toRadians);
	const f64 cy = std::cos(rotationDegrees.Y * toRadians), sy = std::sin(rotationDegrees.Y * toRadians);
	const f64 cz = std::cos(rotationDegrees.Z * toRadians), sz = std::sin(rotationDegrees.Z * toRadians);
	// The turns are worked in doubles and narrowed to floats once, at the end.
	f64 x = vector.X, y = vector.Y, z = vector.Z;
	f64 a = y * cx - z * sx;
	z = y * sx + z * cx;
	y = a;
	a = x * cy + z * sy;
	z = z * cy - x * sy;
	x = a;
	a = x * cz - y * sz;
	y = x * sz + y * cz;
	x = a;
	return core::vector3df(f32(x), f32(y), f32(z));
}

core::vector3df getLightShadowUpVector(const core::vector3df& position, const core::vector3df& target)
{
	// A look along Y with a Y up vector has no view matrix; the X = -Z case is the same test.
	const f32 sum = (position.X - target.X) + (position.Z - target.Z);
	return std::fabs(sum) <= 1e-5f ? core::vector3df(0, 0, 1) : core::vector3df(0, 1, 0);
}

void getLightShadowMatrices(scene::ILightSceneNode* light, scene::ISceneManager* sceneManager, core::matrix4& view,
	core::matrix4& projection, f32 position[3], f32& nearValue, f32& farValue)
{
	// A null light gets back these defaults, and view and projection are left as they came in.
	nearValue = 0.01f;
	farValue = 5000.f;
	position[0] = position[1] = position[2] = 0.f;
	if (!light)
		return;
	const video::SLight& data = light->getLightData();
	const IRyLightSceneNodeExt* ext = ryGetLightSceneNodeExt(light);
	const core::vector3df rotation = light->getAbsoluteTransformation().getRotationDegrees();
	const core::vector3df direction = rotateHeadingPitchBank(rotation, core::vector3df(0, 0, 1));
	core::vector3df from = light->getAbsolutePosition();

	// Only a spot's far plane shrinks to its range; point lights keep 5000.
	if (data.Type == video::ELT_SPOT)
		farValue = core::min_(5000.f, getLightRange(light));

	projection.makeIdentity();
	f32* m = projection.pointer();
	if (data.Type == video::ELT_DIRECTIONAL)
	{
		f32 width = 30.f, height = 30.f, offset = 1.f;
		bool atCamera = false;
		if (ext)
		{
			const SRyLightExtSettings& settings = ext->getSettings();
			width = settings.DistantShadowDimWidth;
			height = settings.DistantShadowDimHeight;
			offset = settings.DistantShadowPositionOffset;
			atCamera = settings.DistantShadowPosition;
		}
		core::vector3df centre = from;
		video::IVideoDriver* driver = sceneManager ? sceneManager->getVideoDriver() : nullptr;
		if (atCamera && driver)
		{
			const core::matrix4& cameraView = driver->getTransform(video::ETS_VIEW);
			core::matrix4 inverse;
			// A view that cannot be inverted is used as it is, so the centre then comes from its
			// own translation.
			if (!cameraView.getInverse(inverse))
				inverse = cameraView;
			// The view matrix's third column is the camera's forward axis.
			core::vector3df forward(cameraView[2], cameraView[6], cameraView[10]);
			forward.normalize();
			// The box centre sits half a shadow width ahead of the camera: with the default width
			// 30 it is 15 units in front.
			centre = inverse.getTranslation() + forward * (width * 0.5f);
		}
		// The shadow camera backs off from the centre, against the light's direction, by the
		// offset.
		from = centre - direction * offset;
		for (u32 i = 0; i < 16; ++i)
			m[i] = 0.f;
		// Width 30 gives a scale of 2/30, so x from -15 to 15 about the view axis fills the map.
		m[0] = 2.f / width;
		m[5] = 2.f / height;
		// Depth from near to far (5000 at this point) maps onto 0 to 1.
		m[10] = 1.f / (farValue - nearValue);
		m[14] = nearValue / (nearValue - farValue);
		m[15] = 1.f;
		// The projection above was built with 5000, but callers are told far is 1 for a
		// directional light.
		farValue = 1.f;
	}
	else
	{
		// OuterCone, in degrees, is taken as the half angle with a square aspect: 45 degrees gives
		// tan 1 and a scale of 1.
		const f32 t = std::tan(data.OuterCone * core::DEGTORAD);
		for (u32 i = 0; i < 16; ++i)
			m[i] = 0.f;
		m[0] = 1.f / t;
		m[5] = 1.f / t;
		// This is a left-handed perspective with depth 0 at near and 1 at far; m[11] copies view z
		// into w.
		m[10] = farValue / (farValue - nearValue);
		m[11] = 1.f;
		m[14] = -(nearValue * farValue) / (farValue - nearValue);
	}
	const core::vector3df target = from + direction;
	view.buildCameraLookAtMatrixLH(from, target, getLightShadowUpVector(from, target));
	position[0] = from.X;
	position[1] = from.Y;
	position[2] = from.Z;
}

void ryInstallLightShadowMatrices()
{
	rySetLightShadowMatricesFunction(&getLightShadowMatrices);
}
