// Steps the command kinds share: binding their first connection, selecting their output,
// passing their source through when switched off, and the flip-flop step between a source and
// an output of one set.
#ifndef RY_CMD_STEPS_H_INCLUDED
#define RY_CMD_STEPS_H_INCLUDED

#include "RyCmdConnection.h"
#include "SRyRenderCmdContext.h"

#include <SColor.h>

struct SRyRenderCommand;
struct SRyCommandConnect;

//! Binds the command's first input (or output) with slot 0; false, logged, when it has none
//! ("Missing input/output for command '%s' ") or when binding fails.
bool bindFirstConnection(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command, bool isOutput,
	SRyCmdConnection& out);

//! Logs "Missing output for command '%s' " for the command.
void logMissingOutput(const SRyRenderCommand& command);

//! Both are one flip-flop entry.
inline bool sharesFlipFlop(const SRyCmdConnection& a, const SRyCmdConnection& b)
{
	return a.FlipFlop >= 0 && a.FlipFlop == b.FlipFlop;
}

//! Selects the colour targets (count 0 or a null first one: the frame's target) with their depth
//! buffer, clearing only as asked.
void setupCommandOutput(SRyRenderCmdContext& context, irr::video::ITexture** textures, irr::u32 count,
	bool clearColour = false, bool clearDepth = false, irr::video::SColor colour = irr::video::SColor(0));

//! Resolves source, steps a set that output shares with it, then resolves output: the output
//! lands in the source's partner.
void resolveSourceAndOutput(SRyRenderCmdContext& context, const SRyCmdConnection& source,
	const SRyCmdConnection& output, irr::video::ITexture*& sourceTexture, irr::video::ITexture*& outputTexture);

//! A command switched off copies its source into its output; when both are one set, nothing
//! happens, so the set keeps pointing at the source.
void passThrough(SRyRenderCmdContext& context, const SRyCmdConnection& source, const SRyCmdConnection& output);

//! "UseStartEnd": 1 runs while start <= scene seconds < end, 2 only in the frame that crossed
//! start; other values always.
bool isInStartEnd(const SRyRenderCmdContext& context, irr::s32 mode, irr::f32 start, irr::f32 end);

//! Strict "<prefix><decimal>" with the number below limit; -1 otherwise ("s03" and "s3x" are not).
irr::s32 parseIndexedName(const char* name, const char* prefix, irr::u32 limit);

#endif
