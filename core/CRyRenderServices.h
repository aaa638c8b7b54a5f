// The render services. Render targets are cached by their textures; each cached texture is
// grabbed, so a texture the driver removes cannot be freed while an entry still names it and a
// new texture at the same address is never mistaken for it. Entries whose textures only the
// cache still holds are evicted (with their driver target) before the cache grows, and the
// cache never holds more than RY_RT_CACHE_LIMIT entries.
#ifndef C_RY_RENDER_SERVICES_H_INCLUDED
#define C_RY_RENDER_SERVICES_H_INCLUDED

#include "CRyScreenQuad.h"
#include "IRyRenderServices.h"
#include "IRySceneNodeExt.h"
#include "SRyNodeExtMaterial.h"

#include <aabbox3d.h>
#include <vector>

namespace irr
{
class IrrlichtDevice;
namespace video { class IVideoDriver; }
namespace scene { class ICameraSceneNode; class ILightSceneNode; }
}
class IRyVideoDriverExt;
class IRySceneDrawList;
class IRyRenderProbes;
class IRyEffectManager;
class CRyEffectTechLookup;

//! The most colour textures of one cached render target.
const irr::u32 RY_RT_MAX_TEXTURES = 10;
//! The most cached render targets.
const irr::u32 RY_RT_CACHE_LIMIT = 64;

struct SRTCacheItem
{
	irr::u32 Count;
	irr::video::ITexture* Textures[RY_RT_MAX_TEXTURES];
	irr::video::ITexture* DepthStencil;
	irr::video::IRenderTarget* Target;
	//! When the entry last answered; the longest unused goes first when the cache is full.
	irr::u64 LastUse;

	bool operator<(const SRTCacheItem& other) const;
	bool operator==(const SRTCacheItem& other) const;
};

//! Drops the effect of every entry and empties the list, keeping its storage.
void releaseSavedEffects(irr::core::array<SRyNodeExtSavedEffect>& saved);
//! Appends the visible node and its visible descendants, lights and cameras left out.
void collectVisibleNodes(irr::core::array<irr::scene::ISceneNode*>& list, irr::scene::ISceneNode* node);
//! Appends the visible shadow casters among the node and its descendants.
void collectVisibleNodesWithExt(irr::core::array<irr::scene::ISceneNode*>& list, irr::scene::ISceneNode* node);

class CRyRenderServices : public IRyRenderServices
{
public:
	//! The device, extension and draw list are not held; the technique lookup is. success is
	//! false only when a part the services need could not be made.
	CRyRenderServices(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext, IRySceneDrawList* drawList,
		CRyEffectTechLookup* lookup, bool* success);
	~CRyRenderServices() override;

	bool setRenderTarget(irr::video::IRenderTarget* target, bool clearColour, bool clearDepth,
		irr::video::SColor colour) override;
	bool setRenderTargets(irr::video::ITexture** textures, irr::u32 count, irr::video::ITexture* depthStencil,
		bool clearColour, bool clearDepth, irr::video::SColor colour) override;
	irr::video::IRenderTarget* getRenderTarget(const irr::core::array<irr::video::ITexture*>& textures,
		irr::video::ITexture* depthStencil) override;
	irr::video::ITexture* getSharedDepthStencil(irr::video::ITexture* colour) override;
	void renderScreenQuad(IRyEffect* effect, irr::u32 technique, irr::u32 pass, irr::video::ITexture* texture) override;
	void renderScreenQuadTextures(IRyEffect* effect, irr::u32 technique, irr::u32 pass,
		irr::video::ITexture** textures, irr::u32 count) override;
	void drawTexture(irr::video::ITexture* texture) override;
	bool renderNodes(const irr::core::array<irr::scene::ISceneNode*>& nodes, irr::scene::E_SCENE_NODE_RENDER_PASS pass,
		const irr::c8* technique, const irr::video::SOverrideMaterial* overrideMaterial, irr::u32 excludeMask,
		irr::u32 includeMask, irr::u32 separateAlpha, irr::u32* rendered) override;
	bool renderSceneToCubeMap(irr::video::ITexture* cube, irr::video::ITexture* face,
		const irr::core::vector3df& position, IRyRenderer* renderer) override;
	bool clearCubeMap(irr::video::ITexture* cube) override;
	bool copyCubeMapToLatLong(irr::video::ITexture* destination, irr::video::ITexture* cube, bool ownScene) override;
	bool renderReflectionMapFiltered(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) override;
	bool renderReflectionMapFilteredLatLong(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) override;
	bool renderReflectionMapFilteredCube(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) override;
	bool renderReflectionMapSeamlessCube(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) override;
	bool renderProbes(irr::video::ITexture* target, const void* settings, const void* probes,
		IRyRenderer* renderer) override;
	bool renderProbesUV(irr::video::ITexture* target, const void* settings, const void* probes) override;
	bool renderSphericalHarmonicsProbes(irr::video::ITexture* target, irr::video::ITexture* source) override;
	void getLightNodeList(irr::core::array<irr::scene::ISceneNode*>& list) override;
	void getSolidNodeList(irr::core::array<irr::scene::ISceneNode*>& list) override;
	void getTransparentNodeList(irr::core::array<irr::scene::ISceneNode*>& list) override;
	void getTransparentEffectNodeList(irr::core::array<irr::scene::ISceneNode*>& list) override;
	void getVisibleNodes(irr::core::array<irr::scene::ISceneNode*>& list) override;
	void getVisibleNodesWithExt(irr::core::array<irr::scene::ISceneNode*>& list) override;
	void filterNodesWithExt(irr::core::array<irr::scene::ISceneNode*>& list,
		const irr::core::array<irr::scene::ISceneNode*>& nodes) override;

	//! Copies each face of the one-level source into the level of the destination.
	virtual bool copyTextureCubeToMip(irr::video::ITexture* destination, irr::video::ITexture* source, irr::u32 level);
	virtual bool renderReflectionMapSeamlessCubeMip(irr::video::ITexture* destination, irr::video::ITexture* source,
		irr::u32 level, bool ownScene);
	//! The files come as (uv effect, copy effect), as the engine's start-up hands them.
	virtual bool initRenderProbes(IRyEffectManager* effects, const irr::io::path& uvFile, const irr::io::path& copyFile);
	virtual void drawBox(const irr::core::aabbox3df& box);
	virtual void drawNodeBoundingBox(irr::scene::ILightSceneNode* light);
	//! The setters grab the new effect (may be null) and drop the one they replace.
	virtual void setEffectCubeMapToLatLong(IRyEffect* effect);
	virtual void setEffectsReflectionMapFilter(IRyEffect* latLong, IRyEffect* cube, IRyEffect* seamless);
	virtual void setEffectSphericalHarmonicsProbes(IRyEffect* effect);

	//! Entries in the render-target cache (for tests of its bounds).
	irr::u32 getRenderTargetCacheSize() const { return irr::u32(Cache.size()); }

private:
	bool selectCubeFace(irr::video::ITexture* cube, irr::u32 face, irr::u16 clearFlags, irr::video::SColor colour);
	//! Renders one level (and face) of a filter into "rt" and copies it into the locked level.
	bool filterLevel(const char* who, IRyEffect* effect, irr::video::ITexture* destination, irr::video::ITexture* source,
		irr::u32 level, irr::s32 face, irr::u32 lockLevel, bool ownScene);
	//! Evicts the entries naming the texture (before it is removed from the driver).
	void forgetTexture(irr::video::ITexture* texture);
	void evictEntry(size_t index);
	//! Evicts entries whose textures only the cache still holds.
	void evictOrphans();
	irr::scene::ICameraSceneNode* cubeCamera();
	bool renderNodeWithTechnique(irr::scene::ISceneNode* node, irr::s32 techniqueId,
		irr::scene::E_SCENE_NODE_RENDER_PASS pass, irr::u32 excludeMask, irr::u32 includeMask);

	irr::IrrlichtDevice* Device;
	irr::video::IVideoDriver* Driver;
	IRyVideoDriverExt* Ext;
	IRySceneDrawList* DrawList;
	CRyEffectTechLookup* Lookup;
	irr::video::IRenderTarget* FaceTarget;
	CRyScreenQuad EffectQuad;
	//! The quad's record for the effect's constant callback; a member, so the driver's copy of
	//! the last material never points at a record that is gone.
	SRyNodeExtMaterial QuadExt;
	irr::u64 NextUse;
	std::vector<SRTCacheItem> Cache;
	irr::core::array<SRyNodeExtSavedEffect> SavedEffects;
	irr::core::array<irr::video::E_MATERIAL_TYPE> SavedTypes;
	//! Grabbed, so a scene cleared behind our back cannot free it.
	irr::scene::ICameraSceneNode* CubeCamera;
	IRyEffect* EffectCubeMapToLatLong;
	IRyEffect* EffectFilterLatLong;
	IRyEffect* EffectFilterCube;
	IRyEffect* EffectSeamlessCube;
	IRyEffect* EffectSphericalHarmonics;
	IRyRenderProbes* Probes;
	//! One reference each, so a texture the driver removes stays valid until the cache lets it go.
	irr::core::array<irr::video::ITexture*> SharedDepth;
};

#endif
