// A scene's light-probe set: many points captured at once into a face atlas (".render"), a
// spherical-harmonics texture (".sh") and a position texture (".pos") that shaders read; the
// binds read its positions and radii.
#ifndef I_RY_PROBES_H_INCLUDED
#define I_RY_PROBES_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <vector3d.h>

class IRyRenderer;

class IRyProbes : public virtual irr::IReferenceCounted
{
public:
	//! Releases the textures of an earlier set and makes new ones; false (logged) on a size the
	//! device cannot hold or a texture name in use.
	virtual bool create(irr::u32 faceSize, irr::u32 probeCount) = 0;
	//! False (logged) for an index outside the set; marks the set not rendered.
	virtual bool setProbe(irr::u32 index, const irr::core::vector3df& position, irr::f32 radius) = 0;
	//! Without a renderer only the uv atlas and the position texture are refreshed.
	virtual bool render(IRyRenderer* renderer, bool standalone) = 0;
	virtual bool isRendered() const = 0;
	//! One entry per probe.
	virtual const irr::core::array<irr::core::vector3df>& getPositions() const = 0;
	//! One radius per probe, in the order of the positions.
	virtual const irr::core::array<irr::f32>& getRadii() const = 0;
};

#endif
