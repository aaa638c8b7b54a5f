// The base of every render command: its kind for the walk, its name and command word, and the
// gate (switches, "#IF " condition, "#LOOP " count) that decides whether and how often it runs.
#ifndef C_RY_RENDER_CMD_H_INCLUDED
#define C_RY_RENDER_CMD_H_INCLUDED

#include "RyCmdBlocks.h"
#include "SRyCmdGate.h"
#include "SRyRenderCmdContext.h"

#include <irrString.h>

struct SRyRenderCommand;

class CRyRenderCmd
{
public:
	virtual ~CRyRenderCmd() = default;
	CRyRenderCmd(const CRyRenderCmd&) = delete;
	CRyRenderCmd& operator=(const CRyRenderCmd&) = delete;

	//! Binds the command once; false (with the message naming the command) refuses the list.
	//! Kinds run the common part (initCommon) first.
	virtual bool init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command) = 0;
	//! Whether it runs now: the frame's switches and the condition against context.Scope.
	virtual bool isEnabled(const SRyRenderCmdContext& context) const;
	virtual void execute(SRyRenderCmdContext& context) = 0;

	E_RY_CMD_KIND Kind;
	irr::core::stringc Name;
	irr::core::stringc Command;
	SRyCmdGate Gate;
	irr::u32 LoopIndex = 0;
	irr::s32 RelatedBlock = -1;

protected:
	explicit CRyRenderCmd(E_RY_CMD_KIND kind) : Kind(kind) {}
	//! Name and word, "DisabledWhenBaking" and "DisabledWhenDisplay", then both directives.
	void initCommon(const SRyRenderCommand& command, SRyCmdConditionScope* scope);
};

//! The object of a command word, initialised; null when the word is unknown (logged), when it is
//! "Create Texture" (isTexture set: a texture description, not a failure) or when its init fails.
CRyRenderCmd* createRenderCmd(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command, bool& isTexture);

#endif
