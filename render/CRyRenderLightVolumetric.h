// Volumetric lights: the light a spot or point light scatters in the air, added to the frame
// over the light's cone or sphere (or the whole screen when the camera is inside it). A spot
// of quality 1 to 4 may read its shadow map from the pool and its projection image.
#ifndef C_RY_RENDER_LIGHT_VOLUMETRIC_H_INCLUDED
#define C_RY_RENDER_LIGHT_VOLUMETRIC_H_INCLUDED

#include "CRyScreenQuad.h"
#include "SRyEffectMacro.h"
#include "SRyNodeExtMaterial.h"
#include "SRyShadowTexBind.h"

#include <irrArray.h>
#include <path.h>
#include <vector3d.h>

namespace irr
{
class IrrlichtDevice;
namespace scene { class ILightSceneNode; class IMesh; class ISceneNode; }
namespace video { class ITexture; class IVideoDriver; }
}
class IRyEffect;
class IRyEffectManager;

class CRyRenderLightShadowMap;

class CRyRenderLightVolumetric
{
public:
	static constexpr irr::u32 SPOT_VARIANT_COUNT = 13;
	//! The spot variant: 0 without shadow and image, else 3 x (clamp(quality - 1, 0, 3)) + 1 +
	//! (0 image only, 1 shadow only, 2 both).
	static irr::u32 getSpotVariant(irr::s32 quality, bool shadow, bool image);
	//! The macros of a spot variant, ending with a null name.
	static const SRyEffectMacro* getSpotVariantMacros(irr::u32 index);

	//! Not held: the device outlives the object.
	explicit CRyRenderLightVolumetric(irr::IrrlichtDevice* device);
	virtual ~CRyRenderLightVolumetric();
	CRyRenderLightVolumetric(const CRyRenderLightVolumetric&) = delete;
	CRyRenderLightVolumetric& operator=(const CRyRenderLightVolumetric&) = delete;

	virtual bool load(IRyEffectManager* effects, const irr::io::path& spotFile, const irr::io::path& pointFile);
	//! Adds every volumetric light of the list into the target (bound without clearing).
	virtual bool render(irr::video::ITexture* target, const irr::core::array<irr::scene::ISceneNode*>& lights,
		const irr::core::array<SRyShadowTexBind>& pool, bool flipCulling);

	//! Where lights' own shadow maps are found (not held: the context owns both).
	void setShadowMaps(const CRyRenderLightShadowMap* maps) { ShadowMaps = maps; }

	IRyEffect* getPointEffect() const { return PointEffect; }
	IRyEffect* getSpotEffect(irr::u32 index) const { return index < SPOT_VARIANT_COUNT ? SpotEffects[index] : nullptr; }

protected:
	virtual void renderLight(irr::scene::ILightSceneNode* light, const irr::core::array<SRyShadowTexBind>& pool);
	virtual void renderPoint(irr::scene::ILightSceneNode* light, IRyEffect* effect);
	virtual void renderSpot(irr::scene::ILightSceneNode* light, IRyEffect* effect, irr::video::ITexture* shadowTexture,
		irr::video::ITexture* projectionImage);

private:
	void setCommonParameters(irr::scene::ILightSceneNode* light, IRyEffect* effect, irr::f32 range);
	void useEffect(IRyEffect* effect);
	void drawVolume(IRyEffect* effect, irr::scene::IMesh* mesh, const irr::core::matrix4& world);
	void drawFullScreen(IRyEffect* effect);

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
	const CRyRenderLightShadowMap* ShadowMaps = nullptr;
	irr::scene::IMesh* Sphere = nullptr;
	irr::scene::IMesh* Cone = nullptr;
	CRyScreenQuad Quad;
	SRyNodeExtMaterial QuadExt;
	IRyEffect* PointEffect = nullptr;
	IRyEffect* SpotEffects[SPOT_VARIANT_COUNT] = {};
	irr::core::vector3df CameraPosition;
	irr::f32 CameraNear = 1.f;
	irr::f32 CameraFar = 5000.f;
	bool FlipCulling = false;
};

#endif
