/*
 * Builds a fixed quad of two triangles spanning clip space from -1 to 1. It is drawn with a
 * material that always passes the depth test and never writes depth, so a full-screen pass covers
 * every pixel whatever the depth buffer holds.
 */
#include "CRyScreenQuad.h"

#include <IVideoDriver.h>

using namespace irr;

CRyScreenQuad::CRyScreenQuad()
{
	const core::vector3df normal(0, 0, 1);
	const video::SColor none(0);
	// Texture v runs from 1 at y=-1 to 0 at y=1, so the image's top row lands at the top. Vertices
	// 4 and 5 repeat 0 and 2 to form the second triangle.
	Vertices[0] = video::S3DVertex(core::vector3df(-1, -1, 0), normal, none, core::vector2df(0, 1));
	Vertices[1] = video::S3DVertex(core::vector3df(-1, 1, 0), normal, none, core::vector2df(0, 0));
	Vertices[2] = video::S3DVertex(core::vector3df(1, 1, 0), normal, none, core::vector2df(1, 0));
	Vertices[3] = video::S3DVertex(core::vector3df(1, -1, 0), normal, none, core::vector2df(1, 1));
	Vertices[4] = video::S3DVertex(core::vector3df(-1, -1, 0), normal, none, core::vector2df(0, 1));
	Vertices[5] = video::S3DVertex(core::vector3df(1, 1, 0), normal, none, core::vector2df(1, 0));
	Material.ZBuffer = video::ECFN_ALWAYS;
	Material.Lighting = false;
	Material.ZWriteEnable = false;
}

void CRyScreenQuad::render(video::IVideoDriver* driver)
{
	static const u16 indices[6] = { 0, 1, 2, 3, 4, 5 };
	driver->setMaterial(Material);
	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->drawIndexedTriangleList(Vertices, 6, indices, 2);
}
