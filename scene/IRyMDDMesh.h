// A mesh whose vertex positions follow a point cache: each frame blends two decoded frames.
#ifndef I_RY_MDD_MESH_H_INCLUDED
#define I_RY_MDD_MESH_H_INCLUDED

#include <IMesh.h>

class IRyMDDMesh : public irr::scene::IMesh
{
public:
	irr::scene::E_ANIMATED_MESH_TYPE getMeshType() const override { return irr::scene::EAMT_STATIC; }

	//! Positions for a fractional cache frame (below 0: frame 0; past the end: the last frame,
	//! or with looping back towards frame 0).
	virtual void setFrame(irr::f32 frame) = 0;
	virtual irr::u32 getFrameCount() const { return 0; }
	virtual irr::f32 getFrameTime(irr::u32 frame) const { (void)frame; return 0.0f; }
	virtual void setLooping(bool looping) = 0;
	//! A mesh of its own over the same decoded frames and lookup, animating on its own.
	virtual IRyMDDMesh* clone() = 0;
};

#endif
