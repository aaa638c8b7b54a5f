/*
 * Wraps one effect drawn on a screen quad whose material points at the object's own extension
 * record, which names the current effect. load and setEffect swap effects through takeEffect.
 * renderTo and its helpers bind a target, set parameters and texture layers, then draw.
 */
#include "CRyPostEffect.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "RyLog.h"

#include <IVideoDriver.h>

using namespace irr;

bool ryBindTargetNoClear(video::IVideoDriver* driver, video::ITexture* target)
{
	// Clear flag 0 clears nothing, so the colour, depth and stencil values passed here go unused.
	return driver->setRenderTarget(target, u16(0), video::SColor(0), 1.f, 0);
}

CRyPostEffect::CRyPostEffect()
{
	// The material holds a pointer into this object, which is why copying is deleted.
	Quad.getMaterial().MaterialExt = &Ext;
}

CRyPostEffect::~CRyPostEffect()
{
	release();
}

bool CRyPostEffect::load(IRyEffectManager* effects, const io::path& file, const SRyEffectMacro* macros)
{
	IRyEffect* effect = effects ? effects->createEffect(file, -1, macros, nullptr) : nullptr;
	if (!effect)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyPostEffect failed to load %s", file.c_str());
		return false;
	}
	// createEffect's reference is dropped once takeEffect holds its own, leaving one.
	takeEffect(effect);
	effect->drop();
	return true;
}

bool CRyPostEffect::setEffect(IRyEffect* effect)
{
	if (!effect)
	{
		release();
		return true;
	}
	takeEffect(effect);
	return true;
}

void CRyPostEffect::takeEffect(IRyEffect* effect)
{
	// Grabbing before release lets the same effect be set again without it being freed in between.
	effect->grab();
	release();
	Effect = effect;
	video::SMaterial& material = Quad.getMaterial();
	Effect->getPassMaterial(0, 0, material, true);
	Ext = SRyNodeExtMaterial();
	Ext.Effect = Effect;
	// The material is refilled from pass 0 of technique 0, so it is pointed again at the freshly
	// reset record.
	material.MaterialExt = &Ext;
}

void CRyPostEffect::release()
{
	if (Effect)
		Effect->drop();
	Effect = nullptr;
	Ext.Effect = nullptr;
}

void CRyPostEffect::render(video::IVideoDriver* driver)
{
	if (Effect)
		Quad.render(driver);
}

void CRyPostEffect::renderTo(video::IVideoDriver* driver, video::ITexture* target, video::ITexture* texture0,
	video::ITexture* texture1, video::ITexture* texture2)
{
	ryBindTargetNoClear(driver, target);
	video::SMaterial& material = Quad.getMaterial();
	// Null inputs also clear layers 1 and 2, so textures from an earlier draw do not carry over.
	material.setTexture(0, texture0);
	material.setTexture(1, texture1);
	material.setTexture(2, texture2);
	render(driver);
}

void CRyPostEffect::renderWithIntensity(video::IVideoDriver* driver, video::ITexture* target, video::ITexture* texture,
	f32 intensity)
{
	if (Effect)
		Effect->setParameterFloatByName("Intensity", intensity);
	renderTo(driver, target, texture);
}

void CRyPostEffect::renderDirectionalBlur(video::IVideoDriver* driver, video::ITexture* target,
	video::ITexture* texture, bool horizontal, f32 radius, f32 intensity)
{
	if (Effect)
	{
		const f32 direction[2] = { horizontal ? 1.f : 0.f, horizontal ? 0.f : 1.f };
		Effect->setParameterFloatArrayByName("Direction", direction, 2);
		Effect->setParameterFloatByName("Radius", radius);
		Effect->setParameterFloatByName("Intensity", intensity);
	}
	renderTo(driver, target, texture);
}
