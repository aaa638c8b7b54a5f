/*
 * Helpers shared by command implementations. They bind a command's first input or output, pick the
 * depth target and set render targets, resolve a source and output pair that may share a
 * flip-flop, copy a source into an output, test start and end times, and read a numbered name.
 * Binding helpers run at build time; the rest run each frame and use the context's Scope,
 * RenderServices and Driver without null checks.
 */
#include "RyCmdSteps.h"

#include "IRyRenderServices.h"
#include "RyCmdTimeCrossed.h"
#include "RyLog.h"
#include "SRyCmdConditionScope.h"
#include "SRyRendererCmdsDesc.h"

#include <IVideoDriver.h>

#include <cstring>

using namespace irr;

bool bindFirstConnection(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command, bool isOutput,
	SRyCmdConnection& out)
{
	const core::array<SRyCommandConnect>& connects = isOutput ? command.Outputs : command.Inputs;
	if (connects.empty())
	{
		ryLog(RY_LOG_ERROR, "Missing %s for command '%s' ", isOutput ? "output" : "input", command.Name.c_str());
		return false;
	}
	out.Slot = 0;
	// Only the first connection is bound, always at slot 0.
	return bindConnection(*bind.FlipFlops, bind.Driver, command.Name.c_str(), connects[0], isOutput, out);
}

void logMissingOutput(const SRyRenderCommand& command)
{
	ryLog(RY_LOG_ERROR, "Missing output for command '%s' ", command.Name.c_str());
}

void setupCommandOutput(SRyRenderCmdContext& context, video::ITexture** textures, u32 count, bool clearColour,
	bool clearDepth, video::SColor colour)
{
	video::ITexture* depth = findDepthTarget(context.Driver, context.RenderServices, textures, count);
	context.RenderServices->setRenderTargets(textures, count, depth, clearColour, clearDepth, colour);
}

void resolveSourceAndOutput(SRyRenderCmdContext& context, const SRyCmdConnection& source,
	const SRyCmdConnection& output, video::ITexture*& sourceTexture, video::ITexture*& outputTexture)
{
	// The source is resolved before the advance, so with a shared set it reads the current texture
	// and the output the next one. Example: Count 2, Current 0 gives source 0 and output 1.
	sourceTexture = resolveTexture(source, context);
	if (sharesFlipFlop(source, output))
		advanceFlipFlop(*context.FlipFlops, output.FlipFlop);
	outputTexture = resolveTexture(output, context);
}

void passThrough(SRyRenderCmdContext& context, const SRyCmdConnection& source, const SRyCmdConnection& output)
{
	if (sharesFlipFlop(source, output))
		return;
	video::ITexture* sourceTexture = resolveTexture(source, context);
	video::ITexture* outputTexture = resolveTexture(output, context);
	if (!sourceTexture || sourceTexture == outputTexture)
		return;
	// The output is cleared to opaque black with depth 1 before the draw.
	context.Driver->setRenderTarget(outputTexture, 0, video::SColor(0xff000000), 1.f, 0);
	context.RenderServices->drawTexture(sourceTexture);
}

bool isInStartEnd(const SRyRenderCmdContext& context, s32 mode, f32 start, f32 end)
{
	const SRyCmdFrameTimes& times = context.Scope->Times;
	if (mode == 1)
	{
		// SceneTime is divided by 1000 to give seconds; the window includes start and excludes
		// end, so 2500 gives 2.5, inside [2, 3). Modes other than 1 and 2 always pass.
		const f32 seconds = static_cast<f32>(times.SceneTime / 1000.0);
		return start <= seconds && seconds < end;
	}
	if (mode == 2)
		return isSceneTimeCrossed(times, start);
	return true;
}

s32 parseIndexedName(const char* name, const char* prefix, u32 limit)
{
	const size_t prefixLength = strlen(prefix);
	// prefix must be non-null; name is checked only afterwards.
	if (!name || strncmp(name, prefix, prefixLength) != 0)
		return -1;
	const char* digits = name + prefixLength;
	const size_t length = strlen(digits);
	// One or two digits with no leading zero, and below limit: with limit 8, "7" gives 7 while
	// "07" and "12" give -1.
	if (length == 0 || length > 2 || (length > 1 && digits[0] == '0'))
		return -1;
	u32 value = 0;
	for (size_t i = 0; i < length; ++i)
	{
		if (digits[i] < '0' || digits[i] > '9')
			return -1;
		value = value * 10 + u32(digits[i] - '0');
	}
	return value < limit ? s32(value) : -1;
}
