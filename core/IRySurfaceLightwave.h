// The LightWave surface: 39 channels of value, image and image option.
#ifndef I_RY_SURFACE_LIGHTWAVE_H_INCLUDED
#define I_RY_SURFACE_LIGHTWAVE_H_INCLUDED

#include "IRySurface.h"

namespace irr { namespace video { class ITexture; } }

enum E_RY_LIGHTWAVE_CHANNEL
{
	ERYLW_BASE_COLOR = 0,
	ERYLW_LUMINOSITY,
	ERYLW_DIFFUSE,
	ERYLW_SPECULARITY,
	ERYLW_REFLECTIVITY,
	ERYLW_TRANSPARENCY,
	ERYLW_TRANSLUCENCY,
	ERYLW_IOR,
	ERYLW_BUMP,
	ERYLW_GLOSSINESS,
	ERYLW_SPECIAL_BUFFER1,
	ERYLW_SPECIAL_BUFFER2,
	ERYLW_SPECIAL_BUFFER3,
	ERYLW_SPECIAL_BUFFER4,
	ERYLW_DIFFUSE_SHARPNESS,
	ERYLW_BUMP_DROPOFF,
	ERYLW_SMOOTHING_ANGLE,
	ERYLW_REFLECTION_SEAM_ANGLE,
	ERYLW_REFRACTION_SEAM_ANGLE,
	ERYLW_REFLECTION_BLURRING,
	ERYLW_REFRACTION_BLURRING,
	ERYLW_COLOR_FILTER,
	ERYLW_COLOR_HIGHLIGHTS,
	ERYLW_ADDITIVE_TRANSPARENCY,
	ERYLW_ALPHA_VALUE,
	ERYLW_GLOW_VALUE,
	ERYLW_LINE_COLOR,
	ERYLW_LINE_SIZE,
	ERYLW_ALPHA_OPTIONS,
	ERYLW_REFLECTION_OPTIONS,
	ERYLW_REFRACTION_OPTIONS,
	ERYLW_SIDEDNESS,
	ERYLW_EXCLUDE_FROM_VSTACK,
	ERYLW_GLOW,
	ERYLW_RENDER_OUTLINES,
	ERYLW_REFLECTION_IMAGE,
	ERYLW_REFRACTION_IMAGE,
	ERYLW_VERTEX_COLORING,
	ERYLW_VERTEX_NORMAL,
	ERYLW_CHANNEL_COUNT
};

//! One channel. Value is read as one f32, one s32 or a colour r, g, b, a as the channel needs.
struct SRyLightwaveChannel
{
	union
	{
		irr::f32 Float;
		irr::s32 Int;
		irr::f32 Color[4];
	} Value;
	//! Not held.
	irr::video::ITexture* Image;
	//! Handed with the image to the effect, which keeps it in the layer's sampler byte.
	irr::u8 ImageOption;
};

class IRySurfaceLightwave : public IRySurface
{
public:
	//! The channel table in place (ERYLW_CHANNEL_COUNT records).
	virtual SRyLightwaveChannel* getChannels() = 0;
	virtual void setChannels(const SRyLightwaveChannel* channels) = 0;
	// Channel operations act only for k below ERYLW_CHANNEL_COUNT; getters answer zeros otherwise.
	virtual void setChannelFloat(irr::u32 k, irr::f32 value) = 0;
	virtual void setChannelInt(irr::u32 k, irr::s32 value) = 0;
	//! Alpha stays as it is.
	virtual void setChannelColor(irr::u32 k, irr::f32 r, irr::f32 g, irr::f32 b) = 0;
	virtual void setChannelImage(irr::u32 k, irr::video::ITexture* image) = 0;
	virtual void setChannelImageOption(irr::u32 k, irr::u8 option) = 0;
	virtual irr::f32 getChannelFloat(irr::u32 k) const = 0;
	virtual irr::s32 getChannelInt(irr::u32 k) const = 0;
	//! The channel's four floats, or four zeros.
	virtual const irr::f32* getChannelColor(irr::u32 k) const = 0;
	virtual irr::video::ITexture* getChannelImage(irr::u32 k) const = 0;
	virtual void setReflectionImage2(irr::video::ITexture* texture) = 0;
	virtual void setInstanceDataTexture(irr::video::ITexture* texture, irr::u32 count) = 0;
};

#endif
