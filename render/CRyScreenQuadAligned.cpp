#include "CRyScreenQuadAligned.h"

#include <IVideoDriver.h>

using namespace irr;

CRyScreenQuadAligned::CRyScreenQuadAligned()
{
	Material.Lighting = false;
	Material.ZWriteEnable = false;
	Material.ZBuffer = video::ECFN_ALWAYS;
	const core::vector3df normal(0, 0, 1);
	const video::SColor none(0);
	// Texel centres meet pixel centres without offsets on this driver: clip space maps straight
	// to the viewport, so no half-pixel shift is needed.
	Vertices[0] = video::S3DVertex(core::vector3df(-1, 1, 0), normal, none, core::vector2df(0, 0));
	Vertices[1] = video::S3DVertex(core::vector3df(1, 1, 0), normal, none, core::vector2df(1, 0));
	Vertices[2] = video::S3DVertex(core::vector3df(1, -1, 0), normal, none, core::vector2df(1, 1));
	Vertices[3] = video::S3DVertex(core::vector3df(-1, -1, 0), normal, none, core::vector2df(0, 1));
}

void CRyScreenQuadAligned::render(video::IVideoDriver* driver)
{
	static const u16 indices[6] = { 0, 1, 3, 1, 2, 3 };
	driver->setMaterial(Material);
	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->drawIndexedTriangleList(Vertices, 4, indices, 2);
}
