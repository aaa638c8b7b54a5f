/*
 * Builds and owns the state the advanced renderers share. The constructor makes the four light
 * objects. init runs once: it checks that the named fraction and shadow-map textures exist, wraps
 * each shadow map in a render target for the pool, and creates the semantic map with its float and
 * int semantics. It then loads the light objects, the optional antialias objects and the post
 * objects from the shader files, stopping at the first failure. Each frame, updateEffectParameters
 * pushes the render settings into the semantic map and the light buffer, resetShadowTexBinds frees
 * the pool, and the loop setters publish the walk's counters.
 */
#include "CRyRendererCtxAdv.h"

#include "CRyRenderLightBuffer.h"
#include "CRyRenderLightPass.h"
#include "CRyRenderLightShadowMap.h"
#include "CRyRenderLightVolumetric.h"
#include "IRyEffectBindSemanticMap.h"
#include "IRyEffectManager.h"
#include "IRyManager.h"
#include "IRyTextureManager.h"
#include "RyLightShadowMatrices.h"
#include "RyLog.h"
#include "SRyEffectRecords.h"
#include "SRyRendererShaderFiles.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

using namespace irr;

namespace
{
// The fractions the glow and the post chain work in, each a pair of targets.
const c8* const FractionTargets[] = { "HalfScreen[0]", "HalfScreen[1]", "HalfScreen[2]", "QuarterScreen[0]",
	"QuarterScreen[1]", "EighthScreen[0]", "EighthScreen[1]", "SixTeenthScreen[0]", "SixTeenthScreen[1]",
	"ThirtyTwothScreen[0]", "ThirtyTwothScreen[1]", "SixtyFourthScreen[0]", "SixtyFourthScreen[1]" };

// The pool in allocation order: 256, 512, the second 512, 1024.
const c8* const ShadowMaps[] = { "ShadowMap.256", "ShadowMap.512", "ShadowMap.512.1", "ShadowMap.1024" };

// createSemantics registers each name as a float semantic and updateEffectParameters writes it;
// the map is addressed by string, so names here and in the setters must match exactly.
const c8* const FloatSemantics[] = { "BloomThreshold", "BloomIntensity", "GlowSurfaceIntensity", "FocalDistance",
	"FStop", "DofFocalRangeMin", "DofFocalRangeFocused", "DofFocalRangeMax", "ShadowEpsilon" };
// Written by the loop setters; createSemantics starts them at one pass, index 0.
const c8* const IntSemantics[] = { "LoopNum", "LoopIndex", "BlockLoopNum", "BlockLoopIndex" };

// Bloom off must let nothing through: no colour reaches this threshold.
const f32 BloomOffThreshold = 100000.f;
// Used for ShadowEpsilon when shadows are off; both are multiplied by the scale below before
// reaching the shader.
const f32 DefaultShadowEpsilon = 5.f;
const f32 ShadowEpsilonScale = 0.00001f;
} // namespace

CRyRendererCtxAdv::CRyRendererCtxAdv(IrrlichtDevice* device, IRyManager* manager) : Device(device), Manager(manager)
{
	IRyVideoDriverExt* ext = manager ? manager->getVideoDriverExt() : nullptr;
	LightBuffer = new CRyRenderLightBuffer(device, ext);
	LightShadowMap = new CRyRenderLightShadowMap(device, ext);
	LightPass = new CRyRenderLightPass(device);
	LightVolumetric = new CRyRenderLightVolumetric(device);
	// The volumetric lights read the shadow maps this object renders, so the shadow map object
	// must exist first.
	LightVolumetric->setShadowMaps(LightShadowMap);
	// The render services and the light binds ask for the same shadow cameras as the light pass.
	ryInstallLightShadowMatrices();
}

CRyRendererCtxAdv::~CRyRendererCtxAdv()
{
	// Deletes the light objects in reverse creation order, the volumetric one first since it
	// points at the shadow map, then removes the pool's render targets from the driver, last added
	// first.
	delete LightVolumetric;
	delete LightPass;
	delete LightShadowMap;
	delete LightBuffer;
	video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
	for (u32 i = ShadowTexBinds.size(); i-- > 0;)
	{
		if (driver && ShadowTexBinds[i].Target)
			driver->removeRenderTarget(ShadowTexBinds[i].Target);
	}
	ShadowTexBinds.clear();
	// Released with drop, matching the effect manager's create call.
	if (SemanticMap)
		SemanticMap->drop();
}

void CRyRendererCtxAdv::setPostEffects(const core::array<IRyEffect*>& effects)
{
	// The list is kept either way, but before init it never reaches the chain, so effects set then
	// must be set again after init to run.
	PostEffects = effects;
	// Only a usable context runs its chain; the chain holds its effects.
	if (Initialised)
		PostChain.setEffects(effects);
}

void CRyRendererCtxAdv::setLoopVariables(u32 num, u32 index)
{
	if (!SemanticMap)
		return;
	SemanticMap->setSemanticInt("LoopNum", s32(num));
	SemanticMap->setSemanticInt("LoopIndex", s32(index));
}

void CRyRendererCtxAdv::setBlockLoopVariables(u32 num, u32 index)
{
	if (!SemanticMap)
		return;
	SemanticMap->setSemanticInt("BlockLoopNum", s32(num));
	SemanticMap->setSemanticInt("BlockLoopIndex", s32(index));
}

bool CRyRendererCtxAdv::findTargets()
{
	video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
	// A missing device or driver fails on the first name, so the second loop never runs without a
	// driver.
	for (const c8* name : FractionTargets)
	{
		if (!driver || !driver->findTexture(name))
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRendererCtxAdv failed to find textures");
			return false;
		}
	}
	for (const c8* name : ShadowMaps)
	{
		if (!driver->findTexture(core::stringc(name) + "_DepthStencil"))
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRendererCtxAdv failed to find shadow map depth stencil textures");
			return false;
		}
	}
	return true;
}

bool CRyRendererCtxAdv::createShadowPool()
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	for (const c8* name : ShadowMaps)
	{
		video::ITexture* colour = driver->findTexture(name);
		video::ITexture* depth = driver->findTexture(core::stringc(name) + "_DepthStencil");
		// The bind is recorded before the check below, so a target made on a failing step still
		// joins the pool and the destructor removes it.
		video::IRenderTarget* target = driver->addRenderTarget();
		if (target)
		{
			SRyShadowTexBind bind;
			bind.Target = target;
			ShadowTexBinds.push_back(bind);
			if (colour)
				target->setTexture(colour, depth);
		}
		// Fails when the colour texture was not found and the target has no first texture; the
		// pool then stops short of all four maps.
		if (!target || target->getTexture().empty() || !target->getTexture()[0])
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRendererCtxAdv failed to allocate shadow map render targets");
			return false;
		}
	}
	return true;
}

bool CRyRendererCtxAdv::createSemantics()
{
	IRyEffectManager* effects = Manager ? Manager->getEffectManager() : nullptr;
	SemanticMap = effects ? effects->createSemanticMap() : nullptr;
	if (!SemanticMap)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRendererCtxAdv failed to create BindSemanticMap");
		return false;
	}
	for (const c8* name : FloatSemantics)
	{
		if (!SemanticMap->addSemantic(name, ERY_PARAM_FLOAT))
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRendererCtxAdv failed to create bind semantics");
			return false;
		}
	}
	for (const c8* name : IntSemantics)
	{
		if (!SemanticMap->addSemantic(name, ERY_PARAM_INT))
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRendererCtxAdv failed to create bind semantics");
			return false;
		}
	}
	// One iteration at index 0, so shaders read defined counters outside any loop.
	setLoopVariables(1, 0);
	setBlockLoopVariables(1, 0);
	return true;
}

bool CRyRendererCtxAdv::init(const SRyRendererShaderFiles& files)
{
	// InitCalled is set before any step, so a failed init cannot be retried; Initialised is set
	// only once every step has succeeded.
	if (InitCalled)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRendererCtxAdv::init called twice");
		return false;
	}
	InitCalled = true;
	if (!findTargets() || !createShadowPool() || !createSemantics())
		return false;
	if (!loadLights(files))
		return false;
	// Any non-zero option turns antialias on; with it off, loadAntialias is never called and the
	// SMAA and antialias objects stay unloaded.
	AntialiasOption = files.AntialiasOption != 0;
	if (AntialiasOption && !loadAntialias(files))
		return false;
	if (!loadPostEffects(files))
		return false;
	Initialised = true;
	return true;
}

bool CRyRendererCtxAdv::loadLights(const SRyRendererShaderFiles& files)
{
	IRyEffectManager* effects = Manager ? Manager->getEffectManager() : nullptr;
	// The light pass is initialised with the buffer and shadow map only after both have loaded,
	// since && stops at the first false.
	return LightBuffer->load(effects, files.LppLightPass) && LightShadowMap->load(effects, files.LppShadowDepth) &&
		LightPass->init(LightBuffer, LightShadowMap) &&
		LightVolumetric->load(effects, files.VolumetricSpotLight, files.VolumetricPointLight);
}

bool CRyRendererCtxAdv::loadAntialias(const SRyRendererShaderFiles& files)
{
	IRyEffectManager* effects = Manager ? Manager->getEffectManager() : nullptr;
	IRyTextureManager* textures = Manager ? Manager->getTextureManager() : nullptr;
	return Smaa.load(Device->getVideoDriver(), effects, textures, files.SmaaEdgeDetection, files.SmaaBlendingWeight,
			   files.SmaaNeighborhoodBlending, files.Gamma, files.AreaTexture, files.SearchTexture) &&
		Antialias.load(&Smaa, effects, files.BlendAntialias);
}

bool CRyRendererCtxAdv::loadPostEffects(const SRyRendererShaderFiles& files)
{
	IRyEffectManager* effects = Manager ? Manager->getEffectManager() : nullptr;
	video::IVideoDriver* driver = Device->getVideoDriver();
	video::ITexture* glowTargets[CRyPostGlow::TEXTURE_COUNT];
	u32 n = 0;
	// Every fraction name except HalfScreen[2] goes to the glow, twelve in table order; the light
	// pre-pass renderer hands HalfScreen[2] to the glow each frame as its downsampled source.
	for (const c8* name : FractionTargets)
		if (core::stringc(name) != "HalfScreen[2]")
			glowTargets[n++] = driver->findTexture(name);
	// LightStreak and Glow take pointers to effects loaded earlier in this chain, so the order of
	// the && terms must stay.
	return DepthClear.load(effects, files.LppDepthClear, nullptr) &&
		GaussianBlur.load(effects, files.GaussianBlur, nullptr) &&
		DownSample.load(effects, files.DownSampleBlur, nullptr) &&
		ComposeUpSample.load(effects, files.ComposeUpSample, nullptr) &&
		LightStreak.load(&ComposeUpSample, effects, files.LightStreakMaxInt, files.LightStreakDraw) &&
		Glow.load(&DownSample, &GaussianBlur, &ComposeUpSample, &LightStreak, glowTargets, effects, files.GlowAlphaMul) &&
		DepthOfField.load(effects, files.DofCocArtist, files.DofCocPhysical, files.Dof) &&
		Gamma.load(effects, files.Gamma, nullptr);
}

void CRyRendererCtxAdv::updateEffectParameters()
{
	if (!SemanticMap)
		return;
	const SRyRenderSettings& s = RenderSettings;
	// With bloom off, the threshold goes to 100000 and the intensity to 0, so nothing blooms.
	SemanticMap->setSemanticFloat("BloomThreshold", s.BloomEnabled ? s.BloomThreshold : BloomOffThreshold);
	SemanticMap->setSemanticFloat("BloomIntensity", s.BloomEnabled ? s.BloomIntensity : 0.f);
	SemanticMap->setSemanticFloat("GlowSurfaceIntensity", s.GlowSurfaceIntensity);
	SemanticMap->setSemanticFloat("FocalDistance", s.FocalDistance);
	SemanticMap->setSemanticFloat("FStop", s.FStop);
	SemanticMap->setSemanticFloat("DofFocalRangeMin", s.DofFocalRangeMin);
	SemanticMap->setSemanticFloat("DofFocalRangeFocused", s.DofFocalRangeFocused);
	SemanticMap->setSemanticFloat("DofFocalRangeMax", s.DofFocalRangeMax);
	// Example: ShadowEpsilon 20 with shadows on gives 0.0002; with shadows off, the default 5
	// gives 0.00005. The light buffer gets the unscaled setting instead.
	SemanticMap->setSemanticFloat(
		"ShadowEpsilon", (s.ShadowsEnabled ? s.ShadowEpsilon : DefaultShadowEpsilon) * ShadowEpsilonScale);
	LightBuffer->setShadowParams(s.ShadowsEnabled, s.ShadowEpsilon);
	LightBuffer->setDebug(FrameParams.DebugView != 0);
}

void CRyRendererCtxAdv::resetShadowTexBinds()
{
	// Clearing every Holder marks all the pool's maps free; the shadow map object then starts its
	// own frame.
	for (u32 i = 0; i < ShadowTexBinds.size(); ++i)
		ShadowTexBinds[i].Holder = nullptr;
	if (LightShadowMap)
		LightShadowMap->beginFrame();
}
