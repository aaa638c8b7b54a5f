// What the engine layer reads of the scene subsystem's surfaces: the type tag, a LightWave
// surface's channels and a particle surface's settings record. Nodes carry them per material
// through the scene-node extension.
#ifndef I_RY_SURFACE_H_INCLUDED
#define I_RY_SURFACE_H_INCLUDED

#include <IAttributeExchangingObject.h>
#include <irrTypes.h>

namespace irr { namespace video { class ITexture; } }

//! Four-character tags, first character in the lowest byte.
enum E_RY_SURFACE_TYPE
{
	ERYST_LIGHTWAVE = 0x7273776C,  //!< 'lwsr'
	ERYST_LIGHTWAVEHV = 0x7668776C //!< 'lwhv'
};

//! The LightWave surface channels the binds read by number.
const irr::u32 RY_LW_CHANNEL_COUNT = 39;
const irr::u32 RY_LW_CHANNEL_GLOSSINESS = 9;
const irr::u32 RY_LW_CHANNEL_GLOW_VALUE = 25;
const irr::u32 RY_LW_CHANNEL_REFLECTION_IMAGE = 35;

//! The record of a particle (HyperVoxel) surface, read and written whole.
struct SRyLightwaveHVSettings
{
	bool UseClipImage = false;
	irr::f32 Color[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
	irr::f32 Size = 0.2f;
	irr::f32 Rotation = 0.0f;
	//! 0 alpha blending, 1 additive, 2 subtractive.
	irr::s32 BlendMode = 1;
	irr::s32 ColorNumKeys = 0;
	irr::f32 ColorKeyParams[9] = {};
	irr::f32 ColorKeyValues[9][4] = {};
	irr::s32 SizeNumKeys = 0;
	irr::f32 SizeKeyParams[9] = {};
	irr::f32 SizeKeyValues[9] = {};
	//! Alpha of the separate blend colour in transparent passes, clamped to 0..1 when used.
	irr::f32 BlendAlpha = 0.0f;
	//! Not held.
	irr::video::ITexture* ClipImage = nullptr;
};

class IRySurface : public irr::io::IAttributeExchangingObject
{
public:
	virtual irr::u32 getType() const = 0;
};

class IRySurfaceLightwave : public IRySurface
{
public:
	//! Channels 0..38; other indices read as zero or null.
	virtual irr::f32 getChannelFloat(irr::u32 channel) = 0;
	virtual irr::s32 getChannelInt(irr::u32 channel) = 0;
	//! Four floats: red, green, blue, alpha.
	virtual const irr::f32* getChannelColor(irr::u32 channel) = 0;
	virtual irr::video::ITexture* getChannelImage(irr::u32 channel) = 0;
};

class IRySurfaceLightwaveHV : public IRySurface
{
public:
	virtual SRyLightwaveHVSettings* getSettings() = 0;
};

#endif
