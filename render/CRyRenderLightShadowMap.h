// Renders a light's shadow map: the shadow-casting nodes seen from the light's shadow camera,
// each material with its effect's "shadow" technique or else the fallback depth effect,
// into an R32F target cleared to white (nothing in the way). A light whose map comes out the same
// frame after frame (light, casters, their constants and vertices at rest: only the camera
// moving) gets a map of its own that is kept while its drawing stays the same, instead of being
// drawn again into the pool's shared target every frame. A map whose shadow camera or casters in
// view moved since the last frame is drawn again without a fingerprint, which could not match.
#ifndef C_RY_RENDER_LIGHT_SHADOW_MAP_H_INCLUDED
#define C_RY_RENDER_LIGHT_SHADOW_MAP_H_INCLUDED

#include "IRySceneNodeExt.h"

#include <irrArray.h>
#include <unordered_map>
#include <matrix4.h>
#include <path.h>

namespace irr
{
class IrrlichtDevice;
namespace scene { class ILightSceneNode; class ISceneNode; struct SViewFrustum; }
namespace video { class IRenderTarget; class ITexture; }
}
class IRyEffect;
class IRyEffectManager;
class IRyVideoDriverExt;

class CRyRenderLightShadowMap
{
public:
	//! Neither is held: both outlive the renderer.
	CRyRenderLightShadowMap(irr::IrrlichtDevice* device, IRyVideoDriverExt* ext);
	virtual ~CRyRenderLightShadowMap();
	CRyRenderLightShadowMap(const CRyRenderLightShadowMap&) = delete;
	CRyRenderLightShadowMap& operator=(const CRyRenderLightShadowMap&) = delete;

	virtual bool load(IRyEffectManager* effects, const irr::io::path& file);
	//! Replaces the fallback effect (held).
	virtual bool setEffect(IRyEffect* effect);
	//! False, nothing drawn, when no shadow caster is in the light's view; else the light's map
	//! is ready in map (the target's texture, or the map kept for the light) and the light's
	//! view-projection, near and far are answered.
	virtual bool render(irr::video::IRenderTarget* target, irr::scene::ILightSceneNode* light,
		const irr::core::array<irr::scene::ISceneNode*>& nodes, irr::core::matrix4& shadowViewProjection,
		irr::f32& nearValue, irr::f32& farValue, irr::video::ITexture*& map);
	//! A new frame: maps kept for lights that drew none in the last frames are let go.
	void beginFrame();

	IRyEffect* getEffect() const { return Fallback; }
	//! Maps left as they were because their drawing had not changed, since the renderer began.
	irr::u32 getKeptCount() const { return KeptCount; }
	//! Lights that have a map of their own.
	irr::u32 getOwnMapCount() const;
	//! The light's own map when it was drawn or kept this frame, else null (its map, if any,
	//! is then in the pool's target it holds).
	irr::video::ITexture* getOwnMap(const irr::scene::ILightSceneNode* light) const;

	//! At most this many lights get maps of their own; the others draw into the pool's targets.
	static const irr::u32 MaxOwnMaps = 8;
	//! Frames after which a light whose own map could not be made asks again.
	static const irr::u32 OwnMapRetryFrames = 600;

private:
	//! A caster the shadow camera sees, where it was drawn.
	struct SCasterPlace
	{
		irr::scene::ISceneNode* Node = nullptr;
		IRySceneNodeExt* Ext = nullptr;
		irr::core::matrix4 World;
		irr::u32 Instances = 1;
	};
	//! What a light last drew, and the map of its own once its drawing held still.
	struct SLightMaps
	{
		//! The shadow camera and the casters in its view of the last drawing, if any.
		bool Placed = false;
		irr::core::matrix4 View, Projection;
		irr::core::array<SCasterPlace> Casters;
		irr::u64 Fingerprint = 0;
		//! The last two drawings were the same.
		bool Steady = false;
		irr::u32 LastFrame = 0;
		irr::video::IRenderTarget* Own = nullptr;
		//! What the own map's textures held after its last drawing; others may write them.
		irr::u64 ColourStamp = 0;
		irr::u64 DepthStamp = 0;
		//! The driver could not make the light a map of its own: not asked again for this light
		//! until some own map is let go or a while has passed.
		bool OwnMapFailed = false;
		irr::u32 FailedFrame = 0;
	};
	void collectCasters(const irr::core::array<irr::scene::ISceneNode*>& nodes, const irr::scene::SViewFrustum& frustum,
		irr::core::array<SCasterPlace>& casters) const;
	static bool samePlaces(const irr::core::array<SCasterPlace>& a, const irr::core::array<SCasterPlace>& b);
	void drawCasters(irr::video::IRenderTarget* target, const irr::core::array<SCasterPlace>& casters);
	void stampsOf(irr::video::IRenderTarget* target, irr::u64& colour, irr::u64& depth) const;
	//! A target like the pool's, for one light; null when none can be made.
	irr::video::IRenderTarget* makeOwnMap(irr::video::IRenderTarget* like);
	void releaseOwnMap(SLightMaps& maps);

	irr::IrrlichtDevice* Device;
	IRyVideoDriverExt* Ext;
	IRyEffect* Fallback = nullptr;
	irr::core::array<SRyNodeExtSavedEffect> Saved;
	//! The casters of the light being drawn, before they become its record.
	irr::core::array<SCasterPlace> Current;
	//! By light; a light gone and another at its address only finds a map its drawing must
	//! match to be kept.
	std::unordered_map<const irr::scene::ILightSceneNode*, SLightMaps> Lights;
	irr::u32 Frame = 0;
	irr::u32 KeptCount = 0;
	irr::u32 MapsMade = 0;
	//! A failure to make an own map was logged; the next is not, until one is made.
	bool FailureLogged = false;
};

#endif
