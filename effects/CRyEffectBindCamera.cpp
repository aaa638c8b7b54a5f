/*
 * Supplies camera-derived shader constants, each chosen by an exact semantic name in
 * getBindFunction and sent whenever its setter runs. Values that depend only on the view and
 * projection (eye position, view determinant, far-plane corners in world and view space) are
 * computed together by computeCache. They are kept until updateCache sees the driver's view or
 * projection transform change, so every effect shares one cache. Near, far, field of view and
 * focal length are read from the scene's active camera on each call, and the corner rays come from
 * the collision manager through the viewport's corners. Without an active camera those constants
 * are not sent, and a warning is logged once.
 */
#include "CRyEffectBindCamera.h"
#include "RyEffectBindSend.h"
#include "RyLog.h"

#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SViewFrustum.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace irr;

namespace
{
// Complementary 2x2 minors are paired with alternating signs. For identity only s0 and c5 are 1,
// so the result is 1, the value the constructor starts from.
f32 determinant(const core::matrix4& m)
{
	// Expansion by 2x2 minors of the first two and the last two rows.
	const f32 s0 = m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1);
	const f32 s1 = m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2);
	const f32 s2 = m(0, 0) * m(1, 3) - m(1, 0) * m(0, 3);
	const f32 s3 = m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2);
	const f32 s4 = m(0, 1) * m(1, 3) - m(1, 1) * m(0, 3);
	const f32 s5 = m(0, 2) * m(1, 3) - m(1, 2) * m(0, 3);
	const f32 c5 = m(2, 2) * m(3, 3) - m(3, 2) * m(2, 3);
	const f32 c4 = m(2, 1) * m(3, 3) - m(3, 1) * m(2, 3);
	const f32 c3 = m(2, 1) * m(3, 2) - m(3, 1) * m(2, 2);
	const f32 c2 = m(2, 0) * m(3, 3) - m(3, 0) * m(2, 3);
	const f32 c1 = m(2, 0) * m(3, 2) - m(3, 0) * m(2, 2);
	const f32 c0 = m(2, 0) * m(3, 1) - m(3, 0) * m(2, 1);
	return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

// Elements are compared exactly, with no tolerance. A NaN element never equals itself, so a matrix
// holding one is always treated as changed.
bool sameMatrix(const core::matrix4& a, const core::matrix4& b)
{
	for (u32 i = 0; i < 16; ++i)
		if (!(a[i] == b[i]))
			return false;
	return true;
}

//! Sets name[0] to name[3], three floats each.
void sendElements(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const core::vector3df points[4])
{
	// A null name gives elements "[0]" to "[3]"; a name "Corners" gives "Corners[0]" to
	// "Corners[3]".
	const std::string base = constant.Name ? constant.Name : "";
	for (u32 i = 0; i < 4; ++i)
	{
		const std::string element = base + "[" + std::to_string(i) + "]";
		const f32 value[3] = { points[i].X, points[i].Y, points[i].Z };
		rySendByName(services, constant, element.c_str(), value, 3);
	}
}
}

CRyEffectBindCamera::CRyEffectBindCamera(IrrlichtDevice* device) :
	Device(device), Driver(device ? device->getVideoDriver() : nullptr), ViewDeterminant(1.0f), CacheUpdates(0),
	LoggedNoCamera(false)
{
	// The cache starts from identity matrices, with the values that belong to them.
	computeCache(CachedView, CachedProjection);
	// computeCache counted itself once here, so resetting keeps the count to recomputations caused
	// by a changed driver transform.
	CacheUpdates = 0;
}

bool CRyEffectBindCamera::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

RyEffectBindFunction CRyEffectBindCamera::getBindFunction(const SRyFxConstBind& constant, u8*)
{
	// Constants without a semantic get no setter here.
	if (!ryHasSemantic(constant))
		return nullptr;
	static const struct
	{
		const c8* Semantic;
		RyEffectBindFunction Setter;
	} rows[] = {
		{ "ViewPosition", ryBindFunction(&CRyEffectBindCamera::setViewPosition) },
		{ "ViewDeterminant", ryBindFunction(&CRyEffectBindCamera::setViewDeterminant) },
		{ "FrustumFarCorners", ryBindFunction(&CRyEffectBindCamera::setFarCorners) },
		{ "FrustumFarCornersWorld", ryBindFunction(&CRyEffectBindCamera::setFarCornersWorld) },
		{ "ZFarValue", ryBindFunction(&CRyEffectBindCamera::setFar) },
		{ "ZNearValue", ryBindFunction(&CRyEffectBindCamera::setNear) },
		{ "LineStartsEnds", ryBindFunction(&CRyEffectBindCamera::setLineStartsEnds) },
		{ "LineEnds", ryBindFunction(&CRyEffectBindCamera::setLineEnds) },
		{ "Fov", ryBindFunction(&CRyEffectBindCamera::setFov) },
		{ "FocalLength", ryBindFunction(&CRyEffectBindCamera::setFocalLength) },
	};
	// strcmp needs an exact match, so "FrustumFarCorners" never catches "FrustumFarCornersWorld".
	// No match returns null.
	for (const auto& row : rows)
		if (!std::strcmp(row.Semantic, constant.Semantic))
			return row.Setter;
	return nullptr;
}

void CRyEffectBindCamera::updateCache()
{
	// Without a driver the cache keeps the identity values set at construction.
	if (!Driver)
		return;
	const core::matrix4& view = Driver->getTransform(video::ETS_VIEW);
	const core::matrix4& projection = Driver->getTransform(video::ETS_PROJECTION);
	// Thirty-two float comparisons skip the inverse and frustum work when neither transform has
	// changed since the last computation.
	if (sameMatrix(view, CachedView) && sameMatrix(projection, CachedProjection))
		return;
	computeCache(view, projection);
}

void CRyEffectBindCamera::computeCache(const core::matrix4& view, const core::matrix4& projection)
{
	// A singular view leaves the zeroed matrix, so the position is the origin.
	core::matrix4 inverse(core::matrix4::EM4CONST_NOTHING);
	std::memset(inverse.pointer(), 0, 16 * sizeof(f32));
	view.getInverse(inverse);
	// The translation of the inverse view, elements 12 to 14, is the camera's world position; w is
	// fixed at 1.
	ViewPosition[0] = inverse[12];
	ViewPosition[1] = inverse[13];
	ViewPosition[2] = inverse[14];
	ViewPosition[3] = 1.0f;

	// projection * view gives frustum planes in world space, so the intersections below are world
	// points.
	const scene::SViewFrustum frustum(projection * view);
	const core::plane3df& farPlane = frustum.planes[scene::SViewFrustum::VF_FAR_PLANE];
	const core::plane3df& top = frustum.planes[scene::SViewFrustum::VF_TOP_PLANE];
	const core::plane3df& bottom = frustum.planes[scene::SViewFrustum::VF_BOTTOM_PLANE];
	const core::plane3df& left = frustum.planes[scene::SViewFrustum::VF_LEFT_PLANE];
	const core::plane3df& right = frustum.planes[scene::SViewFrustum::VF_RIGHT_PLANE];
	// Corner order is top-left, top-right, bottom-left, bottom-right, the same order cornerRays
	// uses for the viewport.
	const core::plane3df* sides[4][2] = { { &top, &left }, { &top, &right }, { &bottom, &left }, { &bottom, &right } };
	for (u32 i = 0; i < 4; ++i)
	{
		core::vector3df corner;
		// Planes with no single intersection point put that corner at the origin.
		if (!farPlane.getIntersectionWithPlanes(*sides[i][0], *sides[i][1], corner))
			corner.set(0, 0, 0);
		FarCornersWorld[i] = corner;
		// The same corner is moved into view space by the view matrix.
		view.transformVect(FarCorners[i], corner);
	}
	ViewDeterminant = determinant(view);
	// The matrices are stored last, so updateCache compares against the ones these values were
	// derived from.
	CachedView = view;
	CachedProjection = projection;
	++CacheUpdates;
}

scene::ICameraSceneNode* CRyEffectBindCamera::camera()
{
	scene::ISceneManager* scene = Device ? Device->getSceneManager() : nullptr;
	scene::ICameraSceneNode* active = scene ? scene->getActiveCamera() : nullptr;
	// LoggedNoCamera is never cleared, so a camera that goes missing again later logs nothing
	// more.
	if (!active && !LoggedNoCamera)
	{
		// Logged once: the values are asked at every draw of every pass that reads them.
		ryEngineLog(RY_LOG_WARN, "CRyEffectBindCamera: no active camera, camera values are not set");
		LoggedNoCamera = true;
	}
	return active;
}

bool CRyEffectBindCamera::cornerRays(core::vector3df starts[4], core::vector3df ends[4])
{
	scene::ICameraSceneNode* active = camera();
	// Device is non-null here whenever active is, since active came from its scene manager.
	scene::ISceneCollisionManager* collision = active ? Device->getSceneManager()->getSceneCollisionManager() : nullptr;
	if (!collision || !Driver)
		return false;
	const core::rect<s32>& viewport = Driver->getViewPort();
	// Corner pixels are listed in the same top-left, top-right, bottom-left, bottom-right order as
	// the far corners.
	const core::position2di points[4] = {
		core::position2di(viewport.UpperLeftCorner.X, viewport.UpperLeftCorner.Y),
		core::position2di(viewport.LowerRightCorner.X, viewport.UpperLeftCorner.Y),
		core::position2di(viewport.UpperLeftCorner.X, viewport.LowerRightCorner.Y),
		core::position2di(viewport.LowerRightCorner.X, viewport.LowerRightCorner.Y),
	};
	for (u32 i = 0; i < 4; ++i)
	{
		const core::line3df ray = collision->getRayFromScreenCoordinates(points[i], active);
		starts[i] = ray.start;
		ends[i] = ray.end;
	}
	return true;
}

void CRyEffectBindCamera::setViewPosition(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	updateCache();
	// A position is often declared float3: the services refuse more floats than the constant
	// holds, which left it at the origin.
	const int count = constant.Components >= 1 && constant.Components < 4 ? int(constant.Components) : 4;
	// Components 3 sends x, y and z; 0, or 4 and above, sends all four, with w equal to 1.
	rySendByName(services, constant, constant.Name, ViewPosition, count);
}

void CRyEffectBindCamera::setViewDeterminant(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	updateCache();
	// This is the sign of the view's determinant: negative when the view includes a reflection, 1
	// for identity.
	rySendByName(services, constant, constant.Name, &ViewDeterminant, 1);
}

void CRyEffectBindCamera::setFarCorners(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	updateCache();
	// The view-space far corners are sent as name[0] to name[3].
	sendElements(services, constant, FarCorners);
}

void CRyEffectBindCamera::setFarCornersWorld(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	updateCache();
	sendElements(services, constant, FarCornersWorld);
}

void CRyEffectBindCamera::setFar(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, const u8*)
{
	// With no camera nothing is sent, so the constant is not updated.
	if (scene::ICameraSceneNode* active = camera())
	{
		const f32 value = active->getFarValue();
		rySendByName(services, constant, constant.Name, &value, 1);
	}
}

void CRyEffectBindCamera::setNear(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, const u8*)
{
	if (scene::ICameraSceneNode* active = camera())
	{
		const f32 value = active->getNearValue();
		rySendByName(services, constant, constant.Name, &value, 1);
	}
}

void CRyEffectBindCamera::setLineStartsEnds(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8*)
{
	core::vector3df starts[4];
	core::vector3df ends[4];
	if (!cornerRays(starts, ends))
		return;
	// The element names are fixed and ignore constant.Name, so the shader's variable must be
	// called LineStartsEnds, with members LineStarts0 to LineStarts3 and LineEnds0 to LineEnds3.
	static const c8* const startNames[4] = { "LineStartsEnds.LineStarts0", "LineStartsEnds.LineStarts1",
		"LineStartsEnds.LineStarts2", "LineStartsEnds.LineStarts3" };
	static const c8* const endNames[4] = { "LineStartsEnds.LineEnds0", "LineStartsEnds.LineEnds1",
		"LineStartsEnds.LineEnds2", "LineStartsEnds.LineEnds3" };
	for (u32 i = 0; i < 4; ++i)
	{
		const f32 start[3] = { starts[i].X, starts[i].Y, starts[i].Z };
		rySendByName(services, constant, startNames[i], start, 3);
	}
	for (u32 i = 0; i < 4; ++i)
	{
		const f32 end[3] = { ends[i].X, ends[i].Y, ends[i].Z };
		rySendByName(services, constant, endNames[i], end, 3);
	}
}

void CRyEffectBindCamera::setLineEnds(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	core::vector3df starts[4];
	core::vector3df ends[4];
	// Only the far ends of the four rays are sent, as name[0] to name[3].
	if (cornerRays(starts, ends))
		sendElements(services, constant, ends);
}

void CRyEffectBindCamera::setFov(video::IMaterialRendererServices* services, const SRyFxConstBind& constant, const u8*)
{
	if (scene::ICameraSceneNode* active = camera())
	{
		const f32 value = active->getFOV();
		rySendByName(services, constant, constant.Name, &value, 1);
	}
}

void CRyEffectBindCamera::setFocalLength(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	if (scene::ICameraSceneNode* active = camera())
	{
		// The value is half of 0.015 divided by tan(fov/2): a field of view of pi/2 gives tan 1
		// and a value of 0.0075.
		const f32 value = ((1.0f / std::tan(active->getFOV() * 0.5f)) * 0.015f) * 0.5f;
		rySendByName(services, constant, constant.Name, &value, 1);
	}
}
