/*
 * Implements a LightWave HV surface whose settings hold a clip image, a blend mode, and gradient
 * and rotation options. It maps them to a transparent material with depth writes off, to shader
 * compile macros, and to a clip-texture binding under "LWHV_Tex_Clip". Blend modes 0, 1 and 2 pair
 * the alpha, additive and one-texture-blend material types with matching blend macros, and any
 * other mode falls back to EMT_SOLID with no blend macro.
 */
#include "CRySurfaceLightwaveHV.h"

#include "IRyEffect.h"
#include "RyLog.h"

using namespace irr;

namespace
{
const c8* const CLIP_SEMANTIC = "LWHV_Tex_Clip";
}

void CRySurfaceLightwaveHV::setFromMaterial(const video::SMaterial& m)
{
	Settings.UseClipImage = true;
	Settings.ClipImage = m.TextureLayer[0].Texture;
	// Any type other than alpha-channel or one-texture-blend maps to mode 1, additive;
	// UseClipImage is turned on even when layer 0 is empty.
	Settings.BlendMode = m.MaterialType == video::EMT_TRANSPARENT_ALPHA_CHANNEL ? 0
		: m.MaterialType == video::EMT_ONETEXTURE_BLEND ? 2 : 1;
}

void CRySurfaceLightwaveHV::applyToMaterial(video::SMaterial& m)
{
	m.TextureLayer[0].Texture = Settings.ClipImage;
	// Depth writes are turned off for every mode, including the EMT_SOLID fallback.
	m.ZWriteEnable = false;
	switch (Settings.BlendMode)
	{
	case 0: m.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL; break;
	case 1: m.MaterialType = video::EMT_TRANSPARENT_ADD_COLOR; break;
	case 2: m.MaterialType = video::EMT_ONETEXTURE_BLEND; break;
	default: m.MaterialType = video::EMT_SOLID; break;
	}
}

bool CRySurfaceLightwaveHV::getEffectCompileParameters(s32& baseMaterialType, SRyEffectMacro* macros, u32& count,
	scene::ISceneNode*)
{
	const char* const notEnough = "CRySurfaceLightwaveHV::getEffectCompileParameters Not enough space for macros";
	const struct
	{
		bool Set;
		const c8* Name;
	} bits[] = {{Settings.UseClipImage, "USE_TEX_COLOR"}, {Settings.ColorNumKeys != 0, "USE_COLOR_GRADIENT"},
		{Settings.SizeNumKeys != 0, "USE_SIZE_GRADIENT"}, {Settings.Rotation != 0.f, "USE_ROTATION"}};
	u32 written = 0;
	for (const auto& bit : bits)
	{
		if (!bit.Set)
			continue;
		// Each set option needs its own place plus one for the closing record: with count 2 and
		// both the clip image and the colour gradient set, the second option fails.
		if (!macros || written + 1 >= count)
		{
			ryEngineLog(RY_LOG_ERROR, "%s", notEnough);
			return false;
		}
		macros[written].Name = bit.Name;
		macros[written].Definition = nullptr;
		++written;
	}
	// The blend macro and the closing record both need a place.
	if (!macros || written + 2 > count)
	{
		ryEngineLog(RY_LOG_ERROR, "%s", notEnough);
		return false;
	}
	// With an unknown mode, the place reserved for the blend macro stays unused and only the
	// closing record is written.
	const c8* const blendMacros[] = {"USE_BLEND_ALPHA", "USE_BLEND_ADD", "USE_BLEND_SUB"};
	const bool knownMode = Settings.BlendMode >= 0 && Settings.BlendMode <= 2;
	if (knownMode)
	{
		macros[written].Name = blendMacros[Settings.BlendMode];
		macros[written].Definition = nullptr;
		++written;
	}
	macros[written].Name = nullptr;
	macros[written].Definition = nullptr;
	// The returned count leaves out the closing record.
	count = written;
	const s32 baseTypes[] = {video::EMT_TRANSPARENT_ALPHA_CHANNEL, video::EMT_TRANSPARENT_ADD_COLOR,
		video::EMT_ONETEXTURE_BLEND};
	baseMaterialType = knownMode ? baseTypes[Settings.BlendMode] : video::EMT_SOLID;
	return true;
}

bool CRySurfaceLightwaveHV::setEffectTextures(IRyEffect* effect)
{
	if (!effect)
		return false;
	// A missing clip parameter is not an error; the call succeeds with nothing bound.
	const SParameter* clip = effect->getParameterBySemantic(nullptr, CLIP_SEMANTIC);
	if (clip && !effect->setParameterTexture(clip, Settings.ClipImage, false))
	{
		ryEngineLog(RY_LOG_ERROR, "CRySurfaceLightwaveHV::setEffectTextures setSamplerTexture failed for %s", CLIP_SEMANTIC);
		return false;
	}
	return true;
}

bool CRySurfaceLightwaveHV::setEffectTextureOnMaterial(video::SMaterial& material, IRyEffect* effect, u32 technique,
	u32 pass)
{
	if (!effect)
		return false;
	const SParameter* clip = effect->getParameterBySemantic(nullptr, CLIP_SEMANTIC);
	if (clip && !effect->setMaterialTexture(technique, pass, clip, material, Settings.ClipImage, false))
	{
		ryEngineLog(RY_LOG_ERROR,
			"CRySurfaceLightwaveHV::setEffectTextureOnMaterial setSamplerTextureOnMaterial failed for %s", CLIP_SEMANTIC);
		return false;
	}
	return true;
}

bool CRySurfaceLightwaveHV::fillTextureLayer(video::SMaterial& material)
{
	if (!material.TextureLayer[0].Texture)
		material.TextureLayer[0].Texture = Settings.ClipImage;
	return true;
}

IRySurface* CRySurfaceLightwaveHV::clone()
{
	CRySurfaceLightwaveHV* copy = new CRySurfaceLightwaveHV();
	// The copy takes the settings as a whole through setSettings.
	copy->setSettings(Settings);
	return copy;
}
