// The engine layer's toolbox for the renderers, the resource and texture managers and the API:
// render targets through a cache with a shared depth buffer, full-screen quads drawn with an
// effect pass, node lists drawn with a named technique, scenes rendered into cube maps, and
// reflection maps filtered level by level.
#ifndef I_RY_RENDER_SERVICES_H_INCLUDED
#define I_RY_RENDER_SERVICES_H_INCLUDED

#include <IRenderTarget.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <SColor.h>
#include <SMaterial.h>
#include <irrArray.h>
#include <vector3d.h>

class IRyEffect;
class IRyRenderer;

class IRyRenderServices
{
public:
	virtual ~IRyRenderServices() = default;

	//! Null target: the back buffer (colour and depth clears only).
	virtual bool setRenderTarget(irr::video::IRenderTarget* target, bool clearColour, bool clearDepth,
		irr::video::SColor colour) = 0;
	//! Count 0 or a null first texture: the back buffer. False when no target could be made.
	virtual bool setRenderTargets(irr::video::ITexture** textures, irr::u32 count, irr::video::ITexture* depthStencil,
		bool clearColour, bool clearDepth, irr::video::SColor colour) = 0;
	//! The cached target of these colour textures (in this order) and depth texture; null on failure.
	virtual irr::video::IRenderTarget* getRenderTarget(const irr::core::array<irr::video::ITexture*>& textures,
		irr::video::ITexture* depthStencil) = 0;
	//! One "DepthStencilShared" per size and sample count; null on failure.
	virtual irr::video::ITexture* getSharedDepthStencil(irr::video::ITexture* colour) = 0;
	virtual void renderScreenQuad(IRyEffect* effect, irr::u32 technique, irr::u32 pass,
		irr::video::ITexture* texture) = 0;
	//! Layer i := textures[i] for each non-null entry below count.
	virtual void renderScreenQuadTextures(IRyEffect* effect, irr::u32 technique, irr::u32 pass,
		irr::video::ITexture** textures, irr::u32 count) = 0;
	//! Draws the whole texture over the whole current target.
	virtual void drawTexture(irr::video::ITexture* texture) = 0;
	//! Separate alpha mode 0 is automatic. The caller's override record (may be null) is taken
	//! whole, its flags, passes and switch included; the override is off afterwards.
	virtual bool renderNodes(const irr::core::array<irr::scene::ISceneNode*>& nodes,
		irr::scene::E_SCENE_NODE_RENDER_PASS pass, const irr::c8* technique,
		const irr::video::SOverrideMaterial* overrideMaterial, irr::u32 excludeMask, irr::u32 includeMask,
		irr::u32 separateAlpha, irr::u32* rendered) = 0;
	virtual bool renderSceneToCubeMap(irr::video::ITexture* cube, irr::video::ITexture* face,
		const irr::core::vector3df& position, IRyRenderer* renderer) = 0;
	virtual bool clearCubeMap(irr::video::ITexture* cube) = 0;
	virtual bool copyCubeMapToLatLong(irr::video::ITexture* destination, irr::video::ITexture* cube, bool ownScene) = 0;
	//! Chooses the lat-long or the cube filter by the source's type.
	virtual bool renderReflectionMapFiltered(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) = 0;
	virtual bool renderReflectionMapFilteredLatLong(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) = 0;
	virtual bool renderReflectionMapFilteredCube(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) = 0;
	virtual bool renderReflectionMapSeamlessCube(irr::video::ITexture* destination, irr::video::ITexture* source,
		bool ownScene) = 0;
	//! The settings and probe list are handed to the probe renderer unread.
	virtual bool renderProbes(irr::video::ITexture* target, const void* settings, const void* probes,
		IRyRenderer* renderer) = 0;
	virtual bool renderProbesUV(irr::video::ITexture* target, const void* settings, const void* probes) = 0;
	virtual bool renderSphericalHarmonicsProbes(irr::video::ITexture* target, irr::video::ITexture* source) = 0;
	virtual void getLightNodeList(irr::core::array<irr::scene::ISceneNode*>& list) = 0;
	virtual void getSolidNodeList(irr::core::array<irr::scene::ISceneNode*>& list) = 0;
	virtual void getTransparentNodeList(irr::core::array<irr::scene::ISceneNode*>& list) = 0;
	virtual void getTransparentEffectNodeList(irr::core::array<irr::scene::ISceneNode*>& list) = 0;
	virtual void getVisibleNodes(irr::core::array<irr::scene::ISceneNode*>& list) = 0;
	//! Visible shadow casters.
	virtual void getVisibleNodesWithExt(irr::core::array<irr::scene::ISceneNode*>& list) = 0;
	//! The shadow casters of nodes, visible or not.
	virtual void filterNodesWithExt(irr::core::array<irr::scene::ISceneNode*>& list,
		const irr::core::array<irr::scene::ISceneNode*>& nodes) = 0;
};

#endif
