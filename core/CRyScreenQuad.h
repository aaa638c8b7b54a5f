// Two triangles covering clip space, with the material a full-screen pass draws them with.
#ifndef C_RY_SCREEN_QUAD_H_INCLUDED
#define C_RY_SCREEN_QUAD_H_INCLUDED

#include <S3DVertex.h>
#include <SMaterial.h>

namespace irr { namespace video { class IVideoDriver; } }

class CRyScreenQuad
{
public:
	CRyScreenQuad();
	//! Sets the material and an identity world transform, then draws the six vertices.
	void render(irr::video::IVideoDriver* driver);
	irr::video::SMaterial& getMaterial() { return Material; }

private:
	irr::video::S3DVertex Vertices[6];
	irr::video::SMaterial Material;
};

#endif
