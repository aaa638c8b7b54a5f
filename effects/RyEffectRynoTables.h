// Keyword tables of the engine's own effect text: parameter types and flags, surface channels
// (whose order is the channel numbering of the surface binds), semantic aliases, texture
// channels and texture flags. Words are compared ignoring case.
#ifndef RY_EFFECT_RYNO_TABLES_H_INCLUDED
#define RY_EFFECT_RYNO_TABLES_H_INCLUDED

#include <irrTypes.h>

struct SRyEffectWordCode
{
	const irr::c8* Word;
	irr::u32 Code;
};

struct SRyEffectAlias
{
	const irr::c8* Written;
	//! Null: the written semantic stays as it is.
	const irr::c8* Semantic;
};

extern const SRyEffectWordCode RY_EFFECT_PARAMETER_TYPES[10];

enum E_RY_EFFECT_PARAMETER_FLAG
{
	ERY_PFLAG_PIXEL = 0x1,
	ERY_PFLAG_VERTEX = 0x2,
	ERY_PFLAG_BOTH = 0x4,
	ERY_PFLAG_COLOR = 0x8,
	ERY_PFLAG_PERCENT = 0x10,
	ERY_PFLAG_DIVIDER = 0x20,
	ERY_PFLAG_DIVAFTER = 0x40,
	ERY_PFLAG_INSTANCECOUNT = 0x80
};
extern const SRyEffectWordCode RY_EFFECT_PARAMETER_FLAGS[8];

const irr::u32 RY_SURFACE_CHANNEL_COUNT = 39;
extern const irr::c8* const RY_SURFACE_CHANNELS[RY_SURFACE_CHANNEL_COUNT];

extern const SRyEffectAlias RY_EFFECT_SEMANTIC_ALIASES[46];

//! "Color" stands for "BaseColor"; the others are themselves.
extern const SRyEffectAlias RY_EFFECT_TEXTURE_CHANNELS[15];

enum E_RY_EFFECT_TEXTURE_FLAG
{
	ERY_TFLAG_CUBE = 0x1,
	ERY_TFLAG_3D = 0x2,
	ERY_TFLAG_PRESET = 0x4,
	ERY_TFLAG_REPEAT = 0x8,
	ERY_TFLAG_CLAMP = 0x10,
	ERY_TFLAG_CLAMP_TO_EDGE = 0x20,
	ERY_TFLAG_CLAMP_V = 0x40,
	ERY_TFLAG_CLAMP_TO_EDGE_V = 0x80,
	ERY_TFLAG_CLAMP_TO_BORDER = 0x100,
	ERY_TFLAG_NOMIPMAP = 0x200,
	ERY_TFLAG_FILTERPOINT = 0x400,
	ERY_TFLAG_TRILINEAR = 0x800,
	ERY_TFLAG_R32F = 0x1000,
	ERY_TFLAG_SRGB = 0x2000,
	ERY_TFLAG_LINEAR = 0x4000,
	ERY_TFLAG_IMAGE = 0x8000,
	ERY_TFLAG_IMAGEREF = 0x10000,
	ERY_TFLAG_VERTEX = 0x20000,
	ERY_TFLAG_DIVIDER = 0x40000,
	ERY_TFLAG_DIVAFTER = 0x80000
};
extern const SRyEffectWordCode RY_EFFECT_TEXTURE_FLAGS[20];

//! Surface channel number of a name (ignoring case), -1 when it is none. Effect texts name
//! channels in any case; the flat API's ryFindSurfaceChannel takes them exactly.
irr::s32 ryEffectFindSurfaceChannel(const irr::c8* name);

//! The name of LightWave surface channel index (0 to 38); the empty text for any other index.
const irr::c8* ryGetLightwaveChannelName(irr::u32 index);

#endif
