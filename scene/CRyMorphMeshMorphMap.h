// Morph mesh over a numbered morph series. Without a skeleton it adds the morphs to its own copy
// of the source mesh, where the mesh file writes its vertices: a still skinned mesh's pose at load
// is applied after the morphs. Over a skinned mesh the engine library skins: the rest geometry and
// the morphs go into the skinned mesh, which takes them as the rest pose of its weights and poses
// itself; the result is copied into a pose copy of this mesh's own (with the parts that hang
// rigidly from joints moved by their joints), which is what it draws, so meshes sharing one cached
// skinned mesh each keep their own pose, and the skinned mesh is given back its rest geometry and
// rest pose.
#ifndef C_RY_MORPH_MESH_MORPH_MAP_H_INCLUDED
#define C_RY_MORPH_MESH_MORPH_MAP_H_INCLUDED

#include "CRyMeshMorphMap.h"
#include "IRyMorphMesh.h"

namespace irr { namespace scene { class IMeshManipulator; class ISkinnedMesh; class SMesh; } }

class CRyMorphMeshMorphMap : public IRyMorphMesh
{
public:
	explicit CRyMorphMeshMorphMap(irr::scene::IMeshManipulator* manipulator);
	~CRyMorphMeshMorphMap() override;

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
	bool setupStatic(irr::scene::IMesh* mesh, TRyMorphSeriesData* data);
	bool setupSkinned(irr::scene::ISkinnedMesh* mesh, TRyMorphSeriesData* data);
	irr::scene::ISkinnedMesh* getSkinnedMesh() const { return SkinnedMesh; }
	void release();

	//! Positions and normals (tangent vertices: also tangents and binormals) of every vertex from
	//! the source's buffer and vertex of the same index. False with a log line, writing nothing,
	//! when the two meshes' buffers, vertex counts or types differ.
	static bool copyBuffers(irr::scene::IMesh* destination, const irr::scene::IMesh* source);

private:
	irr::scene::IMesh* drawn() const;
	//! The buffers of the pose that the skinned mesh hangs rigidly from a joint, moved by the
	//! joint's matrix as the library leaves it in their transformation.
	static void placeRigidParts(irr::scene::IMesh* pose, irr::scene::ISkinnedMesh* skinned);

	irr::scene::IMeshManipulator* Manipulator;
	irr::scene::SMesh* MeshCopy = nullptr;
	irr::scene::IMesh* SourceMesh = nullptr;
	irr::core::aabbox3df Box;
	irr::scene::ISkinnedMesh* SkinnedMesh = nullptr;
	TRyMorphSeriesData* MorphData = nullptr;
	//! Skinned only: the pose drawn.
	irr::scene::SMesh* PoseCopy = nullptr;
	//! A still skinned mesh posed at load: the source is a copy of its file's vertices, and each
	//! morphed copy is placed as it placed its own (one reference); null otherwise.
	const irr::scene::ISkinnedMesh* StillPose = nullptr;
};

#endif
