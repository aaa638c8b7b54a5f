#include "CRyRenderLightShadowMap.h"

#include "IRyEffect.h"
#include "IRyEffectManager.h"
#include "IRyVideoDriverExt.h"
#include "RyLightShadowMatrices.h"
#include "RyLog.h"

#include <ILightSceneNode.h>
#include <IRenderTarget.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SViewFrustum.h>

using namespace irr;

namespace
{
//! Whether the box lies wholly outside one of the frustum's planes: nothing of it can reach
//! the map. A box that only looks outside the frustum's own box may still cast into it.
bool isOutsideFrustum(const scene::SViewFrustum& frustum, const core::aabbox3df& box)
{
	core::vector3df corners[8];
	box.getEdges(corners);
	for (s32 plane = 0; plane < scene::SViewFrustum::VF_PLANE_COUNT; ++plane)
	{
		bool allInFront = true;
		for (u32 j = 0; j < 8 && allInFront; ++j)
			allInFront = frustum.planes[plane].classifyPointRelation(corners[j]) == core::ISREL3D_FRONT;
		if (allInFront)
			return true;
	}
	return false;
}
} // namespace

CRyRenderLightShadowMap::CRyRenderLightShadowMap(IrrlichtDevice* device, IRyVideoDriverExt* ext)
	: Device(device), Ext(ext)
{
	Saved.reallocate(40);
}

CRyRenderLightShadowMap::~CRyRenderLightShadowMap()
{
	for (auto& entry : Lights)
		releaseOwnMap(entry.second);
	for (u32 i = 0; i < Saved.size(); ++i)
		if (Saved[i].Effect)
			Saved[i].Effect->drop();
	if (Fallback)
		Fallback->drop();
}

bool CRyRenderLightShadowMap::load(IRyEffectManager* effects, const io::path& file)
{
	IRyEffect* effect = effects ? effects->createEffect(file, -1, nullptr, nullptr) : nullptr;
	if (!effect)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderLightShadowMap failed to load %s", file.c_str());
		return false;
	}
	setEffect(effect);
	effect->drop();
	return true;
}

bool CRyRenderLightShadowMap::setEffect(IRyEffect* effect)
{
	if (effect)
		effect->grab();
	if (Fallback)
		Fallback->drop();
	Fallback = effect;
	return true;
}

bool CRyRenderLightShadowMap::render(video::IRenderTarget* target, scene::ILightSceneNode* light,
	const core::array<scene::ISceneNode*>& nodes, core::matrix4& shadowViewProjection, f32& nearValue,
	f32& farValue, video::ITexture*& map)
{
	map = nullptr;
	if (!Device || !light || nodes.empty() || !target || target->getTexture().empty())
		return false;
	video::IVideoDriver* driver = Device->getVideoDriver();
	scene::ISceneManager* scene = Device->getSceneManager();
	core::matrix4 view, projection;
	f32 position[3];
	f32 nearPlane = 0.f, farPlane = 0.f;
	getLightShadowMatrices(light, scene, view, projection, position, nearPlane, farPlane);
	scene::SViewFrustum frustum(projection * view);
	// The box reaches back to the light itself, not to the origin.
	frustum.cameraPosition = core::vector3df(position[0], position[1], position[2]);
	frustum.recalculateBoundingBox();
	const core::aabbox3df frustumBox = frustum.getBoundingBox();

	bool anyCaster = false;
	for (u32 i = 0; i < nodes.size() && !anyCaster; ++i)
	{
		IRySceneNodeExt* ext = ryFindSceneNodeExt(nodes[i]);
		anyCaster = ext && ext->getCastShadows() && nodes[i]->getTransformedBoundingBox().intersectsWithBox(frustumBox);
	}
	if (!anyCaster)
		return false;

	const core::matrix4 savedView = driver->getTransform(video::ETS_VIEW);
	const core::matrix4 savedProjection = driver->getTransform(video::ETS_PROJECTION);
	driver->setTransform(video::ETS_VIEW, view);
	driver->setTransform(video::ETS_PROJECTION, projection);
	video::SOverrideMaterial& override = driver->getOverrideMaterial();
	const video::SOverrideMaterial savedOverride = override;
	override.Material = video::SMaterial();
	override.Material.Lighting = false;
	override.Material.ZBuffer = video::ECFN_LESSEQUAL;
	override.Material.ZWriteEnable = true;
	override.EnableFlags = video::EMF_LIGHTING | video::EMF_ZBUFFER | video::EMF_ZWRITE_ENABLE;
	override.EnablePasses = 8;
	override.Enabled = true;

	SLightMaps& maps = Lights[light];
	maps.LastFrame = Frame;
	// A light's own map must be the pool target's size (the light may have asked for another).
	if (maps.Own && maps.Own->getTexture()[0]->getSize() != target->getTexture()[0]->getSize())
		releaseOwnMap(maps);
	// A driver that could not make this light's map now will not the next frame either: the
	// light asks again once another own map is let go, or after a while.
	if (maps.OwnMapFailed && Frame - maps.FailedFrame >= OwnMapRetryFrames)
		maps.OwnMapFailed = false;
	if (!maps.Own && maps.Steady && Ext && !maps.OwnMapFailed && getOwnMapCount() < MaxOwnMaps)
	{
		maps.Own = makeOwnMap(target);
		maps.OwnMapFailed = !maps.Own;
		maps.FailedFrame = Frame;
	}
	video::IRenderTarget* drawn = maps.Own ? maps.Own : target;

	// A shadow camera or a caster in its view that moved since the last drawing changes it: the
	// map is drawn again at once, and not fingerprinted, since no fingerprint could match the
	// last one.
	collectCasters(nodes, frustum, Current);
	const bool moved = maps.Placed
		&& (!(view == maps.View) || !(projection == maps.Projection) || !samePlaces(Current, maps.Casters));
	maps.Placed = true;
	maps.View = view;
	maps.Projection = projection;
	maps.Casters.swap(Current);

	// The own map is first drawn without recording: when that drawing is the one it holds, it
	// stays as it is.
	bool redraw = true;
	if (maps.Own && maps.Steady && !moved)
	{
		u64 colourStamp = 0, depthStamp = 0;
		stampsOf(maps.Own, colourStamp, depthStamp);
		if (colourStamp == maps.ColourStamp && depthStamp == maps.DepthStamp)
		{
			Ext->beginDrawFingerprint(false);
			drawCasters(drawn, maps.Casters);
			redraw = Ext->endDrawFingerprint() != maps.Fingerprint;
		}
	}
	if (redraw)
	{
		const bool fingerprinted = Ext && !moved;
		if (fingerprinted)
			Ext->beginDrawFingerprint(true);
		drawCasters(drawn, maps.Casters);
		const u64 fingerprint = fingerprinted ? Ext->endDrawFingerprint() : 0;
		maps.Steady = fingerprint && fingerprint == maps.Fingerprint;
		maps.Fingerprint = fingerprint;
		if (maps.Own)
			stampsOf(maps.Own, maps.ColourStamp, maps.DepthStamp);
	}
	else
		++KeptCount;
	override = savedOverride;
	driver->setTransform(video::ETS_VIEW, savedView);
	driver->setTransform(video::ETS_PROJECTION, savedProjection);
	shadowViewProjection = projection * view;
	nearValue = nearPlane;
	farValue = farPlane;
	map = drawn->getTexture()[0];
	return true;
}

void CRyRenderLightShadowMap::beginFrame()
{
	++Frame;
	for (auto it = Lights.begin(); it != Lights.end();)
		if (Frame - it->second.LastFrame > 2)
		{
			releaseOwnMap(it->second);
			it = Lights.erase(it);
		}
		else
			++it;
}

video::ITexture* CRyRenderLightShadowMap::getOwnMap(const scene::ILightSceneNode* light) const
{
	const auto found = Lights.find(light);
	if (found == Lights.end() || !found->second.Own || found->second.LastFrame != Frame)
		return nullptr;
	return found->second.Own->getTexture()[0];
}

u32 CRyRenderLightShadowMap::getOwnMapCount() const
{
	u32 count = 0;
	for (const auto& entry : Lights)
		count += entry.second.Own ? 1 : 0;
	return count;
}

video::IRenderTarget* CRyRenderLightShadowMap::makeOwnMap(video::IRenderTarget* like)
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	video::ITexture* likeColour = like->getTexture()[0];
	video::ITexture* likeDepth = like->getDepthStencil();
	const core::stringc name = core::stringc("ShadowMap.own.") + core::stringc(++MapsMade);
	const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
	driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
	video::ITexture* colour = driver->addRenderTargetTexture(likeColour->getSize(), name, likeColour->getColorFormat());
	video::ITexture* depth = likeDepth
		? driver->addRenderTargetTexture(likeDepth->getSize(), name + "_DepthStencil", likeDepth->getColorFormat())
		: nullptr;
	driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	video::IRenderTarget* target = colour && (depth || !likeDepth) ? driver->addRenderTarget() : nullptr;
	if (target)
		target->setTexture(colour, depth);
	if (!target || target->getTexture().empty() || !target->getTexture()[0])
	{
		// Not an error for the frame: the light draws into the pool's target as before. One line
		// until a map is made again, however many lights ask.
		if (!FailureLogged)
			ryEngineLog(RY_LOG_WARN, "CRyRenderLightShadowMap: no map of its own for a light at rest (%s)", name.c_str());
		FailureLogged = true;
		if (target)
			driver->removeRenderTarget(target);
		if (colour)
			driver->removeTexture(colour);
		if (depth)
			driver->removeTexture(depth);
		return nullptr;
	}
	FailureLogged = false;
	return target;
}

void CRyRenderLightShadowMap::releaseOwnMap(SLightMaps& maps)
{
	if (!maps.Own)
		return;
	video::IVideoDriver* driver = Device->getVideoDriver();
	video::ITexture* colour = maps.Own->getTexture()[0];
	video::ITexture* depth = maps.Own->getDepthStencil();
	driver->removeRenderTarget(maps.Own);
	driver->removeTexture(colour);
	if (depth)
		driver->removeTexture(depth);
	maps.Own = nullptr;
	maps.Steady = false;
	maps.Fingerprint = 0;
	// What the driver could not make before may fit now.
	for (auto& entry : Lights)
		entry.second.OwnMapFailed = false;
}

void CRyRenderLightShadowMap::stampsOf(video::IRenderTarget* target, u64& colour, u64& depth) const
{
	colour = depth = 0;
	if (!Ext || !target)
		return;
	if (!target->getTexture().empty())
		colour = Ext->getTextureContentStamp(target->getTexture()[0]);
	depth = Ext->getTextureContentStamp(target->getDepthStencil());
}

void CRyRenderLightShadowMap::collectCasters(const core::array<scene::ISceneNode*>& nodes,
	const scene::SViewFrustum& frustum, core::array<SCasterPlace>& casters) const
{
	casters.set_used(0);
	for (u32 i = 0; i < nodes.size(); ++i)
	{
		scene::ISceneNode* node = nodes[i];
		IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
		if (!ext || !ext->getCastShadows())
			continue;
		// A caster wholly outside the shadow camera's view draws nothing into the map. Instances
		// are placed by the shader, beyond the node's box, so they are always drawn.
		const u32 instances = ext->getInstanceCount();
		if (instances <= 1 && isOutsideFrustum(frustum, node->getTransformedBoundingBox()))
			continue;
		SCasterPlace place;
		place.Node = node;
		place.Ext = ext;
		place.World = node->getAbsoluteTransformation();
		place.Instances = instances;
		casters.push_back(place);
	}
}

bool CRyRenderLightShadowMap::samePlaces(const core::array<SCasterPlace>& a, const core::array<SCasterPlace>& b)
{
	if (a.size() != b.size())
		return false;
	for (u32 i = 0; i < a.size(); ++i)
		if (a[i].Node != b[i].Node || a[i].Instances != b[i].Instances || !(a[i].World == b[i].World))
			return false;
	return true;
}

void CRyRenderLightShadowMap::drawCasters(video::IRenderTarget* target, const core::array<SCasterPlace>& casters)
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	driver->setRenderTargetEx(target, video::ECBF_COLOR | video::ECBF_DEPTH | video::ECBF_STENCIL,
		video::SColor(255, 255, 255, 255), 1.f, 0);
	for (u32 i = 0; i < casters.size(); ++i)
	{
		scene::ISceneNode* node = casters[i].Node;
		IRySceneNodeExt* ext = casters[i].Ext;
		// The save lets go of what the previous node's save held.
		ext->saveMaterialEffects(Saved);
		for (u32 m = 0; m < node->getMaterialCount(); ++m)
		{
			IRyEffect* effect = ext->getMaterialEffect(m);
			const s32 shadow = effect ? effect->getTechniqueIndex("shadow") : -1;
			if (shadow >= 0)
				ext->setMaterialTechnique(m, u32(shadow));
			else if (Fallback)
				ext->setMaterialEffect(m, Fallback, 0, 0);
		}
		if (Ext)
			Ext->setInstanceCount(casters[i].Instances);
		node->render();
		if (Ext)
			Ext->setInstanceCount(1);
		ext->restoreMaterialEffects(Saved);
	}
}
