// The advanced renderer context: the frame parameters, the render, light-streak and antialias
// settings, the shadow-map pool, the camera effects of the frame and one semantic map through
// which settings and loop counters reach shader constants by name. Usable once init succeeded.
#ifndef C_RY_RENDERER_CTX_ADV_H_INCLUDED
#define C_RY_RENDERER_CTX_ADV_H_INCLUDED

#include "IRyRendererCtxAdv.h"
#include "SRyAntialiasSettings.h"
#include "SRyLightStreakSettings.h"
#include "SRyRenderSettings.h"
#include "SRyShadowTexBind.h"

#include <irrArray.h>

namespace irr { class IrrlichtDevice; }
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
	SRyLightStreakSettings* getLightStreakSettings() override { return &LightStreakSettings; }
	SRyAntialiasSettings* getAntialiasSettings() override { return &AntialiasSettings; }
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

private:
	bool findTargets();
	bool createShadowPool();
	bool createSemantics();

	bool AntialiasOption = false;
	irr::core::array<SRyShadowTexBind> ShadowTexBinds;
	// The light objects and the post objects join here, in that order.
	irr::core::array<IRyEffect*> PostEffects;
	SRyRendererFrameParams FrameParams;
	SRyRenderSettings RenderSettings;
	SRyLightStreakSettings LightStreakSettings;
	SRyAntialiasSettings AntialiasSettings;
	IRyEffectBindSemanticMap* SemanticMap = nullptr;
	bool InitCalled = false;
	bool Initialised = false;
	irr::IrrlichtDevice* Device;
	IRyManager* Manager;
};

#endif
