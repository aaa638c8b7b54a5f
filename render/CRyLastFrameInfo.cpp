#include "CRyLastFrameInfo.h"

#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <ISceneManager.h>
#include <ITimer.h>

#include <cmath>

using namespace irr;

CRyLastFrameInfo::CRyLastFrameInfo(IrrlichtDevice* device, IRySceneManager* sceneManager)
	: Device(device), SceneManager(sceneManager)
{
}

void CRyLastFrameInfo::update(bool storePrevWorld)
{
	const u32 now = Device->getTimer()->getTime();
	// The first update has no frame before it to measure.
	const u32 duration = HasUpdated ? now - LastUpdateTime : 0;
	HasUpdated = true;
	LastUpdateTime = now;

	if (RingFill < RING_SIZE)
		++RingFill;
	RingSum = RingSum + duration - Ring[RingIndex];
	Ring[RingIndex] = duration;
	RingIndex = (RingIndex + 1) % RING_SIZE;
	AverageFrameTime = f32(RingSum) / (f32(RingFill) * 1000.0f);
	// While no frame has taken time the rate would be infinite, which shaders cannot use.
	Fps = RingSum ? 1.0f / AverageFrameTime : 0.0f;

	video::IVideoDriver* driver = Device->getVideoDriver();
	PrevProjection = driver->getTransform(video::ETS_PROJECTION);
	PrevView = driver->getTransform(video::ETS_VIEW);
	PrevTimeScene = SceneManager ? SceneManager->getSceneTime() : 0;

	if (storePrevWorld)
		storePrevWorldMatrices(Device->getSceneManager()->getRootSceneNode());

	++RenderCount;
	CameraTransition = false;
}

bool CRyLastFrameInfo::isCameraTransition(const core::matrix4& view, f32 maxDistance, f32 maxDegrees)
{
	if (CameraTransition)
		return true;

	// The camera positions are the translations of the inverse views. A view that cannot be
	// inverted gives no position to compare, so only the turn decides then.
	core::matrix4 camera, prevCamera;
	if (view.getInverse(camera) && PrevView.getInverse(prevCamera))
	{
		const core::vector3df moved = camera.getTranslation() - prevCamera.getTranslation();
		if (moved.getLengthSQ() > maxDistance * maxDistance)
			return true;
	}

	// The view axis of each matrix: the z axis turned without translation.
	const core::vector3df axis(view[8], view[9], view[10]);
	const core::vector3df prevAxis(PrevView[8], PrevView[9], PrevView[10]);
	const f32 lengths = axis.getLength() * prevAxis.getLength();
	if (lengths <= 0.0f)
		return false;
	// Rounding can put the cosine of a half turn just past -1, where acos gives NaN and the turn
	// would go unnoticed.
	f32 cosine = axis.dotProduct(prevAxis) / lengths;
	cosine = core::clamp(cosine, -1.0f, 1.0f);
	const f32 degrees = std::acos(cosine) * 57.295776f;
	return maxDegrees < std::fabs(degrees);
}

void CRyLastFrameInfo::storePrevWorldMatrices(scene::ISceneNode* node)
{
	if (!node)
		return;
	if (IRySceneNodeExt* ext = ryFindSceneNodeExt(node))
		ext->setPrevWorld(node->getAbsoluteTransformation());
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		storePrevWorldMatrices(*it);
}
