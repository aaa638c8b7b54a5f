/*
 * Fills the part shared by every render command and builds a command object from its command word.
 * The object's init runs before it is handed out, and a failed init deletes it, so callers only
 * ever receive bound commands.
 */
#include "CRyRenderCmd.h"

#include "CRyRenderCmdKinds.h"
#include "RyLog.h"
#include "SRyRendererCmdsDesc.h"

using namespace irr;

void CRyRenderCmd::initCommon(const SRyRenderCommand& command, SRyCmdConditionScope* scope)
{
	Name = command.Name;
	Command = command.Command;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
	{
		const SRyCommandParameter& parameter = command.Parameters[i];
		// A later parameter of the same name overwrites an earlier one. Any non-zero Int turns the
		// switch on.
		if (parameter.Name == "DisabledWhenBaking")
			Gate.DisabledWhenBaking = parameter.Int != 0;
		else if (parameter.Name == "DisabledWhenDisplay")
			Gate.DisabledWhenDisplay = parameter.Int != 0;
	}
	// The directives come from the name string, read after the switches and checked against the
	// scope passed in.
	Gate.setFromName(command.Name.c_str(), scope);
}

bool CRyRenderCmd::isEnabled(const SRyRenderCmdContext& context) const
{
	// context.Scope is dereferenced, so every context that asks a command must carry a scope.
	return Gate.isEnabled(*context.Scope);
}

namespace
{
CRyRenderCmd* makeCommand(const core::stringc& word)
{
	// Words match exactly and with case; "Render Objects" includes its space.
	if (word == "BeginBlock")
		return new CRyRenderCmd_BeginBlock();
	if (word == "EndBlock")
		return new CRyRenderCmd_EndBlock();
	if (word == "Clear")
		return new CRyRenderCmd_Clear();
	if (word == "Copy")
		return new CRyRenderCmd_Copy();
	if (word == "Shader")
		return new CRyRenderCmd_Shader();
	if (word == "Render Objects")
		return new CRyRenderCmd_RenderObjects();
	return nullptr;
}
}

CRyRenderCmd* createRenderCmd(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command, bool& isTexture)
{
	isTexture = false;
	CRyRenderCmd* made = makeCommand(command.Command);
	if (!made)
	{
		// "Create Texture" has no command object; it is reported through isTexture and is not
		// logged.
		if (command.Command == "Create Texture")
			isTexture = true;
		else
			ryLog(RY_LOG_ERROR, "CRyRendererCmds command '%s' is not supported", command.Command.c_str());
		return nullptr;
	}
	if (!made->init(bind, command))
	{
		delete made;
		return nullptr;
	}
	return made;
}
