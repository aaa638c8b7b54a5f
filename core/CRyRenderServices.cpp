/*
 * Caches driver render targets keyed by their colour and depth textures, draws effect passes on a
 * screen quad, renders node lists with a technique or an override material, captures the scene
 * into cube faces from a held camera, and filters reflection maps one level at a time through a
 * temporary render target whose pixels are copied into the locked destination. The cache is a
 * vector kept sorted by SRTCacheItem's order; each texture it names is grabbed, and evictEntry is
 * where those grabs are dropped. Filtering, lat-long and harmonics calls need their effects set
 * first, and probe calls need initRenderProbes, which hands the work to the probe renderer.
 */
#include "CRyRenderServices.h"

#include "CRyEffectTechLookup.h"
#include "IRyEffect.h"
#include "IRyRenderProbes.h"
#include "IRyRenderer.h"
#include "IRySceneDrawList.h"
#include "IRyVideoDriverExt.h"
#include "RyLightShadow.h"
#include "RyLog.h"
#include "RyMipMapFlagScope.h"
#include "SRyNodeExtMaterial.h"

#include <ICameraSceneNode.h>
#include <ILightSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SViewFrustum.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

using namespace irr;

namespace
{
bool isLightOrCamera(scene::ISceneNode* node)
{
	const scene::ESCENE_NODE_TYPE type = node->getType();
	return type == scene::ESNT_LIGHT || type == scene::ESNT_CAMERA;
}

//! Skipped by the masks: an include mask sharing no bit, or an exclude mask sharing one.
bool maskedOut(IRySceneNodeExt* ext, u32 excludeMask, u32 includeMask)
{
	// Include mask 0 means no include test. Example: with include 0b0110 and selection 0b0001 the
	// node is out; with exclude 0b0001 and selection 0b0011 it is out even when the include test
	// passes.
	const u32 selection = ext->getSelectionMask();
	return (includeMask != 0 && (includeMask & selection) == 0) || (excludeMask & selection) != 0;
}

// Pointers are compared through their integer value so the cache order below is a total order over
// unrelated objects.
uintptr_t address(const void* pointer)
{
	return reinterpret_cast<uintptr_t>(pointer);
}
}

// Orders cache keys by colour count, then depth-stencil address, then each colour texture's
// address in slot order; Target and LastUse take no part, so two keys naming the same textures
// compare equal whatever target they hold. std::lower_bound over the cache relies on this order.
bool SRTCacheItem::operator<(const SRTCacheItem& other) const
{
	if (Count != other.Count)
		return Count < other.Count;
	if (DepthStencil != other.DepthStencil)
		return address(DepthStencil) < address(other.DepthStencil);
	for (u32 i = 0; i < Count; ++i)
		if (Textures[i] != other.Textures[i])
			return address(Textures[i]) < address(other.Textures[i]);
	return false;
}

// Equal when neither orders before the other, so equality agrees exactly with operator< for the
// sorted search.
bool SRTCacheItem::operator==(const SRTCacheItem& other) const
{
	return !(*this < other) && !(other < *this);
}

// Drops the one reference each saved record holds on its effect and empties the array, keeping its
// storage for reuse.
void releaseSavedEffects(core::array<SRyNodeExtSavedEffect>& saved)
{
	for (u32 i = 0; i < saved.size(); ++i)
		if (saved[i].Effect)
			saved[i].Effect->drop();
	saved.set_used(0);
}

// Appends a visible node that is not a light or camera and walks its children depth first; a
// hidden node cuts off its whole subtree, and light or camera children are not entered, so nodes
// below them are never listed.
void collectVisibleNodes(core::array<scene::ISceneNode*>& list, scene::ISceneNode* node)
{
	if (!node || !node->isVisible())
		return;
	if (!isLightOrCamera(node))
		list.push_back(node);
	for (scene::ISceneNode* child : node->getChildren())
		if (!isLightOrCamera(child))
			collectVisibleNodes(list, child);
}

// Lists every visible node whose extension casts shadows, of any type at this level; below it,
// light and camera children and their subtrees are skipped, and a hidden node cuts off everything
// under it.
void collectVisibleNodesWithExt(core::array<scene::ISceneNode*>& list, scene::ISceneNode* node)
{
	if (!node || !node->isVisible())
		return;
	IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
	if (ext && ext->getCastShadows())
		list.push_back(node);
	for (scene::ISceneNode* child : node->getChildren())
		if (!isLightOrCamera(child))
			collectVisibleNodesWithExt(list, child);
}

// Failure is reported through success and logged; members left null are checked by the destructor
// before use.
CRyRenderServices::CRyRenderServices(IrrlichtDevice* device, IRyVideoDriverExt* ext, IRySceneDrawList* drawList,
	CRyEffectTechLookup* lookup, bool* success) :
	Device(device), Driver(device ? device->getVideoDriver() : nullptr), Ext(ext), DrawList(drawList),
	Lookup(lookup), FaceTarget(nullptr), NextUse(0), CubeCamera(nullptr),
	EffectCubeMapToLatLong(nullptr), EffectFilterLatLong(nullptr), EffectFilterCube(nullptr),
	EffectSeamlessCube(nullptr), EffectSphericalHarmonics(nullptr), Probes(nullptr)
{
	// The lookup is shared with the probe renderer and held for the services' lifetime; it is
	// dropped last in the destructor.
	if (Lookup)
		Lookup->grab();
	bool made = Driver && Ext;
	if (Driver)
		FaceTarget = Driver->addRenderTarget();
	scene::ISceneManager* scene = Device ? Device->getSceneManager() : nullptr;
	if (scene)
	{
		scene::ICameraSceneNode* active = scene->getActiveCamera();
		// Added without being made active; it is grabbed so the services keep it even after the
		// scene manager lets go of it, which cubeCamera relies on.
		CubeCamera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100), -1, false);
		if (CubeCamera)
		{
			CubeCamera->grab();
			CubeCamera->setNearValue(0.1f);
			CubeCamera->setFarValue(1000.0f);
			CubeCamera->setAspectRatio(1.0f);
			// A 90 degree field of view (pi/2) with aspect 1 makes each face's frustum cover
			// exactly one side of the cube.
			CubeCamera->setFOV(1.5707964f);
		}
		// Some library versions make the first camera active whatever is asked.
		scene->setActiveCamera(active);
	}
	// A driver without render targets (the library's null driver) leaves the face target out;
	// only the cube-face operations need it, and they fail without it.
	made = made && CubeCamera;
	if (!made)
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices needs a device with a video driver, a scene manager and a driver extension");
	if (success)
		*success = made;
}

// Tears down so that nothing dropped is still needed: the face target first, then each cached
// target from the back so no entry is shifted, then shared depths, saved effects, the held
// effects, the probe renderer, the camera and the lookup.
CRyRenderServices::~CRyRenderServices()
{
	if (Driver && FaceTarget)
		Driver->removeRenderTarget(FaceTarget);
	// Cached targets go with the services: their textures are held only for the cache's sake.
	while (!Cache.empty())
		evictEntry(Cache.size() - 1);
	for (u32 i = 0; i < SharedDepth.size(); ++i)
		SharedDepth[i]->drop();
	releaseSavedEffects(SavedEffects);
	// Passing null through the setters drops whatever each slot holds.
	setEffectCubeMapToLatLong(nullptr);
	setEffectsReflectionMapFilter(nullptr, nullptr, nullptr);
	setEffectSphericalHarmonicsProbes(nullptr);
	delete Probes;
	if (CubeCamera)
	{
		// Taken out of the scene graph first, then its own grab is dropped.
		CubeCamera->remove();
		CubeCamera->drop();
	}
	if (Lookup)
		Lookup->drop();
}

// A null target means the back buffer. Depth is cleared to 1 and stencil to 0.
bool CRyRenderServices::setRenderTarget(video::IRenderTarget* target, bool clearColour, bool clearDepth,
	video::SColor colour)
{
	if (target)
	{
		// On an IRenderTarget, asking for a depth clear clears stencil as well; the back-buffer
		// path below clears depth only.
		const u16 flags = u16((clearColour ? video::ECBF_COLOR : 0) |
			(clearDepth ? (video::ECBF_DEPTH | video::ECBF_STENCIL) : 0));
		return Driver->setRenderTargetEx(target, flags, colour, 1.0f, 0);
	}
	const u16 flags = u16((clearColour ? video::ECBF_COLOR : 0) | (clearDepth ? video::ECBF_DEPTH : 0));
	return Driver->setRenderTarget((video::ITexture*)nullptr, flags, colour, 1.0f, 0);
}

// Copies the caller's pointer list into an array and looks it up in the cache, so repeated calls
// with the same textures and depth reuse one driver target. A zero count, a null list or a null
// first texture falls back to the back buffer with the same clear flags.
bool CRyRenderServices::setRenderTargets(video::ITexture** textures, u32 count, video::ITexture* depthStencil,
	bool clearColour, bool clearDepth, video::SColor colour)
{
	if (count == 0 || !textures || !textures[0])
		return setRenderTarget(nullptr, clearColour, clearDepth, colour);
	core::array<video::ITexture*> list(count);
	for (u32 i = 0; i < count; ++i)
		list.push_back(textures[i]);
	video::IRenderTarget* target = getRenderTarget(list, depthStencil);
	if (!target)
		return false;
	return setRenderTarget(target, clearColour, clearDepth, colour);
}

// Returns the cached target for exactly this colour list and depth-stencil, or makes one. Example:
// asking twice for {A,B} with depth D hits the same entry the second time and only bumps its
// LastUse; {B,A} is a different key and gets its own target. More than RY_RT_MAX_TEXTURES colours
// or any null colour texture fails with a log and changes nothing.
video::IRenderTarget* CRyRenderServices::getRenderTarget(const core::array<video::ITexture*>& textures,
	video::ITexture* depthStencil)
{
	if (textures.size() > RY_RT_MAX_TEXTURES)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::getRenderTarget %d colour textures, at most %d",
			int(textures.size()), int(RY_RT_MAX_TEXTURES));
		return nullptr;
	}
	SRTCacheItem key = {};
	key.Count = textures.size();
	for (u32 i = 0; i < key.Count; ++i)
	{
		if (!textures[i])
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::getRenderTarget colour texture %d is null", int(i));
			return nullptr;
		}
		key.Textures[i] = textures[i];
	}
	key.DepthStencil = depthStencil;
	// The cache stays sorted, so a binary search finds the only entry that can match; equality
	// then confirms it.
	auto found = std::lower_bound(Cache.begin(), Cache.end(), key);
	if (found != Cache.end() && *found == key)
	{
		found->LastUse = ++NextUse;
		return found->Target;
	}

	// Before the limit is checked, entries whose textures nobody else holds are dropped, so dead
	// targets do not push out live ones.
	evictOrphans();
	// At the limit the entry with the smallest LastUse is evicted; NextUse grows with every hit
	// and insert, so a larger value always means a later use.
	if (Cache.size() >= RY_RT_CACHE_LIMIT)
	{
		size_t oldest = 0;
		for (size_t i = 1; i < Cache.size(); ++i)
			if (Cache[i].LastUse < Cache[oldest].LastUse)
				oldest = i;
		evictEntry(oldest);
	}
	video::IRenderTarget* target = Driver->addRenderTarget();
	if (!target)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::getRenderTarget addRenderTarget failed");
		return nullptr;
	}
	// No cube surfaces are given here; cube faces go through FaceTarget in selectCubeFace instead.
	target->setTexture(textures, depthStencil, core::array<video::E_CUBE_SURFACE>());
	key.Target = target;
	key.LastUse = ++NextUse;
	// Each named texture gets one grab per cache entry; evictEntry drops exactly these, and
	// evictOrphans counts them to tell when only the services still hold a texture.
	for (u32 i = 0; i < key.Count; ++i)
		key.Textures[i]->grab();
	if (depthStencil)
		depthStencil->grab();
	// Inserted at its sorted position; no equal key exists, since the search above found none.
	Cache.insert(std::lower_bound(Cache.begin(), Cache.end(), key), key);
	return target;
}

// Removes one cache entry together with its driver target and the grabs taken when it was added.
void CRyRenderServices::evictEntry(size_t index)
{
	// Copied out first because erase invalidates the element; the copy's pointers are then
	// released.
	SRTCacheItem entry = Cache[index];
	Cache.erase(Cache.begin() + std::ptrdiff_t(index));
	if (Driver)
		Driver->removeRenderTarget(entry.Target);
	for (u32 i = 0; i < entry.Count; ++i)
		entry.Textures[i]->drop();
	if (entry.DepthStencil)
		entry.DepthStencil->drop();
}

// Evicts every cache entry and shared depth that names a texture held by nothing outside the
// services.
void CRyRenderServices::evictOrphans()
{
	// A texture is gone from the driver when every reference left is one the services hold.
	std::unordered_map<video::ITexture*, s32> held;
	for (const SRTCacheItem& entry : Cache)
	{
		for (u32 t = 0; t < entry.Count; ++t)
			++held[entry.Textures[t]];
		if (entry.DepthStencil)
			++held[entry.DepthStencil];
	}
	for (u32 i = 0; i < SharedDepth.size(); ++i)
		++held[SharedDepth[i]];
	std::unordered_set<video::ITexture*> gone;
	// Example: a texture named by two cached entries with reference count 2 has held 2, so 2 <= 2
	// marks it gone; if anything else still holds it, its count is 3 and it stays.
	for (const auto& texture : held)
		if (texture.first->getReferenceCount() <= texture.second)
			gone.insert(texture.first);
	if (gone.empty())
		return;
	// Walked from the back so evictEntry's erase never moves an entry not yet checked.
	for (size_t i = Cache.size(); i-- > 0;)
	{
		bool orphan = Cache[i].DepthStencil && gone.count(Cache[i].DepthStencil);
		for (u32 t = 0; t < Cache[i].Count && !orphan; ++t)
			orphan = gone.count(Cache[i].Textures[t]) != 0;
		if (orphan)
			evictEntry(i);
	}
	// Same backward walk for the shared depth textures; each is dropped once, matching the grab in
	// getSharedDepthStencil.
	for (u32 i = SharedDepth.size(); i-- > 0;)
		if (gone.count(SharedDepth[i]))
		{
			SharedDepth[i]->drop();
			SharedDepth.erase(i);
		}
}

// Evicts every cache entry naming the texture as colour or depth, so its grabs and target are
// returned; the callers in this file call it just before removeTexture.
void CRyRenderServices::forgetTexture(video::ITexture* texture)
{
	for (size_t i = Cache.size(); i-- > 0;)
	{
		bool names = Cache[i].DepthStencil == texture;
		for (u32 t = 0; t < Cache[i].Count && !names; ++t)
			names = Cache[i].Textures[t] == texture;
		if (names)
			evictEntry(i);
	}
}

// Returns a depth-stencil of the colour texture's size and sample count, reusing one already made,
// so targets of the same size share one depth buffer. The extension's call passes the sample
// count; the plain driver fallback makes one without it.
video::ITexture* CRyRenderServices::getSharedDepthStencil(video::ITexture* colour)
{
	if (!colour)
		return nullptr;
	const core::dimension2du size = colour->getSize();
	for (u32 i = 0; i < SharedDepth.size(); ++i)
		if (SharedDepth[i]->getSize() == size && SharedDepth[i]->getSampleCount() == colour->getSampleCount())
			return SharedDepth[i];
	video::ITexture* depth = nullptr;
	if (Ext->supportsFeature(ERDF_RENDER_TARGET_TEXTURE))
		depth = Ext->addRenderTargetTexture(size, "DepthStencilShared", video::ECF_D24S8, 0, colour->getSampleCount());
	else
		depth = Driver->addRenderTargetTexture(size, "DepthStencilShared", video::ECF_D24S8);
	if (!depth)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::getSharedDepthStencil failed to create shared depth stencil");
		return nullptr;
	}
	// Held by the services so evictOrphans can count it and release it once nothing else holds it.
	depth->grab();
	SharedDepth.push_back(depth);
	return depth;
}

// A null texture is passed with count 0, so the quad keeps whatever textures the pass material
// set.
void CRyRenderServices::renderScreenQuad(IRyEffect* effect, u32 technique, u32 pass, video::ITexture* texture)
{
	renderScreenQuadTextures(effect, technique, pass, &texture, texture ? 1 : 0);
}

// Loads the pass's material into the quad's own material, points its extension record at the
// effect, technique and pass, binds up to MATERIAL_MAX_TEXTURES non-null textures by slot, and
// draws. A missing effect or pass logs and draws nothing.
void CRyRenderServices::renderScreenQuadTextures(IRyEffect* effect, u32 technique, u32 pass,
	video::ITexture** textures, u32 count)
{
	video::SMaterial& material = EffectQuad.getMaterial();
	if (!effect || !effect->getPassMaterial(technique, pass, material, true))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::renderScreenQuad no pass %d of technique %d", int(pass),
			int(technique));
		return;
	}
	// Reset on every call so no field of an earlier draw carries over into this one.
	QuadExt = SRyNodeExtMaterial();
	QuadExt.Effect = effect;
	QuadExt.Technique = technique;
	QuadExt.Pass = pass;
	material.MaterialExt = &QuadExt;
	// Null entries are skipped, so a slot can be left to the pass material by passing null in it.
	for (u32 i = 0; textures && i < count && i < video::MATERIAL_MAX_TEXTURES; ++i)
		if (textures[i])
			material.setTexture(i, textures[i]);
	EffectQuad.render(Driver);
	// The effect is not held: nothing may reach it through the record after the draw.
	material.MaterialExt = nullptr;
	QuadExt.Effect = nullptr;
}

// Stretches the whole texture over the current render target. Example: a 256x256 face drawn into a
// 512x512 target covers it at twice the scale.
void CRyRenderServices::drawTexture(video::ITexture* texture)
{
	if (!texture)
		return;
	const core::dimension2du source = texture->getOriginalSize();
	const core::dimension2du target = Driver->getCurrentRenderTargetSize();
	Driver->draw2DImage(texture, core::rect<s32>(0, 0, s32(target.Width), s32(target.Height)),
		core::rect<s32>(0, 0, s32(source.Width), s32(source.Height)), nullptr, nullptr, false);
}

// Renders the listed nodes for one pass, either through an effect technique by name or as they
// are, with an optional override material and separate alpha blend; rendered gets the count of
// nodes drawn.
bool CRyRenderServices::renderNodes(const core::array<scene::ISceneNode*>& nodes, scene::E_SCENE_NODE_RENDER_PASS pass,
	const c8* technique, const video::SOverrideMaterial* overrideMaterial, u32 excludeMask, u32 includeMask,
	u32 separateAlpha, u32* rendered)
{
	// Zeroed first so every early return leaves a defined count.
	if (rendered)
		*rendered = 0;
	if (nodes.empty())
		return true;
	// An unknown technique name fails before any driver or scene state is touched; an empty name
	// means the nodes draw with their own materials.
	s32 techniqueId = -1;
	if (technique && technique[0])
	{
		techniqueId = Lookup ? Lookup->findTechniqueId(technique) : -1;
		if (techniqueId == -1)
			return false;
	}
	// Nodes read the scene manager's current pass while rendering, so it is set before any draw.
	Device->getSceneManager()->setCurrentRenderPass(pass);

	// separateAlpha picks the mode: 0 chooses 2 for the transparent passes and 1 for the rest; 1
	// leaves separate alpha blend off, 2 and 3 switch it on with the factors below. Example:
	// separateAlpha 0 in ESNRP_SOLID gives mode 1 and nothing is enabled.
	u32 mode = separateAlpha;
	if (mode == 0)
		mode = pass == scene::ESNRP_TRANSPARENT || pass == scene::ESNRP_TRANSPARENT_EFFECT ? 2 : 1;
	if (mode != 1)
	{
		Ext->enableSeparateAlphaBlend(true);
		if (mode == 2)
		{
			Ext->setSeparateAlphaBlendSrc(video::E_BLEND_FACTOR(0));
			Ext->setSeparateAlphaBlendColor(video::SColor(0));
			Ext->setSeparateAlphaBlend(video::EBO_ADD, video::EBF_BLEND_FACTOR_COLOR, video::EBF_ONE_MINUS_SRC_ALPHA);
		}
		else if (mode == 3)
			Ext->setSeparateAlphaBlend(video::EBO_ADD, video::EBF_ZERO, video::EBF_ONE_MINUS_SRC_ALPHA);
		else
			ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::enableSeparateAlphaBlend  unsupported separate alpha = %d",
				int(mode));
	}
	video::SOverrideMaterial& driverOverride = Driver->getOverrideMaterial();
	// The caller's record whole: which flags and passes it overrides is the caller's choice.
	if (overrideMaterial)
	{
		driverOverride.Material = overrideMaterial->Material;
		driverOverride.EnableFlags = overrideMaterial->EnableFlags;
		driverOverride.EnablePasses = overrideMaterial->EnablePasses;
		driverOverride.Enabled = overrideMaterial->Enabled;
	}

	u32 count = 0;
	for (u32 i = 0; i < nodes.size(); ++i)
	{
		scene::ISceneNode* node = nodes[i];
		if (!node)
			continue;
		// With a technique, each node goes through renderNodeWithTechnique, which applies the
		// masks itself and counts only nodes that actually drew.
		if (techniqueId != -1)
		{
			if (renderNodeWithTechnique(node, techniqueId, pass, excludeMask, includeMask))
				++count;
			continue;
		}
		// A node without an extension is drawn unmasked with the instance count of 1.
		IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
		if (ext)
		{
			if (maskedOut(ext, excludeMask, includeMask))
				continue;
			Ext->setInstanceCount(ext->getInstanceCount());
		}
		node->render();
		// Put back to 1 after every node so an instanced node never passes its count on to the
		// next draw.
		Ext->setInstanceCount(1);
		++count;
	}

	// Only the switches are reset: with them cleared the override record no longer acts on later
	// draws, whatever material it still holds. Separate alpha is switched off only when it was
	// switched on.
	driverOverride.EnableFlags = 0;
	driverOverride.EnablePasses = 0;
	driverOverride.Enabled = false;
	if (mode != 1)
		Ext->enableSeparateAlphaBlend(false);
	if (rendered)
		*rendered = count;
	return true;
}

// Draws one node with each of its materials switched to the node's variant of the given technique,
// then puts the materials back. Returns false, drawing nothing, when the node has no extension, is
// masked out, or no material has the technique.
bool CRyRenderServices::renderNodeWithTechnique(scene::ISceneNode* node, s32 techniqueId,
	scene::E_SCENE_NODE_RENDER_PASS pass, u32 excludeMask, u32 includeMask)
{
	IRySceneNodeExt* ext = ryFindSceneNodeExt(node);
	if (!ext || maskedOut(ext, excludeMask, includeMask))
		return false;
	// Both the effect records and the material types are saved before any change; SavedEffects
	// holds references that releaseSavedEffects gives back after the restore.
	ext->saveMaterialEffects(SavedEffects);
	const u32 materials = node->getMaterialCount();
	SavedTypes.set_used(0);
	for (u32 i = 0; i < materials; ++i)
		SavedTypes.push_back(node->getMaterial(i).MaterialType);
	const bool transparentPass = pass == scene::ESNRP_TRANSPARENT || pass == scene::ESNRP_TRANSPARENT_EFFECT;
	bool any = false;
	for (u32 i = 0; i < materials; ++i)
	{
		const s32 technique = ext->getMaterialTechniqueById(i, u32(techniqueId));
		// A material with no such technique has its type swapped for the duration: solid during a
		// transparent pass, alpha-channel transparent otherwise.
		if (technique == -1)
			node->getMaterial(i).MaterialType = transparentPass ? video::EMT_SOLID : video::EMT_TRANSPARENT_ALPHA_CHANNEL;
		else
		{
			ext->setMaterialTechnique(i, u32(technique));
			any = true;
		}
	}
	if (any)
	{
		Ext->setInstanceCount(ext->getInstanceCount());
		node->render();
		Ext->setInstanceCount(1);
	}
	// Effects are restored before types, and the saved references are released only after both are
	// back.
	ext->restoreMaterialEffects(SavedEffects);
	for (u32 i = 0; i < materials && i < SavedTypes.size(); ++i)
		node->getMaterial(i).MaterialType = SavedTypes[i];
	releaseSavedEffects(SavedEffects);
	return any;
}

scene::ICameraSceneNode* CRyRenderServices::cubeCamera()
{
	// Clearing the scene takes the camera out of it; it is held, so it is put back.
	scene::ISceneManager* scene = Device->getSceneManager();
	if (CubeCamera && !CubeCamera->getParent())
		scene->getRootSceneNode()->addChild(CubeCamera);
	return CubeCamera;
}

// Points the shared face target at one face of the cube and makes it current with the given clear
// flags; face is the same 0 to 5 index renderSceneToCubeMap uses for its axis table.
bool CRyRenderServices::selectCubeFace(video::ITexture* cube, u32 face, u16 clearFlags, video::SColor colour)
{
	if (!FaceTarget)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices: the driver has no render targets for cube faces");
		return false;
	}
	FaceTarget->setTexture(cube, nullptr, video::E_CUBE_SURFACE(face));
	return Driver->setRenderTargetEx(FaceTarget, clearFlags, colour, 1.0f, 0);
}

// Renders the scene six times from position, once per axis, through renderer into the face
// texture, and after each render draws that face texture stretched into the matching cube face.
// The caller's active camera is put back at the end, on failure as well.
bool CRyRenderServices::renderSceneToCubeMap(video::ITexture* cube, video::ITexture* face,
	const core::vector3df& position, IRyRenderer* renderer)
{
	if (!cube || !face || !renderer || !cubeCamera())
		return false;
	scene::ISceneManager* scene = Device->getSceneManager();
	// Held across the loop so it cannot be destroyed while the cube camera is active.
	scene::ICameraSceneNode* previous = scene->getActiveCamera();
	if (previous)
		previous->grab();
	scene->setActiveCamera(CubeCamera);
	CubeCamera->setPosition(position);
	CubeCamera->updateAbsolutePosition();
	// Axis order +X, -X, +Y, -Y, +Z, -Z; index f doubles as the cube face index.
	static const core::vector3df axes[6] = { core::vector3df(1, 0, 0), core::vector3df(-1, 0, 0),
		core::vector3df(0, 1, 0), core::vector3df(0, -1, 0), core::vector3df(0, 0, 1), core::vector3df(0, 0, -1) };
	bool ok = true;
	for (u32 f = 0; f < 6 && ok; ++f)
	{
		// Only the direction matters; 10 units just places the target away from the camera's
		// position.
		CubeCamera->setTarget(position + axes[f] * 10.0f);
		// Looking along +Y or -Y, the usual up vector (0,1,0) would be parallel to the view, so
		// those two faces use -Z and +Z as up instead.
		CubeCamera->setUpVector(f == 2 ? core::vector3df(0, 0, -1) :
			f == 3 ? core::vector3df(0, 0, 1) : core::vector3df(0, 1, 0));
		if (!renderer->render(face))
		{
			ok = false;
			break;
		}
		// The renderer runs before the cube face is selected, so the face target is current only
		// for the copy that follows.
		if (!selectCubeFace(cube, f, 0, video::SColor(255, 0, 0, 0)))
		{
			ok = false;
			break;
		}
		drawTexture(face);
	}
	if (ok)
		Driver->setRenderTarget((video::ITexture*)nullptr, 0, video::SColor(0), 1.0f, 0);
	scene->setActiveCamera(previous);
	if (previous)
		previous->drop();
	return ok;
}

// Clears all six faces: with the extension's clear feature in one call to transparent black,
// otherwise by selecting each face with a colour clear to opaque black and then returning to the
// back buffer. Stops at the first face that cannot be selected.
bool CRyRenderServices::clearCubeMap(video::ITexture* cube)
{
	if (!cube)
		return false;
	if (Ext->supportsFeature(ERDF_CLEAR_TEXTURE))
		return Ext->clearTexture(cube, video::SColor(0));
	bool cleared = true;
	for (u32 f = 0; f < 6 && cleared; ++f)
		cleared = selectCubeFace(cube, f, video::ECBF_COLOR, video::SColor(0xff000000));
	Driver->setRenderTarget((video::ITexture*)nullptr, 0, video::SColor(0), 1.0f, 0);
	return cleared;
}

// Draws technique 0, pass 0 of the cube-to-lat-long effect on a quad into destination with the
// cube in slot 0. With ownScene the draw gets its own begin and end scene, without presenting. The
// back buffer is made current again even when setting the target failed.
bool CRyRenderServices::copyCubeMapToLatLong(video::ITexture* destination, video::ITexture* cube, bool ownScene)
{
	if (!EffectCubeMapToLatLong)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::copyCubeMapToLatLong EffectCubeMapToLatLong is not initialized");
		return false;
	}
	if (ownScene && !Ext->beginScene())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::copyCubeMapToLatLong Failed to beginScene");
		return false;
	}
	const bool set = setRenderTargets(&destination, 1, nullptr, false, false, video::SColor(0));
	if (set)
		renderScreenQuad(EffectCubeMapToLatLong, 0, 0, cube);
	setRenderTarget(nullptr, false, false, video::SColor(0));
	if (ownScene)
		Ext->endSceneNoPresent();
	return set;
}

// Chooses the filter by the source's type: a 2D source is a lat-long map, a cube source a cube
// map; any other type, or a null texture, fails.
bool CRyRenderServices::renderReflectionMapFiltered(video::ITexture* destination, video::ITexture* source,
	bool ownScene)
{
	if (!destination || !source)
		return false;
	if (source->getType() == video::ETT_2D)
		return renderReflectionMapFilteredLatLong(destination, source, ownScene);
	if (source->getType() == video::ETT_CUBEMAP)
		return renderReflectionMapFilteredCube(destination, source, ownScene);
	return false;
}

// Renders one destination level, and one face when face >= 0, into a temporary render target of
// the locked level's size, then copies its pixels row by row into the locked destination. level is
// what the shader sees as MipLevel; lockLevel is the level written, which differs when the
// destination is a single-level cube used per mip. Every path unlocks and removes what it made.
bool CRyRenderServices::filterLevel(const char* who, IRyEffect* effect, video::ITexture* destination,
	video::ITexture* source, u32 level, s32 face, u32 lockLevel, bool ownScene)
{
	video::SRdTextureLockInfo target;
	video::SRdTextureLock* targetLock = face >= 0 ?
		Ext->lockTexture(destination, video::ETLM_WRITE_ONLY, lockLevel, u32(face), &target) :
		Ext->lockTexture(destination, video::ETLM_WRITE_ONLY, lockLevel, &target);
	if (!targetLock || !target.data)
	{
		if (targetLock)
			Ext->unlockTexture(targetLock);
		if (face < 0)
			ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::%s Failed to lock dst mip=%d", who, int(lockLevel));
		else if (std::strcmp(who, "renderReflectionMapSeamlessCubeMip") == 0)
			ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::%s Failed to lock dst face=%d", who, int(face));
		else
			ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::%s Failed to lock dst mip=%d face=%d", who, int(lockLevel),
				int(face));
		return false;
	}
	// The scope ends right after the call, so its setting covers only the creation of this
	// temporary.
	video::ITexture* rt = nullptr;
	{
		CRyMipMapFlagScope noMips(Driver, false);
		rt = Driver->addRenderTargetTexture(core::dimension2du(target.width, target.height), "rt",
			destination->getColorFormat());
	}
	if (!rt)
	{
		Ext->unlockTexture(targetLock);
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::%s Failed to alloc render target", who);
		return false;
	}
	// forgetTexture runs before removeTexture so the cache returns its grab and the render target
	// naming rt while rt still exists.
	auto removeRt = [&]() {
		forgetTexture(rt);
		Driver->removeTexture(rt);
	};
	if (ownScene && !Ext->beginScene())
	{
		Ext->unlockTexture(targetLock);
		removeRt();
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::%s Failed to beginScene", who);
		return false;
	}
	// Going through the cache gives rt a cached IRenderTarget; removeRt evicts it again.
	const bool set = setRenderTargets(&rt, 1, nullptr, false, false, video::SColor(0));
	if (set)
	{
		// Parameters are set on the effect before the draw reads them; Face is only set for cube
		// work.
		effect->setParameterFloatByName("MipLevel", f32(level));
		if (face >= 0)
			effect->setParameterFloatByName("Face", f32(face));
		// The source is bound to slot 1; the null in slot 0 is skipped, leaving that slot to the
		// pass material.
		video::ITexture* textures[2] = { nullptr, source };
		renderScreenQuadTextures(effect, 0, 0, textures, 2);
	}
	if (ownScene)
		Ext->endSceneNoPresent();
	video::SRdTextureLockInfo rendered;
	// A failed set skips the read-back and goes straight to the failure path; the size must match
	// the locked level or the row copy below would read past the temporary.
	video::SRdTextureLock* renderedLock = set ? Ext->lockTexture(rt, video::ETLM_READ_ONLY, 0, &rendered) : nullptr;
	if (!renderedLock || !rendered.data || rendered.width != target.width || rendered.height != target.height)
	{
		if (renderedLock)
			Ext->unlockTexture(renderedLock);
		Ext->unlockTexture(targetLock);
		removeRt();
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::%s Failed to lock render target", who);
		return false;
	}
	// Each lock has its own row pitch; a row is never longer than the shorter of the two.
	const u32 rowBytes = std::min(target.rowPitch, rendered.rowPitch);
	// Example: a destination pitch of 1024 and a read pitch of 1056 copy 1024 bytes per row, each
	// row starting at its own pitch offset.
	for (u32 y = 0; y < target.height; ++y)
		std::memcpy(static_cast<u8*>(target.data) + size_t(y) * target.rowPitch,
			static_cast<const u8*>(rendered.data) + size_t(y) * rendered.rowPitch, rowBytes);
	Ext->unlockTexture(renderedLock);
	Ext->unlockTexture(targetLock);
	removeRt();
	return true;
}

// Filters every face of every level, level by level; a destination with 9 levels takes 54
// filterLevel calls, each making and removing its own temporary. The first failure stops the work
// and returns to the back buffer.
bool CRyRenderServices::renderReflectionMapFilteredCube(video::ITexture* destination, video::ITexture* source,
	bool ownScene)
{
	if (!EffectFilterCube)
	{
		ryEngineLog(RY_LOG_ERROR,
			"CRyRenderServices::renderReflectionMapFilteredCube EffectReflectionMapFilterCube is not initialized");
		return false;
	}
	const u32 levels = destination ? Ext->getTextureMipLevelCount(destination) : 0;
	if (levels == 0)
	{
		// Nothing can be rendered: answering true would leave the map unfiltered unnoticed.
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::renderReflectionMapFilteredCube destination has no mip levels");
		return false;
	}
	for (u32 level = 0; level < levels; ++level)
		for (u32 face = 0; face < 6; ++face)
			if (!filterLevel("renderReflectionMapFilteredCube", EffectFilterCube, destination, source, level, s32(face),
					level, ownScene))
			{
				setRenderTarget(nullptr, false, false, video::SColor(0));
				return false;
			}
	setRenderTarget(nullptr, false, false, video::SColor(0));
	return true;
}

// Lat-long form of the cube filter: one filterLevel call per level with no face, writing the level
// it filters.
bool CRyRenderServices::renderReflectionMapFilteredLatLong(video::ITexture* destination, video::ITexture* source,
	bool ownScene)
{
	if (!EffectFilterLatLong)
	{
		ryEngineLog(RY_LOG_ERROR,
			"CRyRenderServices::renderReflectionMapFilteredLatLong EffectReflectionMapFilterLatLong is not initialized");
		return false;
	}
	const u32 levels = destination ? Ext->getTextureMipLevelCount(destination) : 0;
	if (levels == 0)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::renderReflectionMapFilteredLatLong destination has no mip levels");
		return false;
	}
	for (u32 level = 0; level < levels; ++level)
		if (!filterLevel("renderReflectionMapFilteredLatLong", EffectFilterLatLong, destination, source, level, -1, level,
				ownScene))
		{
			setRenderTarget(nullptr, false, false, video::SColor(0));
			return false;
		}
	setRenderTarget(nullptr, false, false, video::SColor(0));
	return true;
}

// Fills one single-level cube: each face is filtered with MipLevel set to level, while lock level
// 0 is the one written.
bool CRyRenderServices::renderReflectionMapSeamlessCubeMip(video::ITexture* destination, video::ITexture* source,
	u32 level, bool ownScene)
{
	if (!EffectSeamlessCube)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::renderReflectionMapSeamlessCubeMip "
			"EffectReflectionMapSeamlessCubeMip is not initialized");
		return false;
	}
	for (u32 face = 0; face < 6; ++face)
		if (!filterLevel("renderReflectionMapSeamlessCubeMip", EffectSeamlessCube, destination, source, level, s32(face),
				0, ownScene))
		{
			setRenderTarget(nullptr, false, false, video::SColor(0));
			return false;
		}
	setRenderTarget(nullptr, false, false, video::SColor(0));
	return true;
}

// Builds the destination's mip chain in steps: each level is filtered into a new single-level cube
// of that level's size, copied into that mip of destination, and then serves as the source of the
// next level; level 0 reads the given source.
bool CRyRenderServices::renderReflectionMapSeamlessCube(video::ITexture* destination, video::ITexture* source,
	bool ownScene)
{
	if (!EffectSeamlessCube)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::renderReflectionMapSeamlessCube "
			"EffectReflectionMapSeamlessCubeMip is not initialized");
		return false;
	}
	const u32 levels = destination ? Ext->getTextureMipLevelCount(destination) : 0;
	if (levels == 0)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::renderReflectionMapSeamlessCube destination has no mip levels");
		return false;
	}
	u32 size = destination->getSize().Width;
	video::ITexture* previous = nullptr;
	video::ITexture* current = source;
	for (u32 level = 0; level < levels; ++level)
	{
		video::ITexture* temporary = nullptr;
		{
			CRyMipMapFlagScope noMips(Driver, false);
			temporary = Driver->addTextureCubemap(size, "tex", destination->getColorFormat());
		}
		if (!temporary)
		{
			if (previous)
				Driver->removeTexture(previous);
			ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::renderReflectionMapSeamlessCube Failed to create texture mip %d",
				int(level));
			return false;
		}
		const char* failure = nullptr;
		// Both steps run in order and the first failure is kept; previous is freed in either case
		// before the failure is reported, since this level no longer needs it.
		if (!renderReflectionMapSeamlessCubeMip(temporary, current, level, ownScene))
			failure = "CRyRenderServices::renderReflectionMapSeamlessCube render mip %d failed";
		else if (!copyTextureCubeToMip(destination, temporary, level))
			failure = "CRyRenderServices::renderReflectionMapSeamlessCube failed to copy mip %d";
		// The previous level has served as this level's source.
		if (previous)
		{
			forgetTexture(previous);
			Driver->removeTexture(previous);
		}
		if (failure)
		{
			forgetTexture(temporary);
			Driver->removeTexture(temporary);
			ryEngineLog(RY_LOG_ERROR, failure, int(level));
			return false;
		}
		previous = temporary;
		current = temporary;
		// Sizes follow the destination's width: 8 gives 8, 4, 2, 1, 1 over five levels, and any
		// size of 3 or less is followed by 1.
		size = size > 3 ? size / 2 : 1;
	}
	if (previous)
	{
		forgetTexture(previous);
		Driver->removeTexture(previous);
	}
	return true;
}

// Copies face by face from level 0 of a single-level cube into one mip of destination, as one
// memcpy of the whole face, made only when both locks report the same pitch, width and height. A
// mismatch or failed lock stops at that face and logs.
bool CRyRenderServices::copyTextureCubeToMip(video::ITexture* destination, video::ITexture* source, u32 level)
{
	for (u32 face = 0; face < 6; ++face)
	{
		video::SRdTextureLockInfo to;
		video::SRdTextureLock* toLock = Ext->lockTexture(destination, video::ETLM_WRITE_ONLY, level, face, &to);
		if (!toLock)
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::copyTextureCubeToMip Failed to lock dst mip=%d face=%d",
				int(level), int(face));
			return false;
		}
		video::SRdTextureLockInfo from;
		video::SRdTextureLock* fromLock = Ext->lockTexture(source, video::ETLM_READ_ONLY, 0, face, &from);
		if (!fromLock)
		{
			Ext->unlockTexture(toLock);
			ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::copyTextureCubeToMip Failed to lock src face=%d", int(face));
			return false;
		}
		const bool same = to.rowPitch == from.rowPitch && to.width == from.width && to.height == from.height &&
			to.data && from.data;
		if (same)
			std::memcpy(to.data, from.data, size_t(to.rowPitch) * to.height);
		Ext->unlockTexture(fromLock);
		Ext->unlockTexture(toLock);
		if (!same)
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::copyTextureCubeToMip not same dimension on mip=%d, face=%d",
				int(level), int(face));
			return false;
		}
	}
	return true;
}

// One probe renderer per services object; a second call fails. The renderer comes from the maker
// returned by ryGetRenderProbesMaker, receives the device, extension and lookup, and is deleted
// again if its effects fail to load.
bool CRyRenderServices::initRenderProbes(IRyEffectManager* effects, const io::path& uvFile, const io::path& copyFile)
{
	if (Probes)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::initRenderProbes already initialized");
		return false;
	}
	RyRenderProbesMaker maker = ryGetRenderProbesMaker();
	Probes = maker ? maker(Device, Ext, Lookup) : nullptr;
	if (!Probes)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::initRenderProbes no probe renderer");
		return false;
	}
	// The engine hands the files as (uv, copy); the probe renderer takes each by its role.
	if (!Probes->load(effects, copyFile, uvFile))
	{
		delete Probes;
		Probes = nullptr;
		return false;
	}
	return true;
}

bool CRyRenderServices::renderProbes(video::ITexture* target, const void* settings, const void* probes,
	IRyRenderer* renderer)
{
	if (!Probes)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::renderProbes not initialized");
		return false;
	}
	// Visible nodes are gathered anew on each call, so the probe faces see the scene as it is now.
	core::array<scene::ISceneNode*> visible;
	getVisibleNodes(visible);
	// A probe set hands its face texture as the settings and its positions as the probe list.
	return Probes->renderProbes(target, static_cast<video::ITexture*>(const_cast<void*>(settings)),
		static_cast<const core::array<core::vector3df>*>(probes), renderer, visible);
}

bool CRyRenderServices::renderProbesUV(video::ITexture* target, const void* settings, const void* probes)
{
	if (!Probes)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::renderProbesUV not initialized");
		return false;
	}
	core::array<scene::ISceneNode*> visible;
	getVisibleNodes(visible);
	return Probes->renderProbesUV(target, static_cast<video::ITexture*>(const_cast<void*>(settings)),
		static_cast<const core::array<core::vector3df>*>(probes), visible);
}

// Draws technique 0, pass 0 of the harmonics effect with source in slot 0 into target, inside
// whatever scene the caller has begun, and returns to the back buffer either way.
bool CRyRenderServices::renderSphericalHarmonicsProbes(video::ITexture* target, video::ITexture* source)
{
	if (!EffectSphericalHarmonics)
	{
		ryEngineLog(RY_LOG_ERROR,
			"CRyRenderServices::renderSphericalHarmonicsProbes EffectSphericalHarmonicsProbes is not initialized");
		return false;
	}
	const bool set = setRenderTargets(&target, 1, nullptr, false, false, video::SColor(0));
	if (set)
		renderScreenQuad(EffectSphericalHarmonics, 0, 0, source);
	setRenderTarget(nullptr, false, false, video::SColor(0));
	return set;
}

// Without a draw list the list is left as the caller passed it.
void CRyRenderServices::getLightNodeList(core::array<scene::ISceneNode*>& list)
{
	if (DrawList)
		DrawList->getLightNodes(list);
}

void CRyRenderServices::getSolidNodeList(core::array<scene::ISceneNode*>&)
{
	ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::getSolidNodeList not implemented without irrlicht extension");
}

void CRyRenderServices::getTransparentNodeList(core::array<scene::ISceneNode*>&)
{
	ryEngineLog(RY_LOG_ERROR, "CRyRenderServices::getTransparentNodeList not implemented without irrlicht extension");
}

void CRyRenderServices::getTransparentEffectNodeList(core::array<scene::ISceneNode*>&)
{
	ryEngineLog(RY_LOG_ERROR,
		"CRyRenderServices::getTransparentEffectNodeList not implemented without irrlicht extension");
}

// Lists visible nodes below the root; a top-level light or camera is itself left out but its
// children are still walked, while deeper lights and cameras are skipped with everything under
// them.
void CRyRenderServices::getVisibleNodes(core::array<scene::ISceneNode*>& list)
{
	list.set_used(0);
	for (scene::ISceneNode* node : Device->getSceneManager()->getRootSceneNode()->getChildren())
	{
		if (!node->isVisible())
			continue;
		if (!isLightOrCamera(node))
			list.push_back(node);
		for (scene::ISceneNode* child : node->getChildren())
			if (!isLightOrCamera(child))
				collectVisibleNodes(list, child);
	}
}

// Each root child goes through collectVisibleNodesWithExt, so a top-level light or camera is
// checked like any other node; only shadow-casting nodes with an extension are listed.
void CRyRenderServices::getVisibleNodesWithExt(core::array<scene::ISceneNode*>& list)
{
	list.set_used(0);
	for (scene::ISceneNode* node : Device->getSceneManager()->getRootSceneNode()->getChildren())
		collectVisibleNodesWithExt(list, node);
}

// Keeps, in order, the given nodes whose extension casts shadows; list is cleared first, so it
// must not be the same array as nodes.
void CRyRenderServices::filterNodesWithExt(core::array<scene::ISceneNode*>& list,
	const core::array<scene::ISceneNode*>& nodes)
{
	list.set_used(0);
	for (u32 i = 0; i < nodes.size(); ++i)
	{
		IRySceneNodeExt* ext = ryFindSceneNodeExt(nodes[i]);
		if (ext && ext->getCastShadows())
			list.push_back(nodes[i]);
	}
}

// Draws the box with an identity world transform, unlit and without anti-aliasing, in white.
void CRyRenderServices::drawBox(const core::aabbox3df& box)
{
	Driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	video::SMaterial material;
	material.Lighting = false;
	material.AntiAliasing = 0;
	Driver->setMaterial(material);
	Driver->draw3DBox(box, video::SColor(0xffffffff));
}

// Draws the world-space box around the light's shadow frustum, built from its projection times
// view matrix.
void CRyRenderServices::drawNodeBoundingBox(scene::ILightSceneNode* light)
{
	if (!light)
		return;
	core::matrix4 view, projection;
	f32 position[3], nearValue, farValue;
	ryGetLightShadowMatrices(light, Device->getSceneManager(), view, projection, position, nearValue, farValue);
	const scene::SViewFrustum frustum(projection * view);
	drawBox(frustum.getBoundingBox());
}

// The new effect is grabbed before the old one is dropped, so setting the effect already held
// never lets its count reach zero in between.
void CRyRenderServices::setEffectCubeMapToLatLong(IRyEffect* effect)
{
	if (effect)
		effect->grab();
	if (EffectCubeMapToLatLong)
		EffectCubeMapToLatLong->drop();
	EffectCubeMapToLatLong = effect;
}

// The same grab-before-drop swap for the three filter slots, each slot on its own; null empties a
// slot.
void CRyRenderServices::setEffectsReflectionMapFilter(IRyEffect* latLong, IRyEffect* cube, IRyEffect* seamless)
{
	IRyEffect* const incoming[3] = { latLong, cube, seamless };
	IRyEffect** const slots[3] = { &EffectFilterLatLong, &EffectFilterCube, &EffectSeamlessCube };
	for (u32 i = 0; i < 3; ++i)
	{
		if (incoming[i])
			incoming[i]->grab();
		if (*slots[i])
			(*slots[i])->drop();
		*slots[i] = incoming[i];
	}
}

// Same grab-before-drop swap as the other effect setters.
void CRyRenderServices::setEffectSphericalHarmonicsProbes(IRyEffect* effect)
{
	if (effect)
		effect->grab();
	if (EffectSphericalHarmonics)
		EffectSphericalHarmonics->drop();
	EffectSphericalHarmonics = effect;
}
