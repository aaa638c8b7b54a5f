// Camera values by semantic: view position and determinant, the frustum's far corners, the
// active camera's near, far and field of view, and rays through the viewport's corners.
#ifndef C_RY_EFFECT_BIND_CAMERA_H_INCLUDED
#define C_RY_EFFECT_BIND_CAMERA_H_INCLUDED

#include "IRyEffectBind.h"

#include <matrix4.h>
#include <vector3d.h>

namespace irr
{
class IrrlichtDevice;
namespace scene { class ICameraSceneNode; }
namespace video { class IVideoDriver; }
}

class CRyEffectBindCamera : public IRyEffectBind
{
public:
	//! Not held; the video driver is taken from the device.
	explicit CRyEffectBindCamera(irr::IrrlichtDevice* device);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

	//! How many times the view-dependent values were recomputed; they are shared by every effect
	//! and follow the last view and projection for which one of them was set.
	irr::u32 getCacheUpdateCount() const { return CacheUpdates; }

private:
	void setViewPosition(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setViewDeterminant(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setFarCorners(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setFarCornersWorld(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setFar(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setNear(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setLineStartsEnds(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setLineEnds(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setFov(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);
	void setFocalLength(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	void updateCache();
	void computeCache(const irr::core::matrix4& view, const irr::core::matrix4& projection);
	//! The active camera, or null after logging once that there is none.
	irr::scene::ICameraSceneNode* camera();
	//! The four rays through the viewport's corners; false without a camera.
	bool cornerRays(irr::core::vector3df starts[4], irr::core::vector3df ends[4]);

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
	irr::core::matrix4 CachedView;
	irr::core::matrix4 CachedProjection;
	irr::f32 ViewPosition[4];
	irr::core::vector3df FarCorners[4];
	irr::core::vector3df FarCornersWorld[4];
	irr::f32 ViewDeterminant;
	irr::u32 CacheUpdates;
	bool LoggedNoCamera;
};

#endif
