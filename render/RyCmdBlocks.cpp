/*
 * Links the blocks with a stack of open BeginBlock indices: each BeginBlock records the nearest
 * open looping block and is then pushed, and each EndBlock pops its partner.
 */
#include "RyCmdBlocks.h"
#include "RyLog.h"

using namespace irr;

bool linkCommandBlocks(core::array<SRyCmdBlockLink>& commands)
{
	core::array<s32> open;
	for (u32 i = 0; i < commands.size(); ++i)
	{
		SRyCmdBlockLink& command = commands[i];
		if (command.Kind == ERCK_BEGIN_BLOCK)
		{
			command.RelatedBlock = -1;
			// For example, Begin(loop 3) at 0, Begin(loop 1) at 1 and Begin at 2 get related -1, 0
			// and 0, because the scan skips index 1.
			for (s32 j = static_cast<s32>(open.size()) - 1; j >= 0; --j)
			{
				if (commands[open[j]].LoopCount > 1)
				{
					command.RelatedBlock = open[j];
					break;
				}
			}
			open.push_back(static_cast<s32>(i));
		}
		else if (command.Kind == ERCK_END_BLOCK)
		{
			if (open.empty())
			{
				ryLog(RY_LOG_ERROR, "CRyRendererCmds command '%s' ends no open block", command.Name ? command.Name : "");
				return false;
			}
			command.RelatedBlock = open.getLast();
			open.erase(open.size() - 1);
		}
	}
	return true;
}
