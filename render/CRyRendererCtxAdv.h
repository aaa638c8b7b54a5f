// The advanced renderer context: the frame parameters, the render, light-streak and antialias
// settings, the shadow-map pool, the camera effects of the frame and one semantic map through
// which settings and loop counters reach shader constants by name. Usable once init succeeded.
#ifndef C_RY_RENDERER_CTX_ADV_H_INCLUDED
#define C_RY_RENDERER_CTX_ADV_H_INCLUDED

#include "CRyPostAntialias.h"
#include "CRyPostChain.h"
#include "CRyPostDepthOfField.h"
#include "CRyPostEffect.h"
#include "CRyPostGlow.h"
#include "CRyPostLightStreak.h"
#include "CRyPostSMAA.h"
#include "IRyRendererCtxAdv.h"
#include "SRyAntialiasSettings.h"
#include "SRyLightStreakSettings.h"
#include "SRyRenderSettings.h"
#include "SRyShadowTexBind.h"

#include <irrArray.h>

namespace irr { class IrrlichtDevice; }
class CRyRenderLightBuffer;
class CRyRenderLightPass;
class CRyRenderLightShadowMap;
class CRyRenderLightVolumetric;
class IRyEffectBindSemanticMap;
class IRyManager;
struct SRyRendererShaderFiles;

class CRyRendererCtxAdv : public IRyRendererCtxAdv
{
public:
	//! Neither is grabbed; both outlive the context.
	CRyRendererCtxAdv(irr::IrrlichtDevice* device, IRyManager* manager);
	~CRyRendererCtxAdv() override;

	SRyRendererFrameParams* getFrameParams() override { return &FrameParams; }
	SRyRenderSettings* getRenderSettings() override { return &RenderSettings; }
	//! The light streak's and the antialias's own records.
	SRyLightStreakSettings* getLightStreakSettings() override { return &LightStreak.getSettings(); }
	SRyAntialiasSettings* getAntialiasSettings() override { return &Antialias.getSettings(); }
	void setPostEffects(const irr::core::array<IRyEffect*>& effects) override;
	void setLoopVariables(irr::u32 num, irr::u32 index) override;
	void setBlockLoopVariables(irr::u32 num, irr::u32 index) override;

	//! Finds the render targets, builds the shadow-map pool and the semantic map, and loads the
	//! light and post objects from the files; false (logged) on the first failure, and for a
	//! second call.
	bool init(const SRyRendererShaderFiles& files);
	bool isInitialised() const { return Initialised; }

	//! Sends the render settings to their semantics; the renderers call it at the start of each
	//! frame.
	void updateEffectParameters();
	//! Frees every shadow map of the pool; the renderers call it before their light pass.
	void resetShadowTexBinds();

	bool getAntialiasOption() const { return AntialiasOption; }
	irr::core::array<SRyShadowTexBind>& getShadowTexBinds() { return ShadowTexBinds; }
	//! The camera effects handed over for this frame, in order.
	const irr::core::array<IRyEffect*>& getPostEffects() const { return PostEffects; }
	//! Null before init.
	IRyEffectBindSemanticMap* getSemanticMap() const { return SemanticMap; }

	// The light and post objects the renderers and render commands run; loaded by init.
	CRyRenderLightBuffer* getLightBuffer() const { return LightBuffer; }
	CRyRenderLightShadowMap* getLightShadowMap() const { return LightShadowMap; }
	CRyRenderLightPass* getLightPass() const { return LightPass; }
	CRyRenderLightVolumetric* getLightVolumetric() const { return LightVolumetric; }
	CRyPostEffect& getDepthClear() { return DepthClear; }
	CRyPostChain& getPostChain() { return PostChain; }
	CRyPostSMAA& getSmaa() { return Smaa; }
	CRyPostEffect& getGaussianBlur() { return GaussianBlur; }
	CRyPostEffect& getDownSample() { return DownSample; }
	CRyPostEffect& getComposeUpSample() { return ComposeUpSample; }
	CRyPostLightStreak& getLightStreak() { return LightStreak; }
	CRyPostGlow& getGlow() { return Glow; }
	CRyPostDepthOfField& getDepthOfField() { return DepthOfField; }
	CRyPostEffect& getGamma() { return Gamma; }
	CRyPostAntialias& getAntialias() { return Antialias; }

private:
	bool findTargets();
	bool createShadowPool();
	bool createSemantics();
	bool loadLights(const SRyRendererShaderFiles& files);
	bool loadAntialias(const SRyRendererShaderFiles& files);
	bool loadPostEffects(const SRyRendererShaderFiles& files);

	bool AntialiasOption = false;
	irr::core::array<SRyShadowTexBind> ShadowTexBinds;
	// The light objects, made with the context and deleted with it.
	CRyRenderLightBuffer* LightBuffer = nullptr;
	CRyRenderLightShadowMap* LightShadowMap = nullptr;
	CRyRenderLightPass* LightPass = nullptr;
	CRyRenderLightVolumetric* LightVolumetric = nullptr;
	// The post objects, in construction order.
	CRyPostEffect DepthClear;
	CRyPostChain PostChain;
	CRyPostSMAA Smaa;
	CRyPostEffect GaussianBlur;
	CRyPostEffect DownSample;
	CRyPostEffect ComposeUpSample;
	CRyPostLightStreak LightStreak;
	CRyPostGlow Glow;
	CRyPostDepthOfField DepthOfField;
	CRyPostEffect Gamma;
	CRyPostAntialias Antialias;
	irr::core::array<IRyEffect*> PostEffects;
	SRyRendererFrameParams FrameParams;
	SRyRenderSettings RenderSettings;
	IRyEffectBindSemanticMap* SemanticMap = nullptr;
	bool InitCalled = false;
	bool Initialised = false;
	irr::IrrlichtDevice* Device;
	IRyManager* Manager;
};

#endif
