// Glow with bloom and light streaks: a mask of the picture's glowing and bright parts at half
// size, blurred over a pyramid of ever smaller screen targets (the wider the radius, the
// deeper), composed back up and added onto the destination.
#ifndef C_RY_POST_GLOW_H_INCLUDED
#define C_RY_POST_GLOW_H_INCLUDED

#include "CRyPostEffect.h"

class CRyPostLightStreak;

class CRyPostGlow
{
public:
	//! The screen targets in the order "HalfScreen[0]", "HalfScreen[1]", "QuarterScreen[0]", ...
	//! "SixtyFourthScreen[1]".
	static constexpr irr::u32 TEXTURE_COUNT = 12;

	//! The weights of the 1/8, 1/16 and 1/32 levels for a radius; 0 leaves a level out.
	static void getLevelWeights(irr::f32 radius, irr::f32 weights[3]);

	//! Keeps the context's effects, streak and targets (none owned) and compiles the mask file.
	bool load(CRyPostEffect* downSample, CRyPostEffect* blur, CRyPostEffect* compose, CRyPostLightStreak* streak,
		irr::video::ITexture* const textures[TEXTURE_COUNT], IRyEffectManager* effects, const irr::io::path& maskFile);
	void render(irr::video::IVideoDriver* driver, irr::video::ITexture* destination, irr::video::ITexture* source,
		irr::f32 radius, irr::f32 intensity, bool streaks);

	CRyPostEffect& getMask() { return Mask; }

private:
	irr::video::ITexture* level(irr::u32 size, irr::u32 which) const { return Textures[size * 2 + which]; }

	CRyPostEffect* DownSample = nullptr;
	CRyPostEffect* Blur = nullptr;
	CRyPostEffect* Compose = nullptr;
	CRyPostLightStreak* Streak = nullptr;
	irr::video::ITexture* Textures[TEXTURE_COUNT] = {};
	CRyPostEffect Mask;
};

#endif
