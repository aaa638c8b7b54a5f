// Gamma, DownSample, Glow, Depth of Field, Antialias and Post Processing: the advanced
// context's post objects run from a command list.
#include "CRyRenderCmdKinds.h"

#include "CRyPostAntialias.h"
#include "CRyPostChain.h"
#include "CRyPostDepthOfField.h"
#include "CRyPostEffect.h"
#include "CRyPostGlow.h"
#include "CRyRendererCtxAdv.h"
#include "IRyLastFrameInfo.h"
#include "IRyRenderServices.h"
#include "RyCmdSteps.h"
#include "RyLog.h"
#include "SRyAntialiasSettings.h"
#include "SRyRenderSettings.h"
#include "SRyRendererCmdsDesc.h"

using namespace irr;

namespace
{
// Returns context.Context as it is. Every kind here dereferences the result, so the context must
// be set.
CRyRendererCtxAdv* advanced(SRyRenderCmdContext& context)
{
	return context.Context;
}

bool glowOn(const SRyRenderSettings& settings)
{
	// Glow counts as on only when it is enabled and its intensity is non-zero; DownSample, Glow
	// and PostProc all use this test.
	return settings.GlowEnabled && settings.GlowIntensity != 0.f;
}

// Binds the connections whose names a kind keeps, in any order; others are bound and ignored.
struct SNamedInput
{
	const char* Name;
	SInput* Input;
	bool* Has;
};

bool bindNamedInputs(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command, SNamedInput* named,
	u32 count)
{
	// Every input is bound, so a bad connection refuses the command even when its name is not
	// kept. A kept name gets its table index as Slot, and a repeated name leaves the last
	// connection.
	for (u32 i = 0; i < command.Inputs.size(); ++i)
	{
		SInput input;
		if (!bindConnection(*bind.FlipFlops, bind.Driver, command.Name.c_str(), command.Inputs[i], false, input))
			return false;
		for (u32 j = 0; j < count; ++j)
		{
			if (command.Inputs[i].Name == named[j].Name)
			{
				input.Slot = j;
				*named[j].Input = input;
				*named[j].Has = true;
			}
		}
	}
	return true;
}

// The output of the kinds that need inputs first: without either, "Missing output".
bool bindOutputAfterInputs(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command, SOutput& output)
{
	// Both an input and an output are required, otherwise "Missing output" is logged.
	if (command.Inputs.empty() || command.Outputs.empty())
	{
		logMissingOutput(command);
		return false;
	}
	return bindFirstConnection(bind, command, true, output);
}

video::ITexture* resolveIf(const SInput& input, bool has, SRyRenderCmdContext& context)
{
	return has ? resolveTexture(input, context) : nullptr;
}

// Copies the result of a post object into the output (or the display) as pass-through does.
void copyInto(SRyRenderCmdContext& context, video::ITexture* result, video::ITexture* output)
{
	// Nothing happens when there is no result or the result already is the output. A null output
	// makes the back buffer the target.
	if (!result || result == output)
		return;
	// Clears to opaque black before drawing the result over it.
	context.Driver->setRenderTarget(output, 0, video::SColor(0xff000000), 1.f, 0);
	context.RenderServices->drawTexture(result);
}
}

bool CRyRenderCmd_Gamma::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	if (!bindFirstConnection(bind, command, false, Input) || !bindFirstConnection(bind, command, true, Output))
		return false;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
		if (command.Parameters[i].Name == "When")
			When = command.Parameters[i].Int;
	return true;
}

void CRyRenderCmd_Gamma::execute(SRyRenderCmdContext& context)
{
	CRyRendererCtxAdv* ctx = advanced(context);
	// When 0 always applies gamma. Otherwise, with gamma off, the input passes through.
	if (When != 0 && !ctx->getRenderSettings()->GammaEnabled)
	{
		passThrough(context, Input, Output);
		return;
	}
	video::ITexture* source;
	video::ITexture* target;
	resolveSourceAndOutput(context, Input, Output, source, target);
	ctx->getGamma().renderTo(context.Driver, target, source);
}

void CRyRenderCmd_DownSample::execute(SRyRenderCmdContext& context)
{
	CRyRendererCtxAdv* ctx = advanced(context);
	// With glow off, DownSample returns without pass-through, so the output keeps whatever it held
	// before.
	if (When != 0 && !glowOn(*ctx->getRenderSettings()))
		return;
	video::ITexture* source;
	video::ITexture* target;
	resolveSourceAndOutput(context, Input, Output, source, target);
	ctx->getDownSample().renderTo(context.Driver, target, source);
}

bool CRyRenderCmd_Glow::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	// Reuses Gamma's init for the input, the output and When, then reads its own two values.
	if (!CRyRenderCmd_Gamma::init(bind, command))
		return false;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
	{
		if (command.Parameters[i].Name == "Intensity")
			Intensity = command.Parameters[i].Float;
		else if (command.Parameters[i].Name == "Radius")
			Radius = command.Parameters[i].Float;
	}
	return true;
}

void CRyRenderCmd_Glow::execute(SRyRenderCmdContext& context)
{
	CRyRendererCtxAdv* ctx = advanced(context);
	const SRyRenderSettings& settings = *ctx->getRenderSettings();
	if (When != 0 && !glowOn(settings))
		return;
	video::ITexture* source;
	video::ITexture* target;
	resolveSourceAndOutput(context, Input, Output, source, target);
	// When 0 uses the command's own radius and intensity with no light streaks. Otherwise all
	// three come from the settings.
	if (When == 0)
		ctx->getGlow().render(context.Driver, target, source, Radius, Intensity, false);
	else
		ctx->getGlow().render(context.Driver, target, source, settings.GlowRadius, settings.GlowIntensity,
			settings.LightStreakEnabled);
}

bool CRyRenderCmd_DepthOfField::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	SNamedInput named[] = { { "Source", &Source, &HasSource }, { "Depth", &Depth, &HasDepth },
		{ "Work", &Work, &HasWork } };
	return bindNamedInputs(bind, command, named, 3) && bindOutputAfterInputs(bind, command, Output);
}

void CRyRenderCmd_DepthOfField::execute(SRyRenderCmdContext& context)
{
	CRyRendererCtxAdv* ctx = advanced(context);
	const SRyRenderSettings& settings = *ctx->getRenderSettings();
	// With no Source bound nothing is written, not even a pass-through.
	if (!HasSource)
		return;
	if (!settings.DofEnabled)
	{
		passThrough(context, Source, Output);
		return;
	}
	video::ITexture* source;
	video::ITexture* target;
	resolveSourceAndOutput(context, Source, Output, source, target);
	video::ITexture* depth = resolveIf(Depth, HasDepth, context);
	video::ITexture* work = resolveIf(Work, HasWork, context);
	// Any non-zero DofArtist selects the artist mode with its radius scale.
	if (settings.DofArtist != 0.f)
		ctx->getDepthOfField().renderArtist(context.Driver, target, source, depth, work, settings.DofRadiusScale);
	else
		ctx->getDepthOfField().renderPhysical(context.Driver, target, source, depth, work);
}

bool CRyRenderCmd_Antialias::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	SNamedInput named[] = { { "Source", &Source, &HasSource }, { "Work", &Work, &HasWork },
		{ "History", &History, &HasHistory }, { "Velocity", &Velocity, &HasVelocity } };
	if (!bindNamedInputs(bind, command, named, 4) || !bindOutputAfterInputs(bind, command, Output))
		return false;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
	{
		if (command.Parameters[i].Name == "When")
			When = command.Parameters[i].Int;
		else if (command.Parameters[i].Name == "SourceColorSpace")
			SourceColorSpace = command.Parameters[i].Int;
	}
	return true;
}

void CRyRenderCmd_Antialias::execute(SRyRenderCmdContext& context)
{
	CRyRendererCtxAdv* ctx = advanced(context);
	const SRyRenderSettings& settings = *ctx->getRenderSettings();
	if (!HasSource)
		return;
	// With the antialias option off there is no object, and the command passes through.
	CRyPostAntialias* antialias = ctx->getAntialiasOption() ? &ctx->getAntialias() : nullptr;
	// For example, When 2 with AntialiasLocation 1 passes through, and When 3 always passes
	// through.
	const bool runs = antialias && antialias->isActive()
		&& (When == 0 || ((When == 1 || When == 2) && When == settings.AntialiasLocation));
	if (!runs)
	{
		passThrough(context, Source, Output);
		return;
	}
	const bool gammaFirst = SourceColorSpace == 1 ? true : SourceColorSpace == 2 ? settings.GammaEnabled : false;
	video::ITexture* work = resolveIf(Work, HasWork, context);
	video::ITexture* history = resolveIf(History, HasHistory, context);
	video::ITexture* velocity = resolveIf(Velocity, HasVelocity, context);
	video::ITexture* source = resolveTexture(Source, context);
	// When source and output share a set, the set is stepped before the output resolves, so the
	// output is the partner of the source.
	const bool stepped = sharesFlipFlop(Source, Output);
	if (stepped)
		advanceFlipFlop(*context.FlipFlops, Output.FlipFlop);
	video::ITexture* output = resolveTexture(Output, context);
	video::ITexture* target = output;
	// For the display, the render target becomes the partner of the source's set. If the source is
	// not a flip-flop, an error is logged and the target stays the resolved output.
	if (Output.IsDisplay)
	{
		if (Source.FlipFlop >= 0)
		{
			advanceFlipFlop(*context.FlipFlops, Source.FlipFlop);
			target = resolveTexture(Source, context);
		}
		else
			ryLog(RY_LOG_ERROR,
				"CRyRenderCmd_Antialias command '%s' : Failed. Use flipflop texture([]) as input when output is Display",
				Name.c_str());
	}
	// A history the frame before did not write is stale or undefined: the blend then takes the
	// current frame alone, as after a camera cut.
	const u32 frameCount = context.LastFrameInfo ? context.LastFrameInfo->getRenderCount() : 0;
	// frameCount is 0 when there is no last-frame info.
	const bool transition = context.CameraTransition || !HistoryFrame.follows(frameCount);
	video::ITexture* result = antialias->render(context.Driver, context.DriverExt, context.RenderServices, target, source,
		work, history, velocity, Output.IsDisplay, gammaFirst, transition);
	// The history frame is recorded only when a history texture is bound and the object reports
	// writing it.
	if (history && antialias->writesHistory())
		HistoryFrame.written(frameCount);
	// When the result is the source itself, the output must still hold it. A shared set is stepped
	// again instead of drawing; otherwise the source is copied into the output.
	if (result == source && !Output.IsDisplay)
	{
		if (stepped)
			advanceFlipFlop(*context.FlipFlops, Output.FlipFlop);
		else
			copyInto(context, source, output);
	}
}

bool CRyRenderCmd_PostProc::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	SNamedInput named[] = { { "Source", &Source, &HasSource }, { "Work", &Work, &HasWork } };
	if (!bindNamedInputs(bind, command, named, 2) || !bindOutputAfterInputs(bind, command, Output))
		return false;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
	{
		// An empty "Render" string is ignored and keeps any earlier hook.
		if (command.Parameters[i].Name == "Render" && !command.Parameters[i].String.empty())
		{
			Hook = command.Parameters[i].String;
			UseHook = true;
		}
		else if (command.Parameters[i].Name == "View")
			View = command.Parameters[i].Int;
	}
	return true;
}

void CRyRenderCmd_PostProc::execute(SRyRenderCmdContext& context)
{
	CRyRendererCtxAdv* ctx = advanced(context);
	if (!HasSource)
		return;
	const bool glowDone = glowOn(*ctx->getRenderSettings());
	video::ITexture* work = resolveIf(Work, HasWork, context);
	video::ITexture* source = resolveTexture(Source, context);
	bool separateTarget = true;
	// With a shared set, the set steps before the output resolves, and the chain is told that
	// target and source are not separate.
	const bool shared = sharesFlipFlop(Source, Output);
	if (shared)
	{
		advanceFlipFlop(*context.FlipFlops, Output.FlipFlop);
		separateTarget = false;
	}
	video::ITexture* output = resolveTexture(Output, context);
	video::ITexture* target = output;
	// Without a work texture, a display output draws into the partner of the source's set. A
	// source outside any set only gets a log.
	if (Output.IsDisplay && !HasWork)
	{
		if (Source.FlipFlop >= 0)
		{
			advanceFlipFlop(*context.FlipFlops, Source.FlipFlop);
			target = resolveTexture(Source, context);
		}
		else
			ryLog(RY_LOG_ERROR,
				"CRyRenderCmd_PostProc command '%s' : Failed. when output is Display, need to use flipflop texture([]) as "
				"source or set a Work",
				Name.c_str());
	}
	// Only logged; the chain still runs.
	if (output == source && !HasWork)
		ryLog(RY_LOG_ERROR, "CRyRenderCmd_PostProc command '%s' : Failed. when source=target need to use a work texture",
			Name.c_str());
	setupCommandView(context.Driver, context.SceneManager, View, nullptr, SavedView);
	video::ITexture* result = ctx->getPostChain().render(context.Driver, context.RenderServices, target, source, work,
		UseHook ? Hook.c_str() : nullptr, separateTarget, glowDone);
	// A result other than the output is moved into it: a shared set steps again, and otherwise the
	// result is drawn into the output.
	if (result != output)
	{
		if (shared)
			advanceFlipFlop(*context.FlipFlops, Output.FlipFlop);
		else
			copyInto(context, result, output);
	}
	restoreCommandView(context.Driver, SavedView);
}
