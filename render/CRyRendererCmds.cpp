/*
 * Runs a frame as a list of render commands built from a description. init finds eight named
 * targets and builds the commands once. Each render call then gathers the frame's node lists from
 * the draw list, may jitter the projection, resets the shadow bindings and flip-flops, walks the
 * commands with a context that points at those lists, and finally restores the projection. The
 * node lists are members whose addresses are given both to the commands at build time and to each
 * frame's context, so they must stay at the same place across frames.
 */
#include "CRyRendererCmds.h"

#include "CRyRendererCtxAdv.h"
#include "IRyLastFrameInfo.h"
#include "IRyManager.h"
#include "IRyRenderServices.h"
#include "IRyRendererManager.h"
#include "IRySceneDrawList.h"
#include "IRySceneManager.h"
#include "IRyVideoDriverExt.h"
#include "RyCmdTextures.h"
#include "RyLog.h"
#include "SRyAntialiasSettings.h"
#include "SRyRenderSettings.h"
#include "CRyPostAntialias.h"
#include "SRyRendererCmdsDesc.h"

#include <IrrlichtDevice.h>
#include <IVideoDriver.h>

using namespace irr;

// Shared by every instance, so the jitter sequence goes on across renderers.
u32 CRyRendererCmds::JitterFrame = 0;

namespace
{
const char* const TargetNames[8] = { "DepthRTT", "NormalRTT", "LightRTT", "HalfScreen[0]", "HalfScreen[1]",
	"HalfScreen[2]", "QuarterScreen[0]", "QuarterScreen[1]" };
// These are indices into TargetNames, used to pick the debug-view tiles.
enum { NORMAL_RTT = 1, DEPTH_RTT = 0, LIGHT_RTT = 2, HALF_1 = 4, QUARTER_0 = 6, QUARTER_1 = 7 };
}

void CRyRendererCmds::SLoopVariables::setLoopVariables(u32 num, u32 index)
{
	Context->setLoopVariables(num, index);
}

void CRyRendererCmds::SLoopVariables::setBlockLoopVariables(u32 num, u32 index)
{
	Context->setBlockLoopVariables(num, index);
}

CRyRendererCmds::CRyRendererCmds(IrrlichtDevice* device, IRyManager* manager, CRyRendererCtxAdv* context)
	: Device(device), Manager(manager), Context(context)
{
	if (Context)
		Context->grab();
	LoopVariables.Context = Context;
}

CRyRendererCmds::~CRyRendererCmds()
{
	// The commands are destroyed before the context grabbed in the constructor is dropped.
	ryDestroyRenderCommands(Commands);
	FlipFlops.clear();
	if (Context)
		Context->drop();
}

bool CRyRendererCmds::init(const SRyRendererCmdsDesc& desc)
{
	// A second init fails and leaves the first setup in place.
	if (Initialised)
		return false;
	LppShaderFile = desc.ShaderNames.LppShaderFile;
	ForwardShaderFile = desc.ShaderNames.ForwardShaderFile;
	video::IVideoDriver* driver = Device->getVideoDriver();
	for (u32 i = 0; i < 8; ++i)
	{
		// Each name must already be registered with the driver; the first one missing makes init
		// fail.
		Targets[i] = driver->findTexture(TargetNames[i]);
		if (!Targets[i])
		{
			ryLog(RY_LOG_ERROR, "CRyRendererCmds failed to find render targets");
			return false;
		}
	}
	if (!createCommands(desc))
		return false;
	Initialised = true;
	return true;
}

bool CRyRendererCmds::createCommands(const SRyRendererCmdsDesc& desc)
{
	SRyRenderCmdBindContext bind;
	bind.Driver = Device->getVideoDriver();
	bind.DriverExt = Manager->getVideoDriverExt();
	bind.Context = Context;
	bind.FlipFlops = &FlipFlops;
	bind.Nodes = { &Lights, &Solid, &Transparent, &TransparentEffect, &ShadowCasters, &Renderable };
	bind.Scope = &Scope;
	return ryBuildRenderCommands(bind, desc, Commands);
}

bool CRyRendererCmds::render(video::ITexture* target)
{
	if (!Initialised)
		return false;
	video::IVideoDriver* driver = Device->getVideoDriver();
	IRyRenderServices* services = Manager->getRenderServices();
	IRySceneDrawList* drawList = Manager->getSceneDrawList();
	IRySceneManager* engineScene = Manager->getSceneManager();
	IRyLastFrameInfo* lastFrame = Manager->getRendererManager()->getLastFrameInfo();
	SRyRendererFrameParams* frameParams = Context->getFrameParams();
	SRyRenderSettings* settings = Context->getRenderSettings();
	Context->updateEffectParameters();

	drawList->collect();
	drawList->getLightNodes(Lights);
	drawList->getSolidNodes(Solid);
	drawList->getTransparentNodes(Transparent);
	drawList->getTransparentEffectNodes(TransparentEffect);
	drawList->getRenderableNodes(Renderable);
	// Shadow casters are the renderable nodes that the services keep for having an extension.
	services->filterNodesWithExt(ShadowCasters, Renderable);

	const bool toDisplay = target == nullptr;
	// A camera transition is tested only when drawing to the display.
	const bool transition =
		toDisplay && lastFrame->isCameraTransition(driver->getTransform(video::ETS_VIEW), 1.f, 20.f);

	// Saved before the jitter, and put back at the end of the frame.
	const core::matrix4 projection = driver->getTransform(video::ETS_PROJECTION);
	if (toDisplay && Context->getAntialiasSettings()->Jitter != 0)
	{
		// The counter advances only on frames drawn to the display with jitter on.
		u32& frameCounter = JitterFrame;
		++frameCounter;
		const core::dimension2du& screen = driver->getScreenSize();
		driver->setTransform(video::ETS_PROJECTION,
			Context->getAntialias().jitterProjection(projection, frameCounter, screen.Width, screen.Height));
	}
	// Flip-flops restart at 0 each frame unless they are marked to keep their state.
	Context->resetShadowTexBinds();
	for (u32 i = 0; i < FlipFlops.size(); ++i)
		if (!FlipFlops[i].DoNotReset)
			FlipFlops[i].Current = 0;

	SRyRenderCmdContext context;
	context.Driver = driver;
	context.SceneManager = Device->getSceneManager();
	context.DriverExt = Manager->getVideoDriverExt();
	context.EngineSceneManager = engineScene;
	context.LastFrameInfo = lastFrame;
	context.Context = Context;
	context.RenderServices = services;
	context.Target = target;
	context.FlipFlops = &FlipFlops;
	context.CameraTransition = transition;
	context.Nodes = { &Lights, &Solid, &Transparent, &TransparentEffect, &ShadowCasters, &Renderable };
	context.Scope = &Scope;

	SRyCmdFrameTimes times;
	if (engineScene)
	{
		times.SceneTime = engineScene->getSceneTime();
		times.SceneStartTime = engineScene->getSceneStartTime();
		times.FrameRate = engineScene->getFrameRate();
	}
	times.PrevSceneTime = lastFrame->getPrevTimeScene();
	times.TransitionForced = lastFrame->isCameraTransitionSet();
	Scope.setFrame(times, settings->RenderToTarget);

	ryWalkRenderCommands(Commands, context, LoopVariables);

	if (frameParams->DebugView && toDisplay)
		drawDebugView();
	// Restoring the projection keeps the jitter from piling up frame after frame, since the next
	// frame's jitter starts from this saved matrix.
	driver->setTransform(video::ETS_PROJECTION, projection);
	return true;
}

bool CRyRendererCmds::getMaterialEffect(core::stringc& effectFile, SRyEffectMacro* macros, u32& count,
	video::E_MATERIAL_TYPE materialType)
{
	// count is the caller's room on input and the number of macros used on output, either 1 or 2.
	// All four entries are nulled first, so the list always ends with a null name.
	if (count < 4 || !macros)
	{
		ryLog(RY_LOG_ERROR, "CRyRendererCmds::getMaterialEffect not enough space for macros");
		return false;
	}
	// Material types 12 to 15 inclusive use the forward effect; all others use the light pre-pass
	// effect.
	const bool transparent = materialType >= 12 && materialType <= 15;
	effectFile = transparent ? ForwardShaderFile : LppShaderFile;
	for (u32 i = 0; i < 4; ++i)
		macros[i] = SRyEffectMacro{ nullptr, nullptr };
	const SRyRenderSettings* settings = Context->getRenderSettings();
	count = 0;
	macros[count++] = SRyEffectMacro{ "USE_OUTDEPTH", nullptr };
	if (transparent ? settings->VelocityTransparent : settings->VelocitySolid)
		macros[count++] = SRyEffectMacro{ "USE_OUTVELOCITY", nullptr };
	return true;
}

void CRyRendererCmds::drawDebugTexture(video::ITexture* texture, s32 x, s32 y, s32 width, s32 height)
{
	if (!texture)
		return;
	const core::dimension2du& size = texture->getSize();
	Device->getVideoDriver()->draw2DImage(texture, core::rect<s32>(x, y, x + width, y + height),
		core::rect<s32>(0, 0, s32(size.Width), s32(size.Height)), nullptr, nullptr, false);
}

void CRyRendererCmds::drawDebugView()
{
	drawDebugTexture(Targets[NORMAL_RTT], 0, 0, 160, 120);
	drawDebugTexture(Targets[DEPTH_RTT], 180, 0, 160, 120);
	drawDebugTexture(Targets[LIGHT_RTT], 360, 0, 160, 120);
	core::array<SRyShadowTexBind>& pool = Context->getShadowTexBinds();
	// The tile shows the third shadow pool entry's first texture, when that entry exists.
	if (pool.size() >= 3 && pool[2].Target && pool[2].Target->getTexture().size() > 0)
		drawDebugTexture(pool[2].Target->getTexture()[0], 540, 0, 160, 120);
	drawDebugTexture(Targets[HALF_1], 0, 140, 160, 120);
	drawDebugTexture(Targets[QUARTER_0], 0, 270, 160, 120);
	drawDebugTexture(Targets[QUARTER_1], 0, 400, 160, 120);
}

bool CRyRendererCmds::createTexture(video::IVideoDriver* driver, IRyVideoDriverExt* ext, const SRyRenderCommand& command)
{
	return ryCreateCmdTexture(driver, ext, command);
}

bool CRyRendererCmds::createRenderTextures(IrrlichtDevice* device, IRyManager* manager, const SRyRendererCmdsDesc& desc)
{
	video::IVideoDriver* driver = device->getVideoDriver();
	IRyVideoDriverExt* ext = manager ? manager->getVideoDriverExt() : nullptr;
	// Only "Create Texture" commands are run, and the first failure stops the loop. The driver
	// extension is null when there is no manager.
	for (u32 i = 0; i < desc.Commands.size(); ++i)
		if (desc.Commands[i].Command == "Create Texture" && !createTexture(driver, ext, desc.Commands[i]))
			return false;
	return true;
}
