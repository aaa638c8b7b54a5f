// The scene node of an FX emitter, as the FX emitter API sees it.
#ifndef I_RY_PARTICLE_SYSTEM_SCENE_NODE_H_INCLUDED
#define I_RY_PARTICLE_SYSTEM_SCENE_NODE_H_INCLUDED

#include "IRyFxEmitter.h"

#include <ISceneNode.h>

class IRyParticleSystemSceneNode : public irr::scene::ISceneNode
{
public:
	IRyParticleSystemSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, irr::s32 id)
		: irr::scene::ISceneNode(parent, manager, id)
	{
	}

	//! Off: the emitter keeps stepping but nothing is drawn.
	virtual void setDrawEnabled(bool enabled) = 0;
	//! The node's own emitter (it lives and dies with the node).
	virtual IRyFxEmitter* getFxEmitter() = 0;
	//! Not available: logs and draws nothing.
	virtual void renderInstancing() = 0;
	//! Draws the live particles as quads through the node's material.
	virtual void renderParticles() = 0;
};

#endif
