/*
 * Builds the glow in the context's paired screen targets. A mask goes into the half level and is
 * downsampled only as deep as the radius needs. Each level is blurred horizontally, then
 * vertically, with the radius doubling per level. The levels are composed from the smallest back
 * into the half level, streaks are optionally added, and the result is added onto the destination.
 */
#include "CRyPostGlow.h"

#include "CRyPostLightStreak.h"
#include "RyLog.h"

#include <ITexture.h>

using namespace irr;

namespace
{
enum
{
	// level() maps these to Textures[2*size] and Textures[2*size+1], so the last pair is not used
	// here.
	HALF = 0,
	QUARTER = 1,
	EIGHTH = 2,
	SIXTEENTH = 3,
	THIRTY_SECOND = 4
};
}

void CRyPostGlow::getLevelWeights(f32 radius, f32 weights[3])
{
	// g is radius/16: radius 32 gives weights 1, 0.5 and 0, and radius 16 or less leaves out every
	// level below a quarter.
	const f32 g = radius / 8.f / 2.f;
	weights[0] = core::clamp(g - 1.f, 0.f, 1.f);
	weights[1] = core::clamp(g - 1.5f, 0.f, 1.f);
	weights[2] = core::clamp(g - 2.f, 0.f, 1.f);
}

bool CRyPostGlow::load(CRyPostEffect* downSample, CRyPostEffect* blur, CRyPostEffect* compose,
	CRyPostLightStreak* streak, video::ITexture* const textures[TEXTURE_COUNT], IRyEffectManager* effects,
	const io::path& maskFile)
{
	if (!Mask.load(effects, maskFile, nullptr))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyPostGlow failed to load %s", maskFile.c_str());
		return false;
	}
	DownSample = downSample;
	Blur = blur;
	Compose = compose;
	Streak = streak;
	for (u32 i = 0; i < TEXTURE_COUNT; ++i)
		Textures[i] = textures[i];
	return true;
}

void CRyPostGlow::render(video::IVideoDriver* driver, video::ITexture* destination, video::ITexture* source,
	f32 radius, f32 intensity, bool streaks)
{
	if (!DownSample || !Blur || !Compose)
		return;
	// Only logged; the mask pass then reads the texture it writes.
	if (source && source == level(HALF, 1))
		ryEngineLog(RY_LOG_ERROR, "CRyPostGlow error: Half Source cannot be set to Texture Half [1]");
	Mask.renderTo(driver, level(HALF, 1), source);

	const f32 f = radius / 8.f;
	f32 w[3];
	getLevelWeights(radius, w);

	DownSample->renderTo(driver, level(QUARTER, 1), level(HALF, 1));
	if (w[0] != 0.f)
		DownSample->renderTo(driver, level(EIGHTH, 1), level(QUARTER, 1));
	if (w[1] != 0.f)
		DownSample->renderTo(driver, level(SIXTEENTH, 1), level(EIGHTH, 1));
	if (w[2] != 0.f)
		DownSample->renderTo(driver, level(THIRTY_SECOND, 1), level(SIXTEENTH, 1));

	struct SBlurLevel
	{
		u32 Size;
		f32 Radius;
		f32 Weight;
	};
	const SBlurLevel blurs[5] = {
		{ THIRTY_SECOND, f * 16.f, w[2] },
		{ SIXTEENTH, f * 8.f, w[1] },
		{ EIGHTH, f * 4.f, w[0] },
		{ QUARTER, f * 2.f, 1.f },
		{ HALF, f, 1.f },
	};
	for (const SBlurLevel& blur : blurs)
	{
		if (blur.Weight == 0.f)
			continue;
		// The horizontal pass reads [1] into [0], then the vertical pass reads it back into [1].
		Blur->renderDirectionalBlur(driver, level(blur.Size, 0), level(blur.Size, 1), true, blur.Radius, blur.Weight);
		// The weight scales the level once: the second direction keeps it.
		Blur->renderDirectionalBlur(driver, level(blur.Size, 1), level(blur.Size, 0), false, blur.Radius, 1.f);
	}

	// Each compose draws a smaller level onto the next larger level's [1] without clearing, so the
	// levels add up from the deepest to the half level.
	if (w[2] != 0.f)
		Compose->renderWithIntensity(driver, level(SIXTEENTH, 1), level(THIRTY_SECOND, 1), 1.f);
	if (w[1] != 0.f)
		Compose->renderWithIntensity(driver, level(EIGHTH, 1), level(SIXTEENTH, 1), 1.f);
	if (w[0] != 0.f)
		Compose->renderWithIntensity(driver, level(QUARTER, 1), level(EIGHTH, 1), 1.f);
	Compose->renderWithIntensity(driver, level(HALF, 1), level(QUARTER, 1), 1.f);

	// The quarter pair is free once composed into the half level, so it serves as the streak's
	// work textures.
	if (streaks && Streak)
		Streak->render(driver, level(HALF, 1), source, level(QUARTER, 0), level(QUARTER, 1));

	Compose->renderWithIntensity(driver, destination, level(HALF, 1), intensity);
}
