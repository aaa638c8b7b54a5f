// A scene's render command list as the command-list renderer is built from it: commands in
// execution order, each with its name (which may carry "#IF " and "#LOOP " directives), its
// command word, its connections and its parameters.
#ifndef S_RY_RENDERER_CMDS_DESC_H_INCLUDED
#define S_RY_RENDERER_CMDS_DESC_H_INCLUDED

#include "SRyRendererShaderFiles.h"

#include <irrArray.h>
#include <irrString.h>
#include <irrTypes.h>

class IRyEffect;
namespace irr { namespace scene { class ILightSceneNode; } }

//! Parameter kinds; informational only: a command reads the field that matches its own use.
enum E_RY_CMD_PARAMETER_TYPE
{
	ERCPT_FLOAT = 0,
	ERCPT_FLOAT3 = 1,
	ERCPT_INT = 2,
	ERCPT_STRING = 3,
	ERCPT_EFFECT = 4,
	ERCPT_LIGHT = 5
};

struct SRyCommandParameter
{
	irr::core::stringc Name;
	irr::s32 Type = ERCPT_INT;
	irr::f32 Float3[3] = { 0.f, 0.f, 0.f };
	irr::f32 Float = 0.f;
	irr::s32 Int = 0;
	irr::core::stringc String;
	//! Neither is owned by the description: commands that keep them grab what they keep.
	IRyEffect* Effect = nullptr;
	irr::scene::ILightSceneNode* Light = nullptr;
};

//! One input or output: its role ("Source", "s3", "Color0", ...) and what it connects to (a
//! texture name, "Display", or a flip-flop or rotating set such as "X[]" or "X[%2]").
struct SRyCommandConnect
{
	irr::core::stringc Name;
	irr::core::stringc Value;
};

struct SRyRenderCommand
{
	irr::core::stringc Name;
	irr::core::stringc Command;
	irr::core::array<SRyCommandConnect> Inputs;
	irr::core::array<SRyCommandConnect> Outputs;
	irr::core::array<SRyCommandParameter> Parameters;

	//! The first parameter of that exact name, or null.
	const SRyCommandParameter* findParameter(const char* name) const
	{
		for (irr::u32 i = 0; i < Parameters.size(); ++i)
			if (Parameters[i].Name == name)
				return &Parameters[i];
		return nullptr;
	}
};

struct SRyRendererCmdsDesc
{
	SRyRendererShaderNames ShaderNames;
	irr::core::array<SRyRenderCommand> Commands;
};

#endif
