// Antialias of a finished picture: the morphological pass and/or a temporal blend with the
// history texture, helped by a sub-pixel jitter of the projection that changes every frame.
#ifndef C_RY_POST_ANTIALIAS_H_INCLUDED
#define C_RY_POST_ANTIALIAS_H_INCLUDED

#include "CRyPostEffect.h"
#include "SRyAntialiasSettings.h"

#include <matrix4.h>
#include <vector2d.h>

class CRyPostSMAA;
class IRyRenderServices;
class IRyVideoDriverExt;

class CRyPostAntialias
{
public:
	//! The blend variants in load order.
	enum E_BLEND_VARIANT
	{
		EBV_PLAIN = 0,
		EBV_REPROJ_CAMERA,
		EBV_REPROJ_CAMERA_VLIMIT,
		EBV_VELOCITY_BUFFER,
		EBV_VELOCITY_BUFFER_VLIMIT,
		EBV_COUNT
	};

	//! Keeps the morphological object (not owned) and compiles the five blend variants.
	bool load(CRyPostSMAA* smaa, IRyEffectManager* effects, const irr::io::path& blendFile);
	//! False only when neither the morphological pass nor blending is asked for; a mode other
	//! than 1 asks for no morphological pass.
	bool isActive() const { return Settings.Smaa == 1 || Settings.Blending != 0; }
	//! True when `render` copies its result into the history texture (given one).
	bool writesHistory() const { return Settings.Blending != 0; }
	//! Antialiases source and answers the texture holding the result; the result is also
	//! copied into the history texture when a temporal blend ran. To the display, the result
	//! always reaches the back buffer, even when nothing was drawn.
	irr::video::ITexture* render(irr::video::IVideoDriver* driver, IRyVideoDriverExt* ext,
		IRyRenderServices* services, irr::video::ITexture* target, irr::video::ITexture* source,
		irr::video::ITexture* spare, irr::video::ITexture* history, irr::video::ITexture* velocity, bool toDisplay,
		bool gammaFirst, bool cameraTransition);

	//! The weight of the current frame in the temporal blend (1: the current frame alone).
	irr::f32 getBlendWeight(bool cameraTransition) const;
	//! The clip-space shift of the frame's jitter sample for a screen of width x height.
	irr::core::matrix4 getJitterMatrix(irr::u32 frameCounter, irr::u32 width, irr::u32 height) const;
	//! The projection followed by the frame's clip-space shift: points land where the projection
	//! puts them, moved by the jitter sample in pixels. Every jittering renderer builds it here.
	irr::core::matrix4 jitterProjection(const irr::core::matrix4& projection, irr::u32 frameCounter, irr::u32 width,
		irr::u32 height) const
	{
		// The engine's matrix product applies its right operand first.
		return getJitterMatrix(frameCounter, width, height) * projection;
	}
	//! Sample i of a pattern of 1, 2, 4 or 8 samples (other sizes: the next random sample), in
	//! pixels.
	static irr::core::vector2df getJitterSample(irr::u8 i, irr::u32 patternSize);
	//! The pattern size of the jitter setting: 1, 2, 4, 8, or 0 for random.
	static irr::u32 getJitterPatternSize(irr::s32 jitter);
	//! The program-wide frame counter of the jittering renderer.
	static irr::u32& jitterFrameCounter();
	//! Back to the start: frame counter and random state 0.
	static void resetJitterState();

	SRyAntialiasSettings& getSettings() { return Settings; }
	CRyPostEffect& getVariant(E_BLEND_VARIANT variant) { return Variants[variant]; }

private:
	SRyAntialiasSettings Settings;
	CRyPostSMAA* Smaa = nullptr;
	CRyPostEffect Variants[EBV_COUNT];
};

#endif
