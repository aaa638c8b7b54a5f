// A mesh that adds weighted morphs to its rest geometry whenever it is handed new weights and,
// over a skinned mesh, poses the result on the skeleton at a frame.
#ifndef I_RY_MORPH_MESH_H_INCLUDED
#define I_RY_MORPH_MESH_H_INCLUDED

#include <IMesh.h>

class IRyMorphMesh : public irr::scene::IMesh
{
public:
	irr::scene::E_ANIMATED_MESH_TYPE getMeshType() const override { return irr::scene::EAMT_STATIC; }

	//! count entries of 1-based morph numbers (0: none) and their weights, then the skeleton's
	//! frame for skinned meshes.
	virtual void setMorphWeights(irr::u32 count, const irr::u32* numbers, const irr::f32* weights, irr::f32 frame) = 0;
	virtual irr::u32 getMorphCount() const = 0;
	virtual irr::u32 getFrameCount() const { return 0; }
	//! A mesh of its own with the same rest geometry and morphs, following no skeleton.
	virtual IRyMorphMesh* clone() = 0;
};

#endif
