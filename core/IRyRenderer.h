// A renderer of the rendering pipeline as the render services use it: draws the scene from the
// active camera.
#ifndef I_RY_RENDERER_H_INCLUDED
#define I_RY_RENDERER_H_INCLUDED

#include <IReferenceCounted.h>

namespace irr { namespace video { class ITexture; } }

class IRyRenderer : public virtual irr::IReferenceCounted
{
public:
	//! Draws into the target, or the display when null.
	virtual bool render(irr::video::ITexture* target) = 0;
};

#endif
