// The rendering pipeline's factory: the named render targets, the contexts, the renderers and
// the one last-frame information that the binds read.
#ifndef C_RY_RENDERER_MANAGER_H_INCLUDED
#define C_RY_RENDERER_MANAGER_H_INCLUDED

#include "CRyLastFrameInfo.h"
#include "IRyRendererManager.h"

namespace irr { class IrrlichtDevice; }
class IRyManager;

class CRyRendererManager : public IRyRendererManager
{
public:
	//! Neither is held: the engine manager owns this manager and outlives it, as does the device.
	CRyRendererManager(irr::IrrlichtDevice* device, IRyManager* manager);

	bool createRenderTargets(irr::u32 colorFormat, const irr::core::dimension2du* size) override;
	IRyRendererCtx* createRendererCtx() override;
	IRyRendererCtxAdv* createRendererCtxAdv(const SRyRendererShaderFiles& files) override;
	IRyRenderer* createRendererSimple(IRyRendererCtx* context) override;
	IRyRenderer* createRendererLpp(IRyRendererCtxAdv* context, const SRyRendererShaderNames& names) override;
	IRyRenderer* createRendererCmds(IRyRendererCtxAdv* context, const SRyRendererCmdsDesc& description) override;
	bool createRendererTextures(const SRyRendererCmdsDesc& description) override;
	IRyLastFrameInfo* getLastFrameInfo() override { return &LastFrameInfo; }

protected:
	irr::IrrlichtDevice* Device;
	IRyManager* Manager;

private:
	CRyLastFrameInfo LastFrameInfo;
};

#endif
