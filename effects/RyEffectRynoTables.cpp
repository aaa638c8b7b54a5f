/*
 * Holds the word tables of the effect text and two lookups over the surface channel table. Readers
 * match a written word against a table's Word or Written entries and take its Code or Semantic.
 * Flag codes are distinct bits, so the flags found on one record combine by OR.
 * ryEffectFindSurfaceChannel turns a channel name into its position in RY_SURFACE_CHANNELS, and
 * ryGetLightwaveChannelName reads that position back, so both depend on the table's order.
 */
#include "RyEffectRynoTables.h"
#include "SRyEffectRecords.h"

#include "CRyEffectDef.h"

using namespace irr;

// Several words share one code: "int" and "integer" both give ERY_PARAM_INT, and "float", "floatN"
// and "floatNRef" all give ERY_PARAM_FLOAT, so a code cannot be turned back into the word that was
// written. The size 10 must match the extern declaration in the header.
const SRyEffectWordCode RY_EFFECT_PARAMETER_TYPES[10] = {
	{"int", ERY_PARAM_INT}, {"integer", ERY_PARAM_INT}, {"bool", ERY_PARAM_BOOL},
	{"float", ERY_PARAM_FLOAT}, {"float2", ERY_PARAM_FLOAT2}, {"float3", ERY_PARAM_FLOAT3},
	{"float4", ERY_PARAM_FLOAT4}, {"float4x4", ERY_PARAM_FLOAT4X4}, {"floatN", ERY_PARAM_FLOAT},
	{"floatNRef", ERY_PARAM_FLOAT}};

// Each word is one bit of E_RY_EFFECT_PARAMETER_FLAG, so a parameter marked "vertex" and "color"
// carries 0x2 | 0x8 = 0xA.
const SRyEffectWordCode RY_EFFECT_PARAMETER_FLAGS[8] = {
	{"pixel", ERY_PFLAG_PIXEL}, {"vertex", ERY_PFLAG_VERTEX}, {"both", ERY_PFLAG_BOTH},
	{"color", ERY_PFLAG_COLOR}, {"percent", ERY_PFLAG_PERCENT}, {"divider", ERY_PFLAG_DIVIDER},
	{"divafter", ERY_PFLAG_DIVAFTER}, {"instancecount", ERY_PFLAG_INSTANCECOUNT}};

// An entry's position is its channel number, for example "IOR" is 7 and "VertexNormal" is 38.
// Inserting or moving an entry renumbers every later channel for both lookups below.
const c8* const RY_SURFACE_CHANNELS[RY_SURFACE_CHANNEL_COUNT] = {
	"BaseColor", "Luminosity", "Diffuse", "Specularity", "Reflectivity", "Transparency",
	"Translucency", "IOR", "Bump", "Glossiness", "SpecialBuffer1", "SpecialBuffer2",
	"SpecialBuffer3", "SpecialBuffer4", "DiffuseSharpness", "BumpDropoff", "SmoothingAngle",
	"ReflectionSeamAngle", "RefractionSeamAngle", "ReflectionBlurring", "RefractionBlurring",
	"ColorFilter", "ColorHighlights", "AdditiveTransparency", "AlphaValue", "GlowValue",
	"LineColor", "LineSize", "AlphaOptions", "ReflectionOptions", "RefractionOptions",
	"Sidedness", "ExcludeFromVStack", "Glow", "RenderOutlines", "ReflectionImage",
	"RefractionImage", "VertexColoring", "VertexNormal"};

// Two rows do not mirror their neighbours (PrevProjectionTranspose, PrevViewTranspose): the
// content written against this table relies on them as they are.
const SRyEffectAlias RY_EFFECT_SEMANTIC_ALIASES[46] = {
	{"Projection", "ProjectionTranspose"},
	{"ProjectionTranspose", "Projection"},
	{"ViewProjection", "ViewProjectionTranspose"},
	{"ViewProjectionTranspose", "ViewProjection"},
	{"View", "ViewTranspose"},
	{"ViewInverse", "ViewInverseTranspose"},
	{"ViewInverseTranspose", "ViewInverse"},
	{"ViewTranspose", "View"},
	{"PrevProjection", "PrevProjectionTranspose"},
	{"PrevProjectionTranspose", "PrevViewProjection"},
	{"PrevViewProjection", "PrevViewProjectionTranspose"},
	{"PrevViewProjectionTranspose", "PrevViewProjection"},
	{"PrevView", "PrevViewTranspose"},
	{"PrevViewInverse", "PrevViewInverseTranspose"},
	{"PrevViewInverseTranspose", "PrevViewInverse"},
	{"PrevViewTranspose", "PrevViewInverse"},
	{"ViewInversePrevViewProjection", "ViewInversePrevViewProjectionTranspose"},
	{"ViewInversePrevViewProjectionTranspose", "ViewInversePrevViewProjection"},
	{"PrevWorld", "PrevWorldTranspose"},
	{"PrevWorldTranspose", "PrevWorld"},
	{"PrevWorldViewProjection", "PrevWorldViewProjectionTranspose"},
	{"PrevWorldViewProjectionTranspose", "PrevWorldViewProjection"},
	{"ViewPosition", 0},
	{"ViewDeterminant", 0},
	{"WorldViewProjection", "WorldViewProjectionTranspose"},
	{"WorldViewProjectionTranspose", "WorldViewProjection"},
	{"WorldView", "WorldViewTranspose"},
	{"WorldViewTranspose", "WorldView"},
	{"WorldViewInverse", "WorldViewInverseTranspose"},
	{"WorldViewInverseTranspose", "WorldViewInverse"},
	{"WorldInverse", "WorldInverseTranspose"},
	{"WorldInverseTranspose", "WorldInverse"},
	{"World", "WorldTranspose"},
	{"WorldTranspose", "World"},
	{"ParticleColor", "LWHV_Color"},
	{"ParticleSize", "LWHV_Size"},
	{"ParticleRotation", "LWHV_Rotation"},
	{"ParticleGradColorNum", "LWHV_ColorNumKeys"},
	{"ParticleGradColorKeyParams", "LWHV_ColorKeyParams"},
	{"ParticleGradColorKeyValues", "LWHV_ColorKeyValues"},
	{"ParticleGradSizeNum", "LWHV_SizeNumKeys"},
	{"ParticleGradSizeKeyParams", "LWHV_SizeKeyParams"},
	{"ParticleGradSizeKeyValues", "LWHV_SizeKeyValues"},
	{"ParticleTimeNow", "Time"},
	{"Surface_Roughness", "LW_Roughness"},
	{"Surface_ReflectionMaxMip", "LW_ReflectionMaxMip"}};

// Two written words reach BaseColor. The channel written "RefractionIndex" here appears as "IOR"
// in the surface channel table, and "ReflectionImage2" and "InstanceData" have no surface channel
// of the same name.
const SRyEffectAlias RY_EFFECT_TEXTURE_CHANNELS[15] = {
	{"Color", "BaseColor"}, {"BaseColor", "BaseColor"}, {"Luminosity", "Luminosity"},
	{"Diffuse", "Diffuse"}, {"Specularity", "Specularity"}, {"Reflectivity", "Reflectivity"},
	{"Transparency", "Transparency"}, {"Translucency", "Translucency"},
	{"RefractionIndex", "RefractionIndex"}, {"Bump", "Bump"}, {"Glossiness", "Glossiness"},
	{"ReflectionImage", "ReflectionImage"}, {"RefractionImage", "RefractionImage"},
	{"ReflectionImage2", "ReflectionImage2"}, {"InstanceData", "InstanceData"}};

// "vertex", "divider" and "divafter" also appear among the parameter flags, but there they have
// other codes (0x2, 0x20, 0x40 instead of 0x20000, 0x40000, 0x80000). A word must therefore be
// looked up in the table that belongs to the record being read.
const SRyEffectWordCode RY_EFFECT_TEXTURE_FLAGS[20] = {
	{"cube", ERY_TFLAG_CUBE}, {"3d", ERY_TFLAG_3D}, {"preset", ERY_TFLAG_PRESET},
	{"repeat", ERY_TFLAG_REPEAT}, {"clamp", ERY_TFLAG_CLAMP}, {"clamp_to_edge", ERY_TFLAG_CLAMP_TO_EDGE},
	{"clamp_v", ERY_TFLAG_CLAMP_V}, {"clamp_to_edge_v", ERY_TFLAG_CLAMP_TO_EDGE_V},
	{"clamp_to_border", ERY_TFLAG_CLAMP_TO_BORDER}, {"noMipMap", ERY_TFLAG_NOMIPMAP},
	{"filterPoint", ERY_TFLAG_FILTERPOINT}, {"trilinear", ERY_TFLAG_TRILINEAR},
	{"r32f", ERY_TFLAG_R32F}, {"srgb", ERY_TFLAG_SRGB}, {"linear", ERY_TFLAG_LINEAR},
	{"image", ERY_TFLAG_IMAGE}, {"imageref", ERY_TFLAG_IMAGEREF}, {"vertex", ERY_TFLAG_VERTEX},
	{"divider", ERY_TFLAG_DIVIDER}, {"divafter", ERY_TFLAG_DIVAFTER}};

// A linear scan in table order in which the first match wins; because case is ignored, "ior" and
// "IOR" both return 7.
s32 ryEffectFindSurfaceChannel(const c8* name)
{
	// A null name is answered like an unknown name, before any comparison can read it.
	if (!name)
		return -1;
	for (u32 i = 0; i < RY_SURFACE_CHANNEL_COUNT; ++i)
		if (ryEffectTextEqualsNoCase(RY_SURFACE_CHANNELS[i], name))
			return (s32)i;
	// -1 is the only not-found result, returned for both null and unknown names.
	return -1;
}

const c8* ryGetLightwaveChannelName(u32 index)
{
	// The index is unsigned, so a -1 from ryEffectFindSurfaceChannel that is passed on arrives as
	// 4294967295. That value fails the test against 39 and gives "" rather than reading past the
	// table.
	return index < RY_SURFACE_CHANNEL_COUNT ? RY_SURFACE_CHANNELS[index] : "";
}
