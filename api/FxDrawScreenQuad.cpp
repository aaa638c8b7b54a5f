/*
 * Holds the vertices and material of a quad covering the whole target and draws it with an
 * identity world transform; the caller fills the material first, and releaseDriverObjects clears
 * the textures and shader type after the draw.
 */
#include "FxDrawScreenQuad.h"

#include <IVideoDriver.h>

using namespace irr;

FxDrawScreenQuad::FxDrawScreenQuad()
{
	// Device Y points up while texture V points down, so the corner (-1, 1) takes (0, 0) and the
	// texture's top row lands at the top of the target.
	const video::SColor black(0);
	const core::vector3df normal(0, 0, 1);
	Vertices[0] = video::S3DVertex(core::vector3df(-1, -1, 0), normal, black, core::vector2df(0, 1));
	Vertices[1] = video::S3DVertex(core::vector3df(-1, 1, 0), normal, black, core::vector2df(0, 0));
	Vertices[2] = video::S3DVertex(core::vector3df(1, 1, 0), normal, black, core::vector2df(1, 0));
	Vertices[3] = video::S3DVertex(core::vector3df(1, -1, 0), normal, black, core::vector2df(1, 1));
	Vertices[4] = video::S3DVertex(core::vector3df(-1, -1, 0), normal, black, core::vector2df(0, 1));
	Vertices[5] = video::S3DVertex(core::vector3df(1, 1, 0), normal, black, core::vector2df(1, 0));
}

void FxDrawScreenQuad::render(video::IVideoDriver* driver)
{
	static const u16 indices[6] = { 0, 1, 2, 3, 4, 5 };
	driver->setMaterial(Material);
	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->drawIndexedTriangleList(Vertices, 6, indices, 2);
}

void FxDrawScreenQuad::releaseDriverObjects()
{
	for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i)
		Material.TextureLayer[i].Texture = nullptr;
	Material.MaterialType = video::EMT_SOLID;
}

FxDrawScreenQuad* ryGetScreenQuad()
{
	static FxDrawScreenQuad* quad = new FxDrawScreenQuad();
	return quad;
}
