// A set of light probes: positions and radii with their rendered textures. The class comes with
// the probe renderer; the scene manager only keeps the scene's current set.
#ifndef I_RY_PROBES_H_INCLUDED
#define I_RY_PROBES_H_INCLUDED

#include <IReferenceCounted.h>
#include <vector3d.h>

class IRyRenderer;

class IRyProbes : public virtual irr::IReferenceCounted
{
public:
	virtual bool create(irr::u32 faceSize, irr::u32 probeCount) = 0;
	virtual bool setProbe(irr::u32 index, const irr::core::vector3df& position, irr::f32 radius) = 0;
	virtual bool render(IRyRenderer* renderer, bool standalone) = 0;
};

#endif
