/*
 * Keeps the previous frame's data; isCameraTransition inverts the stored and given view matrices
 * to compare camera positions and forward directions.
 */
#include "CRyLastFrameInfo.h"

#include <cmath>

using namespace irr;

CRyLastFrameInfo::CRyLastFrameInfo() : Fps(0.0f), PrevTimeScene(0), RenderCount(0)
{
}

bool CRyLastFrameInfo::isCameraTransition(const core::matrix4& view, f32 maxDistance, f32 maxDegrees)
{
	core::matrix4 previous, current;
	PrevView.getInverse(previous);
	view.getInverse(current);
	if (previous.getTranslation().getDistanceFrom(current.getTranslation()) > maxDistance)
		return true;
	core::vector3df before(0, 0, 1), after(0, 0, 1);
	previous.rotateVect(before);
	current.rotateVect(after);
	before.normalize();
	after.normalize();
	// Clamping keeps rounding from pushing the dot product past ±1, where acos gives NaN; a dot of
	// 0.5 gives 60 degrees.
	const f64 cosine = core::clamp(f64(before.dotProduct(after)), -1.0, 1.0);
	return std::acos(cosine) * core::RADTODEG64 > maxDegrees;
}
