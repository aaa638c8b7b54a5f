// Light Pass and Light Volumetric: the advanced context's light objects run into a command's
// output.
#include "CRyRenderCmdKinds.h"

#include "CRyRenderLightPass.h"
#include "CRyRenderLightVolumetric.h"
#include "CRyRendererCtxAdv.h"
#include "IRyRenderServices.h"
#include "RyCmdSteps.h"
#include "RyLog.h"
#include "SRyRendererCmdsDesc.h"

#include <ILightSceneNode.h>

using namespace irr;

CRyRenderCmd_LightPass::~CRyRenderCmd_LightPass()
{
	ryKeepCommandViewNode(ViewNode, nullptr);
}

// The last "View" or "ViewNode" parameter wins.
bool CRyRenderCmd_LightPass::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	if (!bindFirstConnection(bind, command, true, Output))
		return false;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
	{
		if (command.Parameters[i].Name == "View")
			View = command.Parameters[i].Int;
		else if (command.Parameters[i].Name == "ViewNode")
			ryKeepCommandViewNode(ViewNode, command.Parameters[i].Light);
	}
	// Room for the one output texture, so refilling it each run does not allocate.
	TargetTextures.reallocate(1);
	return true;
}

void CRyRenderCmd_LightPass::execute(SRyRenderCmdContext& context)
{
	video::ITexture* output = resolveTexture(Output, context);
	setupCommandView(context.Driver, context.SceneManager, View, ryCommandViewNodeInScene(ViewNode, Name.c_str()),
		SavedView);
	// A display or null output is refused with a log, but the view is still set up and restored.
	if (Output.IsDisplay || !output)
		ryLog(RY_LOG_ERROR, "Light pass: cannot render to display");
	else
	{
		// Emptied and refilled on each run, so the array holds only this run's output.
		TargetTextures.set_used(0);
		TargetTextures.push_back(output);
		// The depth target is looked up for the one output texture.
		video::ITexture* depth = findDepthTarget(context.Driver, context.RenderServices, &output, 1);
		video::IRenderTarget* target = context.RenderServices->getRenderTarget(TargetTextures, depth);
		// Without a render target nothing is drawn for this run.
		if (!target)
			ryLog(RY_LOG_ERROR, "Light pass: cannot get render target");
		else
			context.Context->getLightPass()->render(target, *context.Nodes.Lights, *context.Nodes.ShadowCasters,
				context.Context->getShadowTexBinds(), SavedView.Mirrored);
	}
	restoreCommandView(context.Driver, SavedView);
}

void CRyRenderCmd_LightVolumetric::execute(SRyRenderCmdContext& context)
{
	// Unlike Light Pass there is no display or null check; the resolved output goes straight to
	// the volumetric object.
	video::ITexture* output = resolveTexture(Output, context);
	setupCommandView(context.Driver, context.SceneManager, View, ryCommandViewNodeInScene(ViewNode, Name.c_str()),
		SavedView);
	context.Context->getLightVolumetric()->render(output, *context.Nodes.Lights, context.Context->getShadowTexBinds(),
		SavedView.Mirrored);
	restoreCommandView(context.Driver, SavedView);
}
