// Fuzz target for render command lists: each input line, a command word, a tab and the
// command's name with its "#IF " and "#LOOP " directives, becomes a command description; the
// list is built (conditions compiled, blocks linked) and every command's gate is asked over
// frames before, at and after a few seconds. The commands themselves do not run: that needs a
// renderer.
#include "CmdListText.h"
#include "FuzzDevice.h"
#include "FuzzLogger.h"
#include "RyCmdList.h"
#include "SRyCmdConditionScope.h"
#include "SRyRendererCmdsDesc.h"

#include <irrlicht.h>

#include <cstdint>
#include <string>

using namespace irr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static CFuzzLogger logger;
	if (size > 1u << 16)
		return 0;
	const std::string text(reinterpret_cast<const char*>(data), size);
	const SRyRendererCmdsDesc desc = ryCmdListFromText(text);
	SFlipFlopList flipFlops;
	SRyCmdConditionScope scope;
	SRyCmdNodeList solid, renderable;
	SRyRenderCmdBindContext bind;
	bind.Driver = fuzzDevice()->getVideoDriver();
	bind.FlipFlops = &flipFlops;
	bind.Scope = &scope;
	bind.Nodes.Solid = &solid;
	bind.Nodes.Renderable = &renderable;
	SRyCmdList commands;
	if (!ryBuildRenderCommands(bind, desc, commands))
		return 0;
	u32 enabled = 0;
	for (u32 ms : { 0u, 2500u, 5000u })
	{
		SRyCmdFrameTimes times;
		times.PrevSceneTime = ms ? ms - 100 : 0;
		times.SceneTime = ms;
		times.FrameRate = 30.f;
		scope.setFrame(times, ms == 2500u);
		for (u32 i = 0; i < commands.size(); ++i)
			enabled += commands[i]->Gate.isEnabled(scope);
	}
	(void)enabled;
	ryDestroyRenderCommands(commands);
	return 0;
}
