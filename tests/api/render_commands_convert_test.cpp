// A scene's render-command records turned into the renderer's description, without an engine:
// every effect and light parameter names an ID that does not exist.
#include "RyLog.h"
#include "RyRendererApi.h"
#include "RySceneDesc.h"
#include "SRyRendererCmdsDesc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Starts from a zeroed record so only name and kind are set and every field of the other kinds
// stays zero.
SRySceneCommandParam param(const char* name, s32 kind)
{
	SRySceneCommandParam p = {};
	p.name = name;
	p.kind = kind;
	return p;
}

// Error boxes are off and the level is WARN so the converter's missing-effect and missing-light
// warnings reach stdout; TearDown sets the level back to INFO.
class RenderCommandsConvertTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		list.reset(new SRySceneRenderCommandList());
		ryDisableErrorBoxes();
		rySetLogLevel(RY_LOG_WARN);
	}
	void TearDown() override { rySetLogLevel(RY_LOG_INFO); }

	// Appends at index count and then raises count; each test keeps the number of adds within the
	// list's capacity.
	SRySceneRenderCommand& add(const char* name, const char* cmd)
	{
		SRySceneRenderCommand& command = list->commands[list->count++];
		command.name = name;
		command.cmd = cmd;
		return command;
	}

	std::unique_ptr<SRySceneRenderCommandList> list;
};
} // namespace

// The two numbers are ID bases: effect parameter index 0 becomes ID 10 + 0 and light index 2
// becomes ID 20 + 2. Nothing is registered, so both are dropped with a warning, and the call still
// returns 0.
TEST_F(RenderCommandsConvertTest, KindsBecomeTypesAndMissingEffectsAndLightsAreLeftOut)
{
	SRySceneRenderCommand& command = add("Glow #IF time>1", "Shader");
	command.inputs[0] = {"Source", "sceneColor"};
	command.inputs[1] = {"s1", nullptr};
	command.inputCount = 2;
	command.outputs[0] = {"Color0", "Display"};
	command.outputCount = 1;
	SRySceneCommandParam* p = command.params;
	p[0] = param("gain", RY_COMMAND_PARAM_FLOAT);
	p[0].value = 2.5f;
	p[1] = param("tint", RY_COMMAND_PARAM_FLOAT3);
	p[1].float3[0] = 1.f;
	p[1].float3[1] = 0.5f;
	p[1].float3[2] = 0.25f;
	p[2] = param("effect", RY_COMMAND_PARAM_EFFECT);
	p[2].index = 0;
	p[3] = param("count", RY_COMMAND_PARAM_INT);
	p[3].integer = -7;
	p[4] = param("sun", RY_COMMAND_PARAM_LIGHT);
	p[4].index = 2;
	p[5] = param("target", RY_COMMAND_PARAM_STRING);
	p[5].text = "glowRT";
	p[6] = param("none", RY_COMMAND_PARAM_NONE);
	// Kind 9 matches no named kind and is dropped like RY_COMMAND_PARAM_NONE.
	p[7] = param("odd", 9);
	command.paramCount = 8;
	// A command whose name and text are both null.
	add(nullptr, nullptr);

	irr::core::array<SRyRenderCommand> out;
	// The warnings go to stdout, so it is captured around the call.
	testing::internal::CaptureStdout();
	EXPECT_EQ(0, ryConvertRenderCommands(out, list.get(), 10, 20, false));
	const std::string log = testing::internal::GetCapturedStdout();

	ASSERT_EQ(2u, out.size());
	const SRyRenderCommand& first = out[0];
	EXPECT_STREQ("Glow #IF time>1", first.Name.c_str());
	EXPECT_STREQ("Shader", first.Command.c_str());
	ASSERT_EQ(2u, first.Inputs.size());
	EXPECT_STREQ("Source", first.Inputs[0].Name.c_str());
	EXPECT_STREQ("sceneColor", first.Inputs[0].Value.c_str());
	EXPECT_STREQ("", first.Inputs[1].Value.c_str());
	ASSERT_EQ(1u, first.Outputs.size());
	EXPECT_STREQ("Display", first.Outputs[0].Value.c_str());

	// The effect (ID 10), the light (ID 22) and the two unknown kinds are left out; the rest
	// keep their order.
	ASSERT_EQ(4u, first.Parameters.size());
	// Output types follow the kinds kept: float is 0, float3 1, int 2, string 3, and they stay in
	// input order.
	EXPECT_STREQ("gain", first.Parameters[0].Name.c_str());
	EXPECT_EQ(0, first.Parameters[0].Type);
	EXPECT_FLOAT_EQ(2.5f, first.Parameters[0].Float);
	EXPECT_EQ(1, first.Parameters[1].Type);
	EXPECT_FLOAT_EQ(0.25f, first.Parameters[1].Float3[2]);
	EXPECT_STREQ("count", first.Parameters[2].Name.c_str());
	EXPECT_EQ(2, first.Parameters[2].Type);
	EXPECT_EQ(-7, first.Parameters[2].Int);
	EXPECT_EQ(3, first.Parameters[3].Type);
	EXPECT_STREQ("glowRT", first.Parameters[3].String.c_str());

	EXPECT_NE(std::string::npos, log.find("Renderer Command : missing effect for param 'effect'")) << log;
	EXPECT_NE(std::string::npos, log.find("Renderer Command : missing light 2 for param 'sun'")) << log;

	// A command with no name or text is handed on with empty ones.
	EXPECT_STREQ("", out[1].Name.c_str());
	EXPECT_STREQ("", out[1].Command.c_str());
}

// With the textures-only flag set, a command is kept only if its text is exactly "Create Texture":
// a trailing space, lower case or null text drops it. Parameters of kept commands are still
// converted, as 256 shows; with the flag clear all six commands come through.
TEST_F(RenderCommandsConvertTest, TexturesOnlyKeepsExactlyCreateTexture)
{
	add("a", "Create Texture");
	add("b", "Clear");
	add("c", "Create Texture ");
	add("d", "create texture");
	add("e", nullptr);
	SRySceneRenderCommand& last = add("f", "Create Texture");
	last.params[0] = param("Width", RY_COMMAND_PARAM_INT);
	last.params[0].integer = 256;
	last.paramCount = 1;

	irr::core::array<SRyRenderCommand> out;
	ryConvertRenderCommands(out, list.get(), -1, -1, true);
	ASSERT_EQ(2u, out.size());
	EXPECT_STREQ("a", out[0].Name.c_str());
	EXPECT_STREQ("f", out[1].Name.c_str());
	ASSERT_EQ(1u, out[1].Parameters.size());
	EXPECT_EQ(256, out[1].Parameters[0].Int);

	out.clear();
	ryConvertRenderCommands(out, list.get(), -1, -1, false);
	EXPECT_EQ(6u, out.size());
}

// Counts in the records are clamped to the record arrays: 1000 inputs become
// RY_SCENE_MAX_COMMAND_INPUTS, -4 outputs become none, 21 parameters become
// RY_SCENE_MAX_COMMAND_PARAMS, and a list count of max + 5 yields exactly RY_SCENE_MAX_COMMANDS
// commands.
TEST_F(RenderCommandsConvertTest, CountsOutsideTheRecordsAreBounded)
{
	SRySceneRenderCommand& command = add("x", "Clear");
	command.inputCount = 1000;
	command.outputCount = -4;
	command.paramCount = 21;
	// Every slot holds a float parameter, so none is dropped and the clamped count shows in full.
	for (int i = 0; i < RY_SCENE_MAX_COMMAND_PARAMS; ++i)
		command.params[i] = param("v", RY_COMMAND_PARAM_FLOAT);
	list->count = RY_SCENE_MAX_COMMANDS + 5;
	irr::core::array<SRyRenderCommand> out;
	ryConvertRenderCommands(out, list.get(), 0, 0, false);
	ASSERT_EQ(irr::u32(RY_SCENE_MAX_COMMANDS), out.size());
	EXPECT_EQ(irr::u32(RY_SCENE_MAX_COMMAND_INPUTS), out[0].Inputs.size());
	EXPECT_EQ(0u, out[0].Outputs.size());
	EXPECT_EQ(irr::u32(RY_SCENE_MAX_COMMAND_PARAMS), out[0].Parameters.size());

	out.clear();
	// A negative list count or a null list both give no commands.
	list->count = -1;
	ryConvertRenderCommands(out, list.get(), 0, 0, false);
	EXPECT_EQ(0u, out.size());
	ryConvertRenderCommands(out, nullptr, 0, 0, false);
	EXPECT_EQ(0u, out.size());
}
