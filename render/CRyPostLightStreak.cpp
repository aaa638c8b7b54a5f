/*
 * Draws light streaks in three stages. A threshold pass writes into B, then eight draw passes
 * alternate between A and B along the angle and then against it. Finally B is composed onto the
 * target. The pass table sets each draw's number, sign and destination.
 */
#include "CRyPostLightStreak.h"

#include "IRyEffect.h"

#include <cmath>

using namespace irr;

const CRyPostLightStreak::SPass* CRyPostLightStreak::getPasses()
{
	static const SPass passes[PASS_COUNT] = {
		{ 1, 1.f, true }, { 2, 1.f, false }, { 3, 1.f, true }, { 4, 1.f, false },
		{ 1, -1.f, true }, { 2, -1.f, false }, { 3, -1.f, true }, { 4, -1.f, false },
	};
	return passes;
}

bool CRyPostLightStreak::load(CRyPostEffect* compose, IRyEffectManager* effects, const io::path& thresholdFile,
	const io::path& drawFile)
{
	Compose = compose;
	// Compose is set even when loading fails.
	return Threshold.load(effects, thresholdFile, nullptr) && Draw.load(effects, drawFile, nullptr);
}

void CRyPostLightStreak::render(video::IVideoDriver* driver, video::ITexture* target, video::ITexture* source,
	video::ITexture* workA, video::ITexture* workB)
{
	IRyEffect* threshold = Threshold.getEffect();
	IRyEffect* draw = Draw.getEffect();
	if (!threshold || !draw || !Compose)
		return;
	threshold->setParameterFloatByName("Threshold", Settings.Threshold);
	Threshold.renderTo(driver, workB, source);

	const f32 angle = Settings.Angle * core::DEGTORAD;
	// An angle of 0 smears along +x, and 90 gives about (0, 1).
	const f32 direction[2] = { std::cos(angle), std::sin(angle) };
	draw->setParameterFloatArrayByName("colorize", Settings.Tint, 3);
	// An attenuation setting of 5 gives 0.5.
	draw->setParameterFloatByName("attenuation", 1.f - Settings.Attenuation * 0.1f);
	const SPass* passes = getPasses();
	for (u32 i = 0; i < PASS_COUNT; ++i)
	{
		const f32 signedDirection[2] = { direction[0] * passes[i].DirectionSign, direction[1] * passes[i].DirectionSign };
		draw->setParameterFloatArrayByName("direction", signedDirection, 2);
		draw->setParameterFloatByName("passn", f32(passes[i].PassNumber));
		// Pass 1 reads the threshold result in B and pass 4 ends in B, so the backward passes
		// smear the picture that was already smeared forwards.
		if (passes[i].IntoA)
			Draw.renderTo(driver, workA, workB);
		else
			Draw.renderTo(driver, workB, workA);
	}
	// An intensity setting of 10 composes at 1.
	Compose->renderWithIntensity(driver, target, workB, Settings.Intensity * 0.1f);
}
