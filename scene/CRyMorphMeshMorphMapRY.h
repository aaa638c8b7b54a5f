// Morph mesh over morph-map data, deformed and skinned on the CPU: a rest copy and a deformable
// copy of the source mesh; each set of weights resets the deformable copy, adds the morphs and
// poses it into the mesh's own copy, which is what it draws. Meshes that share one cached skinned
// mesh therefore each keep their own pose; the skinned mesh only animates the skeleton. The rest
// copy holds the vertices where the mesh file writes them, as the morphs are written: a still
// skinned mesh's pose at load is applied after the morphs.
#ifndef C_RY_MORPH_MESH_MORPH_MAP_RY_H_INCLUDED
#define C_RY_MORPH_MESH_MORPH_MAP_RY_H_INCLUDED

#include "CRyMeshMorphMapRY.h"
#include "CRyMeshRY.h"
#include "IRyMorphMesh.h"

namespace irr { namespace scene { class IMeshManipulator; class ISkinnedMesh; class SMesh; } }

class CRyMorphMeshMorphMapRY : public IRyMorphMesh
{
public:
	explicit CRyMorphMeshMorphMapRY(irr::scene::IMeshManipulator* manipulator);
	~CRyMorphMeshMorphMapRY() override;

	irr::u32 getMeshBufferCount() const override;
	irr::scene::IMeshBuffer* getMeshBuffer(irr::u32 nr) const override;
	irr::scene::IMeshBuffer* getMeshBuffer(const irr::video::SMaterial& material) const override;
	const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override;
	void setBoundingBox(const irr::core::aabbox3df& box) override;
	void setMaterialFlag(irr::video::E_MATERIAL_FLAG flag, bool newvalue) override;
	void setHardwareMappingHint(irr::scene::E_HARDWARE_MAPPING newMappingHint, irr::scene::E_BUFFER_TYPE buffer) override;
	void setDirty(irr::scene::E_BUFFER_TYPE buffer) override;

	void setMorphWeights(irr::u32 count, const irr::u32* numbers, const irr::f32* weights, irr::f32 frame) override;
	irr::u32 getMorphCount() const override;
	irr::u32 getFrameCount() const override;
	IRyMorphMesh* clone() override;

	//! Both take the morph data (may be null) whatever they answer.
	bool setupStatic(irr::scene::IMesh* mesh, TRyMorphMapData* data);
	bool setupSkinned(irr::scene::ISkinnedMesh* mesh, TRyMorphMapData* data);
	irr::scene::ISkinnedMesh* getSkinnedMesh() const { return SkinnedMesh; }
	void release();

private:
	irr::scene::IMeshManipulator* Manipulator;
	irr::scene::SMesh* MeshCopy = nullptr;
	irr::core::aabbox3df Box;
	irr::scene::ISkinnedMesh* SkinnedMesh = nullptr;
	CRyStaticMeshRY Rest;
	CRyMeshRY Deform;
	TRyMorphMapData* MorphData = nullptr;
	//! A still skinned mesh posed at load: the rest copy holds its file's vertices, and each
	//! morphed pose is placed as it placed its own (one reference); null otherwise.
	const irr::scene::ISkinnedMesh* StillPose = nullptr;
};

#endif
