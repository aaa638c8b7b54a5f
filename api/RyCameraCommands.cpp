/*
 * Maps flat-API camera calls onto the engine context's camera node and its
 * CRySceneNodeAnimatorCamera. Getters read the node and write only through non-null output
 * pointers, using zeros when there is no camera. Setters forward to the node or to the animator
 * and return without effect when that target is missing.
 */
#include "RyCameraCommands.h"
#include "RyEngineContext.h"

#include "CRySceneNodeAnimatorCamera.h"

#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>

#include <cmath>

using namespace irr;

namespace
{
// Brings an angle back into [0, 360) with one step. The callers' inputs lie within one turn of
// that range (heading in [-180, 180], pitch in [-90, 90]), so -90 becomes 270 and 360 becomes 0.
f32 wrapDegrees(f32 angle)
{
	if (angle < 0.f)
		angle += 360.f;
	else if (angle >= 360.f)
		angle -= 360.f;
	return angle;
}
} // namespace

void rySetCameraRange(f32 nearValue, f32 farValue)
{
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	if (!camera)
		return;
	// Equal planes would leave a frustum with no depth, so the values fall back to 0.1 and 1000.
	if (nearValue == farValue)
	{
		nearValue = 0.1f;
		farValue = 1000.f;
	}
	camera->setNearValue(nearValue);
	camera->setFarValue(farValue);
}

void ryGetCameraPosition(f32* x, f32* y, f32* z)
{
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	const core::vector3df position = camera ? camera->getPosition() : core::vector3df();
	if (x)
		*x = position.X;
	if (y)
		*y = position.Y;
	if (z)
		*z = position.Z;
}

void ryGetCameraAngles(f32* pitch, f32* heading, f32* bank)
{
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	f32 p = 0.f, h = 0.f;
	if (camera)
	{
		// This is the direction from the camera's world position to its target. Heading is its
		// angle in the XZ plane, measured from +Z toward +X, so a target along +X gives atan2(1,
		// 0) = 90 degrees.
		const core::vector3df d = camera->getTarget() - camera->getAbsolutePosition();
		h = wrapDegrees(f32(std::atan2(d.X, d.Z) * core::RADTODEG64));
		// atan2 of the horizontal length over Y measures from straight up, so subtracting 90 makes
		// level 0. Looking straight down gives 180 - 90 = 90, and looking straight up gives -90,
		// which wraps to 270.
		p = wrapDegrees(f32(std::atan2(std::sqrt(d.Z * d.Z + d.X * d.X), d.Y) * core::RADTODEG64) - 90.f);
	}
	if (pitch)
		*pitch = p;
	if (heading)
		*heading = h;
	if (bank)
		*bank = 0.f;
}

void ryPositionCamera(f32 x, f32 y, f32 z)
{
	if (CRySceneNodeAnimatorCamera* animator = ryGetEngineContext()->cameraAnimator)
		animator->setCameraPosition(x, y, z);
}

void ryRotateCamera(f32 x, f32 y, f32 z)
{
	if (CRySceneNodeAnimatorCamera* animator = ryGetEngineContext()->cameraAnimator)
		animator->setCameraRotation(x, y, z);
}

void rySetCameraMode(int mode)
{
	if (CRySceneNodeAnimatorCamera* animator = ryGetEngineContext()->cameraAnimator)
		animator->setMode(mode == 1 ? 3u : (mode == 2 ? 4u : 2u));
}

void rySetCameraMoveSpeed(f32 speed)
{
	if (CRySceneNodeAnimatorCamera* animator = ryGetEngineContext()->cameraAnimator)
		animator->setMoveSpeed(speed);
}

void rySetCameraJumpSpeed(f32 speed)
{
	if (CRySceneNodeAnimatorCamera* animator = ryGetEngineContext()->cameraAnimator)
		animator->setJumpSpeed(speed);
}

void rySetCameraFOV(f32 horizontalDegrees)
{
	SRyEngineContext* context = ryGetEngineContext();
	if (!context->camera || context->width <= 0 || context->height <= 0)
		return;
	// Uses tan(v/2) = tan(h/2) * height / width. For example, 90 degrees at 800x600 gives
	// 2*atan(0.75), about 73.7 degrees, which reaches setFOV in radians.
	const f64 half = f64(horizontalDegrees) * core::DEGTORAD64 / 2.0;
	const f64 vertical = 2.0 * std::atan(std::tan(half) * f64(context->height) / f64(context->width));
	context->camera->setFOV(f32(vertical));
}

void ryPositionToScreen(f32 x, f32 y, f32 z, int* screenX, int* screenY)
{
	scene::ISceneManager* sceneManager = ryGetEngineContext()->sceneManager;
	// The sentinel stays when there is no scene or collision manager. The null camera argument
	// selects the scene's active camera, and false leaves the viewport offset out.
	core::position2di position(-10000, -10000);
	if (sceneManager && sceneManager->getSceneCollisionManager())
		position = sceneManager->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(
			core::vector3df(x, y, z), nullptr, false);
	if (screenX)
		*screenX = position.X;
	if (screenY)
		*screenY = position.Y;
}
