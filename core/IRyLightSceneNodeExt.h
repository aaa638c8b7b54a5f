// What the engine layer reads of a light's extension: an animator of type 4322 on the light
// node carrying the settings the library's light record lacks.
#ifndef I_RY_LIGHT_SCENE_NODE_EXT_H_INCLUDED
#define I_RY_LIGHT_SCENE_NODE_EXT_H_INCLUDED

#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>

const irr::s32 RY_LIGHT_SCENE_NODE_EXT_TYPE = 4322;

//! The leading members of the light settings, in their order.
struct SRyLightExtSettings
{
	//! 1 radius, 4 radius / 0.05, 5 sqrt(radius² / 0.01), 0 none; others reach 10000000.
	irr::s32 FalloffType = 1;
	irr::f32 Intensity = 1.0f;
};

class IRyLightSceneNodeExt : public irr::scene::ISceneNodeAnimator
{
public:
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return irr::scene::ESCENE_NODE_ANIMATOR_TYPE(RY_LIGHT_SCENE_NODE_EXT_TYPE);
	}
	virtual const SRyLightExtSettings& getSettings() const = 0;
};

//! The light node's first animator of the extension's type, or null.
inline IRyLightSceneNodeExt* ryGetLightSceneNodeExt(irr::scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	for (irr::scene::ISceneNodeAnimator* animator : node->getAnimators())
		if (animator->getType() == irr::scene::ESCENE_NODE_ANIMATOR_TYPE(RY_LIGHT_SCENE_NODE_EXT_TYPE))
			return static_cast<IRyLightSceneNodeExt*>(animator);
	return nullptr;
}

#endif
