// What the engine adds to a scene node it draws with its own effects: per material the effect
// with technique and pass, the surface and the record the material's MaterialExt points at; the
// shadow flag, tangent mode, selection mask, previous world matrix, two cube maps and the
// instance data. It rides on the node as an animator of its own type and never animates.
#ifndef I_RY_SCENE_NODE_EXT_H_INCLUDED
#define I_RY_SCENE_NODE_EXT_H_INCLUDED

#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>
#include <SMaterial.h>
#include <irrArray.h>

class IRyEffect;
class IRySurface;
class IRyCubeMap;
namespace irr { namespace video { class ITexture; class ITextureIndirect; } }

//! The animator type of the node extension.
const irr::u32 RY_SCENE_NODE_EXT_TYPE = 4321;

//! One material's effect, as saveMaterialEffects keeps it (the effect is held while saved).
struct SRyNodeExtSavedEffect
{
	IRyEffect* Effect = nullptr;
	irr::u32 Technique = 0;
	irr::u32 Pass = 0;
	//! A material without an effect is kept whole: taking off an effect put on it in between
	//! leaves a plain solid material, and the restore gives it back as it was.
	bool HasMaterial = false;
	irr::video::SMaterial Material;
};

//! Material-index operations do nothing (or answer null, 0 or false) for an index the extension
//! has no record for.
class IRySceneNodeExt : public irr::scene::ISceneNodeAnimator
{
public:
	void animateNode(irr::scene::ISceneNode*, irr::u32) override {}
	bool isEventReceiverEnabled() const override { return false; }
	bool OnEvent(const irr::SEvent&) override { return false; }
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return irr::scene::ESCENE_NODE_ANIMATOR_TYPE(RY_SCENE_NODE_EXT_TYPE);
	}
	bool hasFinished() const override { return false; }

	virtual irr::scene::ISceneNode* getSceneNode() const = 0;
	virtual void setCastShadows(bool cast) = 0;
	virtual bool getCastShadows() const = 0;

	virtual IRyEffect* getMaterialEffect(irr::u32 i) const = 0;
	virtual void setMaterialEffect(irr::u32 i, IRyEffect* effect, irr::u32 technique, irr::u32 pass) = 0;
	virtual void setMaterialTechniquePass(irr::u32 i, irr::u32 technique, irr::u32 pass) = 0;
	virtual void setMaterialTechnique(irr::u32 i, irr::u32 technique) = 0;
	virtual void setMaterialPass(irr::u32 i, irr::u32 pass) = 0;
	//! Leaves a plain solid material (with the surface, if any, written into it again).
	virtual void removeMaterialEffect(irr::u32 i) = 0;
	virtual void removeAllMaterialEffects() = 0;

	virtual IRySurface* getMaterialSurface(irr::u32 i) const = 0;
	//! A null surface is ignored.
	virtual void setMaterialSurface(irr::u32 i, IRySurface* surface) = 0;
	virtual void removeMaterialSurface(irr::u32 i) = 0;
	virtual void removeAllMaterialSurfaces() = 0;

	//! Some buffer of the node's mesh carries a second-UV channel word.
	virtual bool hasMeshBufferVertexFlags() = 0;
	//! The buffer's two material words; false for a buffer the mesh does not have.
	virtual bool getMeshBufferVertexFlags(irr::u32 buffer, irr::u32& uvs, irr::u32& uvChannels) = 0;
	//! 0 decide from surfaces and effects, 1 never, 2 always.
	virtual void setTangentMode(irr::u32 mode) = 0;
	virtual bool needTangents() = 0;
	//! Builds a tangent copy of the mesh when it needs one, then re-applies every record.
	virtual bool updateMaterials() = 0;
	virtual irr::s32 getMaterialTechniqueById(irr::u32 i, irr::u32 id) = 0;
	virtual void saveMaterialEffects(irr::core::array<SRyNodeExtSavedEffect>& saved) = 0;
	virtual void restoreMaterialEffects(const irr::core::array<SRyNodeExtSavedEffect>& saved) = 0;

	virtual void setCubeMap(IRyCubeMap* cubeMap) = 0;
	virtual IRyCubeMap* getCubeMap() const = 0;
	virtual irr::video::ITextureIndirect* getCubeMapTexture() const = 0;
	virtual void setCubeMap2(IRyCubeMap* cubeMap) = 0;
	virtual IRyCubeMap* getCubeMap2() const = 0;
	virtual irr::video::ITextureIndirect* getCubeMap2Texture() const = 0;
	virtual void setCubeMapInfluenceLerp(irr::f32 lerp) = 0;
	virtual irr::f32 getCubeMapInfluenceLerp() const = 0;
	virtual void setCubeMapAABBEnabled(bool enabled) = 0;
	virtual void setCubeMapAABB(const irr::core::vector3df& position, const irr::core::vector3df& scale) = 0;
	virtual bool isCubeMapAABBEnabled() const = 0;
	virtual const irr::core::vector3df& getCubeMapAABBPosition() const = 0;
	virtual const irr::core::vector3df& getCubeMapAABBScale() const = 0;

	virtual irr::u32 getSelectionMask() const = 0;
	//! Answers the previous mask.
	virtual irr::u32 setSelectionMask(irr::u32 mask) = 0;
	virtual void setPrevWorld(const irr::core::matrix4& world) = 0;
	virtual const irr::core::matrix4& getPrevWorld() const = 0;

	virtual irr::u32 getInstanceCount() const = 0;
	virtual void setInstanceCount(irr::u32 count) = 0;
	virtual void removeInstanceData() = 0;
	//! The texture is not held.
	virtual void setInstanceData(irr::video::ITexture* texture, irr::u32 instanceCount, irr::u32 frames,
		irr::f32 frameRate, irr::u32 startFrame, irr::u32 frameStep) = 0;
	virtual irr::video::ITextureIndirect* getInstanceDataTexture() const = 0;
	virtual irr::u32 getInstanceDataFrames() const = 0;
	//! Frame rate over frame step; 0 while the step is 0.
	virtual irr::f32 getInstanceDataFps() const = 0;
	//! Start frame over frame rate, in seconds; 0 while the rate is 0.
	virtual irr::f32 getInstanceDataStartTime() const = 0;
};

//! The node's extension if it has one (the first animator of its type), else null.
inline IRySceneNodeExt* ryFindSceneNodeExt(irr::scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	for (irr::scene::ISceneNodeAnimator* animator : node->getAnimators())
		if (irr::u32(animator->getType()) == RY_SCENE_NODE_EXT_TYPE)
			return static_cast<IRySceneNodeExt*>(animator);
	return nullptr;
}

#endif
