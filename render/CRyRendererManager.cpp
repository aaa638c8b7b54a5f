/*
 * Creates the pipeline's pieces on request, passing the device and engine manager on to what it
 * builds. Where an init step can fail, the new object is dropped and null is returned, so a caller
 * gets either an initialised object or nothing. The command-list renderer accepts only the
 * advanced context this manager makes, and only once that context reports it is initialised. The
 * last-frame information is the one object kept here, and the getter hands out its address.
 */
#include "CRyRendererManager.h"

#include "CRyRenderTargets.h"
#include "CRyRendererCtx.h"
#include "CRyRendererCmds.h"
#include "CRyRendererCtxAdv.h"
#include "CRyRendererSimple.h"
#include "IRyManager.h"
#include "RyLog.h"

#include <IrrlichtDevice.h>

using namespace irr;

// With no engine manager, the last-frame information is built with a null scene manager.
CRyRendererManager::CRyRendererManager(IrrlichtDevice* device, IRyManager* manager)
	: Device(device), Manager(manager), LastFrameInfo(device, manager ? manager->getSceneManager() : nullptr)
{
}

bool CRyRendererManager::createRenderTargets(u32 colorFormat, const core::dimension2du* size)
{
	// Without a device, a null driver is passed to the target creator; the number is passed
	// through as the engine library's colour format enum.
	return CRyRenderTargets::create(Device ? Device->getVideoDriver() : nullptr,
		video::ECOLOR_FORMAT(colorFormat), size);
}

IRyRendererCtx* CRyRendererManager::createRendererCtx()
{
	return new CRyRendererCtx();
}

IRyRendererCtxAdv* CRyRendererManager::createRendererCtxAdv(const SRyRendererShaderFiles& files)
{
	CRyRendererCtxAdv* context = new CRyRendererCtxAdv(Device, Manager);
	// A failed init drops the reference that new gave, and the caller gets null instead of a
	// half-made context.
	if (!context->init(files))
	{
		context->drop();
		return nullptr;
	}
	return context;
}

IRyRenderer* CRyRendererManager::createRendererSimple(IRyRendererCtx* context)
{
	CRyRendererSimple* renderer = new CRyRendererSimple(Device, context);
	// The result of init is not read; the simple renderer's init always returns true.
	renderer->init();
	return renderer;
}

IRyRenderer* CRyRendererManager::createRendererLpp(IRyRendererCtxAdv*, const SRyRendererShaderNames&)
{
	ryEngineLog(RY_LOG_ERROR, "CRyRendererManager: the light pre-pass renderer is not available");
	return nullptr;
}

IRyRenderer* CRyRendererManager::createRendererCmds(IRyRendererCtxAdv* context, const SRyRendererCmdsDesc& description)
{
	// The command kinds run the advanced context's own objects, so only the context this manager
	// makes will do.
	CRyRendererCtxAdv* advanced = dynamic_cast<CRyRendererCtxAdv*>(context);
	// Refused with a log message: a null context, another IRyRendererCtxAdv implementation (for
	// which the cast gives null), or a context not reporting itself initialised.
	if (!advanced || !advanced->isInitialised())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRendererManager: the command-list renderer needs an initialised advanced context");
		return nullptr;
	}
	CRyRendererCmds* renderer = new CRyRendererCmds(Device, Manager, advanced);
	// As with the context, a failed init drops the new renderer and null is returned.
	if (!renderer->init(description))
	{
		renderer->drop();
		return nullptr;
	}
	return renderer;
}

bool CRyRendererManager::createRendererTextures(const SRyRendererCmdsDesc& description)
{
	return CRyRendererCmds::createRenderTextures(Device, Manager, description);
}
