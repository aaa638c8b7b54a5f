// A full-screen quad of four vertices with its own material (no lighting, no depth writes,
// depth test always), for the antialias passes.
#ifndef C_RY_SCREEN_QUAD_ALIGNED_H_INCLUDED
#define C_RY_SCREEN_QUAD_ALIGNED_H_INCLUDED

#include <S3DVertex.h>
#include <SMaterial.h>

namespace irr { namespace video { class IVideoDriver; } }

class CRyScreenQuadAligned
{
public:
	CRyScreenQuadAligned();
	virtual ~CRyScreenQuadAligned() = default;
	//! Sets the material and an identity world transform and draws two triangles.
	virtual void render(irr::video::IVideoDriver* driver);
	virtual irr::video::SMaterial& getMaterial() { return Material; }

private:
	irr::video::S3DVertex Vertices[4];
	irr::video::SMaterial Material;
};

#endif
