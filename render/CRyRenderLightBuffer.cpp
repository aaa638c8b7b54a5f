/*
 * Draws one light at a time into the light-accumulation target with the effect variant that
 * matches its kind and shadow softness; 17 of the 24 slots hold an effect. load creates the sphere
 * and cone volumes and then each variant from its macro set. beginFrame must run before
 * renderLight in each frame, because it caches the view, its inverse, the camera position and the
 * near value that renderLight and the volume draws read. renderLight sets the variant's
 * parameters, useEffect puts that effect on the shared quad material, and the light is drawn as a
 * sphere, a cone or a full-screen quad.
 */
#include "CRyRenderLightBuffer.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyLightSceneNodeExt.h"
#include "IRyVideoDriverExt.h"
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

namespace
{
// Indexed by the kind that lightKind returns.
const c8* const KindMacros[3] = { "USE_DISTANT", "USE_POINT", "USE_SPOTLIGHT" };
// Indexed by the shadow variant s; entry 0 is never read, because s 0 adds no shadow macros.
const c8* const SampleMacros[8] = { nullptr, "USE_SH0", "USE_SH1", "USE_SH2", "USE_SH4", "USE_SH8", "USE_SH16",
	"USE_SH32" };

s32 lightKind(video::E_LIGHT_TYPE type)
{
	switch (type)
	{
	case video::ELT_DIRECTIONAL:
		return 0;
	case video::ELT_POINT:
		return 1;
	case video::ELT_SPOT:
		return 2;
	default:
		return -1;
	}
}
} // namespace

// Buckets fuzz by powers of two: fuzz 3 fails the tests below 1 and 2 and passes below 4, giving 3
// (USE_SH2). Negative fuzz gives 1, and fuzz of 32 or more gives 7.
u32 CRyRenderLightBuffer::getShadowVariant(f32 fuzz)
{
	if (fuzz < 1.f)
		return 1;
	if (fuzz < 2.f)
		return 2;
	if (fuzz < 4.f)
		return 3;
	if (fuzz < 8.f)
		return 4;
	if (fuzz < 16.f)
		return 5;
	if (fuzz < 32.f)
		return 6;
	return 7;
}

const SRyEffectMacro* CRyRenderLightBuffer::getVariantMacros(u32 index)
{
	// Each row holds at most three macros plus the null terminator.
	static SRyEffectMacro macros[VARIANT_COUNT][4];
	static bool built = false;
	if (!built)
	{
		for (u32 i = 0; i < VARIANT_COUNT; ++i)
		{
			// For example, index 19 gives kind 2 and s 3, so its macros are USE_SPOTLIGHT,
			// USE_SHADOW and USE_SH2.
			const u32 kind = i / 8;
			const u32 s = i % 8;
			u32 n = 0;
			macros[i][n++] = { KindMacros[kind], "" };
			if (s > 0)
			{
				macros[i][n++] = { "USE_SHADOW", "" };
				macros[i][n++] = { SampleMacros[s], "" };
			}
			macros[i][n] = { nullptr, nullptr };
		}
		built = true;
	}
	// Rows 9 to 15 are built but reported as null, so load skips them and no shadowed point effect
	// exists.
	if (index >= VARIANT_COUNT || (index / 8 == 1 && index % 8 != 0))
		return nullptr;
	return macros[index];
}

CRyRenderLightBuffer::CRyRenderLightBuffer(IrrlichtDevice* device, IRyVideoDriverExt* ext)
	: Device(device), Driver(device ? device->getVideoDriver() : nullptr), Ext(ext)
{
	// The quad's material reaches its effect through QuadExt; useEffect points the material at it
	// again after getPassMaterial rewrites the material.
	Quad.getMaterial().MaterialExt = &QuadExt;
}

CRyRenderLightBuffer::~CRyRenderLightBuffer()
{
	// Each non-null slot holds the reference that createEffect returned in load.
	for (IRyEffect* effect : Effects)
		if (effect)
			effect->drop();
	if (Sphere)
		Sphere->drop();
	if (Cone)
		Cone->drop();
}

bool CRyRenderLightBuffer::load(IRyEffectManager* effects, const io::path& file)
{
	scene::ISceneManager* scene = Device ? Device->getSceneManager() : nullptr;
	// Both meshes must exist before any effect is created, because the volume draws need them.
	if (!ryEnsureLightVolumeMeshes(scene, Sphere, Cone, "CRyRenderLightBuffer"))
		return false;
	for (u32 i = 0; i < VARIANT_COUNT; ++i)
	{
		const SRyEffectMacro* macros = getVariantMacros(i);
		if (!macros)
			continue;
		// The first failure returns false: earlier slots already hold new effects and later slots
		// keep what they held.
		IRyEffect* effect = effects ? effects->createEffect(file, -1, macros, nullptr) : nullptr;
		if (!effect)
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRenderLightBuffer: failed to load %s", file.c_str());
			return false;
		}
		// Reloading drops the effect that the slot held before.
		if (Effects[i])
			Effects[i]->drop();
		Effects[i] = effect;
	}
	return true;
}

void CRyRenderLightBuffer::beginFrame(scene::ICameraSceneNode* camera, bool flipCulling)
{
	View = Driver->getTransform(video::ETS_VIEW);
	// A singular view falls back to the view itself, so later maths still has a matrix.
	if (!View.getInverse(ViewInverse))
		ViewInverse = View;
	// renderLight uses this with rotateVect to take light directions into view space.
	DirectionMatrix = ViewInverse.getTransposed();
	// The camera's world position is the translation of the inverse view.
	CameraPosition = ViewInverse.getTranslation();
	CameraNear = camera ? camera->getNearValue() : 1.f;
	FlipCulling = flipCulling;
}

void CRyRenderLightBuffer::setShadowParams(bool shadowsEnabled, f32 epsilon)
{
	ShadowsEnabled = shadowsEnabled;
	ShadowEpsilon = epsilon;
}

void CRyRenderLightBuffer::useEffect(IRyEffect* effect)
{
	video::SMaterial& material = Quad.getMaterial();
	effect->getPassMaterial(0, 0, material, true);
	QuadExt = SRyNodeExtMaterial();
	QuadExt.Effect = effect;
	material.MaterialExt = &QuadExt;
}

bool CRyRenderLightBuffer::renderLight(video::IRenderTarget* target, scene::ILightSceneNode* light,
	video::ITexture* shadowTexture, const core::matrix4& shadowViewProjection, f32 nearValue, f32 farValue)
{
	(void)nearValue;
	if (!light)
		return false;
	IRyLightSceneNodeExt* lightExt = ryGetLightSceneNodeExt(light);
	if (!lightExt)
		return false;
	const video::SLight& data = light->getLightData();
	if (data.DiffuseColor.r == 0.f && data.DiffuseColor.g == 0.f && data.DiffuseColor.b == 0.f)
		return false;
	const SRyLightExtSettings& settings = lightExt->getSettings();
	const s32 kind = lightKind(data.Type);
	if (kind < 0)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderLightBuffer: wrong light type");
		return false;
	}
	// Point lights have no shadowed variant: they are drawn unshadowed rather than not at all.
	const bool shadowed = shadowTexture && data.CastShadows && kind != 1;
	// Point lights never reach a shadowed index. A spot with fuzz 10 gets s 5, so the index is 2 x
	// 8 + 5 = 21.
	const u32 s = shadowed ? getShadowVariant(settings.ShadowMapFuzz) : 0;
	IRyEffect* effect = Effects[u32(kind) * 8 + s];
	if (!effect)
		return false;

	const f32 range = getLightRange(light);
	const core::vector3df lightNodePosition = light->getAbsolutePosition();
	// The camera's distance to the light minus the near value; below it is compared with the
	// volume's extent to tell whether the near plane could cut into the volume.
	const f32 distance = CameraPosition.getDistanceFrom(lightNodePosition) - CameraNear;

	if (kind == 1 || kind == 2)
	{
		core::vector3df position = data.Position;
		// Transformed by the view matrix alone, so the position reaches the shader in view space.
		View.transformVect(position);
		const f32 viewPosition[3] = { position.X, position.Y, position.Z };
		effect->setParameterFloatArrayByName("LightPosition", viewPosition, 3);
		effect->setParameterIntByName("LightFalloff", settings.FalloffType);
		effect->setParameterFloatByName("LightRadius", data.Radius);
		effect->setParameterFloatByName("LightRadius2", range);
	}
	if (kind == 0 || kind == 2)
	{
		core::vector3df direction = data.Direction;
		DirectionMatrix.rotateVect(direction);
		direction.normalize();
		const f32 viewDirection[3] = { direction.X, direction.Y, direction.Z };
		effect->setParameterFloatArrayByName("LightDirection", viewDirection, 3);
	}
	if (kind == 2)
	{
		// The cone angles, in degrees, go to the shader as cosines: 30 becomes about 0.866.
		const f32 angles[2] = { std::cos(data.InnerCone * core::DEGTORAD), std::cos(data.OuterCone * core::DEGTORAD) };
		effect->setParameterFloatArrayByName("SpotlightAngles", angles, 2);
	}
	const f32 colour[3] = { data.DiffuseColor.r, data.DiffuseColor.g, data.DiffuseColor.b };
	effect->setParameterFloatArrayByName("LightColor", colour, 3);

	if (shadowed)
	{
		// Takes view-space points back to world space and then into the shadow camera's clip
		// space.
		effect->setParameterMatrixByName("ShadowWorldViewProj", shadowViewProjection * ViewInverse);
		effect->setParameterFloatByName("ShadowMaxD", farValue);
		const f32 shadowColour[3] = { settings.ShadowColor[0] * settings.Intensity,
			settings.ShadowColor[1] * settings.Intensity, settings.ShadowColor[2] * settings.Intensity };
		effect->setParameterFloatArrayByName("ShadowColor", shadowColour, 3);
		const core::dimension2du size = shadowTexture->getSize();
		const f32 mapSize[2] = { f32(size.Width), f32(size.Height) };
		effect->setParameterFloatArrayByName("ShadowMapSize", mapSize, 2);
		const SParameter* sampler = effect->getParameterBySemantic(nullptr, "ShadowMap");
		if (sampler)
			effect->setParameterTexture(sampler, shadowTexture, false);
		else
			ryEngineLog(RY_LOG_ERROR, "CRyRenderLightBuffer: no shader texture parameter ShadowMap");
		// The global epsilon overrides each light's own epsilon when shadows are enabled; both are
		// scaled by 0.00001, so 50 becomes 0.0005.
		effect->setParameterFloatByName("ShadowEpsilon",
			(ShadowsEnabled ? ShadowEpsilon : settings.ShadowEpsilon) * 0.00001f);
	}

	useEffect(effect);
	// Bound with no clear flags, so lights already added stay in the target.
	Driver->setRenderTargetEx(target, 0);
	// The sphere is 15% larger than the range: range 10 gives radius 11.5. It is used only when
	// the camera is farther away than that, so the near plane cannot clip it; otherwise the
	// full-screen quad is drawn.
	if (kind == 1 && distance > range * 1.15f)
		renderSphere(effect, light, range * 1.15f);
	else if (kind == 2)
	{
		const f32 length = range * 1.15f;
		// The outer angle is widened by 10%. With outer 30 and range 10, length is 11.5 and radius
		// is tan(33°) x 11.5 ≈ 7.47, so the rim lies about 13.71 away from the light.
		const f32 radius = std::tan(data.OuterCone * 1.1f * core::DEGTORAD) * length;
		if (distance > std::sqrt(radius * radius + length * length))
			renderCone(effect, light, radius, length);
		else
			renderFullScreen(effect);
	}
	else
		renderFullScreen(effect);
	return true;
}

void CRyRenderLightBuffer::drawVolume(scene::IMesh* mesh, const core::matrix4& world)
{
	video::SMaterial& material = Quad.getMaterial();
	const core::matrix4 worldViewProjection =
		Driver->getTransform(video::ETS_PROJECTION) * Driver->getTransform(video::ETS_VIEW) * world;
	// Reads QuadExt.Effect, so useEffect must have run first.
	QuadExt.Effect->setParameterMatrixByName("WorldViewProjection", worldViewProjection);
	// Depth is tested against the scene's depth. FlipCulling swaps which faces are culled to match
	// a mirrored view.
	material.ZBuffer = video::ECFN_LESSEQUAL;
	material.BackfaceCulling = !FlipCulling;
	material.FrontfaceCulling = FlipCulling;
	Driver->setTransform(video::ETS_WORLD, world);
	Driver->setMaterial(material);
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		Driver->drawMeshBuffer(mesh->getMeshBuffer(b));
	// The overlay uses a plain unlit material that leaves depth untouched.
	if (Debug)
	{
		video::SMaterial wire;
		wire.Wireframe = true;
		wire.Lighting = false;
		wire.ZWriteEnable = false;
		Driver->setMaterial(wire);
		for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
			Driver->drawMeshBuffer(mesh->getMeshBuffer(b));
	}
}

void CRyRenderLightBuffer::renderSphere(IRyEffect*, scene::ILightSceneNode* light, f32 scale)
{
	core::matrix4 world;
	world.setTranslation(light->getAbsolutePosition());
	core::matrix4 scaling;
	scaling.setScale(core::vector3df(scale));
	// Scaling is applied before translation, so the mesh is sized about the light's position.
	drawVolume(Sphere, world * scaling);
}

void CRyRenderLightBuffer::renderCone(IRyEffect*, scene::ILightSceneNode* light, f32 radius, f32 length)
{
	core::matrix4 world;
	// The rotation comes from the light's absolute transform; the cone is scaled by radius in X
	// and Y and by length in Z.
	world.setRotationDegrees(light->getAbsoluteTransformation().getRotationDegrees());
	world.setTranslation(light->getAbsolutePosition());
	core::matrix4 scaling;
	scaling.setScale(core::vector3df(radius, radius, length));
	drawVolume(Cone, world * scaling);
}

void CRyRenderLightBuffer::renderFullScreen(IRyEffect* effect)
{
	video::SMaterial& material = Quad.getMaterial();
	// An identity transform and an ALWAYS depth test let the quad shade every pixel, whatever
	// depth is already there.
	effect->setParameterMatrixByName("WorldViewProjection", core::IdentityMatrix);
	material.ZBuffer = video::ECFN_ALWAYS;
	material.BackfaceCulling = true;
	material.FrontfaceCulling = false;
	Quad.render(Driver);
}
