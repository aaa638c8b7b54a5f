// A screen quad: two triangles covering the whole target in normalised device coordinates, the
// top left corner at texture (0, 0), and a material that its user fills before each draw. Effect-
// driven rectangles share the process's one (ryGetScreenQuad); the loading screen keeps its own.
#ifndef FX_DRAW_SCREEN_QUAD_H_INCLUDED
#define FX_DRAW_SCREEN_QUAD_H_INCLUDED

#include "SRyNodeExtMaterial.h"

#include <S3DVertex.h>
#include <SMaterial.h>

namespace irr { namespace video { class IVideoDriver; } }

class FxDrawScreenQuad
{
public:
	FxDrawScreenQuad();
	virtual ~FxDrawScreenQuad() = default;

	//! Sets the material and an identity world transform, then draws the two triangles.
	virtual void render(irr::video::IVideoDriver* driver);
	virtual irr::video::SMaterial& getMaterial() { return Material; }

	//! The record the material's MaterialExt points at while drawing. It lives in the quad, as
	//! long as the material, so a driver that keeps the last material never reads a dead record.
	SRyNodeExtMaterial& getMaterialExt() { return MaterialExt; }

	//! Forgets the textures and shader material the effect put into the material, so the quad
	//! (which outlives the engine) keeps no driver object across a restart. The record keeps its
	//! effect: a driver that reads it late still finds the effect it drew with.
	void releaseDriverObjects();

private:
	irr::video::S3DVertex Vertices[6];
	irr::video::SMaterial Material;
	SRyNodeExtMaterial MaterialExt;
};

//! The process's quad, made on first use and never freed.
FxDrawScreenQuad* ryGetScreenQuad();

#endif
