/*
 * Runs the light pass. It binds and clears the light target, primes the light buffer for the
 * frame, and then for each light node picks a pool entry. It has the shadow-map renderer fill that
 * entry when the light casts shadows, and passes the resulting texture and matrices on to the
 * light buffer. init must run before render, or render returns without drawing. Pool entries are
 * shared across lights, and an entry's Holder is set only when a light drew into that entry's own
 * target.
 */
#include "CRyRenderLightPass.h"

#include "CRyRenderLightBuffer.h"
#include "CRyRenderLightShadowMap.h"
#include "IRyLightSceneNodeExt.h"

#include <ILightSceneNode.h>
#include <IRenderTarget.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

using namespace irr;

CRyRenderLightPass::CRyRenderLightPass(IrrlichtDevice* device) : Device(device)
{
}

bool CRyRenderLightPass::init(CRyRenderLightBuffer* lightBuffer, CRyRenderLightShadowMap* shadowMap)
{
	LightBuffer = lightBuffer;
	ShadowMap = shadowMap;
	return true;
}

bool CRyRenderLightPass::render(video::IRenderTarget* lightTarget, const core::array<scene::ISceneNode*>& lights,
	const core::array<scene::ISceneNode*>& nodes, core::array<SRyShadowTexBind>& pool, bool flipCulling)
{
	// Returns true even when nothing was drawn.
	if (!Device || !LightBuffer)
		return true;
	// Lights are added onto a colour of 0.
	Device->getVideoDriver()->setRenderTargetEx(lightTarget, video::ECBF_COLOR, video::SColor(0), 1.f, 0);
	LightBuffer->beginFrame(Device->getSceneManager()->getActiveCamera(), flipCulling);
	for (u32 i = 0; i < lights.size(); ++i)
		if (lights[i] && lights[i]->getType() == scene::ESNT_LIGHT)
			renderLight(lightTarget, static_cast<scene::ILightSceneNode*>(lights[i]), nodes, pool);
	return true;
}

s32 CRyRenderLightPass::chooseShadowEntry(const u32* sizes, const bool* heldByVolumetric, u32 count, s32 requested)
{
	if (!count)
		return -1;
	// The size class of the request: the largest pool size not above it, or the smallest.
	u32 wanted = sizes[0];
	for (u32 i = 0; i < count; ++i)
		wanted = core::min_(wanted, sizes[i]);
	for (u32 i = 0; i < count; ++i)
		if (requested >= 0 && sizes[i] <= u32(requested))
			wanted = core::max_(wanted, sizes[i]);
	for (u32 i = 0; i < count; ++i)
		if (!heldByVolumetric[i] && sizes[i] >= wanted)
			return s32(i);
	// This fallback ignores the held flags. If 1024 and 2048 are both held and 1500 is requested,
	// i 1 matches because 1500 < 2048.
	for (u32 i = 0; i + 1 < count; ++i)
		if (s32(sizes[i]) == requested || requested < s32(sizes[i + 1]))
			return s32(i);
	return s32(count - 1);
}

bool CRyRenderLightPass::renderLight(video::IRenderTarget* lightTarget, scene::ILightSceneNode* light,
	const core::array<scene::ISceneNode*>& nodes, core::array<SRyShadowTexBind>& pool)
{
	if (!light || !LightBuffer)
		return false;
	const video::SLight& data = light->getLightData();
	if (data.DiffuseColor.r == 0.f && data.DiffuseColor.g == 0.f && data.DiffuseColor.b == 0.f)
		return false;
	IRyLightSceneNodeExt* ext = ryGetLightSceneNodeExt(light);
	if (!ext)
		return false;

	// These defaults reach the light buffer when no map is drawn.
	f32 nearValue = 0.1f, farValue = 100.f;
	core::matrix4 shadowViewProjection;
	video::ITexture* shadowTexture = nullptr;
	// Point lights are drawn unshadowed, so they get no map.
	if (data.CastShadows && data.Type != video::ELT_POINT && !pool.empty() && ShadowMap)
	{
		// At most 16 entries are considered, to fit the fixed arrays.
		const u32 count = core::min_(pool.size(), 16u);
		u32 sizes[16];
		bool held[16];
		for (u32 i = 0; i < count; ++i)
		{
			const video::IRenderTarget* target = pool[i].Target;
			const video::ITexture* colour = target && !target->getTexture().empty() ? target->getTexture()[0] : nullptr;
			// An entry without a colour texture counts as size 0.
			sizes[i] = colour ? colour->getSize().Width : 0;
			const IRyLightSceneNodeExt* holder = ryGetLightSceneNodeExt(pool[i].Holder);
			held[i] = holder && holder->getSettings().Volumetric;
		}
		const s32 chosen = chooseShadowEntry(sizes, held, count, ext->getSettings().ShadowMapSize);
		// chosen is never -1 here, because the pool is not empty.
		SRyShadowTexBind& entry = pool[u32(chosen)];
		video::ITexture* map = nullptr;
		if (entry.Target && !entry.Target->getTexture().empty() &&
			ShadowMap->render(entry.Target, light, nodes, shadowViewProjection, nearValue, farValue, map))
		{
			// A light with a map of its own leaves the pool's target to the others.
			if (map == entry.Target->getTexture()[0])
				entry.Holder = light;
			shadowTexture = map;
		}
	}
	// A null shadowTexture draws the light without shadows.
	return LightBuffer->renderLight(lightTarget, light, shadowTexture, shadowViewProjection, nearValue, farValue);
}
