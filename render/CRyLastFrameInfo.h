// What the previous frame left for reprojection: its view and projection, scene time, frame
// rate and the number of frames shown. The frame cycle fills it as frames end.
#ifndef C_RY_LAST_FRAME_INFO_H_INCLUDED
#define C_RY_LAST_FRAME_INFO_H_INCLUDED

#include "IRyLastFrameInfo.h"

class CRyLastFrameInfo : public IRyLastFrameInfo
{
public:
	CRyLastFrameInfo();

	irr::f32 getFps() override { return Fps; }
	const irr::core::matrix4& getPrevProjection() override { return PrevProjection; }
	const irr::core::matrix4& getPrevView() override { return PrevView; }
	bool isCameraTransition(const irr::core::matrix4& view, irr::f32 maxDistance, irr::f32 maxDegrees) override;
	irr::u32 getPrevTimeScene() override { return PrevTimeScene; }
	irr::u32 getRenderCount() override { return RenderCount; }

private:
	irr::f32 Fps;
	irr::core::matrix4 PrevProjection;
	irr::core::matrix4 PrevView;
	irr::u32 PrevTimeScene;
	irr::u32 RenderCount;
};

#endif
