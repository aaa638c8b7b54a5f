// What the engine layer reads of the scene-node extension: an animator of type 4321 that the
// scene subsystem attaches to nodes to give them selection masks, instancing, per-material
// effects and surfaces. Nodes without one are plain library nodes.
#ifndef I_RY_SCENE_NODE_EXT_H_INCLUDED
#define I_RY_SCENE_NODE_EXT_H_INCLUDED

#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>
#include <irrArray.h>
#include <matrix4.h>

class IRyEffect;
class IRySurface;
class IRyCubeMap;

//! The animator type of the scene-node extension.
const irr::s32 RY_SCENE_NODE_EXT_TYPE = 4321;

//! A material's effect saved by saveMaterialEffects; Effect holds one reference.
struct SRyNodeExtSavedEffect
{
	IRyEffect* Effect;
	irr::u32 Technique;
	irr::u32 Pass;
};

class IRySceneNodeExt : public irr::scene::ISceneNodeAnimator
{
public:
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return irr::scene::ESCENE_NODE_ANIMATOR_TYPE(RY_SCENE_NODE_EXT_TYPE);
	}

	//! 0 when never set.
	virtual irr::u32 getSelectionMask() = 0;
	virtual bool getCastShadows() = 0;
	//! 1 by default.
	virtual irr::u32 getInstanceCount() = 0;
	//! Drops what the list held, then records every material's effect (one reference each),
	//! technique and pass in material order.
	virtual void saveMaterialEffects(irr::core::array<SRyNodeExtSavedEffect>& saved) = 0;
	virtual void restoreMaterialEffects(const irr::core::array<SRyNodeExtSavedEffect>& saved) = 0;
	//! The technique index of that material's effect carrying the engine-wide id, or -1.
	virtual irr::s32 getMaterialTechniqueById(irr::u32 material, irr::u32 techniqueId) = 0;
	virtual void setMaterialTechnique(irr::u32 material, irr::u32 technique) = 0;
	//! The material's surface, or null.
	virtual IRySurface* getMaterialSurface(irr::u32 material) = 0;
	virtual IRyCubeMap* getCubeMap() = 0;
	virtual IRyCubeMap* getCubeMap2() = 0;
	virtual irr::f32 getCubeMapInfluenceLerp() = 0;
	virtual const irr::f32* getCubeMapAABBPosition() = 0;
	virtual const irr::f32* getCubeMapAABBScale() = 0;
	virtual const irr::core::matrix4& getPrevWorld() = 0;
	virtual irr::u32 getInstanceDataFrames() = 0;
	virtual irr::f32 getInstanceDataFps() = 0;
	virtual irr::f32 getInstanceDataStartTime() = 0;
};

//! The node's first animator of the extension's type, or null.
inline IRySceneNodeExt* ryGetSceneNodeExt(irr::scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	const irr::core::list<irr::scene::ISceneNodeAnimator*>& animators = node->getAnimators();
	for (irr::core::list<irr::scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin();
		it != animators.end(); ++it)
		if ((*it)->getType() == irr::scene::ESCENE_NODE_ANIMATOR_TYPE(RY_SCENE_NODE_EXT_TYPE))
			return static_cast<IRySceneNodeExt*>(*it);
	return nullptr;
}

#endif
