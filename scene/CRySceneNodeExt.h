// The scene-node extension.
#ifndef C_RY_SCENE_NODE_EXT_H_INCLUDED
#define C_RY_SCENE_NODE_EXT_H_INCLUDED

#include "IRySceneNodeExt.h"
#include "SRyNodeExtMaterial.h"

#include <memory>

namespace irr { namespace scene { class IMesh; } }

// Node extension that keeps one material record per node material, two cube-map slots with their
// forwarding proxies, a reflection box, a selection mask, the previous world matrix and
// instance-data settings; the inline setters store their values without checks.
class CRySceneNodeExt : public IRySceneNodeExt
{
public:
	//! Builds one record per material the node has now; the records never move afterwards.
	explicit CRySceneNodeExt(irr::scene::ISceneNode* node);
	~CRySceneNodeExt() override;

	// The extension is returned as a scene-node animator, so it is cloned the way animators are;
	// newManager defaults to none.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
		irr::scene::ISceneManager* newManager = 0) override;

	irr::scene::ISceneNode* getSceneNode() const override { return Node; }
	void setCastShadows(bool cast) override { CastShadows = cast; }
	bool getCastShadows() const override { return CastShadows; }

	// Effect and surface calls take a node material index i, and only indices below RecordCount
	// have a record (see hasRecord).
	IRyEffect* getMaterialEffect(irr::u32 i) const override;
	void setMaterialEffect(irr::u32 i, IRyEffect* effect, irr::u32 technique, irr::u32 pass) override;
	void setMaterialTechniquePass(irr::u32 i, irr::u32 technique, irr::u32 pass) override;
	void setMaterialTechnique(irr::u32 i, irr::u32 technique) override;
	void setMaterialPass(irr::u32 i, irr::u32 pass) override;
	void removeMaterialEffect(irr::u32 i) override;
	void removeAllMaterialEffects() override;

	IRySurface* getMaterialSurface(irr::u32 i) const override;
	void setMaterialSurface(irr::u32 i, IRySurface* surface) override;
	void removeMaterialSurface(irr::u32 i) override;
	void removeAllMaterialSurfaces() override;

	// A surface uses this answer as its second-UV switch when it chooses compile macros.
	bool hasMeshBufferVertexFlags() override;
	// uvChannels receives the buffer's channel word, whose bits a surface maps to its second-UV
	// texture macros; that surface discards the uvs value.
	bool getMeshBufferVertexFlags(irr::u32 buffer, irr::u32& uvs, irr::u32& uvChannels) override;
	void setTangentMode(irr::u32 mode) override { TangentMode = mode; }
	bool needTangents() override;
	bool updateMaterials() override;
	irr::s32 getMaterialTechniqueById(irr::u32 i, irr::u32 id) override;
	void saveMaterialEffects(irr::core::array<SRyNodeExtSavedEffect>& saved) override;
	void restoreMaterialEffects(const irr::core::array<SRyNodeExtSavedEffect>& saved) override;

	void setCubeMap(IRyCubeMap* cubeMap) override;
	IRyCubeMap* getCubeMap() const override { return CubeMap; }
	// The getters hand out the forwarding proxy, not the cube map itself; a surface compares its
	// reflection image with this proxy to tell that it reflects the node's own cube map.
	irr::video::ITextureIndirect* getCubeMapTexture() const override { return CubeMapTexture; }
	void setCubeMap2(IRyCubeMap* cubeMap) override;
	IRyCubeMap* getCubeMap2() const override { return CubeMap2; }
	irr::video::ITextureIndirect* getCubeMap2Texture() const override { return CubeMap2Texture; }
	// The lerp is stored as given, without clamping.
	void setCubeMapInfluenceLerp(irr::f32 lerp) override { CubeMapInfluenceLerp = lerp; }
	irr::f32 getCubeMapInfluenceLerp() const override { return CubeMapInfluenceLerp; }
	void setCubeMapAABBEnabled(bool enabled) override;
	void setCubeMapAABB(const irr::core::vector3df& position, const irr::core::vector3df& scale) override;
	bool isCubeMapAABBEnabled() const override { return CubeMapAABBEnabled; }
	const irr::core::vector3df& getCubeMapAABBPosition() const override { return CubeMapAABBPosition; }
	const irr::core::vector3df& getCubeMapAABBScale() const override { return CubeMapAABBScale; }

	irr::u32 getSelectionMask() const override { return SelectionMask; }
	irr::u32 setSelectionMask(irr::u32 mask) override;
	void setPrevWorld(const irr::core::matrix4& world) override { PrevWorld = world; }
	const irr::core::matrix4& getPrevWorld() const override { return PrevWorld; }

	irr::u32 getInstanceCount() const override { return InstanceCount; }
	void setInstanceCount(irr::u32 count) override { InstanceCount = count; }
	void removeInstanceData() override;
	void setInstanceData(irr::video::ITexture* texture, irr::u32 instanceCount, irr::u32 frames, irr::f32 frameRate,
		irr::u32 startFrame, irr::u32 frameStep) override;
	// Hands out the forwarding proxy, not the texture passed to setInstanceData.
	irr::video::ITextureIndirect* getInstanceDataTexture() const override { return InstanceDataIndirect; }
	irr::u32 getInstanceDataFrames() const override { return InstanceDataFrames; }
	irr::f32 getInstanceDataFps() const override;
	irr::f32 getInstanceDataStartTime() const override;

	//! Number of records (the node's material count when the extension was made).
	irr::u32 getRecordCount() const { return RecordCount; }
	//! Record i, or null.
	const SRyNodeExtMaterial* getRecord(irr::u32 i) const { return i < RecordCount ? &Materials[i] : nullptr; }
	//! Points every node material that has a record at it (after a node copied materials over).
	void pointMaterialsAtRecords();

	//! The mesh a node of type 'mesh', 'amsh', 'morp' or 'mddm' draws; null for other nodes.
	static irr::scene::IMesh* getNodeMesh(irr::scene::ISceneNode* node);

private:
	// Records exist only below RecordCount, which is fixed when the extension is built.
	bool hasRecord(irr::u32 i) const { return i < RecordCount; }
	//! The node's material i when both the node and the extension have it, else null: the
	//! library answers its shared identity material for other indices, which must stay untouched.
	irr::video::SMaterial* nodeMaterial(irr::u32 i) const;
	void applyFull(irr::u32 i);
	void applyShort(irr::u32 i);
	void rebuildSavedPasses(SRyNodeExtMaterial& record);
	void copyPassTextures(const SRyNodeExtMaterial& record, irr::video::SMaterial& material);
	// The slot is taken by reference, so one helper can write either cube-map member along with
	// its proxy.
	void setCubeMapOf(IRyCubeMap*& slot, irr::video::ITextureIndirect* proxy, IRyCubeMap* cubeMap);

	irr::scene::ISceneNode* Node;
	bool CastShadows;
	irr::u32 TangentMode;
	// Owned array of RecordCount records, allocated once; getRecord hands out pointers into it,
	// and these stay valid because the records never move.
	std::unique_ptr<SRyNodeExtMaterial[]> Materials;
	irr::u32 RecordCount;
	IRyCubeMap* CubeMap;
	IRyCubeMap* CubeMap2;
	irr::video::ITextureIndirect* CubeMapTexture;
	irr::video::ITextureIndirect* CubeMap2Texture;
	irr::f32 CubeMapInfluenceLerp;
	bool CubeMapAABBEnabled;
	irr::core::vector3df CubeMapAABBPosition;
	irr::core::vector3df CubeMapAABBScale;
	irr::u32 SelectionMask;
	// Stored by value; getPrevWorld returns a reference to this member, so a later setPrevWorld
	// changes what that reference reads.
	irr::core::matrix4 PrevWorld;
	irr::u32 InstanceCount;
	// The raw texture given to setInstanceData; callers only ever see InstanceDataIndirect.
	irr::video::ITexture* InstanceDataTexture;
	irr::u32 InstanceDataFrames;
	irr::f32 InstanceDataFrameRate;
	irr::u32 InstanceDataStartFrame;
	irr::u32 InstanceDataFrameStep;
	irr::video::ITextureIndirect* InstanceDataIndirect;
};

#endif
