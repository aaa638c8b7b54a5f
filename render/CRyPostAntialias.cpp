/*
 * Antialiases a finished picture with the morphological object, one of five compiled
 * temporal-blend variants, or both. When blending is on, the result is copied into the history
 * texture, and with toDisplay the result reaches the back buffer. The blend weight comes from the
 * settings or the jitter setting; a camera transition forces weight 1, which skips the blend pass.
 * The jitter frame counter and random state are file-wide, so every instance shares them.
 */
#include "CRyPostAntialias.h"

#include "CRyPostSMAA.h"
#include "IRyEffect.h"
#include "IRyRenderServices.h"
#include "RyLog.h"

#include <IVideoDriver.h>

using namespace irr;

namespace
{
u32 JitterFrameCounter = 0;
// Advanced by each random jitter sample, so the random sequence depends on how many samples were
// drawn since the last reset.
u32 RandomState = 0;
}

bool CRyPostAntialias::load(CRyPostSMAA* smaa, IRyEffectManager* effects, const io::path& blendFile)
{
	// Each list ends with a null pair, and Variants[i] is compiled with macros[i], so this order
	// must match E_BLEND_VARIANT.
	static const SRyEffectMacro plain[] = { { nullptr, nullptr } };
	static const SRyEffectMacro camera[] = { { "USE_REPROJ_CAMERA", "" }, { nullptr, nullptr } };
	static const SRyEffectMacro cameraLimit[] = { { "USE_REPROJ_CAMERA", "" }, { "USE_VLIMIT", "" },
		{ nullptr, nullptr } };
	static const SRyEffectMacro velocity[] = { { "USE_VELOCITY_BUFFER", "" }, { nullptr, nullptr } };
	static const SRyEffectMacro velocityLimit[] = { { "USE_VELOCITY_BUFFER", "" }, { "USE_VLIMIT", "" },
		{ nullptr, nullptr } };
	static const SRyEffectMacro* const macros[EBV_COUNT] = { plain, camera, cameraLimit, velocity, velocityLimit };
	for (u32 i = 0; i < EBV_COUNT; ++i)
		if (!Variants[i].load(effects, blendFile, macros[i]))
		{
			// Variants compiled before the failing one stay loaded, and Smaa keeps its old value.
			ryEngineLog(RY_LOG_ERROR, "CRyPostAntialias failed to load %s", blendFile.c_str());
			return false;
		}
	Smaa = smaa;
	return true;
}

f32 CRyPostAntialias::getBlendWeight(bool cameraTransition) const
{
	if (cameraTransition)
		return 1.f;
	// A weight of 1 to 9 halves the weight per step, so 3 gives 0.25 and 9 gives 1/256. Any other
	// non-zero value gives 0.5, and 0 takes the weight from the jitter pattern.
	const s32 weight = Settings.BlendWeight;
	if (weight >= 1 && weight <= 9)
		return 1.f / f32(1u << u32(weight - 1));
	if (weight != 0)
		return 0.5f;
	switch (Settings.Jitter)
	{
	case 0:
		return 1.f;
	case 1:
		return 0.5f;
	case 2:
		return 0.25f;
	case 3:
		return 0.125f;
	default:
		return 0.0078125f;
	}
}

video::ITexture* CRyPostAntialias::render(video::IVideoDriver* driver, IRyVideoDriverExt* ext,
	IRyRenderServices* services, video::ITexture* target, video::ITexture* source, video::ITexture* spare,
	video::ITexture* history, video::ITexture* velocity, bool toDisplay, bool gammaFirst, bool cameraTransition)
{
	video::ITexture* result = source;
	bool presented = false;
	if (Settings.Smaa == 1)
	{
		if (Smaa)
			Smaa->render(driver, ext, target, source, spare, toDisplay && Settings.Blending == 0, gammaFirst);
		presented = toDisplay && Settings.Blending == 0;
		result = target;
	}
	if (Settings.Blending != 0)
	{
		const f32 weight = getBlendWeight(cameraTransition);
		if (weight != 1.f)
		{
			// The blend writes into whichever texture does not hold its input, so after the
			// morphological pass, which leaves its result in target, the blend overwrites source.
			video::ITexture* destination = result == source ? target : source;
			CRyPostEffect* variant = nullptr;
			video::ITexture* third = nullptr;
			if (Settings.Blending == 2)
				variant = &Variants[Settings.VLimitEnabled ? EBV_REPROJ_CAMERA_VLIMIT : EBV_REPROJ_CAMERA];
			else if (Settings.Blending == 3)
			{
				// Without a velocity texture no variant is chosen and the blend is skipped,
				// leaving result as it was.
				if (velocity)
					variant = &Variants[Settings.VLimitEnabled ? EBV_VELOCITY_BUFFER_VLIMIT : EBV_VELOCITY_BUFFER];
				third = velocity;
			}
			else
				variant = &Variants[EBV_PLAIN];
			if (variant && variant->getEffect())
			{
				IRyEffect* effect = variant->getEffect();
				effect->setParameterFloatByName("Blend", weight);
				if (Settings.VLimitEnabled)
					effect->setParameterFloatByName("VLimit", Settings.VLimit);
				variant->renderTo(driver, destination, result, history, third);
				result = destination;
			}
		}
		// Only a temporal blend reads the history; with the morphological pass alone the
		// result may be on the back buffer, and the target still holds its edges.
		if (history && services)
		{
			ryBindTargetNoClear(driver, history);
			services->drawTexture(result);
			if (toDisplay)
			{
				ryBindTargetNoClear(driver, nullptr);
				services->drawTexture(result);
				presented = true;
			}
		}
	}
	if (Settings.Smaa != 1 && Settings.Blending == 0)
		ryEngineLog(RY_LOG_WARN, "CRyPostAntialias: nothing rendered");
	// A pass that drew nothing to the display still leaves the frame there: the display would
	// otherwise keep an old one.
	if (toDisplay && !presented && services)
	{
		ryBindTargetNoClear(driver, nullptr);
		services->drawTexture(result);
	}
	return result;
}

u32 CRyPostAntialias::getJitterPatternSize(s32 jitter)
{
	switch (jitter)
	{
	case 0:
		return 1;
	case 1:
		return 2;
	case 2:
		return 4;
	case 3:
		return 8;
	default:
		return 0;
	}
}

core::matrix4 CRyPostAntialias::getJitterMatrix(u32 frameCounter, u32 width, u32 height) const
{
	// The counter is cut to 8 bits, and 256 is a multiple of every pattern size, so a pattern
	// keeps its cycle when the counter wraps. With random jitter each call draws a new sample.
	const core::vector2df sample = getJitterSample(u8(frameCounter & 0xff), getJitterPatternSize(Settings.Jitter));
	core::matrix4 matrix;
	// One pixel is 2/width in clip space, so a 0.25-pixel sample on a 1920-wide screen shifts by
	// 0.5/1920, about 0.00026. A zero size gives no shift instead of a division by zero.
	matrix[12] = width ? 2.f * sample.X / f32(width) : 0.f;
	matrix[13] = height ? 2.f * sample.Y / f32(height) : 0.f;
	return matrix;
}

core::vector2df CRyPostAntialias::getJitterSample(u8 i, u32 patternSize)
{
	switch (patternSize)
	{
	case 1:
		return core::vector2df(0.f, 0.f);
	case 2:
		return (i & 1) ? core::vector2df(0.25f, -0.25f) : core::vector2df(-0.25f, 0.25f);
	case 4:
	{
		static const f32 samples[4][2] = { { -0.375f, 0.125f }, { 0.375f, -0.125f }, { 0.125f, 0.375f },
			{ -0.125f, -0.375f } };
		return core::vector2df(samples[i % 4][0], samples[i % 4][1]);
	}
	case 8:
	{
		static const f32 samples[8][2] = { { 0.0804022f, -0.201951f }, { -0.0803822f, 0.198049f },
			{ 0.319618f, 0.0804022f }, { -0.201951f, -0.319598f }, { -0.319598f, 0.319618f },
			{ -0.441166f, -0.0803822f }, { 0.198049f, 0.441186f }, { 0.441186f, -0.441166f } };
		return core::vector2df(samples[i % 8][0], samples[i % 8][1]);
	}
	default:
	{
		// Each sample takes two linear congruential steps and maps bits 16 to 30 of each into
		// -0.5..0.5. From state 0, first is 2531011, its bits give 38, and y is 38/32767 - 0.5,
		// about -0.4988.
		const u32 first = RandomState * 214013u + 2531011u;
		const u32 second = first * 214013u + 2531011u;
		RandomState = second;
		const f32 y = f32((first >> 16) & 0x7fff) * (1.f / 32767.f) - 0.5f;
		const f32 x = f32((second >> 16) & 0x7fff) * (1.f / 32767.f) - 0.5f;
		return core::vector2df(x, y);
	}
	}
}

u32& CRyPostAntialias::jitterFrameCounter()
{
	return JitterFrameCounter;
}

void CRyPostAntialias::resetJitterState()
{
	JitterFrameCounter = 0;
	RandomState = 0;
}
