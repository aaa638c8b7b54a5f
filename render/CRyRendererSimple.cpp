/*
 * Each frame clears the given target, or the display when it is null, then has the device's scene
 * manager draw the scene. The context is grabbed in the constructor and dropped in the destructor.
 */
#include "CRyRendererSimple.h"

#include "IRyRendererCtx.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

using namespace irr;

CRyRendererSimple::CRyRendererSimple(IrrlichtDevice* device, IRyRendererCtx* context)
	: Device(device), Context(context)
{
	if (Context)
		Context->grab();
}

CRyRendererSimple::~CRyRendererSimple()
{
	if (Context)
		Context->drop();
}

bool CRyRendererSimple::render(video::ITexture* target)
{
	// Without a context the clear colour is 0, which is transparent black; depth clears to 1 and
	// stencil to 0.
	const u32 colour = Context ? Context->getFrameParams()->BackdropColor : 0;
	video::IVideoDriver* driver = Device->getVideoDriver();
	driver->setRenderTarget(target, video::ECBF_COLOR | video::ECBF_DEPTH, video::SColor(colour), 1.f, 0);
	Device->getSceneManager()->drawAll();
	return true;
}
