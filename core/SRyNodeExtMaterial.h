// The per-material record of the scene-node extension. A node material's MaterialExt points at
// one (without owning it); the effect callback and the binds read it while the material draws.
#ifndef S_RY_NODE_EXT_MATERIAL_H_INCLUDED
#define S_RY_NODE_EXT_MATERIAL_H_INCLUDED

#include <irrTypes.h>

namespace irr { namespace scene { class ISceneNode; } }
class IRyEffect;

//! The magic word of every valid record: a MaterialExt pointing at anything else is ignored.
const irr::u32 RY_NODE_EXT_MATERIAL_MAGIC = 0x123456;

struct SRyNodeExtMaterial
{
	irr::u32 Magic;
	//! The run-time effect to draw with; may be null. Not held.
	IRyEffect* Effect;
	irr::u32 Technique;
	irr::u32 Pass;
	//! The node owning the material; null is taken for a missing node.
	irr::scene::ISceneNode* Node;
	irr::u32 MaterialIndex;
};

#endif
