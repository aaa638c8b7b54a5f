// Blocks, Copy, Shader and Render Objects.
#include "CRyRenderCmdKinds.h"

#include "IRyEffect.h"
#include "IRyRenderServices.h"
#include "IRyVideoDriverExt.h"
#include "RyCmdSteps.h"
#include "RyLog.h"
#include "SRyRendererCmdsDesc.h"

#include <ILightSceneNode.h>
#include <cstring>

using namespace irr;

namespace
{
//! Binds the command's inputs ("s0", "s1", ...) or outputs ("Color0", ...) to their slots; false,
//! logged, when a name is none of them or a connection cannot be bound.
bool bindSlots(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command, bool outputs, u32 limit,
	core::array<SRyCmdConnection>& slots)
{
	// Each connection's slot comes from the numeric suffix of its name, with limit passed as the
	// bound, so execute can index its fixed arrays by Slot.
	const core::array<SRyCommandConnect>& connects = outputs ? command.Outputs : command.Inputs;
	for (u32 i = 0; i < connects.size(); ++i)
	{
		const s32 slot = parseIndexedName(connects[i].Name.c_str(), outputs ? "Color" : "s", limit);
		if (slot < 0)
		{
			ryLog(RY_LOG_ERROR, "Invalid name of %s '%s' of command '%s' ", outputs ? "output" : "input",
				connects[i].Name.c_str(), command.Name.c_str());
			// The first bad name ends binding. Connections already pushed stay in slots, but the
			// init fails and createRenderCmd deletes the command.
			return false;
		}
		SRyCmdConnection connection;
		if (!bindConnection(*bind.FlipFlops, bind.Driver, command.Name.c_str(), connects[i], outputs, connection))
			return false;
		connection.Slot = u32(slot);
		slots.push_back(connection);
	}
	return true;
}
} // namespace

// Block commands need only the common part and never fail to bind.
bool CRyRenderCmd_BeginBlock::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	return true;
}

bool CRyRenderCmd_EndBlock::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	return true;
}

bool CRyRenderCmd_Copy::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	// Either bind failing refuses the Copy command.
	if (!bindFirstConnection(bind, command, false, Input) || !bindFirstConnection(bind, command, true, Output))
		return false;
	return true;
}

void CRyRenderCmd_Copy::execute(SRyRenderCmdContext& context)
{
	video::ITexture* source;
	video::ITexture* destination;
	resolveSourceAndOutput(context, Input, Output, source, destination);
	// The display check comes after resolving, so a Copy to the display logs on every run and
	// copies nothing.
	if (Output.IsDisplay)
	{
		ryLog(RY_LOG_ERROR, "Error: Copy Node '%s' does not support output to Screen Display", Name.c_str());
		return;
	}
	// Without the driver extension and its copy feature, the destination is left untouched and an
	// error is logged on each run.
	if (context.DriverExt && context.DriverExt->supportsFeature(ERDF_COPY_TEXTURE))
		context.DriverExt->copyTexture(source, destination);
	else
		ryLog(RY_LOG_ERROR, "Error: Copy Node '%s' needs irrlicht extension", Name.c_str());
}

CRyRenderCmd_Shader::~CRyRenderCmd_Shader()
{
	if (Effect)
		Effect->drop();
}

bool CRyRenderCmd_Shader::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	if (!bindSlots(bind, command, false, MaxInputs, Inputs))
		return false;
	if (!bindSlots(bind, command, true, MaxOutputs, Outputs))
		return false;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
	{
		const SRyCommandParameter& parameter = command.Parameters[i];
		if (parameter.Name == "Shader")
		{
			// The new effect is grabbed before the old one is dropped, so a repeated "Shader"
			// naming the same effect is never freed in between. The last "Shader" wins, and a null
			// one clears it.
			if (parameter.Effect)
				parameter.Effect->grab();
			if (Effect)
				Effect->drop();
			Effect = parameter.Effect;
		}
		else if (parameter.Name == "UseStartEnd")
			UseStartEnd = parameter.Int;
		else if (parameter.Name == "StartTime")
			StartTime = parameter.Float;
		else if (parameter.Name == "EndTime")
			EndTime = parameter.Float;
		else if (parameter.Name == "View")
			View = parameter.Int;
	}
	return true;
}

void CRyRenderCmd_Shader::execute(SRyRenderCmdContext& context)
{
	// Outside the start/end window, or with no effect, nothing is drawn and no flip-flop set
	// steps.
	if (!isInStartEnd(context, UseStartEnd, StartTime, EndTime) || !Effect)
		return;
	// The arrays are cleared on each run, so unconnected slots reach the draw as null. inputCount
	// is the highest used slot plus one: inputs on s0 and s3 give 4, with slots 1 and 2 null.
	memset(InputTextures, 0, sizeof(InputTextures));
	u32 inputCount = 0;
	for (u32 i = 0; i < Inputs.size(); ++i)
	{
		InputTextures[Inputs[i].Slot] = resolveTexture(Inputs[i], context);
		if (Inputs[i].Slot + 1 > inputCount)
			inputCount = Inputs[i].Slot + 1;
	}
	memset(OutputTextures, 0, sizeof(OutputTextures));
	u32 outputCount = 0;
	// Each set that is both read and written steps once, so every output of it lands in the
	// partner of what the inputs read (two outputs on one set would otherwise step it twice).
	s32 advanced[MaxOutputs];
	u32 advancedCount = 0;
	for (u32 i = 0; i < Outputs.size(); ++i)
	{
		const SOutput& output = Outputs[i];
		// Only an output on a flip-flop set can step it. The set steps only when some input reads
		// the same set, and at most once per run.
		if (output.FlipFlop >= 0)
		{
			bool read = false;
			for (u32 j = 0; j < Inputs.size() && !read; ++j)
				read = sharesFlipFlop(Inputs[j], output);
			bool done = false;
			for (u32 j = 0; j < advancedCount && !done; ++j)
				done = advanced[j] == output.FlipFlop;
			// The count check keeps the local advanced array within MaxOutputs entries.
			if (read && !done && advancedCount < MaxOutputs)
			{
				advanceFlipFlop(*context.FlipFlops, output.FlipFlop);
				advanced[advancedCount++] = output.FlipFlop;
			}
		}
		// The output is resolved after any step, so it names the partner of the texture the inputs
		// resolved to before the step.
		OutputTextures[output.Slot] = resolveTexture(output, context);
		if (output.Slot + 1 > outputCount)
			outputCount = output.Slot + 1;
	}
	// Targets are set before the view, and the view is restored after the draw, so the draw sees
	// both.
	setupCommandOutput(context, OutputTextures, outputCount);
	setupCommandView(context.Driver, context.SceneManager, View, nullptr, SavedView);
	context.RenderServices->renderScreenQuadTextures(Effect, 0, 0, InputTextures, inputCount);
	restoreCommandView(context.Driver, SavedView);
}

namespace
{
// The depth comparisons of "ZBuffer" 1 to 8, in order; other values compare always.
video::E_COMPARISON_FUNC depthComparison(s32 code)
{
	// The ZBuffer code is an index plus one: 2 gives table[1], less-or-equal. 0 or 9 compare
	// always, though init skips a code of 0 entirely.
	static const video::E_COMPARISON_FUNC table[] = { video::ECFN_NEVER, video::ECFN_LESSEQUAL, video::ECFN_EQUAL,
		video::ECFN_LESS, video::ECFN_NOTEQUAL, video::ECFN_GREATEREQUAL, video::ECFN_GREATER, video::ECFN_ALWAYS };
	return code >= 1 && code <= 8 ? table[code - 1] : video::ECFN_ALWAYS;
}

SRyCmdNodeList* nodeList(const SRyCmdNodeLists& lists, s32 code)
{
	// Codes 0 to 4 pick a list; any other code gives null.
	switch (code)
	{
	case 0: return lists.Renderable;
	case 1: return lists.Solid;
	case 2: return lists.Transparent;
	case 3: return lists.TransparentEffect;
	case 4: return lists.ShadowCasters;
	default: return nullptr;
	}
}
}

CRyRenderCmd_RenderObjects::~CRyRenderCmd_RenderObjects()
{
	ryKeepCommandViewNode(ViewNode, nullptr);
}

bool CRyRenderCmd_RenderObjects::init(const SRyRenderCmdBindContext& bind, const SRyRenderCommand& command)
{
	initCommon(command, bind.Scope);
	if (!bindSlots(bind, command, true, MaxOutputs, Outputs))
		return false;
	video::SMaterial& material = OverrideMaterial.Material;
	for (u32 i = 0; i < command.Parameters.size(); ++i)
	{
		const SRyCommandParameter& parameter = command.Parameters[i];
		const core::stringc& name = parameter.Name;
		if (name == "RenderList")
		{
			// An unknown code keeps any list set earlier. If no list is ever set, init fails at
			// the end.
			if (SRyCmdNodeList* list = nodeList(bind.Nodes, parameter.Int))
				NodeList = list;
		}
		else if (name == "RenderPass")
		{
			// Other RenderPass values keep the previous pass, which is solid by default.
			if (parameter.Int == 0)
				RenderPass = scene::ESNRP_SOLID;
			else if (parameter.Int == 1)
				RenderPass = scene::ESNRP_TRANSPARENT;
			else if (parameter.Int == 2)
				RenderPass = scene::ESNRP_TRANSPARENT_EFFECT;
		}
		else if (name == "Technique")
		{
			// "Default" in any case means no technique. The string is then cleared, and execute
			// passes null.
			UseTechnique = !parameter.String.equals_ignore_case("Default");
			Technique = UseTechnique ? parameter.String : core::stringc();
		}
		else if (name == "ZBuffer" && parameter.Int != 0)
		{
			// A depth or culling parameter of 0 is ignored. A non-zero value sets the field and
			// adds its flag, so only the switches named here override. For the three on/off
			// switches, 1 turns the feature on and any other non-zero value turns it off; for
			// example, ZWrite 2 disables depth writes.
			material.ZBuffer = depthComparison(parameter.Int);
			OverrideMaterial.EnableFlags |= video::EMF_ZBUFFER;
			OverrideMaterial.Enabled = true;
		}
		else if (name == "ZWrite" && parameter.Int != 0)
		{
			material.ZWriteEnable = parameter.Int == 1;
			OverrideMaterial.EnableFlags |= video::EMF_ZWRITE_ENABLE;
			OverrideMaterial.Enabled = true;
		}
		else if (name == "BackFaceCulling" && parameter.Int != 0)
		{
			material.BackfaceCulling = parameter.Int == 1;
			OverrideMaterial.EnableFlags |= video::EMF_BACK_FACE_CULLING;
			OverrideMaterial.Enabled = true;
		}
		else if (name == "FrontFaceCulling" && parameter.Int != 0)
		{
			material.FrontfaceCulling = parameter.Int == 1;
			OverrideMaterial.EnableFlags |= video::EMF_FRONT_FACE_CULLING;
			OverrideMaterial.Enabled = true;
		}
		else if (name == "HideSet")
			HideSet = parameter.Int;
		else if (name == "ShowSet")
			ShowSet = parameter.Int;
		else if (name == "SeparateAlpha")
			SeparateAlpha = parameter.Int;
		else if (name == "View")
			View = parameter.Int;
		else if (name == "ViewNode")
			ryKeepCommandViewNode(ViewNode, parameter.Light);
		else if (name == "UseStartEnd")
			UseStartEnd = parameter.Int;
		else if (name == "StartTime")
			StartTime = parameter.Float;
		else if (name == "EndTime")
			EndTime = parameter.Float;
	}
	// "RenderList" is required; without a valid one the command is refused.
	if (!NodeList)
	{
		ryLog(RY_LOG_ERROR, "Missing node list of command '%s' ", command.Name.c_str());
		return false;
	}
	return true;
}

void CRyRenderCmd_RenderObjects::execute(SRyRenderCmdContext& context)
{
	if (!isInStartEnd(context, UseStartEnd, StartTime, EndTime))
		return;
	memset(OutputTextures, 0, sizeof(OutputTextures));
	u32 outputCount = 0;
	for (u32 i = 0; i < Outputs.size(); ++i)
	{
		// Unlike Shader, this command never steps a flip-flop set; each output resolves to the
		// set's current texture.
		OutputTextures[Outputs[i].Slot] = resolveTexture(Outputs[i], context);
		if (Outputs[i].Slot + 1 > outputCount)
			outputCount = Outputs[i].Slot + 1;
	}
	setupCommandOutput(context, OutputTextures, outputCount);
	setupCommandView(context.Driver, context.SceneManager, View, ryCommandViewNodeInScene(ViewNode, Name.c_str()),
		SavedView);
	// The override goes to the driver with only the switches this command sets (the render
	// services would take every field of a plain material); they switch it off after the draw.
	if (OverrideMaterial.Enabled)
	{
		video::SOverrideMaterial& driverOverride = context.Driver->getOverrideMaterial();
		driverOverride.Material = OverrideMaterial.Material;
		driverOverride.EnableFlags = OverrideMaterial.EnableFlags;
		// All pass bits are set, so the override applies to every pass the services draw.
		driverOverride.EnablePasses = u16(~0u);
		driverOverride.Enabled = true;
	}
	context.RenderServices->renderNodes(*NodeList, RenderPass, UseTechnique ? Technique.c_str() : nullptr, nullptr,
		u32(HideSet), u32(ShowSet), u32(SeparateAlpha), nullptr);
	if (OverrideMaterial.Enabled)
	{
		// The services leave it on when they draw nothing (an empty list, an unknown technique).
		video::SOverrideMaterial& driverOverride = context.Driver->getOverrideMaterial();
		driverOverride.EnableFlags = 0;
		driverOverride.EnablePasses = 0;
		driverOverride.Enabled = false;
	}
	// The view is restored only after the override is switched off, mirroring the order of setup.
	restoreCommandView(context.Driver, SavedView);
}
