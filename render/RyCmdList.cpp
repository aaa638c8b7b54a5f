/*
 * Builds command objects from the descriptions, links block pairs through RelatedBlock, and walks
 * the list once per frame. The walk is an index loop, not recursion. A command repeats in place
 * until LoopIndex reaches LoopCount; an EndBlock jumps back to its BeginBlock until that block's
 * passes are done. skipDepth holds the depth of the disabled block being stepped over. The list
 * owns its objects.
 */
#include "RyCmdList.h"

#include "RyCmdTextures.h"
#include "SRyRendererCmdsDesc.h"

using namespace irr;

void ryDestroyRenderCommands(SRyCmdList& commands)
{
	for (u32 i = 0; i < commands.size(); ++i)
		delete commands[i];
	commands.clear();
}

bool ryBuildRenderCommands(const SRyRenderCmdBindContext& bind, const SRyRendererCmdsDesc& desc, SRyCmdList& commands)
{
	ryDestroyRenderCommands(commands);
	for (u32 i = 0; i < desc.Commands.size(); ++i)
	{
		bool isTexture = false;
		// A null command with isTexture set comes from a "Create Texture" description, which makes
		// no object and is not a failure.
		CRyRenderCmd* command = createRenderCmd(bind, desc.Commands[i], isTexture);
		if (command)
			commands.push_back(command);
		else if (!isTexture)
		{
			ryDestroyRenderCommands(commands);
			return false;
		}
	}
	for (u32 i = 0; i < desc.Commands.size(); ++i)
		if (desc.Commands[i].Command == "Create Texture")
			applyDoNotReset(*bind.FlipFlops, desc.Commands[i]);

	core::array<SRyCmdBlockLink> links;
	links.reallocate(commands.size());
	for (u32 i = 0; i < commands.size(); ++i)
	{
		SRyCmdBlockLink link;
		link.Kind = commands[i]->Kind;
		link.LoopCount = commands[i]->Gate.LoopCount;
		// The name pointer stays valid only while the commands live.
		link.Name = commands[i]->Name.c_str();
		links.push_back(link);
	}
	if (!linkCommandBlocks(links))
	{
		ryDestroyRenderCommands(commands);
		return false;
	}
	for (u32 i = 0; i < commands.size(); ++i)
		commands[i]->RelatedBlock = links[i].RelatedBlock;
	return true;
}

void ryWalkRenderCommands(SRyCmdList& commands, SRyRenderCmdContext& context, IRyCmdLoopVariables& loops)
{
	for (u32 i = 0; i < commands.size(); ++i)
		commands[i]->LoopIndex = 0;
	loops.setLoopVariables(1, 0);
	loops.setBlockLoopVariables(1, 0);

	s32 depth = 0;
	s32 skipDepth = -1; // none
	u32 index = 0;
	while (index < commands.size())
	{
		CRyRenderCmd* command = commands[index];
		const bool skipping = skipDepth >= 0;
		if (command->Kind == ERCK_BEGIN_BLOCK)
		{
			++depth;
			// Only the outermost disabled block sets skipDepth; nested blocks inside it leave it
			// alone.
			if (!skipping && !command->isEnabled(context))
				skipDepth = depth;
			if (command->Gate.LoopCount > 1)
				loops.setBlockLoopVariables(command->Gate.LoopCount, command->LoopIndex);
			++index;
			continue;
		}
		if (command->Kind == ERCK_END_BLOCK)
		{
			if (skipDepth == depth)
				skipDepth = -1;
			--depth;
			// Linking guarantees an EndBlock its BeginBlock.
			CRyRenderCmd* begin = commands[command->RelatedBlock];
			// Example: with LoopCount 3 the body runs for LoopIndex 0, 1 and 2. Jumping back
			// re-enters the BeginBlock, which raises depth again to match this decrement.
			if (begin->LoopIndex + 1 < begin->Gate.LoopCount)
			{
				++begin->LoopIndex;
				index = static_cast<u32>(command->RelatedBlock);
				continue;
			}
			begin->LoopIndex = 0;
			if (begin->Gate.LoopCount > 1)
			{
				// On leaving a looped block, the enclosing block's figures are restored.
				if (begin->RelatedBlock >= 0)
				{
					const CRyRenderCmd* outer = commands[begin->RelatedBlock];
					loops.setBlockLoopVariables(outer->Gate.LoopCount, outer->LoopIndex);
				}
				else
					loops.setBlockLoopVariables(1, 0);
			}
			++index;
			continue;
		}
		if (!skipping && command->isEnabled(context))
		{
			loops.setLoopVariables(command->Gate.LoopCount, command->LoopIndex);
			command->execute(context);
		}
		// Disabled or skipped commands still step LoopIndex, so each takes LoopCount turns of the
		// loop.
		if (command->LoopIndex + 1 < command->Gate.LoopCount)
			++command->LoopIndex;
		else
		{
			command->LoopIndex = 0;
			++index;
		}
	}
}
