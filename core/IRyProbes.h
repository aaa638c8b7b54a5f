// What the binds read of a scene's light-probe set: positions and radii in the same order.
#ifndef I_RY_PROBES_H_INCLUDED
#define I_RY_PROBES_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <vector3d.h>

class IRyProbes : public virtual irr::IReferenceCounted
{
public:
	//! One entry per probe.
	virtual const irr::core::array<irr::core::vector3df>& getPositions() const = 0;
	//! One radius per probe, in the order of the positions.
	virtual const irr::core::array<irr::f32>& getRadii() const = 0;
};

#endif
