// The values the FX emitter API writes to a particle surface, apart from the registry so they
// can be checked without an engine.
#include "RyFxEmitterApi.h"

#include "IRySurfaceLightwaveHV.h"

const char* const RyDefaultParticleImage = "RyDefaultParticle.png";
const char* const RyDefaultParticleEffect = "Particle.dae";

void ryFxEmitterColorFromRgb(irr::u32 rgb, irr::f32 color[4])
{
	color[0] = irr::f32((rgb >> 16) & 255) / 255.f;
	color[1] = irr::f32((rgb >> 8) & 255) / 255.f;
	color[2] = irr::f32(rgb & 255) / 255.f;
	color[3] = 1.f;
}

void ryFxEmitterBlendFromMode(irr::s32 mode, irr::s32& blendMode, bool& sortParticles)
{
	// Only alpha blending depends on the drawing order; adding and subtracting commute.
	sortParticles = mode == 1;
	blendMode = mode == 1 ? 0 : mode == 3 ? 2 : 1;
}

namespace
{
//! Keys kept of a caller's count: never negative (no key is read before the first record),
//! never more than the surface holds besides its closing key.
irr::s32 keptKeys(irr::s32 count)
{
	return count < 0 ? 0 : count > RY_FX_GRADIENT_KEYS ? RY_FX_GRADIENT_KEYS : count;
}
} // namespace

void ryFxEmitterWriteColorGradient(SRyLightwaveHVSettings& settings, irr::s32 count, const irr::f32* keys)
{
	const irr::s32 k = keys ? keptKeys(count) : 0;
	for (irr::s32 i = 0; i < k; ++i)
	{
		settings.ColorKeyParams[i] = keys[i * 5];
		for (int c = 0; c < 4; ++c)
			settings.ColorKeyValues[i][c] = keys[i * 5 + 1 + c];
	}
	settings.ColorNumKeys = k;
	if (k == 0)
		return;
	// The closing key holds the last colour past any parameter the particles reach.
	settings.ColorKeyParams[k] = settings.ColorKeyParams[k - 1] + 100.f;
	for (int c = 0; c < 4; ++c)
		settings.ColorKeyValues[k][c] = settings.ColorKeyValues[k - 1][c];
}

void ryFxEmitterWriteSizeGradient(SRyLightwaveHVSettings& settings, irr::s32 count, const irr::f32* keys)
{
	const irr::s32 k = keys ? keptKeys(count) : 0;
	for (irr::s32 i = 0; i < k; ++i)
	{
		settings.SizeKeyParams[i] = keys[i * 5];
		settings.SizeKeyValues[i] = keys[i * 5 + 1];
	}
	settings.SizeNumKeys = k;
	if (k == 0)
		return;
	settings.SizeKeyParams[k] = settings.SizeKeyParams[k - 1] + 100.f;
	settings.SizeKeyValues[k] = settings.SizeKeyValues[k - 1];
}
