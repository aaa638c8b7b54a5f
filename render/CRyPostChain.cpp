/*
 * Holds a grabbed list of effects and runs those that match a hook over a texture, ping-ponging
 * between the source and a second texture. runsAtHook and runEffect read technique 0's annotations
 * for the hook, a named target and the glow input. render moves its destination only for effects
 * that drew into the chain, then may copy the result into the target.
 */
#include "CRyPostChain.h"

#include "CRyPostEffect.h"
#include "IRyEffect.h"
#include "IRyRenderServices.h"
#include "RyLog.h"

#include <IVideoDriver.h>

#include <strings.h>

using namespace irr;

namespace
{
const c8* techniqueAnnotation(IRyEffect* effect, const c8* name)
{
	// Only technique 0 is read; a missing technique, annotation or string value gives null.
	const STechnique* technique = effect->getTechnique(0);
	if (!technique)
		return nullptr;
	const SParameter* annotation = effect->getAnnotationByName(technique, name);
	const c8* value = nullptr;
	if (!annotation || !effect->getValueString(annotation, &value))
		return nullptr;
	return value;
}
} // namespace

CRyPostChain::~CRyPostChain()
{
	for (u32 i = 0; i < Effects.size(); ++i)
		Effects[i]->drop();
}

void CRyPostChain::setEffects(const core::array<IRyEffect*>& effects)
{
	core::array<IRyEffect*> kept;
	for (u32 i = 0; i < effects.size(); ++i)
		if (effects[i])
		{
			// Grabbing the new list before dropping the old keeps alive an effect found in both.
			// Null entries are left out.
			effects[i]->grab();
			kept.push_back(effects[i]);
		}
	for (u32 i = 0; i < Effects.size(); ++i)
		Effects[i]->drop();
	Effects = kept;
}

bool CRyPostChain::runsAtHook(IRyEffect* effect, const c8* hook)
{
	if (!effect)
		return false;
	const c8* render = techniqueAnnotation(effect, "render");
	if (hook)
		return render && !strcasecmp(render, hook);
	return !render;
}

bool CRyPostChain::runEffect(video::IVideoDriver* driver, IRyRenderServices* services, IRyEffect* effect,
	video::ITexture* destination, video::ITexture* current, const c8* hook, bool glowDone)
{
	if (!runsAtHook(effect, hook))
		return false;
	bool movesChain = true;
	if (const c8* targetName = techniqueAnnotation(effect, "rendertarget"))
		if (video::ITexture* named = driver->findTexture(targetName))
		{
			destination = named;
			movesChain = false;
		}
	if (const SParameter* glow = effect->getParameterBySemantic(nullptr, "GlowRTT"))
	{
		// Before glow has run, the effect is skipped and the chain does not move.
		if (!glowDone)
			return false;
		effect->setParameterTexture(glow, driver->findTexture("HalfScreen[1]"), false);
	}
	ryBindTargetNoClear(driver, destination);
	services->renderScreenQuad(effect, 0, 0, current);
	return movesChain;
}

video::ITexture* CRyPostChain::render(video::IVideoDriver* driver, IRyRenderServices* services,
	video::ITexture* target, video::ITexture* source, video::ITexture* flipFlop, const c8* hook, bool copyBack,
	bool glowDone)
{
	if (Effects.empty())
		return source;
	// A target distinct from source serves as the second texture, otherwise flipFlop does.
	video::ITexture* second = target && target != source ? target : flipFlop;
	if (!second)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyPostChain: cannot set second flipflop texture");
		return source;
	}
	video::ITexture* current = source;
	bool intoSecond = true;
	for (u32 i = 0; i < Effects.size(); ++i)
	{
		// With three effects that run: source into second, second into source, source into second,
		// so current ends as second.
		video::ITexture* destination = intoSecond ? second : source;
		if (runEffect(driver, services, Effects[i], destination, current, hook, glowDone))
		{
			current = destination;
			intoSecond = !intoSecond;
		}
	}
	// When target equals source, current differs from it only when the result sits in flipFlop, so
	// it is copied back. A distinct target is written only with copyBack.
	if (current != target && target && (target == source || copyBack))
	{
		ryBindTargetNoClear(driver, target);
		services->drawTexture(current);
		current = target;
	}
	ryBindTargetNoClear(driver, current);
	return current;
}
