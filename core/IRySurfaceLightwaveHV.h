// The particle (HyperVoxels) surface: clip image, blend mode, colour, size, rotation and the
// colour and size gradients.
#ifndef I_RY_SURFACE_LIGHTWAVE_HV_H_INCLUDED
#define I_RY_SURFACE_LIGHTWAVE_HV_H_INCLUDED

#include "IRySurface.h"

namespace irr { namespace video { class ITexture; } }

//! Keys a gradient can hold; writers keep 8 and a closing key.
const irr::u32 RY_HV_MAX_KEYS = 9;

struct SRyLightwaveHVSettings
{
	bool UseClipImage = false;
	irr::f32 Color[4] = {1.f, 1.f, 1.f, 1.f};
	irr::f32 Size = 0.2f;
	//! Non-zero turns rotation on.
	irr::f32 Rotation = 0.f;
	//! 0 alpha blending, 1 additive, 2 subtractive.
	irr::s32 BlendMode = 1;
	//! Keys in use; readers clamp to RY_HV_MAX_KEYS.
	irr::s32 ColorNumKeys = 0;
	irr::f32 ColorKeyParams[RY_HV_MAX_KEYS] = {};
	irr::f32 ColorKeyValues[RY_HV_MAX_KEYS][4] = {};
	irr::s32 SizeNumKeys = 0;
	irr::f32 SizeKeyParams[RY_HV_MAX_KEYS] = {};
	irr::f32 SizeKeyValues[RY_HV_MAX_KEYS] = {};
	irr::f32 BlendAlpha = 0.f;
	//! Not held.
	irr::video::ITexture* ClipImage = nullptr;
};

class IRySurfaceLightwaveHV : public IRySurface
{
public:
	virtual SRyLightwaveHVSettings& getSettings() = 0;
	virtual void setSettings(const SRyLightwaveHVSettings& settings) = 0;
};

#endif
