// The rendering pipeline's factory as the engine manager owns it: the named render targets,
// the renderer contexts, the renderers, a command list's render textures, and the last-frame
// information that the node-extension and last-frame binds are built with.
#ifndef I_RY_RENDERER_MANAGER_H_INCLUDED
#define I_RY_RENDERER_MANAGER_H_INCLUDED

#include <dimension2d.h>
#include <irrTypes.h>

class IRyLastFrameInfo;
class IRyRenderer;
class IRyRendererCtx;
class IRyRendererCtxAdv;
struct SRyRendererCmdsDesc;
struct SRyRendererShaderFiles;
struct SRyRendererShaderNames;

class IRyRendererManager
{
public:
	virtual ~IRyRendererManager() = default;
	//! Makes the named render-target set on the device's driver in the colour format (an
	//! irr::video::ECOLOR_FORMAT; unknown means 8-bit ARGB) at the size, or the screen's size
	//! when null; false (logged) when a target cannot be made.
	virtual bool createRenderTargets(irr::u32 colorFormat, const irr::core::dimension2du* size) = 0;
	//! Each answers a new object the caller owns one reference of, or null (logged).
	virtual IRyRendererCtx* createRendererCtx() = 0;
	virtual IRyRendererCtxAdv* createRendererCtxAdv(const SRyRendererShaderFiles& files) = 0;
	//! The renderer grabs its context.
	virtual IRyRenderer* createRendererSimple(IRyRendererCtx* context) = 0;
	virtual IRyRenderer* createRendererLpp(IRyRendererCtxAdv* context, const SRyRendererShaderNames& names) = 0;
	virtual IRyRenderer* createRendererCmds(IRyRendererCtxAdv* context, const SRyRendererCmdsDesc& description) = 0;
	//! Only the "Create Texture" commands of a description.
	virtual bool createRendererTextures(const SRyRendererCmdsDesc& description) = 0;
	//! The manager's own record, not grabbed for the caller; never null.
	virtual IRyLastFrameInfo* getLastFrameInfo() = 0;
};

#endif
