// The light extension.
#ifndef C_RY_LIGHT_SCENE_NODE_EXT_H_INCLUDED
#define C_RY_LIGHT_SCENE_NODE_EXT_H_INCLUDED

#include "IRyLightSceneNodeExt.h"

class CRyLightSceneNodeExt : public IRyLightSceneNodeExt
{
public:
	//! Default settings; the light is not held.
	explicit CRyLightSceneNodeExt(irr::scene::ILightSceneNode* light) : LightNode(light) {}

	//! A new extension for node with a copy of these settings, not attached.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
		irr::scene::ISceneManager* newManager = 0) override;

	irr::scene::ILightSceneNode* getLightNode() const override { return LightNode; }
	const SRyLightExtSettings& getSettings() const override { return Settings; }
	SRyLightExtSettings& getSettings() override { return Settings; }

private:
	irr::scene::ILightSceneNode* LightNode;
	SRyLightExtSettings Settings;
};

#endif
