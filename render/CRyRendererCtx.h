// The plain renderer context: only the per-frame parameters.
#ifndef C_RY_RENDERER_CTX_H_INCLUDED
#define C_RY_RENDERER_CTX_H_INCLUDED

#include "IRyRendererCtx.h"

class CRyRendererCtx : public IRyRendererCtx
{
public:
	SRyRendererFrameParams* getFrameParams() override { return &FrameParams; }

private:
	SRyRendererFrameParams FrameParams;
};

#endif
