// What a renderer draws with. The plain context carries only the per-frame parameters; the
// advanced one (IRyRendererCtxAdv) adds the renderer-wide settings and objects.
#ifndef I_RY_RENDERER_CTX_H_INCLUDED
#define I_RY_RENDERER_CTX_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

struct SRyRendererFrameParams
{
	//! Clear colour (ARGB) of the back-buffer target; the frame cycle writes it before each frame.
	irr::u32 BackdropColor = 0;
	//! Nonzero: after a frame to the display the renderer draws thumbnails of its intermediate
	//! targets.
	irr::s32 DebugView = 0;
};

class IRyRendererCtx : public virtual irr::IReferenceCounted
{
public:
	//! The context's own record; callers write through it.
	virtual SRyRendererFrameParams* getFrameParams() = 0;
};

#endif
