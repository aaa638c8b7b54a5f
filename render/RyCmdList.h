// Building a command list once and walking it every frame.
#ifndef RY_CMD_LIST_H_INCLUDED
#define RY_CMD_LIST_H_INCLUDED

#include "CRyRenderCmd.h"

#include <irrArray.h>

struct SRyRendererCmdsDesc;

typedef irr::core::array<CRyRenderCmd*> SRyCmdList;

//! Where the walk reports the loop figures that shaders read ("LoopNum", "LoopIndex",
//! "BlockLoopNum", "BlockLoopIndex"); the renderer forwards them to its context.
class IRyCmdLoopVariables
{
public:
	virtual ~IRyCmdLoopVariables() = default;
	virtual void setLoopVariables(irr::u32 num, irr::u32 index) = 0;
	virtual void setBlockLoopVariables(irr::u32 num, irr::u32 index) = 0;
};

//! Makes and binds an object for every description but "Create Texture", marks the sets that
//! "Create Texture" descriptions keep from frame to frame, and links the blocks. On any refusal
//! (logged, naming the command) every object made is destroyed, commands is left empty and the
//! answer is false.
bool ryBuildRenderCommands(const SRyRenderCmdBindContext& bind, const SRyRendererCmdsDesc& desc, SRyCmdList& commands);

//! Destroys the objects and empties the list.
void ryDestroyRenderCommands(SRyCmdList& commands);

//! One frame's walk: each command runs LoopCount times in a row while its gate lets it, blocks
//! repeat their bodies, a disabled block is stepped over up to its EndBlock (its passes still
//! taken). Loop indices and both loop figures are reset first.
void ryWalkRenderCommands(SRyCmdList& commands, SRyRenderCmdContext& context, IRyCmdLoopVariables& loops);

#endif
