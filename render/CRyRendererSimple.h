// The renderer used without scene shaders: clears the target to the backdrop colour and lets the
// engine library's scene manager draw everything.
#ifndef C_RY_RENDERER_SIMPLE_H_INCLUDED
#define C_RY_RENDERER_SIMPLE_H_INCLUDED

#include "IRyRenderer.h"

namespace irr { class IrrlichtDevice; }
class IRyRendererCtx;

class CRyRendererSimple : public IRyRenderer
{
public:
	//! The device is not grabbed; the context, when given, is held for the renderer's life.
	CRyRendererSimple(irr::IrrlichtDevice* device, IRyRendererCtx* context);
	~CRyRendererSimple() override;

	bool render(irr::video::ITexture* target) override;
	//! Nothing to prepare.
	bool init() { return true; }

private:
	irr::IrrlichtDevice* Device;
	IRyRendererCtx* Context;
};

#endif
