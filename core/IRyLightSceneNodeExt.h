// The light settings the engine library's light record lacks, carried by a light node as an
// animator of its own type. The light API writes them; the light and shadow passes read them.
#ifndef I_RY_LIGHT_SCENE_NODE_EXT_H_INCLUDED
#define I_RY_LIGHT_SCENE_NODE_EXT_H_INCLUDED

#include <ILightSceneNode.h>
#include <ISceneNodeAnimator.h>

namespace irr { namespace video { class ITexture; } }

//! The animator type of the light extension.
const irr::u32 RY_LIGHT_SCENE_NODE_EXT_TYPE = 4322;

struct SRyLightExtSettings
{
	//! 0 no falloff; 1, 4 and 5 choose how the range follows from the radius.
	irr::s32 FalloffType = 1;
	irr::f32 Intensity = 1.f;
	//! Not held.
	irr::video::ITexture* ProjectionImage = nullptr;
	irr::f32 ShadowColor[4] = {0.f, 0.f, 0.f, 1.f};
	irr::s32 ShadowMapSize = 512;
	//! Depth bias in units of 0.00001.
	irr::f32 ShadowEpsilon = 5.f;
	irr::f32 ShadowMapFuzz = 0.f;
	//! A distant light's shadow box is centred in front of the camera instead of at the light.
	bool DistantShadowPosition = false;
	irr::f32 DistantShadowPositionOffset = 1.f;
	irr::f32 DistantShadowDimWidth = 30.f;
	irr::f32 DistantShadowDimHeight = 30.f;
	bool Volumetric = false;
	irr::f32 VolumetricDensity = 1.f;
	bool VolumetricColorEnabled = false;
	irr::f32 VolumetricColor[4] = {1.f, 1.f, 1.f, 1.f};
	irr::f32 VolumetricBase = 0.f;
	bool VolumetricClamp = false;
	irr::f32 VolumetricClampMax = 1.f;
	//! 1 to 4; below 1 the volumetric light uses neither shadow map nor projection image.
	irr::s32 VolumetricQuality = 0;
};

class IRyLightSceneNodeExt : public irr::scene::ISceneNodeAnimator
{
public:
	void animateNode(irr::scene::ISceneNode*, irr::u32) override {}
	bool isEventReceiverEnabled() const override { return false; }
	bool OnEvent(const irr::SEvent&) override { return false; }
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return irr::scene::ESCENE_NODE_ANIMATOR_TYPE(RY_LIGHT_SCENE_NODE_EXT_TYPE);
	}
	bool hasFinished() const override { return false; }

	virtual irr::scene::ILightSceneNode* getLightNode() const = 0;
	//! The settings record in place.
	virtual const SRyLightExtSettings& getSettings() const = 0;
	virtual SRyLightExtSettings& getSettings() = 0;
};

//! The node's light extension if it has one (the first animator of its type), else null.
inline IRyLightSceneNodeExt* ryGetLightSceneNodeExt(irr::scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	for (irr::scene::ISceneNodeAnimator* animator : node->getAnimators())
		if (irr::u32(animator->getType()) == RY_LIGHT_SCENE_NODE_EXT_TYPE)
			return static_cast<IRyLightSceneNodeExt*>(animator);
	return nullptr;
}

#endif
