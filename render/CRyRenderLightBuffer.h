// Adds one light at a time into the light-accumulation target: a point light over a sphere,
// a spot over a cone, a directional light (or a light the camera is inside) over the whole
// screen, each with its variant of the light-pass effect (kind x shadow softness).
#ifndef C_RY_RENDER_LIGHT_BUFFER_H_INCLUDED
#define C_RY_RENDER_LIGHT_BUFFER_H_INCLUDED

#include "CRyScreenQuad.h"
#include "SRyEffectMacro.h"
#include "SRyNodeExtMaterial.h"

#include <matrix4.h>
#include <path.h>

namespace irr
{
class IrrlichtDevice;
namespace scene { class ICameraSceneNode; class ILightSceneNode; class IMesh; }
namespace video { class IRenderTarget; class ITexture; class IVideoDriver; }
}
class IRyEffect;
class IRyEffectManager;
class IRyVideoDriverExt;

class CRyRenderLightBuffer
{
public:
	//! Variants: index = kind x 8 + s, kind 0 directional, 1 point, 2 spot; s 0 unshadowed,
	//! 1 to 7 shadowed with 0, 1, 2, 4, 8, 16 or 32 texels of softening.
	static constexpr irr::u32 VARIANT_COUNT = 24;
	//! The shadow variant s (1 to 7) a light's shadow-map fuzz asks for.
	static irr::u32 getShadowVariant(irr::f32 shadowMapFuzz);
	//! The macros of variant index (ending with a null name); empty (null) for point lights
	//! with shadows.
	static const SRyEffectMacro* getVariantMacros(irr::u32 index);

	//! Neither is held: both outlive the light buffer.
	CRyRenderLightBuffer(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext);
	virtual ~CRyRenderLightBuffer();
	CRyRenderLightBuffer(const CRyRenderLightBuffer&) = delete;
	CRyRenderLightBuffer& operator=(const CRyRenderLightBuffer&) = delete;

	virtual bool load(IRyEffectManager* effects, const irr::io::path& file);
	//! Takes the driver's view (and its inverse), the camera's near value and the flip switch.
	virtual void beginFrame(irr::scene::ICameraSceneNode* camera, bool flipCulling);
	//! Adds the light into the target (bound without clearing); false when not drawn. A light
	//! casting shadows takes the shadow texture with the view-projection it was rendered with.
	virtual bool renderLight(irr::video::IRenderTarget* target, irr::scene::ILightSceneNode* light,
		irr::video::ITexture* shadowTexture, const irr::core::matrix4& shadowViewProjection, irr::f32 nearValue,
		irr::f32 farValue);
	virtual void setDebug(bool debug) { Debug = debug; }
	//! Shadows on with their epsilon (units of 0.00001) override each light's own epsilon.
	void setShadowParams(bool shadowsEnabled, irr::f32 epsilon);

	IRyEffect* getVariant(irr::u32 index) const { return index < VARIANT_COUNT ? Effects[index] : nullptr; }

protected:
	virtual void renderFullScreen(IRyEffect* effect);
	virtual void renderSphere(IRyEffect* effect, irr::scene::ILightSceneNode* light, irr::f32 scale);
	virtual void renderCone(IRyEffect* effect, irr::scene::ILightSceneNode* light, irr::f32 radius, irr::f32 length);

private:
	void useEffect(IRyEffect* effect);
	void drawVolume(irr::scene::IMesh* mesh, const irr::core::matrix4& world);

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
	IRyVideoDriverExt* Ext;
	bool Debug = false;
	irr::scene::IMesh* Sphere = nullptr;
	irr::scene::IMesh* Cone = nullptr;
	CRyScreenQuad Quad;
	SRyNodeExtMaterial QuadExt;
	IRyEffect* Effects[VARIANT_COUNT] = {};
	irr::core::matrix4 View;
	irr::core::matrix4 ViewInverse;
	irr::core::matrix4 DirectionMatrix;
	irr::core::vector3df CameraPosition;
	irr::f32 CameraNear = 1.f;
	bool FlipCulling = false;
	bool ShadowsEnabled = false;
	irr::f32 ShadowEpsilon = 0.f;
};

#endif
