// Renders a light's shadow map: the shadow-casting nodes seen from the light's shadow camera,
// each material with its effect's "shadow" technique or else the fallback depth effect,
// into an R32F target cleared to white (nothing in the way).
#ifndef C_RY_RENDER_LIGHT_SHADOW_MAP_H_INCLUDED
#define C_RY_RENDER_LIGHT_SHADOW_MAP_H_INCLUDED

#include "IRySceneNodeExt.h"

#include <irrArray.h>
#include <matrix4.h>
#include <path.h>

namespace irr
{
class IrrlichtDevice;
namespace scene { class ILightSceneNode; class ISceneNode; }
namespace video { class IRenderTarget; }
}
class IRyEffect;
class IRyEffectManager;
class IRyVideoDriverExt;

class CRyRenderLightShadowMap
{
public:
	//! Neither is held: both outlive the renderer.
	CRyRenderLightShadowMap(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext);
	virtual ~CRyRenderLightShadowMap();
	CRyRenderLightShadowMap(const CRyRenderLightShadowMap&) = delete;
	CRyRenderLightShadowMap& operator=(const CRyRenderLightShadowMap&) = delete;

	virtual bool load(IRyEffectManager* effects, const irr::io::path& file);
	//! Replaces the fallback effect (held).
	virtual bool setEffect(IRyEffect* effect);
	//! False, nothing drawn, when no shadow caster is in the light's view; else the map is drawn
	//! and the light's view-projection, near and far are answered.
	virtual bool render(irr::video::IRenderTarget* target, irr::scene::ILightSceneNode* light,
		const irr::core::array<irr::scene::ISceneNode*>& nodes, irr::core::matrix4& shadowViewProjection,
		irr::f32& nearValue, irr::f32& farValue);

	IRyEffect* getEffect() const { return Fallback; }

private:
	irr::IrrlichtDevice* Device;
	IRyVideoDriverExt* Ext;
	IRyEffect* Fallback = nullptr;
	irr::core::array<SRyNodeExtSavedEffect> Saved;
};

#endif
