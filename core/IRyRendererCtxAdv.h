// The context the light pre-pass and command-list renderers share: besides the frame
// parameters, the render settings, the light-streak and antialias settings, the camera effects
// run as post effects, and the loop counters that reach shaders by semantic name.
#ifndef I_RY_RENDERER_CTX_ADV_H_INCLUDED
#define I_RY_RENDERER_CTX_ADV_H_INCLUDED

#include "IRyRendererCtx.h"

#include <irrArray.h>

struct SRyAntialiasSettings;
struct SRyLightStreakSettings;
struct SRyRenderSettings;
class IRyEffect;

class IRyRendererCtxAdv : public IRyRendererCtx
{
public:
	//! The records inside the context; callers write through them.
	virtual SRyRenderSettings* getRenderSettings() = 0;
	virtual SRyLightStreakSettings* getLightStreakSettings() = 0;
	virtual SRyAntialiasSettings* getAntialiasSettings() = 0;
	//! The camera effects the post chain runs this frame, in order (copied).
	virtual void setPostEffects(const irr::core::array<IRyEffect*>& effects) = 0;
	//! The integer semantics "LoopNum" and "LoopIndex".
	virtual void setLoopVariables(irr::u32 num, irr::u32 index) = 0;
	//! The integer semantics "BlockLoopNum" and "BlockLoopIndex".
	virtual void setBlockLoopVariables(irr::u32 num, irr::u32 index) = 0;
};

#endif
