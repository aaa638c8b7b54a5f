// Builders of command descriptions for the command-list tests.
#pragma once

#include "SRyRendererCmdsDesc.h"

#include <initializer_list>
#include <utility>

// Each cmd helper sets only the name, the type tag and the single value field that tag selects;
// every other field stays as SRyParameter's default construction leaves it.
inline SRyCommandParameter cmdInt(const char* name, irr::s32 value)
{
	SRyCommandParameter p;
	p.Name = name;
	p.Type = ERCPT_INT;
	p.Int = value;
	return p;
}

inline SRyCommandParameter cmdFloat(const char* name, irr::f32 value)
{
	SRyCommandParameter p;
	p.Name = name;
	p.Type = ERCPT_FLOAT;
	p.Float = value;
	return p;
}

inline SRyCommandParameter cmdFloat3(const char* name, irr::f32 x, irr::f32 y, irr::f32 z)
{
	SRyCommandParameter p;
	p.Name = name;
	p.Type = ERCPT_FLOAT3;
	p.Float3[0] = x;
	p.Float3[1] = y;
	p.Float3[2] = z;
	return p;
}

inline SRyCommandParameter cmdString(const char* name, const char* value)
{
	SRyCommandParameter p;
	p.Name = name;
	p.Type = ERCPT_STRING;
	p.String = value;
	return p;
}

inline SRyCommandParameter cmdEffect(const char* name, IRyEffect* effect)
{
	SRyCommandParameter p;
	p.Name = name;
	p.Type = ERCPT_EFFECT;
	p.Effect = effect;
	return p;
}

inline SRyCommandParameter cmdLight(const char* name, irr::scene::ILightSceneNode* light)
{
	SRyCommandParameter p;
	p.Name = name;
	p.Type = ERCPT_LIGHT;
	p.Light = light;
	return p;
}

// Pairs of two C strings, each turned into one brace-initialised element of a command's Inputs or
// Outputs.
typedef std::initializer_list<std::pair<const char*, const char*>> SCmdConnects;

// Inputs, outputs and parameters are appended in the order listed, so an empty list leaves that
// vector as the default-constructed command has it.
inline SRyRenderCommand makeCmd(const char* name, const char* word, SCmdConnects inputs = {},
	SCmdConnects outputs = {}, std::initializer_list<SRyCommandParameter> parameters = {})
{
	SRyRenderCommand c;
	c.Name = name;
	c.Command = word;
	for (const auto& in : inputs)
		c.Inputs.push_back({ in.first, in.second });
	for (const auto& out : outputs)
		c.Outputs.push_back({ out.first, out.second });
	for (const SRyCommandParameter& p : parameters)
		c.Parameters.push_back(p);
	return c;
}

//! A "Create Texture" description with every required parameter.
inline SRyRenderCommand makeCreateTexture(const char* commandName, const char* textureName, irr::s32 format,
	irr::s32 size, irr::s32 width, irr::s32 height, irr::s32 ownZBuffer, irr::s32 samples,
	std::initializer_list<SRyCommandParameter> more = {})
{
	// The seven required parameters come first in this fixed order, and the extras from more are
	// appended after them; a name given in both places appears twice, since nothing here removes
	// duplicates.
	SRyRenderCommand c = makeCmd(commandName, "Create Texture", {}, {},
		{ cmdString("Name", textureName), cmdInt("ColorFormat", format), cmdInt("Size", size),
			cmdInt("SizeWidth", width), cmdInt("SizeHeight", height), cmdInt("OwnZBuffer", ownZBuffer),
			cmdInt("Samples", samples) });
	for (const SRyCommandParameter& p : more)
		c.Parameters.push_back(p);
	return c;
}
