// The particle scene node: steps its emitter in the animation pass with the node's world matrix
// and the active camera's position, and draws the live particles as quads whose corners the
// material's vertex stage expands, in batches through one quad buffer all nodes share.
#ifndef C_RY_PARTICLE_SYSTEM_SCENE_NODE_H_INCLUDED
#define C_RY_PARTICLE_SYSTEM_SCENE_NODE_H_INCLUDED

#include "CRyFxEmitter.h"
#include "IRyParticleSystemSceneNode.h"

#include <SMaterial.h>
#include <aabbox3d.h>

namespace irr { namespace scene { class IMeshSceneNode; } }

struct SRyParticleQuads;

class CRyParticleSystemSceneNode : public IRyParticleSystemSceneNode
{
public:
	//! Quads per draw call; the shared buffer holds this many.
	static const irr::u32 BatchQuads = 16384;

	//! A node whose emitter takes its slots from the shared particle pool.
	CRyParticleSystemSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, irr::s32 id);
	//! A node for a point-cache, morph or animated mesh node (the source is not used): a private
	//! pool of 65536 particles.
	CRyParticleSystemSceneNode(irr::scene::ISceneNode* source, irr::scene::ISceneNode* parent,
		irr::scene::ISceneManager* manager, irr::s32 id);
	//! A node with one everlasting particle at each vertex of the mesh node's mesh, in mesh
	//! coordinates, and a private pool of exactly that many slots, so it spawns nothing more. An
	//! empty mesh (or none) gives an empty pool.
	CRyParticleSystemSceneNode(irr::scene::IMeshSceneNode* meshNode, irr::scene::ISceneNode* parent,
		irr::scene::ISceneManager* manager, irr::s32 id);
	~CRyParticleSystemSceneNode() override;

	void OnRegisterSceneNode() override;
	void OnAnimate(irr::u32 timeMs) override;
	void render() override;
	const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return Box; }
	void setVisible(bool visible) override;
	irr::video::SMaterial& getMaterial(irr::u32 num) override { return Material; }
	irr::u32 getMaterialCount() const override { return 1; }

	void setDrawEnabled(bool enabled) override { DrawEnabled = enabled ? 1 : 0; }
	IRyFxEmitter* getFxEmitter() override { return &Emitter; }
	void renderInstancing() override;
	void renderParticles() override;

	//! The emitter with its operations beyond the interface.
	CRyFxEmitter& getEmitter() { return Emitter; }

	//! Nodes that hold the shared quad buffer (0 when it does not exist).
	static irr::u32 getQuadBufferUsers();

private:
	void init();

	irr::core::aabbox3d<irr::f32> Box;
	irr::video::SMaterial Material;
	CRyFxEmitter Emitter;
	//! The shared quad buffer, null until this node first draws.
	SRyParticleQuads* Quads = nullptr;
	irr::s32 DrawEnabled = 1;
};

#endif
