// The per-material record of the scene-node extension. A node material's MaterialExt points at
// one (without owning it); the effect callback and the binds read it while the material draws.
// Draw code outside any node fills only the head (Magic to MaterialIndex), with Node null.
#ifndef S_RY_NODE_EXT_MATERIAL_H_INCLUDED
#define S_RY_NODE_EXT_MATERIAL_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>
#include <SMaterial.h>

namespace irr { namespace scene { class ISceneNode; } }
class IRyEffect;
class IRySurface;

//! The magic word of every valid record: a MaterialExt pointing at anything else is ignored.
const irr::u32 RY_NODE_EXT_MATERIAL_MAGIC = 0x123456;

//! The material of one effect pass with the textures the surface put into its samplers.
struct SRyNodeExtSavedMatPass
{
	irr::video::SMaterial Material;
};

struct SRyNodeExtSavedMatTechnique
{
	irr::core::array<SRyNodeExtSavedMatPass> Passes;
};

struct SRyNodeExtMaterial
{
	irr::u32 Magic = RY_NODE_EXT_MATERIAL_MAGIC;
	//! The run-time effect to draw with; may be null. Not held.
	IRyEffect* Effect = nullptr;
	irr::u32 Technique = 0;
	irr::u32 Pass = 0;
	//! The node owning the material; null is taken for a missing node.
	irr::scene::ISceneNode* Node = nullptr;
	irr::u32 MaterialIndex = 0;
	// Below: the node extension's own part.
	//! The effect the extension holds a reference to.
	IRyEffect* OwnedEffect = nullptr;
	//! The material's surface (reference held), or null.
	IRySurface* Surface = nullptr;
	//! Per technique of OwnedEffect, the pass materials holding the surface's textures.
	irr::core::array<SRyNodeExtSavedMatTechnique> SavedTechniques;
};

#endif
