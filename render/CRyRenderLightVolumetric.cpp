/*
 * Adds the light that spot and point lights scatter in the air to a bound target without clearing
 * it. render reads the camera's position, near and far once per call, then sends each light
 * flagged volumetric through renderLight to renderPoint or renderSpot. Each of these sets the
 * effect's parameters, copies the effect's first pass into the shared screen-quad material through
 * useEffect, and then draws either the light's scaled sphere or cone, or a full-screen quad when
 * the camera may be inside the volume. Spots pick one of thirteen effect variants by quality and
 * by whether a shadow map or projection image is present.
 */
#include "CRyRenderLightVolumetric.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyLightSceneNodeExt.h"
#include "CRyRenderLightShadowMap.h"
#include "RyLightShadowMatrices.h"
#include "RyLightVolumeMeshes.h"
#include "RyLog.h"

#include <ICameraSceneNode.h>
#include <ILightSceneNode.h>
#include <IMesh.h>
#include <IMeshBuffer.h>
#include <IRenderTarget.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

using namespace irr;

u32 CRyRenderLightVolumetric::getSpotVariant(s32 quality, bool shadow, bool image)
{
	// Quality below 1, or neither input present, selects the plain effect. Otherwise quality 2
	// with a shadow only gives 3 * 1 + 1 + 1 = 5, and any quality above 4 clamps to 4, so the
	// largest index is 3 * 3 + 1 + 2 = 12.
	if (quality < 1 || (!shadow && !image))
		return 0;
	const u32 k = shadow && image ? 2 : (shadow ? 1 : 0);
	return 3 * u32(core::clamp(quality - 1, 0, 3)) + 1 + k;
}

const SRyEffectMacro* CRyRenderLightVolumetric::getSpotVariantMacros(u32 index)
{
	static const c8* const Quality[4] = { "QUALITY_1", "QUALITY_2", "QUALITY_3", "QUALITY_4" };
	static SRyEffectMacro macros[SPOT_VARIANT_COUNT][4];
	static bool built = false;
	// The table is filled on the first call and reused. Each row has at most two feature macros,
	// the quality macro and the null terminator, which is exactly four entries. Row 0 is the empty
	// list, for the plain effect.
	if (!built)
	{
		macros[0][0] = { nullptr, nullptr };
		for (u32 q = 0; q < 4; ++q)
			for (u32 k = 0; k < 3; ++k)
			{
				SRyEffectMacro* m = macros[3 * q + 1 + k];
				u32 n = 0;
				// The flag k uses the same meaning as getSpotVariant: k is 0 for the image only, 1
				// for the shadow only and 2 for both.
				if (k != 0)
					m[n++] = { "USE_SHADOW", "" };
				if (k != 1)
					m[n++] = { "USE_PROJIMAGE", "" };
				m[n++] = { Quality[q], "" };
				m[n] = { nullptr, nullptr };
			}
		built = true;
	}
	return index < SPOT_VARIANT_COUNT ? macros[index] : nullptr;
}

CRyRenderLightVolumetric::CRyRenderLightVolumetric(IrrlichtDevice* device)
	: Device(device), Driver(device ? device->getVideoDriver() : nullptr)
{
	video::SMaterial& material = Quad.getMaterial();
	// The quad's material points at this object's own QuadExt, which is one reason copying is
	// deleted.
	material.MaterialExt = &QuadExt;
}

CRyRenderLightVolumetric::~CRyRenderLightVolumetric()
{
	if (PointEffect)
		PointEffect->drop();
	for (IRyEffect* effect : SpotEffects)
		if (effect)
			effect->drop();
	if (Sphere)
		Sphere->drop();
	if (Cone)
		Cone->drop();
}

bool CRyRenderLightVolumetric::load(IRyEffectManager* effects, const io::path& spotFile, const io::path& pointFile)
{
	scene::ISceneManager* scene = Device ? Device->getSceneManager() : nullptr;
	if (!ryEnsureLightVolumeMeshes(scene, Sphere, Cone, "CRyRenderLightVolumetric"))
		return false;
	// When effects is null, point stays null and the function returns here, so the later uses of
	// effects never see null.
	IRyEffect* point = effects ? effects->createEffect(pointFile, -1, nullptr, nullptr) : nullptr;
	if (!point)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderLightVolumetric failed to load %s", pointFile.c_str());
		return false;
	}
	if (PointEffect)
		PointEffect->drop();
	PointEffect = point;

	// The spot variants are all loaded before any current one is released. A failure part-way
	// drops only the new ones and leaves SpotEffects as they were.
	IRyEffect* loaded[SPOT_VARIANT_COUNT] = {};
	loaded[0] = effects->createEffect(spotFile, -1, nullptr, nullptr);
	if (!loaded[0])
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderLightVolumetric failed to load %s (standard)", spotFile.c_str());
		return false;
	}
	for (u32 i = 1; i < SPOT_VARIANT_COUNT; ++i)
	{
		loaded[i] = effects->createEffect(spotFile, -1, getSpotVariantMacros(i), nullptr);
		if (!loaded[i])
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRenderLightVolumetric failed to load %s (shadow and proj img)",
				spotFile.c_str());
			for (IRyEffect* effect : loaded)
				if (effect)
					effect->drop();
			return false;
		}
	}
	for (u32 i = 0; i < SPOT_VARIANT_COUNT; ++i)
	{
		if (SpotEffects[i])
			SpotEffects[i]->drop();
		SpotEffects[i] = loaded[i];
	}
	return true;
}

bool CRyRenderLightVolumetric::render(video::ITexture* target, const core::array<scene::ISceneNode*>& lights,
	const core::array<SRyShadowTexBind>& pool, bool flipCulling)
{
	if (lights.empty() || !Driver)
		return true;
	core::matrix4 inverse;
	// Inverting the view gives the camera's world transform, whose translation is the camera
	// position. A view that cannot be inverted is used as it stands.
	if (!Driver->getTransform(video::ETS_VIEW).getInverse(inverse))
		inverse = Driver->getTransform(video::ETS_VIEW);
	CameraPosition = inverse.getTranslation();
	// Without an active camera, near and far keep their last values, which start at 1 and 5000.
	if (scene::ICameraSceneNode* camera = Device->getSceneManager()->getActiveCamera())
	{
		CameraNear = camera->getNearValue();
		CameraFar = camera->getFarValue();
	}
	FlipCulling = flipCulling;
	// The zero clear flag keeps what the target already holds, so each light's volume adds onto
	// it.
	Driver->setRenderTarget(target, u16(0), video::SColor(0), 1.f, 0);
	for (u32 i = 0; i < lights.size(); ++i)
	{
		if (!lights[i] || lights[i]->getType() != scene::ESNT_LIGHT)
			continue;
		scene::ILightSceneNode* light = static_cast<scene::ILightSceneNode*>(lights[i]);
		const IRyLightSceneNodeExt* ext = ryGetLightSceneNodeExt(light);
		if (ext && ext->getSettings().Volumetric)
			renderLight(light, pool);
	}
	return true;
}

void CRyRenderLightVolumetric::renderLight(scene::ILightSceneNode* light, const core::array<SRyShadowTexBind>& pool)
{
	const video::SLight& data = light->getLightData();
	if (data.Type == video::ELT_POINT)
	{
		renderPoint(light, PointEffect);
		return;
	}
	if (data.Type != video::ELT_SPOT)
		return;
	const SRyLightExtSettings& settings = ryGetLightSceneNodeExt(light)->getSettings();
	video::ITexture* shadow = nullptr;
	video::ITexture* image = nullptr;
	// Only quality 1 or higher looks for a shadow map or image. The light's own kept map is
	// preferred; failing that, the first pool entry held by this light that has a texture supplies
	// it.
	if (settings.VolumetricQuality >= 1)
	{
		shadow = ShadowMaps ? ShadowMaps->getOwnMap(light) : nullptr;
		for (u32 i = 0; i < pool.size() && !shadow; ++i)
			if (pool[i].Holder == light && pool[i].Target && !pool[i].Target->getTexture().empty())
				shadow = pool[i].Target->getTexture()[0];
		image = settings.ProjectionImage;
	}
	renderSpot(light, SpotEffects[getSpotVariant(settings.VolumetricQuality, shadow, image)], shadow, image);
}

void CRyRenderLightVolumetric::setCommonParameters(scene::ILightSceneNode* light, IRyEffect* effect, f32 range)
{
	const video::SLight& data = light->getLightData();
	const SRyLightExtSettings& settings = ryGetLightSceneNodeExt(light)->getSettings();
	const f32 position[3] = { data.Position.X, data.Position.Y, data.Position.Z };
	effect->setParameterFloatArrayByName("LightPosition", position, 3);
	f32 colour[3] = { data.DiffuseColor.r, data.DiffuseColor.g, data.DiffuseColor.b };
	// The optional volumetric colour tints the light's diffuse colour channel by channel.
	if (settings.VolumetricColorEnabled)
		for (u32 i = 0; i < 3; ++i)
			colour[i] *= settings.VolumetricColor[i];
	effect->setParameterFloatArrayByName("LightColor", colour, 3);
	effect->setParameterFloatByName("LightRadius", range);
	effect->setParameterFloatByName("LightPower", settings.VolumetricDensity);
	// With clamping off, the large value 1000000 leaves intensities effectively unclamped.
	effect->setParameterFloatByName("IntensityClamp", settings.VolumetricClamp ? settings.VolumetricClampMax : 1000000.f);
}

void CRyRenderLightVolumetric::useEffect(IRyEffect* effect)
{
	video::SMaterial& material = Quad.getMaterial();
	// This rewrites the whole quad material, so any textures must be set after this call.
	// renderSpot does so.
	effect->getPassMaterial(0, 0, material, true);
	QuadExt = SRyNodeExtMaterial();
	QuadExt.Effect = effect;
	material.MaterialExt = &QuadExt;
	// Depth is neither written nor tested: ECFN_ALWAYS lets every pixel of the volume pass.
	material.ZWriteEnable = false;
	material.ZBuffer = video::ECFN_ALWAYS;
}

void CRyRenderLightVolumetric::drawVolume(IRyEffect* effect, scene::IMesh* mesh, const core::matrix4& world)
{
	video::SMaterial& material = Quad.getMaterial();
	effect->setParameterMatrixByName("WorldViewProjection",
		Driver->getTransform(video::ETS_PROJECTION) * Driver->getTransform(video::ETS_VIEW) * world);
	// The far side of the volume is drawn, so the light shows while the near side is clipped.
	material.FrontfaceCulling = !FlipCulling;
	material.BackfaceCulling = FlipCulling;
	Driver->setTransform(video::ETS_WORLD, world);
	Driver->setMaterial(material);
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		Driver->drawMeshBuffer(mesh->getMeshBuffer(b));
}

void CRyRenderLightVolumetric::drawFullScreen(IRyEffect* effect)
{
	video::SMaterial& material = Quad.getMaterial();
	// An identity transform leaves the quad in clip space, so it covers the screen.
	effect->setParameterMatrixByName("WorldViewProjection", core::IdentityMatrix);
	material.BackfaceCulling = true;
	material.FrontfaceCulling = false;
	Quad.render(Driver);
}

void CRyRenderLightVolumetric::renderPoint(scene::ILightSceneNode* light, IRyEffect* effect)
{
	if (!effect)
		return;
	const f32 range = getLightRange(light);
	setCommonParameters(light, effect, range);
	useEffect(effect);
	// The sphere is drawn only when the camera is clearly outside it. For example, with range 100,
	// far 5000, a distance of 200 and near 1, 199 > 115 gives the sphere, while a distance of 110
	// gives the full-screen quad. The scale is capped at 1000 * 1.15.
	if (CameraFar > 2.f * range && CameraPosition.getDistanceFrom(light->getAbsolutePosition()) - CameraNear > range * 1.15f)
	{
		core::matrix4 world;
		world.setTranslation(light->getAbsolutePosition());
		core::matrix4 scaling;
		scaling.setScale(core::vector3df(core::min_(range, 1000.f) * 1.15f));
		drawVolume(effect, Sphere, world * scaling);
	}
	else
		drawFullScreen(effect);
}

void CRyRenderLightVolumetric::renderSpot(scene::ILightSceneNode* light, IRyEffect* effect,
	video::ITexture* shadowTexture, video::ITexture* projectionImage)
{
	if (!effect)
		return;
	const video::SLight& data = light->getLightData();
	const SRyLightExtSettings& settings = ryGetLightSceneNodeExt(light)->getSettings();
	const f32 range = getLightRange(light);
	const core::vector3df nodePosition = light->getAbsolutePosition();
	const core::vector3df rotation = light->getAbsoluteTransformation().getRotationDegrees();
	// axis is the spot's direction in world space. t is the camera's distance along it, and w is
	// the camera's distance from it.
	const core::vector3df axis = rotateHeadingPitchBank(rotation, core::vector3df(0, 0, 1));
	const core::vector3df v = CameraPosition - nodePosition;
	const f32 t = v.dotProduct(axis);
	const f32 w = (v - axis * t).getLength();
	// u widens the outer cone by 10% as a margin. For example, with OuterCone 30, u = tan 33° ≈
	// 0.649. A camera on the axis 10 units ahead has w = 0 and 1 > 0 - 6.49, so it counts as
	// inside and the spot is drawn full screen.
	const f32 u = std::tan(data.OuterCone * 1.1f * core::DEGTORAD);
	const bool inside = CameraNear > w - u * t && t > -CameraNear;

	setCommonParameters(light, effect, range);
	const f32 tanOuter = std::tan(data.OuterCone * core::DEGTORAD);
	effect->setParameterFloatByName("LightTanThetaSqr", tanOuter * tanOuter);
	effect->setParameterFloatByName("LightConeBase", settings.VolumetricBase);
	effect->setParameterFloatByName("SoftEdgeRatio",
		data.OuterCone != 0.f ? (data.OuterCone - data.InnerCone) / data.OuterCone : 0.f);
	core::matrix4 cone;
	cone.setRotationDegrees(rotation);
	cone.setTranslation(nodePosition);
	core::matrix4 inverse;
	if (!cone.getInverse(inverse))
		inverse = cone;
	// The shader multiplies row vectors, so world to cone space is the inverse as it stands.
	effect->setParameterMatrixByName("invConeTransform", inverse);
	if (shadowTexture || projectionImage)
	{
		core::matrix4 view, projection;
		f32 position[3], nearValue, farValue;
		// Only the light's view-projection is passed on, for looking up the shadow map or image.
		// The other outputs go unused.
		getLightShadowMatrices(light, Device->getSceneManager(), view, projection, position, nearValue, farValue);
		effect->setParameterMatrixByName("LightWorldViewProj", projection * view);
	}

	useEffect(effect);
	video::SMaterial& material = Quad.getMaterial();
	// The shadow map goes to layer 1, and the image goes to layer 2 when a shadow is present,
	// otherwise to layer 1. This must match the order of the variant's macros. Layer 0 keeps what
	// the pass material set.
	u32 layer = 1;
	if (shadowTexture)
		material.setTexture(layer++, shadowTexture);
	if (projectionImage)
		material.setTexture(layer, projectionImage);

	if (CameraFar > 2.f * range && !inside)
	{
		const f32 reach = core::min_(range, 1000.f) * 1.15f;
		core::matrix4 scaling;
		// The cone is scaled by u * reach across and by reach along the axis, using the same
		// widened angle as the inside test.
		scaling.setScale(core::vector3df(u * reach, u * reach, reach));
		drawVolume(effect, Cone, cone * scaling);
	}
	else
		drawFullScreen(effect);
}
