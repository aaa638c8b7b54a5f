// What the binds read of the previous frame, kept by the rendering pipeline's renderer manager.
#ifndef I_RY_LAST_FRAME_INFO_H_INCLUDED
#define I_RY_LAST_FRAME_INFO_H_INCLUDED

#include <matrix4.h>

class IRyLastFrameInfo
{
public:
	virtual ~IRyLastFrameInfo() = default;
	virtual irr::f32 getFps() = 0;
	virtual const irr::core::matrix4& getPrevProjection() = 0;
	virtual const irr::core::matrix4& getPrevView() = 0;
	//! True when the camera moved farther than maxDistance or turned more than maxDegrees.
	virtual bool isCameraTransition(const irr::core::matrix4& view, irr::f32 maxDistance, irr::f32 maxDegrees) = 0;
	//! Milliseconds.
	virtual irr::u32 getPrevTimeScene() = 0;
	virtual irr::u32 getRenderCount() = 0;
};

#endif
