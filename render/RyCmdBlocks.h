// How a command list's BeginBlock and EndBlock commands find each other.
#ifndef RY_CMD_BLOCKS_H_INCLUDED
#define RY_CMD_BLOCKS_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>

enum E_RY_CMD_KIND
{
	ERCK_COMMAND = 0,
	ERCK_BEGIN_BLOCK = 1,
	ERCK_END_BLOCK = 2
};

//! The part of a command that block linking reads and writes.
struct SRyCmdBlockLink
{
	E_RY_CMD_KIND Kind = ERCK_COMMAND;
	irr::u32 LoopCount = 1;
	//! Set here: for a BeginBlock, the innermost enclosing BeginBlock that loops (LoopCount above
	//! 1), whose loop figures return once this block is done; for an EndBlock, its BeginBlock.
	//! -1 when there is none.
	irr::s32 RelatedBlock = -1;
	//! For the message; not owned.
	const char* Name = "";
};

//! Links the blocks in one pass, in list order. A BeginBlock left open is allowed (when its
//! condition fails, the rest of the list is skipped). An EndBlock with no open BeginBlock would
//! leave the walk without a block to return to: the list is refused, with a message naming it.
bool linkCommandBlocks(irr::core::array<SRyCmdBlockLink>& commands);

#endif
