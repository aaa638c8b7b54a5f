/*
 * Clears one output target, and optionally its depth buffer, with either a fixed colour or the
 * frame's backdrop colour. init reads the switches and the colour once; execute resolves the
 * target and hands the clear to setupCommandOutput.
 */
#include "CRyRenderCmdKinds.h"

#include "CRyRendererCtxAdv.h"
#include "RyCmdSteps.h"
#include "SRyRendererCmdsDesc.h"

#include <cmath>

using namespace irr;

namespace
{
u32 colourChannel(f32 value)
{
	// Rounds to the nearest step and clamps to 0..255. For example, 0.5 gives floor(128.0) = 128,
	// 1.2 gives 306.5, which clamps to 255, and -0.1 gives 0.
	const f32 scaled = std::floor(value * 255.f + 0.5f);
	return scaled <= 0.f ? 0u : scaled >= 255.f ? 255u : u32(scaled);
}
}

bool CRyRenderCmd_Clear::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	if (!bindFirstConnection(bind, command, true, Output))
		return false;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
	{
		const SRyCommandParameter& parameter = command.Parameters[i];
		if (parameter.Name == "ClearTarget")
			ClearTarget = parameter.Int != 0;
		else if (parameter.Name == "ClearZBuffer")
			ClearZBuffer = parameter.Int != 0;
		else if (parameter.Name == "UseBgColor")
			UseBgColor = parameter.Int != 0;
		else if (parameter.Name == "ClearColor")
			ClearColor = video::SColor(255, colourChannel(parameter.Float3[0]), colourChannel(parameter.Float3[1]),
				colourChannel(parameter.Float3[2]));
	}
	return true;
}

void CRyRenderCmd_Clear::execute(SRyRenderCmdContext& context)
{
	// The backdrop colour is read on each run, so it follows the current frame's parameters.
	const video::SColor colour = UseBgColor ? video::SColor(context.Context->getFrameParams()->BackdropColor) : ClearColor;
	video::ITexture* target = resolveTexture(Output, context);
	setupCommandOutput(context, &target, 1, ClearTarget, ClearZBuffer, colour);
}
